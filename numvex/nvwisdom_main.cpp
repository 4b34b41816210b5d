// Makes the machine's transform wisdom when the file is missing, damaged or made elsewhere:
// "nvwisdom [file]" (the user's cache file without an argument). Exit 0 when the file is
// good afterwards, 1 when it could not be made, 2 without a file name.

#include <cstdio>

#include "nv_wisdom.h"

int main(int argc, char** argv) {
    const std::filesystem::path file =
        argc > 1 ? std::filesystem::path(argv[1]) : nv_wisdom::file();
    if (file.empty()) {
        std::fprintf(stderr, "nvwisdom: no cache folder (neither XDG_CACHE_HOME nor HOME set)\n");
        return 2;
    }
    if (nv_wisdom::valid(file)) return 0;
    if (!nv_wisdom::make(file)) {
        std::fprintf(stderr, "nvwisdom: could not write %s\n", file.c_str());
        return 1;
    }
    return 0;
}
