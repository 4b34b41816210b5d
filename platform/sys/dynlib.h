#pragma once
// Run-time binding: open a library that lies beside the calling module, look up names,
// leave missing ones empty. Calls through an empty pointer are skipped.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace sys {

class DynLib {
  public:
    DynLib() = default;
    ~DynLib();
    DynLib(const DynLib&) = delete;
    DynLib& operator=(const DynLib&) = delete;
    DynLib(DynLib&& o) noexcept
        : handle_(std::exchange(o.handle_, nullptr)), path_(std::move(o.path_)) {}
    DynLib& operator=(DynLib&& o) noexcept;

    // Opens `fileName` from the folder of the module that contains `caller`.
    bool openBeside(const void* caller, const std::string& fileName);
    bool open(const std::filesystem::path& path);
    void close();
    // Forgets the handle without closing it: the library stays loaded for the process.
    void keepLoaded() { handle_ = nullptr; }
    bool isOpen() const { return handle_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }
    const std::string& lastError() const { return error_; }

    void* symbol(const char* name) const;

    // Binds `fn` to `name`; a missing library or name leaves it null.
    template <class F>
    bool bind(F*& fn, const char* name) const {
        fn = reinterpret_cast<F*>(symbol(name));
        return fn != nullptr;
    }

  private:
    void* handle_ = nullptr;
    std::filesystem::path path_;
    std::string error_;
};

// The target libraries of one binding library: each file is opened beside `caller` at its
// first lookup and never closed, so the targets stay loaded for the life of the process (also
// after this object and the library that made it are gone); a file that did not open is not
// tried again. Not thread-safe: used while a library loads.
class BindTargets {
  public:
    explicit BindTargets(const void* caller) : caller_(caller) {}
    ~BindTargets();
    BindTargets(const BindTargets&) = delete;
    BindTargets& operator=(const BindTargets&) = delete;

    // The exported `name` of `library`, or null when either is missing.
    void* symbol(const std::string& library, const char* name);
    template <class F>
    bool bind(F*& fn, const std::string& library, const char* name) {
        fn = reinterpret_cast<F*>(symbol(library, name));
        return fn != nullptr;
    }

  private:
    struct Target {
        std::string library;
        DynLib lib;  // closed never, see keepLoaded
    };
    const void* caller_;
    std::vector<Target> targets_;
};

// Calls `fn` when it is bound, else returns `fallback`.
template <class R, class... P, class... A>
R callOr(R (*fn)(P...), R fallback, A&&... args) {
    return fn ? fn(std::forward<A>(args)...) : fallback;
}
template <class... P, class... A>
bool callIf(void (*fn)(P...), A&&... args) {
    if (!fn) return false;
    fn(std::forward<A>(args)...);
    return true;
}

}  // namespace sys
