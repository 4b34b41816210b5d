#include "mv_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "mv_ostrings.h"
#include "sys.h"

namespace fs = std::filesystem;

// ---- ufile ------------------------------------------------------------------------------

bool ufile::open(const std::string& name, Mode mode, int recordSize) {
    close();
    if (name.empty() || recordSize < 1) {
        err_ = EINVAL;
        return false;
    }
    // Never through a FIFO, a device or (for writing) a link at the name: such a file would
    // hold or redirect the program; what it makes is for its user alone.
    const auto path = sys::pathFromCp1252(name);
    switch (mode) {
        case Mode::ReadOnly:
            fd_ = sys::openRegular(path, true);
            break;
        case Mode::ReadWrite:
            fd_ = sys::openWrite(path, O_RDWR);
            break;
        case Mode::Create:
            fd_ = sys::openWrite(path, O_RDWR | O_CREAT | O_TRUNC);
            break;
    }
    if (fd_ < 0) {
        err_ = errno;
        std::error_code ec;
        if (err_ == EINVAL && fs::is_directory(path, ec)) err_ = EISDIR;
        return false;
    }
    recsize_ = recordSize;
    pos_ = 0;
    err_ = 0;
    write_failed_ = false;
    return true;
}

bool ufile::close() {
    if (fd_ < 0) return true;
    const int r = ::close(fd_);
    fd_ = -1;
    pos_ = 0;
    if (r != 0) err_ = errno;
    return r == 0;
}

int64_t ufile::blockread(void* buffer, int64_t records) {
    if (fd_ < 0 || records <= 0) return 0;
    const int64_t want = records * recsize_;
    int64_t got = 0;
    auto* p = static_cast<char*>(buffer);
    while (got < want) {
        const ssize_t r = ::pread(fd_, p + got, size_t(want - got), off_t(pos_ + got));
        if (r < 0) {
            if (errno == EINTR) continue;
            err_ = errno;
            break;
        }
        if (r == 0) break;
        got += r;
    }
    const int64_t whole = got / recsize_;
    pos_ += whole * recsize_;
    return whole;
}

int64_t ufile::blockwrite(const void* buffer, int64_t records) {
    if (fd_ < 0 || records <= 0) return 0;
    const int64_t want = records * recsize_;
    struct stat st {};
    const int64_t before = ::fstat(fd_, &st) == 0 ? int64_t(st.st_size) : -1;
    int64_t put = 0;
    const auto* p = static_cast<const char*>(buffer);
    while (put < want) {
        const ssize_t r = ::pwrite(fd_, p + put, size_t(want - put), off_t(pos_ + put));
        if (r < 0) {
            if (errno == EINTR) continue;
            err_ = errno;
            break;
        }
        if (r == 0) {  // nothing more can be written (device full): stop instead of spinning
            err_ = ENOSPC;
            break;
        }
        put += r;
    }
    const int64_t whole = put / recsize_;
    if (put < want) {
        write_failed_ = true;
        // The part of a record that did get written goes again, so that the next write
        // starts on a record boundary; bytes that were there before the call stay.
        const int64_t keep = std::max(before, pos_ + whole * recsize_);
        if (before >= 0 && keep < pos_ + put) (void)::ftruncate(fd_, off_t(keep));
    }
    pos_ += whole * recsize_;
    return whole;
}

bool ufile::seek(int64_t record) {
    if (fd_ < 0 || record < 0) return false;
    pos_ = record * recsize_;
    return true;
}

int64_t ufile::filepos() const {
    return fd_ < 0 ? 0 : pos_ / recsize_;
}

int64_t ufile::filesize() const {
    if (fd_ < 0) return 0;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return 0;
    return int64_t(st.st_size) / recsize_;
}

bool ufile::truncate() {
    return fd_ >= 0 && ::ftruncate(fd_, off_t(pos_)) == 0;
}

// ---- o_fchar ----------------------------------------------------------------------------

bool o_fchar::openMode(const std::string& name, const char* mode) {
    fclose();
    if (name.empty()) return false;
    const auto path = sys::pathFromCp1252(name);
    const bool reading = mode[0] == 'r';
    for (int attempt = 0; attempt < 2 && !f_; ++attempt) {
        const int fd =
            reading
                ? sys::openRegular(path, true)
                : sys::openWrite(path, O_WRONLY | O_CREAT | (mode[0] == 'a' ? O_APPEND : O_TRUNC));
        if (fd < 0) continue;
        f_ = ::fdopen(fd, reading ? "rb" : mode[0] == 'a' ? "ab" : "wb");
        if (!f_) ::close(fd);
    }
    if (!f_) return false;
    fis_open = true;
    fname = name;
    return true;
}

bool o_fchar::fopen(const std::string& name) {
    std::error_code ec;
    if (!fs::is_regular_file(sys::pathFromCp1252(name), ec)) {
        fclose();
        return false;
    }
    return openMode(name, "rbe");
}

bool o_fchar::fappend(const std::string& name) {
    return openMode(name, "abe");
}

