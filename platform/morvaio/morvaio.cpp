/*
 * Builds an xlsx workbook through libxlsxwriter and writes it out when it is destroyed. All calls
 * share one global state, reached only through guarded, which locks it and turns exceptions into a
 * code. The order is create, add a sheet, write cells, destroy; a call out of turn gets an error
 * code and changes nothing. Texts are converted from Windows-1252 on the way in.
 */
#include "morvaio.h"

#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "sys.h"

namespace {

// The book owns its sheets and formats, so these pointers end with it and are dropped together.
struct State {
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    std::map<std::string, lxw_format*> formats;
    std::string path;
};

std::mutex g_mutex;
State g_state;

// Limits of an xlsx sheet.
constexpr uint32_t kMaxRows = 1048576, kMaxCols = 16384;

// No exception may leave through the C interface; the lock covers the whole call.
template <class F>
int32_t guarded(F&& f) {
    try {
        std::lock_guard<std::mutex> lock(g_mutex);
        return f(g_state);
    } catch (...) {
        std::fprintf(stderr, "MorvaIO: unexpected failure\n");
        return IOX_INTERNAL;
    }
}

// The order decides the code: a cell far outside still reports a missing workbook first. Rows run
// to 1048575, columns to 16383.
int32_t cellCheck(const State& s, uint32_t row, uint32_t col) {
    if (!s.book) return IOX_NO_WORKBOOK;
    if (!s.sheet) return IOX_NO_SHEET;
    if (row >= kMaxRows || col >= kMaxCols) return IOX_BAD_ARGUMENT;
    return IOX_OK;
}

}  // namespace

MV_API int32_t IOX_XlsCreateWorkbook(const char* fileName) {
    return guarded([&](State& s) -> int32_t {
        if (s.book) return IOX_ALREADY_OPEN;
        if (!fileName || !*fileName) return IOX_BAD_ARGUMENT;
        const std::string path = sys::pathFromCp1252(fileName).string();
        s.book = workbook_new(path.c_str());
        s.path = path;
        if (!s.book) return IOX_WRITE_FAILED;
        s.sheet = nullptr;
        s.formats.clear();
        return IOX_OK;
    });
}

MV_API int32_t IOX_XlsCreateNewWorksheet(const char* sheetName) {
    return guarded([&](State& s) -> int32_t {
        if (!s.book) return IOX_NO_WORKBOOK;
        if (!sheetName) return IOX_BAD_ARGUMENT;
        const std::string name = sys::cp1252ToUtf8(sheetName);
        // An empty name is passed as null, for which the library picks a default such as Sheet1.
        // If the sheet is refused, writes keep going to the previous one.
        lxw_worksheet* ws = workbook_add_worksheet(s.book, name.empty() ? nullptr : name.c_str());
        if (!ws) return IOX_BAD_ARGUMENT;  // a name Excel does not allow, or used twice
        s.sheet = ws;
        return IOX_OK;
    });
}

MV_API int32_t IOX_XlsWriteStringData(uint32_t row, uint32_t col, const char* text) {
    return guarded([&](State& s) -> int32_t {
        if (int32_t r = cellCheck(s, row, col)) return r;
        if (!text) return IOX_BAD_ARGUMENT;
        const std::string utf8 = sys::cp1252ToUtf8(text);
        return worksheet_write_string(s.sheet, row, lxw_col_t(col), utf8.c_str(), nullptr) ==
                       LXW_NO_ERROR
                   ? IOX_OK
                   : IOX_WRITE_FAILED;
    });
}

MV_API int32_t IOX_XlsWriteNumericData(uint32_t row, uint32_t col, float value,
                                       const char* numberFormat) {
    return guarded([&](State& s) -> int32_t {
        if (int32_t r = cellCheck(s, row, col)) return r;
        lxw_format* fmt = nullptr;
        const std::string code = numberFormat ? sys::cp1252ToUtf8(numberFormat) : std::string();
        // One format per code is made and reused for the life of the workbook; without a code fmt
        // stays null, the general format.
        if (!code.empty()) {
            auto it = s.formats.find(code);
            if (it == s.formats.end()) {
                fmt = workbook_add_format(s.book);
                if (!fmt) return IOX_WRITE_FAILED;
                format_set_num_format(fmt, code.c_str());
                s.formats.emplace(code, fmt);
            } else
                fmt = it->second;
        }
        return worksheet_write_number(s.sheet, row, lxw_col_t(col), double(value), fmt) ==
                       LXW_NO_ERROR
                   ? IOX_OK
                   : IOX_WRITE_FAILED;
    });
}

MV_API int32_t IOX_XlsDestroyWorkbook(void) {
    return guarded([&](State& s) -> int32_t {
        if (!s.book) return IOX_NO_WORKBOOK;
        // The state is emptied first, so the writer is free for a new workbook however the writing
        // ends.
        lxw_workbook* book = s.book;
        s.book = nullptr;
        s.sheet = nullptr;
        s.formats.clear();
        // The workbook is written here: never into a FIFO, a device or through a link, and
        // for its user alone.
        struct stat st {};
        // Noted before anything is written, so a failed write deletes only a path that held
        // nothing before.
        const bool existed = ::lstat(s.path.c_str(), &st) == 0;
        if (!sys::claimFile(s.path) && errno != ENOENT) {
            lxw_workbook_free(book);
            return IOX_WRITE_FAILED;
        }
        // workbook_close frees the book even when it fails; the refused claim above never gets
        // here and frees it itself.
        if (workbook_close(book) == LXW_NO_ERROR) return IOX_OK;
        if (!existed) ::unlink(s.path.c_str());
        return IOX_WRITE_FAILED;
    });
}
