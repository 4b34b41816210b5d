/*
 * Gathers appended records in memory until a megabyte is held, and serves small reads from a
 * window of at least that size. Held records reach the disk only through flush.
 */
#include "u_fileblocks.h"

#include <algorithm>
#include <cstring>

bool t_appendbuffer::add(o_funt& file, const uint8_t* bytes, size_t n) {
    if (!file.is_open()) return false;
    bool ok = true;
    if (file_ != &file) {
        // held_ belongs to one file at a time, so the previous file's records go out before the
        // switch; the new records are taken even if that fails.
        ok = flush();
        file_ = &file;
    }
    held_.insert(held_.end(), bytes, bytes + n);
    if (held_.size() >= kSize) ok = flush() && ok;
    return ok;
}

bool t_appendbuffer::flush() {
    if (held_.empty() || !file_) return true;
    ufile& f = file_->ff;
    const auto n = static_cast<int64_t>(held_.size());
    const bool ok = file_->is_open() && f.seek(f.filesize()) && f.blockwrite(held_.data(), n) == n;
    held_.clear();
    return ok;
}

void t_appendbuffer::discard() {
    held_.clear();
    file_ = nullptr;
}

bool t_readwindow::read(ufile& f, int64_t at, uint8_t* out, int64_t n) {
    if (at < 0 || n < 0) return false;
    if (&f != file_ || at < from_ || at + n > from_ + len_) {
        file_ = &f;
        from_ = at;
        // Emptied first, so a failed seek leaves no stale bytes to serve.
        len_ = 0;
        bytes_.resize(static_cast<size_t>(std::max(kSize, n)));
        if (!f.seek(at)) return false;
        len_ = f.blockread(bytes_.data(), static_cast<int64_t>(bytes_.size()));
        if (len_ < n) return false;
    }
    std::memcpy(out, bytes_.data() + (at - from_), static_cast<size_t>(n));
    f.seek(at + n);
    return true;
}
