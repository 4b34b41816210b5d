#pragma once
// Shared test helpers: a private settings file per test.

#include "mv_oreg.h"
#include "mvtools.h"
#include "test_util.h"

// Points the program's settings tool at a settings file of its own in dir.
inline void useSettingsIn(const TempDir& dir) {
    mvtools::mvtools_init();
    delete mvtools::oreg;
    mvtools::oreg = new oreg_tool(dir.file("tarnex"));
}

inline std::string settingsFile(const TempDir& dir) {
    return dir.file("tarnex.ini");
}
