// The machine's transform plans (see nv_wisdom.h):
//   nvwisdom [file]           makes the file when it is missing, damaged or made elsewhere (the
//                             user's cache file without a name); 0 when it is good afterwards,
//                             1 when it could not be made, 2 without a file name;
//   nvwisdom --beside file    the same at the lowest priority, for a program that goes on with
//                             estimated plans meanwhile and takes the file at its next start;
//   nvwisdom --check file     0 when the file is whole, of this machine and every plan in it
//                             fits FFTW's planner, else 1. FFTW ends the process on wisdom that
//                             does not fit: this process, not the program that asked.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "nv_wisdom.h"

int main(int argc, char** argv) {
    int at = 1;
    bool check = false, beside = false;
    if (at < argc && std::strcmp(argv[at], "--check") == 0) {
        check = true;
        ++at;
    } else if (at < argc && std::strcmp(argv[at], "--beside") == 0) {
        beside = true;
        ++at;
    }
    const std::filesystem::path file =
        at < argc ? std::filesystem::path(argv[at]) : nv_wisdom::file();
    if (file.empty()) {
        std::fprintf(stderr, "nvwisdom: no cache folder (neither XDG_CACHE_HOME nor HOME set)\n");
        return 2;
    }
    if (check) return nv_wisdom::valid(file) ? 0 : 1;
    if (beside) {
        // Whatever the program runs meanwhile goes first, and a maker that outlives the program
        // holds none of its streams open.
        (void)setpriority(PRIO_PROCESS, 0, 19);
        const int null = ::open("/dev/null", O_RDWR);
        for (int fd = 0; fd <= 2 && null >= 0; ++fd) ::dup2(null, fd);
        if (null > 2) ::close(null);
    }
    if (nv_wisdom::valid(file)) return 0;
    std::error_code ec;
    // Beside a program the folder is the program's (a folder removed meanwhile stays so).
    if (!beside) std::filesystem::create_directories(file.parent_path(), ec);
    if (!nv_wisdom::make(file)) {
        std::fprintf(stderr, "nvwisdom: could not write %s\n", file.c_str());
        return 1;
    }
    return 0;
}