bool o_fchar::fnew(const std::string& name) {
    fclose();
    if (name.empty()) return false;
    std::error_code ec;
    fs::remove(sys::pathFromCp1252(name), ec);
    return openMode(name, "wbe");
}

void o_fchar::fclose() {
    if (f_) {
        if (std::fclose(f_) != 0) {
            // The stream is gone either way; nothing left to retry on.
        }
        f_ = nullptr;
    }
    fis_open = false;
    fname.clear();
}

void o_fchar::fwrite(std::string_view text) {
    if (f_ && !text.empty()) std::fwrite(text.data(), 1, text.size(), f_);
}

void o_fchar::fwriteln(std::string_view text) {
    if (!f_) return;
    fwrite(text);
    std::fwrite("\r\n", 1, 2, f_);
}

std::string o_fchar::freadln() {
    std::string line;
    if (!f_) return line;
    int c;
    while ((c = std::getc(f_)) != EOF) {
        line += char(c);
        if (line.size() >= 2 && line[line.size() - 2] == '\r' && line.back() == '\n') {
            line.resize(line.size() - 2);
            break;
        }
    }
    return line;
}

bool o_fchar::feof() const {
    if (!f_) return true;
    const int c = std::getc(f_);
    if (c == EOF) return true;
    std::ungetc(c, f_);
    return false;
}

std::string o_fchar::get_next(std::string& text, char separator) {
    return take_until(text, separator);
}

double o_fchar::get_nextzahl(std::string& text, char separator) {
    std::string part = get_next(text, separator);
    std::string num;
    for (char c : part)
        if (c == ',' || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'E' || c == 'e')
            num += c;
    double v = 0;
    const char sep = systemFormatSettings().DecimalSeparator;
    return tryStrToFloat(num, v, sep) ? v : 0.0;
}

// ---- o_funt -----------------------------------------------------------------------------

bool o_funt::fassign(const std::string& name) {
    fclose();
    if (name.empty()) {
        fname.clear();
        return false;
    }
    fname = name;
    return true;
}

bool o_funt::nnew(const std::string& name, int recordSize) {
    fclose();
    if (name.empty()) return false;
    const auto path = sys::pathFromCp1252(name);
    std::error_code ec;
    if (path.has_parent_path()) sys::makePrivateFolders(path.parent_path());
    fs::remove(path, ec);
    bool ok = ff.open(name, ufile::Mode::Create, recordSize);
    if (!ok) {
        ff.close();
        ok = ff.open(name, ufile::Mode::Create, recordSize);
    }
    if (!ok) return false;
    fis_open = true;
    fm = 2;
    fname = name;
    fsize = ff.filesize();
    return true;
}

bool o_funt::fnew(const std::string& name) {
    fclose();
    if (name.empty()) return false;
    std::error_code ec;
    fs::remove(sys::pathFromCp1252(name), ec);
    bool ok = ff.open(name, ufile::Mode::Create, 1);
    if (!ok) {
        ff.close();
        ok = ff.open(name, ufile::Mode::Create, 1);
    }
    if (!ok) return false;
    fis_open = true;
    fm = 2;
    fname = name;
    fsize = ff.filesize();
    return true;
}

bool o_funt::nopen(const std::string& name, int recordSize) {
    fclose();
    if (!fileExists(name)) return false;
    if (ff.open(name, ufile::Mode::ReadWrite, recordSize)) {
        fm = 2;
    } else if (ff.open(name, ufile::Mode::ReadOnly, recordSize)) {
        fm = 0;
    } else {
        return false;
    }
    fis_open = true;
    fname = name;
    fsize = ff.filesize();
    return true;
}

bool o_funt::fopen(const std::string& name) {
    return nopen(name, 1);
}

void o_funt::fclose() {
    if (ff.is_open() && !ff.close()) ff.close();
    fis_open = false;
}

void o_funt::fclearfiles2(const std::string& file, const std::string& extension) {
    std::string ext = extension;
    if (!ext.empty() && ext[0] != '.') ext = "." + ext;
    const std::string folder = extractFilePath(file);
    std::error_code ec;
    const fs::path dir = folder.empty() ? fs::path(".") : sys::pathFromCp1252(folder);
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::error_code ec2;
        if (!e.is_regular_file(ec2)) continue;
        const std::string n = sys::pathToCp1252(e.path().filename());
        const bool empty = e.file_size(ec2) == 0 && !ec2;
        const bool match = !ext.empty() && ansiUpperCase(extractFileExt(n)) == ansiUpperCase(ext);
        if (empty || match) fs::remove(e.path(), ec2);
    }
}

void o_funt::fclearfiles(const std::string& extension) {
    if (!fname.empty()) fclearfiles2(fname, extension);
}

void o_funt::fdeletefiles() {
    if (fname.empty()) return;
    const std::string folder = extractFilePath(fname);
    const std::string base = extractFileName(changeFileExt(fname, ""));
    std::error_code ec;
    const fs::path dir = folder.empty() ? fs::path(".") : sys::pathFromCp1252(folder);
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::error_code ec2;
        if (!e.is_regular_file(ec2)) continue;
        const std::string n = sys::pathToCp1252(e.path().filename());
        if (n == base || n.starts_with(base + ".")) fs::remove(e.path(), ec2);
    }
}

