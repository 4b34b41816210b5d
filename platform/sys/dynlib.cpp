#include "dynlib.h"

#include <dlfcn.h>

#include "sys.h"

namespace sys {

DynLib::~DynLib() {
    close();
}

DynLib& DynLib::operator=(DynLib&& o) noexcept {
    if (this != &o) {
        close();
        handle_ = std::exchange(o.handle_, nullptr);
        path_ = std::move(o.path_);
    }
    return *this;
}

bool DynLib::openBeside(const void* caller, const std::string& fileName) {
    if (fileName.empty() || fileName.find('/') != std::string::npos) {
        error_ = "invalid library name";
        return false;
    }
    return open(moduleDir(caller) / fileName);
}

bool DynLib::open(const std::filesystem::path& path) {
    close();
    path_ = path;
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* e = dlerror();
        error_ = e ? e : "dlopen failed";
        return false;
    }
    error_.clear();
    return true;
}

void DynLib::close() {
    if (handle_) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

void* DynLib::symbol(const char* name) const {
    if (!handle_ || !name) return nullptr;
    return dlsym(handle_, name);
}

BindTargets::~BindTargets() {
    for (Target& t : targets_) t.lib.keepLoaded();
}

void* BindTargets::symbol(const std::string& library, const char* name) {
    for (const Target& t : targets_)
        if (t.library == library) return t.lib.symbol(name);
    Target& t = targets_.emplace_back(Target{library, {}});
    t.lib.openBeside(caller_, library);
    return t.lib.symbol(name);
}

}  // namespace sys
