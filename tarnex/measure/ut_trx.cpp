/*
 * Holds program-wide measurement settings and the table of device parameter names, and prepares
 * the unit for use. At program start ut_trx_init fills the names, starts mvtools, runs its
 * settings object once and creates the pause timer; ut_trx_free releases that timer at the end.
 * The variables are plain globals without a lock, so their users share one copy.
 */
#include "ut_trx.h"

#include "mv_oreg.h"
#include "mv_otimer.h"
#include "mvtools.h"

int32_t meandauer = 1;
int32_t tc_anz = 1800;
// The starting value moves a full time course by 5 minutes at a time.
int32_t tc_shift = 300;
// 10800 values at 1 s resolution make 3 hours.
int32_t tc_maxanz = 10800;
std::array<std::string, dsk_strlen> dsk_strarr;
// Number of named entries in dsk_strarr; 0 until set_dsk_strings has run.
int32_t dsk_infol = 0;
std::string bubtxt;
// Owned by this unit: null before ut_trx_init and again after ut_trx_free.
o_timer* opause = nullptr;

// A name's place in the list is its index in dsk_strarr, so inserting or moving one shifts those
// behind it. Hardware lands at 0, Probe Color at 20 and Flow SW version at 48. The equal Board SN
// entries fill 26 to 34 and hold the later names in place.
void set_dsk_strings() {
    static constexpr const char* names[] = {"Hardware",
                                            "Sendemode",
                                            "Signal",
                                            "Filenummer1",
                                            "Filenummer2",
                                            "Filenummer3",
                                            "Messfreq",
                                            "PRF",
                                            "Trans enabled",
                                            "Cycles",
                                            "Receiver enabled",
                                            "Receiver_start",
                                            "Receiver width",
                                            "PD enabled",
                                            "PD start",
                                            "PD width",
                                            "HF bub gain",
                                            "HF ref gain",
                                            "NF gain",
                                            "NF filterfreq",
                                            "Probe Color",
                                            "Probe Serie",
                                            "Probe size",
                                            "Probe SN",
                                            "Calib A",
                                            "Calib B",
                                            "Board SN",
                                            "Board SN",
                                            "Board SN",
                                            "Board SN",
                                            "Board SN",
                                            "Board SN",
                                            "Board SN",
                                            "Board SN",
                                            "Board SN",
                                            "Board HW version",
                                            "Board NF gain calib",
                                            "Board HF bube calib",
                                            "Board HF ref calib",
                                            "Probe type",
                                            "Probe status",
                                            "Flow STM error",
                                            "Flow Attiny error",
                                            "Flow ADC error",
                                            "Flow color",
                                            "Flow SN",
                                            "Flow size",
                                            "Flow HW version",
                                            "Flow SW version"};
    // Ties the list to the 49 assigned to dsk_infol below: a changed list stops the build until
    // both numbers are adapted.
    static_assert(std::size(names) == 49);
    for (auto& s : dsk_strarr) s.clear();
    for (size_t i = 0; i < std::size(names); ++i) dsk_strarr[i] = names[i];
    dsk_infol = 49;
    // Runs one entry past the last name, so index 49 becomes 25 blanks while 50 to 127 stay empty.
    // PRF, for example, gets 22 blanks added; a name of 25 or more characters would stay uncut.
    for (size_t i = 0; i < 50; ++i)
        if (dsk_strarr[i].size() < 25) dsk_strarr[i].resize(25, ' ');
}

void ut_trx_init() {
    set_dsk_strings();
    mvtools::mvtools_init();
    // Checked after mvtools_init; with a null oreg the settings step is skipped and the start goes
    // on.
    if (mvtools::oreg) {
        mvtools::oreg->auto_open();
        mvtools::oreg->free();
    }
    // A repeated call keeps the existing timer instead of leaking it.
    if (!opause) opause = new o_timer;
}

// Setting the pointer to null makes a second call harmless and lets ut_trx_init create a new
// timer.
void ut_trx_free() {
    delete opause;
    opause = nullptr;
}
