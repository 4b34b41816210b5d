#pragma once
// The settings the engine and the files read, as values: the settings view fills them from its
// controls; without the view the defaults below hold.

#include <array>
#include <cstdint>
#include <optional>

#include "seam.h"

struct r_settingvalues {
    bool view = false;   // the settings view is there
    double mindist = 0;  // the least distance of two bubbles
    // The overwriting calibration (A, B) of boards 0 to 2, where the view has one.
    std::array<std::optional<std::array<double, 2>>, 3> cal{};
    float thresh_measure = 0;
    float thresh_display = 0;
    bool trx2ascii = false;  // text twins of the measurement files
    bool overcalib = false;  // the probes' calibration is overwritten
    bool siminfinite = false;
    bool skipprecheck = false;
    bool audio = false;
    bool rawsave = false;
    bool forcesimul = false;
    // The board simulation's signal: on, amplitude, slope, bubble and Doppler frequencies.
    bool mcsimul = false;
    int32_t mcsimamp = 0, mcsimslope = 0, mcsimfreqbub = 0, mcsimfreqdopp = 0;
    double dirfak = 3.0;
};

// The values as the settings view holds them now.
inline constinit seam<r_settingvalues()> settingvalues_entry{};
SEAM_LISTED(settingvalues_entry);
inline r_settingvalues settingvalues() {
    return settingvalues_entry();
}
