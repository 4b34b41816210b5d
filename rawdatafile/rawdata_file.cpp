#include "rawdata_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "sys.h"

namespace rawfile {
namespace {

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

  private:
    int fd_;
};

// Non-blocking open so that a FIFO or device named as a raw-data file never hangs the caller.
int openForReading(const char* path, struct stat* st) {
    if (!path || !*path) return -1;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

ReadResult readRecord(const char* path, uint32_t index, uint8_t* record) {
    ReadResult r;
    struct stat st {};
    Fd fd(openForReading(path, &st));
    if (!fd.ok()) return r;
    r.opened = true;
    r.recordCount = static_cast<int64_t>(st.st_size) / static_cast<int64_t>(kRecordSize);
    const off_t base = static_cast<off_t>(index) * static_cast<off_t>(kRecordSize);
    while (r.bytes < kRecordSize) {
        const ssize_t n = ::pread(fd.get(), record + r.bytes, kRecordSize - r.bytes,
                                  base + static_cast<off_t>(r.bytes));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        r.bytes += static_cast<std::size_t>(n);
    }
    return r;
}

int64_t recordCount(const char* path) {
    struct stat st {};
    Fd fd(openForReading(path, &st));
    if (!fd.ok()) return -1;
    return static_cast<int64_t>(st.st_size) / static_cast<int64_t>(kRecordSize);
}

bool appendRecord(const char* path, const uint8_t* record) {
    if (!path || !*path) return false;
    Fd fd(sys::openWrite(path, O_WRONLY | O_APPEND | O_CREAT));
    if (!fd.ok()) return false;
    std::size_t done = 0;
    while (done < kRecordSize) {
        const ssize_t n = ::write(fd.get(), record + done, kRecordSize - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

SimStep nextSimRecord(uint32_t index, int64_t recordCount, int32_t step) {
    if (static_cast<int64_t>(index) >= recordCount - 1) return {1, true};
    const int64_t next =
        step == 0 ? int64_t{index} + 1 : std::max<int64_t>(1, int64_t{index} + step);
    return {static_cast<uint32_t>(std::min<int64_t>(next, UINT32_MAX)), false};
}

}  // namespace rawfile
