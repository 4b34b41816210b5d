// Excel 97-2003 workbooks of the grid export, read back by an independent reader (Python's xlrd).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "child_process.h"
#include "ui.h"

namespace {

// The sheets' names and every non-empty cell as "row col text" lines, in UTF-8.
std::string ReadBack(const std::string& file, const std::filesystem::path& dir) {
    const char* script =
        "import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1])\n"
        "out = [' '.join(b.sheet_names())]\n"
        "s = b.sheet_by_index(0)\n"
        "for r in range(s.nrows):\n"
        "    for c in range(s.ncols):\n"
        "        v = s.cell_value(r, c)\n"
        "        if v != '': out.append('%d %d %s' % (r, c, v))\n"
        "sys.stdout.buffer.write(('\\n'.join(out) + '\\n').encode('utf-8'))\n";
    const testproc::Outcome o = testproc::run("/usr/bin/python3", {"-c", script, file}, dir);
    EXPECT_TRUE(o.exited && o.status == 0) << o.err;
    return o.out;
}

}  // namespace

TEST(XlsExport, WorkbooksOfEverySizeReadBackCellByCell) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ui_xls_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        int rows, cols;
    };
    // One cell, a stream just over the smallest size, and one that needs two allocation sectors.
    for (const Case c : {Case{1, 1}, Case{40, 6}, Case{700, 30}}) {
        std::vector<std::vector<std::string>> cells(
            static_cast<size_t>(c.rows), std::vector<std::string>(static_cast<size_t>(c.cols)));
        std::string want = "Sheet1\n";
        for (int r = 0; r < c.rows; ++r)
            for (int k = 0; k < c.cols; ++k) {
                if ((r + k) % 5 == 3) continue;  // empty cells stay empty
                const std::string t = std::to_string(r) + "/" + std::to_string(k);
                // Windows-1252: the euro sign and u with diaeresis.
                cells[static_cast<size_t>(r)][static_cast<size_t>(k)] =
                    k == 1 ? t + " \x80 \xFC" : t;
                want += std::to_string(r) + " " + std::to_string(k) + " " +
                        (k == 1 ? t + " \u20AC \u00FC" : t) + "\n";
            }
        const std::string file = (dir / ("g" + std::to_string(c.rows) + ".xls")).string();
        ui::WriteXlsWorkbook(file, "Sheet1", cells);
        EXPECT_FALSE(std::filesystem::exists(file + ".part"));
        EXPECT_EQ(ReadBack(file, dir), want) << c.rows << " x " << c.cols;
    }
    // A folder that does not exist: an error, and nothing left behind.
    EXPECT_THROW(ui::WriteXlsWorkbook((dir / "none" / "x.xls").string(), "Sheet1", {{"a"}}),
                 std::runtime_error);
    std::filesystem::remove_all(dir);
}
