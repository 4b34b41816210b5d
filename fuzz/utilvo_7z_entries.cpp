// libUtilvo's 7z extraction fed an entry list straight: names, kinds, links, modes, listed sizes
// and the data each entry gives, in place of the archive reader whose packed, checked headers
// mutation rarely gets through. The list runs through the same checks and the same writing as
// the extraction's child, here in the fuzzer's own process, into a fresh folder; whatever it
// made must lie below that folder, and a refused list must leave nothing once what it reported
// is removed.
//
// An input is a sequence of entries: kind (1 byte), flags (1: bit 0 a hard link, bit 1 a link
// target follows), mode (2), listed size (8, little endian, signed), name (1-byte length, bytes),
// [link target (1-byte length, bytes)], blocks (1-byte count, each a 2-byte length and bytes).
#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "libutilvo.h"
#include "utilvo_7z_seeds.h"
#include "utv_7z_entries.h"

namespace fs = std::filesystem;

namespace {

struct Entry {
    uint8_t kind = 0;
    uint8_t flags = 0;
    uint16_t mode = 0;
    int64_t size = 0;
    std::string name, link;
    std::vector<std::string> blocks;
};

constexpr unsigned kKinds[] = {AE_IFREG, AE_IFDIR, AE_IFLNK,  AE_IFCHR,
                               AE_IFBLK, AE_IFIFO, AE_IFSOCK, 0};

class Reader {
  public:
    explicit Reader(std::string_view b) : b_(b) {}
    bool more() const { return at_ < b_.size(); }
    uint64_t number(int bytes) {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint64_t(byte()) << (8 * i);
        return v;
    }
    std::string text(size_t n) {
        n = std::min(n, b_.size() - at_);
        std::string s(b_.substr(at_, n));
        at_ += n;
        return s;
    }

  private:
    uint8_t byte() { return at_ < b_.size() ? uint8_t(b_[at_++]) : 0; }
    std::string_view b_;
    size_t at_ = 0;
};

std::vector<Entry> decode(std::string_view bytes) {
    std::vector<Entry> list;
    Reader r(bytes);
    while (r.more() && list.size() < 64) {
        Entry e;
        e.kind = uint8_t(r.number(1));
        e.flags = uint8_t(r.number(1));
        e.mode = uint16_t(r.number(2));
        e.size = int64_t(r.number(8));
        e.name = r.text(r.number(1));
        if (e.flags & 2) e.link = r.text(r.number(1));
        for (uint64_t n = r.number(1); n > 0 && r.more(); --n)
            e.blocks.push_back(r.text(r.number(2)));
        list.push_back(std::move(e));
    }
    return list;
}

void put(std::string& s, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += char((v >> (8 * i)) & 0xff);
}

std::string encode(const std::vector<Entry>& list) {
    std::string s;
    for (const Entry& e : list) {
        put(s, e.kind, 1);
        put(s, e.flags, 1);
        put(s, e.mode, 2);
        put(s, uint64_t(e.size), 8);
        put(s, e.name.size(), 1);
        s += e.name;
        if (e.flags & 2) {
            put(s, e.link.size(), 1);
            s += e.link;
        }
        put(s, e.blocks.size(), 1);
        for (const std::string& b : e.blocks) {
            put(s, b.size(), 2);
            s += b;
        }
    }
    return s;
}

// One reading of the list, as the archive reader gives entries and their data.
class ListEntries : public utv::EntrySource {
  public:
    explicit ListEntries(const std::vector<Entry>& list) : list_(list) {}
    archive_entry* next() override {
        if (next_ >= list_.size()) return nullptr;
        const Entry& l = list_[next_++];
        current_ = &l;
        block_ = 0;
        offset_ = 0;
        entry_.reset(archive_entry_new());
        archive_entry* e = entry_.get();
        archive_entry_copy_pathname(e, l.name.c_str());
        archive_entry_set_filetype(e, kKinds[l.kind % std::size(kKinds)]);
        archive_entry_set_perm(e, l.mode & 07777);
        archive_entry_set_size(e, l.size);
        if (l.flags & 1)
            archive_entry_copy_hardlink(e, l.link.c_str());
        else if (l.flags & 2)
            archive_entry_copy_symlink(e, l.link.c_str());
        return e;
    }
    bool block(const void*& data, size_t& size, int64_t& offset) override {
        if (!current_ || block_ >= current_->blocks.size()) return false;
        const std::string& b = current_->blocks[block_++];
        data = b.data();
        size = b.size();
        offset = offset_;
        offset_ += int64_t(b.size());
        return true;
    }

