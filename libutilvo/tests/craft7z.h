#pragma once
// Test archives no packer of ours would make: a 7z archive written entry by entry with
// libarchive, names as given (climbing, absolute, links).

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// One entry: its name, its content (or, for a link, its target) and its kind.
struct Crafted7z {
    std::string name, data;
    int type = AE_IFREG;
    unsigned perm = 0644;
};

inline void craft7z(const std::filesystem::path& file, const std::vector<Crafted7z>& entries) {
    archive* a = archive_write_new();
    archive_write_set_format_7zip(a);
    if (archive_write_open_filename(a, file.c_str()) != ARCHIVE_OK) {
        ADD_FAILURE() << "cannot write " << file << ": " << archive_error_string(a);
        archive_write_free(a);
        return;
    }
    for (const Crafted7z& c : entries) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, c.name.c_str());
        archive_entry_set_filetype(e, static_cast<unsigned>(c.type));
        archive_entry_set_perm(e, c.perm);
        if (c.type == AE_IFLNK)
            archive_entry_set_symlink(e, c.data.c_str());
        else
            archive_entry_set_size(e, static_cast<la_int64_t>(c.data.size()));
        const bool written = archive_write_header(a, e) == ARCHIVE_OK;
        EXPECT_TRUE(written) << c.name << ": " << archive_error_string(a);
        if (written && c.type == AE_IFREG) archive_write_data(a, c.data.data(), c.data.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
}
