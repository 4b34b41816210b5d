#include "dbl_module.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "dialogs.h"
#include "filemask.h"
#include "libutilvo.h"
#include "sys.h"

namespace fs = std::filesystem;

namespace dbl {

ModuleState& State() {
    // Lives until the library is unloaded.
    static auto* state = new ModuleState;
    return *state;
}

std::ostringstream& MessageStream() {
    static auto* stream = new std::ostringstream;
    return *stream;
}

void ShowStreamMessage() {
    ui::MessageBox(MessageStream().str(), "libMorvaDatabase Exception",
                   ui::MB_OK | ui::MB_ICONERROR);
}

void ShowLibError(const std::string& text) {
    MessageStream().str("");
    MessageStream() << text;
    ShowStreamMessage();
}

void FormatLocalTime(const char* format, char* buffer) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    if (std::strftime(buffer, 128, format, &local) == 0) buffer[0] = '\0';
}

int ExtractArchive(const std::string& archive, const std::string& folder, int32_t* unpacked) {
    const fs::path a = sys::pathFromCp1252(archive);
    if (a.extension().string() != ".7z") {
        MessageStream().str("");
        MessageStream() << " '" << archive << "' is not a valid 7z archive.";
        ShowStreamMessage();
        return -1;
    }
    const fs::path f = sys::pathFromCp1252(folder);
    std::error_code ec;
    if (!fs::is_directory(f, ec)) {
        if (::mkdir(f.c_str(), 0777) != 0) {
            const int error = errno;
            MessageStream().str("");
            MessageStream()
                << " '" << folder
                << "' can not be created for decompress 7z archive ( WIn API error code = " << error
                << ")";
            ShowStreamMessage();
            return -2;
        }
    }
    const int32_t r = UTV_7zDecompress(archive.c_str(), folder.c_str(), false);
    if (unpacked) *unpacked = r;
    return 0;
}

std::string CleanFileNameText(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos) c = '_';
    }
    return out;
}

int LevelForSize(int64_t bytes, int chosenLevel) {
    const float gib = static_cast<float>(static_cast<double>(bytes) / 1073741824.0);
    return gib < 1.0f ? chosenLevel : 0;
}

bool CopyWhole(const fs::path& source, const fs::path& target, bool keepExisting) {
    std::error_code ec;
    if (keepExisting && fs::symlink_status(target, ec).type() != fs::file_type::not_found)
        return false;
    std::string tmpl =
        (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        throw fs::filesystem_error("copy", target, std::error_code(errno, std::generic_category()));
    ::close(fd);
    const fs::path tmp = tmpl;
    try {
        if (!sys::copyFile(source, tmp))
            throw fs::filesystem_error("copy", source, tmp,
                                       std::error_code(errno, std::generic_category()));
        if (keepExisting) {
            // A target made meanwhile is kept as well.
            if (::link(tmp.c_str(), target.c_str()) != 0) {
                const int error = errno;
                fs::remove(tmp, ec);
                if (error == EEXIST) return false;
                throw fs::filesystem_error("copy", source, target,
                                           std::error_code(error, std::generic_category()));
            }
            fs::remove(tmp, ec);
        } else {
            fs::rename(tmp, target);
        }
    } catch (...) {
        fs::remove(tmp, ec);
        throw;
    }
    return true;
}

std::vector<std::string> SplitPatterns(std::string_view text) {
    std::vector<std::string> out;
    for (size_t semi; (semi = text.find(';')) != std::string_view::npos;
         text.remove_prefix(semi + 1))
        out.emplace_back(text.substr(0, semi));
    return out;
}

fs::path FolderPath(const std::string& folder) {
    std::string f = folder;
    for (char& c : f)
        if (c == '\\') c = '/';
    return sys::pathFromCp1252(f);
}

fs::path JoinPath(const std::string& folder, const std::string& name) {
    return FolderPath(folder) / sys::pathFromCp1252(name);
}

namespace {

bool PlainFile(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() == fs::file_type::regular;
}

}  // namespace

std::vector<std::string> ListFiles(const std::string& folder, const std::string& mask) {
    auto& list = State().FileList;
    list.clear();
    const fs::path dir = FolderPath(folder);
    for (const auto& m : sys::listMatches(dir, mask)) {
        if (m.isDirectory || m.name.empty() || m.name[0] == '.') continue;  // hidden files too
        if (!PlainFile(dir / m.name)) continue;
        list.push_back(sys::utf8ToCp1252(m.name));
    }
    return list;
}

bool SafeId(std::string_view id) {
    return !id.empty() && id.find('/') == std::string_view::npos &&
           id.find('\\') == std::string_view::npos && id.find("..") == std::string_view::npos &&
           id.find('\0') == std::string_view::npos;
}

void DeleteRecordFiles(const std::string& folder, const std::string& pid, const std::string& mid) {
    if (!SafeId(pid) || !SafeId(mid)) return;
    const fs::path dir = FolderPath(folder);
    const std::string prefix = sys::cp1252ToUtf8(pid + "_" + mid);
    std::error_code ec;
    std::vector<fs::path> victims;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        if (PlainFile(it->path())) victims.push_back(it->path());
    }
    for (const auto& p : victims) fs::remove(p, ec);
}

uint32_t VolumeSerial() {
    std::ifstream in("/etc/machine-id");
    std::string id;
    if (!(in >> id) || id.size() < 8) return 0;
    try {
        size_t used = 0;
        const unsigned long v = std::stoul(id.substr(0, 8), &used, 16);
        return used == 8 ? static_cast<uint32_t>(v) : 0;
    } catch (...) {
        return 0;
    }
}

}  // namespace dbl
