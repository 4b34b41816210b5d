// The update's unpacking: the private copy of an update archive applied by the update process's
// own steps (listing, checks, unpacking into its private folder, staging, replacing) into a
// scratch program folder made anew for each input. The first byte chooses what the rest is:
// even, the archive's bytes; odd, since 7-Zip's checked headers turn away nearly every mutation,
// a list of entries a genuine archive is written of: kind (1 byte: file, folder or link), mode
// (2, little endian), name (1-byte length, bytes), content or link target (1-byte length,
// bytes). Whatever the archive, the program's data file stays as it was, nothing is written
// beside the folders the update works in, and an update that did not go through leaves every
// file of the program folder as it was.
#include <archive_entry.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "craft7z.h"
#include "fuzz_support.h"
#include "u_update.h"

namespace fs = std::filesystem;

namespace {

const fs::path& program() {
    static const fs::path p = fuzz::workDir() / "program";
    return p;
}
const fs::path& own() {
    static const fs::path p = fuzz::workDir() / "own";
    return p;
}
const fs::path& records() {
    static const fs::path p = fuzz::workDir() / "records";
    return p;
}

// A program folder as installed: the program, a library, its key, a form's settings and the
// database.
void makeProgram() {
    std::error_code ec;
    fs::remove_all(program(), ec);
    fs::create_directories(program() / "config");
    fs::create_directories(program() / "Database");
    fuzz::writeFile(program() / "tarnex", "old program");
    fs::permissions(program() / "tarnex", fs::perms::owner_all);
    fuzz::writeFile(program() / "libPavo.so", "old library");
    fuzz::writeFile(program() / "update_key.pem", "the program's key");
    fuzz::writeFile(program() / "config" / "form.ini", "old form");
    fuzz::writeFile(program() / "Database" / "TRX.rdb", "data");
}

// Relative path -> content of every file below the program folder but the update's log.
std::map<std::string, std::string> files() {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(program())) {
        const std::string rel = e.path().lexically_relative(program()).string();
        if (rel == u_update::log_name) continue;
        out[rel] = e.is_symlink()        ? "link to " + fs::read_symlink(e.path()).string()
                   : e.is_regular_file() ? fuzz::readFile(e.path())
                                         : "folder";
    }
    return out;
}

constexpr unsigned kKinds[] = {AE_IFREG, AE_IFDIR, AE_IFLNK};

std::vector<Crafted7z> decode(std::string_view b) {
    std::vector<Crafted7z> list;
    fuzz::Reader in(b);
    while (in.more() && list.size() < 32) {
        Crafted7z e;
        e.type = int(kKinds[in.byte() % 3]);
        e.perm = in.byte();
        e.perm |= unsigned(in.byte()) << 8;
        e.perm &= 07777;
        e.name = in.text();
        e.data = in.text();
        list.push_back(std::move(e));
    }
    return list;
}

std::string encode(const std::vector<Crafted7z>& list) {
    std::string s(1, '\1');
    for (const Crafted7z& e : list) {
        s += char(e.type == AE_IFDIR ? 1 : e.type == AE_IFLNK ? 2 : 0);
        s += char(e.perm & 0xFF);
        s += char(e.perm >> 8);
        s += char(e.name.size());
        s += e.name;
        s += char(e.data.size());
        s += e.data;
    }
    return s;
}

}  // namespace

void fuzzInit() {
    fs::create_directories(own());
}

void fuzzSeeds(const fs::path& dir) {
    const std::pair<const char*, std::vector<Crafted7z>> seeds[] = {
        {"update.7z",
         {{"tarnex", "new program", AE_IFREG, 0755},
          {"lib/", "", AE_IFDIR},
          {"lib/libX.so", "x"},
          {"config/form.ini", "new form"},
          {"7z.so", "not this"}}},
        {"link.7z", {{"tarnex", "new program"}, {"libPavo.so", "/etc/passwd", AE_IFLNK}}},
        {"escaping.7z", {{"tarnex", "new program"}, {"../outside", "x"}}},
        {"data.7z", {{"tarnex", "new program"}, {"Database/TRX.rdb", "other data"}}},
        {"no_files.7z", {{"7z.dll", "x"}, {"lib/", "", AE_IFDIR}}},
    };
    for (const auto& [name, entries] : seeds) {
        const fs::path arc = fuzz::workDir() / name;
        craft7z(arc, entries);
        fuzz::seed(dir, name, '\0' + fuzz::readFile(arc));
        fuzz::seed(dir, std::string(name) + ".list", encode(entries));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    makeProgram();
    const fs::path archive = own() / "update_TRX_2.7z";
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        fuzz::writeFile(archive, rest);
    } else {
        fs::remove(archive);
        craft7z(archive, decode(rest));
    }
    const auto before = files();
    u_update::Plan plan;
    plan.archive = archive.string();
    plan.program = program().string() + "/";
    plan.records = records().string();
    const int rc = u_update::apply(plan, "", [](const std::string&) {});
    const auto after = files();
    if (const auto kept = after.find("Database/TRX.rdb");
        kept == after.end() || kept->second != "data")
        std::abort();
    if (rc != static_cast<int>(u_update::Outcome::Done) && after != before) std::abort();
    for (const auto& e : fs::directory_iterator(fuzz::workDir()))
        if (e.path() != program() && e.path() != own() && e.path() != records()) std::abort();
    std::error_code ec;
    fs::remove_all(own() / "unpacked", ec);
    fs::remove(records() / u_update::failed_name, ec);
    return 0;
}