// ---- o_header ---------------------------------------------------------------------------

void o_header::clear() {
    htz = '\r';
    vtz = '=';
    banz = 5;
    std::memset(data, 0, sizeof data);
    off = 5;
    startdata = off + 1;
}

bool o_header::add(std::string_view name, std::string_view value) {
    std::string item(name);
    item += vtz;
    item += value;
    return add2(item);
}

bool o_header::add2(std::string_view item) {
    if (size_t(off) + item.size() + 1 > kMaxOff) return false;
    std::memcpy(data + off + 1, item.data(), item.size());
    off = uint16_t(off + item.size() + 1);
    data[off] = uint8_t(htz);
    return true;
}

void o_header::writeLengthField() {
    const std::string digits = std::to_string(off) + "\r";
    for (int i = 0; i < banz; ++i) data[i] = i < int(digits.size()) ? uint8_t(digits[i]) : 0;
    data[banz] = 0;
}

std::string o_header::bytes() const {
    o_header copy;
    std::memcpy(copy.data, data, sizeof data);
    copy.off = off;
    copy.writeLengthField();
    return std::string(reinterpret_cast<const char*>(copy.data), size_t(off) + 1);
}

bool o_header::fnew(const std::string& name) {
    if (!o_funt::fnew(name)) return false;
    writeLengthField();
    if (ff.blockwrite(data, int64_t(off) + 1) != int64_t(off) + 1) return false;
    startdata = off + 1;
    return true;
}

bool o_header::fopen(const std::string& name) {
    clear();
    if (!o_funt::fopen(name)) return false;
    fs = ff.filesize();
    uint8_t head[6] = {};
    bool ok = ff.blockread(head, 6) == 6;
    // Length field: CR and LF removed, then the digits up to the first 0 byte.
    std::string digits;
    for (uint8_t c : head) {
        if (c == '\r' || c == '\n') continue;
        if (c == 0) break;
        digits += char(c);
    }
    int64_t end = 0;
    ok = ok && !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos &&
         tryStrToInt(digits, end);
    // A length that cannot belong to a header of this file is refused rather than read.
    ok = ok && end >= 5 && end <= kMaxOff && end < fs;
    if (ok) {
        ff.seek(0);
        ok = ff.blockread(data, end + 1) == end + 1;
    }
    if (!ok) {
        fclose();
        clear();
        return false;
    }
    off = uint16_t(end);
    startdata = end + 1;
    ff.seek(startdata);
    return true;
}

std::string o_header::get_next(int& position) const {
    int i = position < 5 ? 5 : position;
    std::string item;
    while (i <= off && i < kDataSize && data[i] != uint8_t(htz)) item += char(data[i++]);
    position = i + 1;
    return item;
}

std::string o_header::get_nextstring(int& position) const {
    const std::string item = get_next(position);
    const auto eq = item.find(vtz);
    return eq == std::string::npos ? item : item.substr(eq + 1);
}

double o_header::get_nextvalue(int& position) const {
    const std::string v = get_nextstring(position);
    double x = 0;
    const char sep = systemFormatSettings().DecimalSeparator;
    std::string t = v;
    for (char& c : t)
        if (c == '.' || c == ',') c = sep;
    return tryStrToFloat(t, x, sep) ? x : -1.0;
}

bool o_header::findItem(int& position, std::string_view name, std::string& item) const {
    const int entry = position;
    int pos = position;
    if (pos <= off) {
        item = get_next(pos);
        if (item.find(name) != std::string::npos) {
            position = pos;
            return true;
        }
    }
    const std::string upName = ansiUpperCase(name);
    pos = 0;
    while (pos <= off) {
        item = get_next(pos);
        if (ansiUpperCase(item).find(upName) != std::string::npos) {
            position = pos;
            return true;
        }
    }
    item.clear();
    position = entry;
    return false;
}

std::string o_header::find_id(int& position, std::string_view name) const {
    std::string item;
    findItem(position, name, item);
    return item;
}

double o_header::get_value(int& position, std::string_view name) const {
    std::string item;
    if (!findItem(position, name, item)) return -1.0;
    const auto eq = item.find(vtz);
    const std::string text = eq == std::string::npos ? std::string() : item.substr(eq + 1);
    const char sep = systemFormatSettings().DecimalSeparator;
    std::string t = text;
    for (char& c : t)
        if (c == '.' || c == ',') c = sep;
    double x = 0;
    if (tryStrToFloat(t, x, sep)) return x;
    return 0.0;
}

std::string o_header::get_string(int& position, std::string_view name) const {
    std::string item;
    if (!findItem(position, name, item)) return {};
    const auto eq = item.find(vtz);
    return eq == std::string::npos ? std::string() : item.substr(eq + 1);
}