  private:
    const std::vector<Entry>& list_;
    size_t next_ = 0, block_ = 0;
    int64_t offset_ = 0;
    const Entry* current_ = nullptr;
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry_{nullptr, archive_entry_free};
};

class Made : public utv::ExtractReport {
  public:
    explicit Made(const fs::path& root) : root_(root) {}
    void total(uint64_t bytes) override { total_ = bytes; }
    void made(const fs::path& path) override {
        // Nothing is made outside the target folder, or above it other than its own parents.
        const fs::path p = path.lexically_normal();
        const auto [a, b] = std::mismatch(p.begin(), p.end(), root_.begin(), root_.end());
        if (a != p.end() && b != root_.end()) std::abort();
        paths.push_back(path);
    }
    void progress(uint64_t written, const std::string&) override {
        if (written > total_) std::abort();  // more written than listed
    }
    std::vector<fs::path> paths;

  private:
    fs::path root_;
    uint64_t total_ = 0;
};

// Every file below the folder is a plain file or folder.
void checkMade(const fs::path& folder) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::file_status st = it->symlink_status(ec);
        if (!fs::is_regular_file(st) && !fs::is_directory(st)) std::abort();
    }
}

}  // namespace

void fuzzInit() {
    fuzz::namesAsUtf8();
}

void fuzzSeeds(const fs::path& dir) {
    // The entry list of an archive the system wrote, and a few of the kinds it refuses.
    const fs::path src = fuzz::archiveSeedFolder();
    const fs::path arc = fuzz::workDir() / "seed.7z";
    if (UTV_7zCompress(src.c_str(), arc.c_str(), 5, false) != UTV_OK) return;
    std::vector<Entry> list;
    utv::ArchiveEntries entries(arc);
    while (archive_entry* e = entries.next()) {
        Entry l;
        const unsigned type = archive_entry_filetype(e);
        for (size_t k = 0; k < std::size(kKinds); ++k)
            if (kKinds[k] == type) l.kind = uint8_t(k);
        l.mode = uint16_t(archive_entry_perm(e));
        l.size = archive_entry_size(e);
        l.name = archive_entry_pathname(e);
        const void* data = nullptr;
        size_t size = 0;
        int64_t offset = 0;
        while (entries.block(data, size, offset))
            l.blocks.emplace_back(static_cast<const char*>(data), size);
        list.push_back(l);
    }
    fuzz::seed(dir, "archive", encode(list));
    Entry folder{1, 0, 0755, 0, "sub/inner", {}, {}};
    Entry link{2, 2, 0777, 0, "sub/l", "../../x", {}};
    Entry longer{0, 0, 0644, 2, "sub/inner/f", {}, {"abc"}};
    fuzz::seed(dir, "folder_link", encode({folder, link}));
    fuzz::seed(dir, "longer_than_listed", encode({folder, longer}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<Entry> list =
        decode(std::string_view(reinterpret_cast<const char*>(data), size));
    const fs::path out = fuzz::workDir() / "out", root = out / "t";
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directories(out);
    ListEntries listing(list), entries(list);
    Made made(root);
    bool good = true;
    try {
        utv::extractEntries(listing, entries, root, "input.7z", made);
    } catch (const std::exception&) {
        good = false;  // a refused list, as the job reports it
    }
    checkMade(out);
    if (!good) {
        // The job removes what was reported, newest first: then nothing is left.
        for (auto it = made.paths.rbegin(); it != made.paths.rend(); ++it) {
            if (fs::is_directory(fs::symlink_status(*it, ec)))
                fs::permissions(*it, fs::perms::owner_all, fs::perm_options::add, ec);
            fs::remove_all(*it, ec);
        }
        if (!fs::is_empty(out, ec) || ec) std::abort();
    }
    fs::remove_all(out, ec);
    if (ec) std::abort();  // the owner could not remove what was made
    return 0;
}
