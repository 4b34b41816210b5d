#pragma once
// Reading and appending the records of the derived files in large pieces: one system call
// for many records instead of one per record.

#include <cstdint>
#include <vector>

#include "mv_files.h"

// Records appended to the end of a file through one buffer, written out when it fills and
// at flush.
class t_appendbuffer {
  public:
    static constexpr size_t kSize = size_t{1} << 20;

    // False when the file is not open, or when a write-out this call made failed.
    bool add(o_funt& file, const uint8_t* bytes, size_t n);
    // What is held written to the end of its file; false when that failed (the records are
    // dropped then, as a failed write of each would have dropped it).
    bool flush();
    // Drops what is held (the files it belonged to were made anew).
    void discard();

  private:
    o_funt* file_ = nullptr;
    std::vector<uint8_t> held_;
};

// A window of a file's bytes that serves reads lying inside it; a read outside it moves the
// window there with one read. After a read the file stands behind the bytes read, as after
// a read of them alone. Reset it whenever the file is opened or written.
class t_readwindow {
  public:
    static constexpr int64_t kSize = int64_t{1} << 20;

    // n bytes at byte position at; false when the file holds fewer there.
    bool read(ufile& f, int64_t at, uint8_t* out, int64_t n);
    void reset() { len_ = 0; }

  private:
    const ufile* file_ = nullptr;
    int64_t from_ = 0, len_ = 0;
    std::vector<uint8_t> bytes_;
};
