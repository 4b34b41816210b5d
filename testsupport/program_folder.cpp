#include "program_folder.h"

#include <system_error>

namespace mvtest {

std::filesystem::path programFolder() {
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
