// rawgen: writes deterministic synthetic raw-data files.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "rawgen.h"

namespace {

constexpr const char* kUsage =
    "usage: rawgen --demo <file>\n"
    "       rawgen <file> [seconds] [seed]\n"
    "       rawgen --help\n"
    "\n"
    "Writes a synthetic raw-data file of the firmware-7 frame layout (25 frames per second).\n"
    "  --demo <file>   the one-minute demonstration file\n"
    "  <file>          bubbles of the demonstration scene; seconds above 0, at most 3600 (default "
    "60),\n"
    "                  seed a whole number (default that of the demonstration)\n"
    "  --              ends the options (a file name that starts with '-')\n";

int usageError(const std::string& why) {
    std::fprintf(stderr, "rawgen: %s\n%s", why.c_str(), kUsage);
    return 2;
}

bool parseSeconds(const std::string& text, double* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    *out = std::strtod(text.c_str(), &end);
    return *end == '\0' && errno == 0;
}

bool parseSeed(const std::string& text, uint32_t* out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || v > 0xFFFFFFFFul) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool demo = false;
    bool optionsEnded = false;
    std::vector<std::string> operands;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            operands.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--demo") {
            demo = true;
        } else {
            return usageError("unknown option '" + a + "'");
        }
    }
    if (operands.empty())
        return usageError(demo ? "--demo needs a file name" : "no file name given");
    if (demo && operands.size() > 1) return usageError("--demo takes only a file name");
    if (operands.size() > 3) return usageError("too many arguments");

    rawgen::Scene scene = rawgen::Scene::demo();
    double seconds = 60;
    if (operands.size() > 1 && !parseSeconds(operands[1], &seconds))
        return usageError("length '" + operands[1] + "' is not a number");
    if (operands.size() > 2 && !parseSeed(operands[2], &scene.seed))
        return usageError("seed '" + operands[2] + "' is not a whole number");
    if (!(seconds > 0 && seconds <= 3600))
        return usageError("length must be above 0 and at most 3600 s");

    const auto frames = static_cast<uint32_t>(seconds * 1000.0 / rawgen::kFramePeriodMs);
    std::string error;
    if (!rawgen::writeRawFile(operands[0], scene, rawgen::Layout::firmware7(), frames, &error)) {
        std::fprintf(stderr, "rawgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
