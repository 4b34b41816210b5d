#include "small_fs.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mvtest {

SmallFs::SmallFs(const std::filesystem::path& folder, uint64_t bytes) : path_(folder) {
    if (::geteuid() != 0) {
        why_ = "mounting a small file system needs root";
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(path_, ec);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        why_ = std::string("no tmpfs can be mounted here: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

SmallFs::~SmallFs() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
}

bool SmallFs::resize(uint64_t bytes) {
    if (!mounted_) return false;
    const std::string options = "size=" + std::to_string(bytes);
    return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0;
}

}  // namespace mvtest
