#include "program_folder.h"

#include <cstdlib>
#include <system_error>

namespace mvtest {

std::filesystem::path programFolder() {
    // A program run from a folder of its own (cmake/run_in_own_folder) is told where it was built.
    if (const char* built = std::getenv("MV_TEST_PROGRAM_FOLDER"); built && *built) return built;
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

void keepPicture(const std::filesystem::path& png, const std::string& name) {
    std::error_code ec;
    std::filesystem::copy_file(png, programFolder().parent_path() / name,
                               std::filesystem::copy_options::overwrite_existing, ec);
}

}  // namespace mvtest
