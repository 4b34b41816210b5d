// The secret store: its status, every secret read and every compared password checked.
#include <sys/stat.h>

#include "fuzz_support.h"
#include "u_secrets.h"

namespace fs = std::filesystem;

void fuzzInit() {
    u_secrets::set_folder((fuzz::workDir() / "secrets").string());
}

void fuzzSeeds(const fs::path& dir) {
    // A store as the installer's provisioning writes it: one kept and one compared secret.
    for (const std::string& name : u_secrets::names()) {
        if (u_secrets::is_compare_only(name)) {
            u_secrets::set(name, "pw");
            break;
        }
    }
    for (const std::string& name : u_secrets::names()) {
        if (!u_secrets::is_compare_only(name)) {
            u_secrets::set(name, "kept value");
            break;
        }
    }
    fuzz::seedFrom(dir, "store", u_secrets::store_file());
    fs::remove(u_secrets::store_file());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path store = u_secrets::store_file();
    fs::create_directories(store.parent_path());
    ::chmod(store.parent_path().c_str(), 0700);
    fuzz::writeFile(store, std::string_view(reinterpret_cast<const char*>(data), size));
    ::chmod(store.c_str(), 0600);
    (void)u_secrets::status_text(u_secrets::status());
    for (const std::string& name : u_secrets::names()) {
        if (u_secrets::is_compare_only(name))
            (void)u_secrets::matches(name, "pw");
        else
            (void)u_secrets::get(name);
    }
    return 0;
}
