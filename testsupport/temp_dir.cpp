/*
 * Makes a uniquely named folder for a test and deletes it with the object.
 */
#include "temp_dir.h"

#include <stdlib.h>

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace mvtest {

TempDir::TempDir(const std::string& prefix) {
    // mkdtemp replaces the six X characters in place, so it needs a writable string.
    std::string tmpl = (fs::temp_directory_path() / (prefix + "_XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    // Each folder gets its rights back before the iterator steps into it.
    for (auto& e : fs::recursive_directory_iterator(path_, ec))
        fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::string TempDir::file(const std::string& name) const {
    return (path_ / name).string();
}

std::string TempDir::folder() const {
    return path_.string() + "/";
}

}  // namespace mvtest
