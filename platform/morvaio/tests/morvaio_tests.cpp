// The Excel writer: workbooks written through the IOX_ functions and read back.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "morvaio.h"
#include "test_util.h"
#include "xlsx_reader.h"

// Reading back waits for the destroy, since the file is written only there. Steps the rest depends
// on use ASSERT, the single cells EXPECT, so one wrong cell does not hide the next.
TEST(MorvaIO, WritesSheetsCellsAndNumberFormats) {
    TempDir dir;
    const std::string file = dir.file("book.xlsx");
    ASSERT_EQ(IOX_XlsCreateWorkbook(file.c_str()), IOX_OK);
    ASSERT_EQ(IOX_XlsCreateNewWorksheet("TC-sheet"), IOX_OK);
    EXPECT_EQ(IOX_XlsWriteStringData(0, 0, "Time in s"), IOX_OK);
    // 0xFC is u with umlaut in Windows-1252; it comes back below as the two UTF-8 bytes C3 BC.
    EXPECT_EQ(IOX_XlsWriteStringData(0, 1, "M\xFCller"), IOX_OK);
    EXPECT_EQ(IOX_XlsWriteNumericData(1, 0, 3.0f, ""), IOX_OK);
    EXPECT_EQ(IOX_XlsWriteNumericData(1, 1, 0.1f, "#######0.00"), IOX_OK);
    // The same code as the cell before, so this write takes the format already made for it.
    EXPECT_EQ(IOX_XlsWriteNumericData(2, 1, 12.25f, "#######0.00"), IOX_OK);
    EXPECT_EQ(IOX_XlsWriteNumericData(2, 2, 7.5f, "##0.0"), IOX_OK);
    EXPECT_EQ(IOX_XlsWriteNumericData(3, 0, 4.0f, nullptr), IOX_OK);
    // From here writes go to the second sheet; the last check, on its cell (0, 0), shows that the
    // first sheet's text did not land there.
    ASSERT_EQ(IOX_XlsCreateNewWorksheet("HST_sheet"), IOX_OK);
    EXPECT_EQ(IOX_XlsWriteStringData(5, 3, "Roi range"), IOX_OK);
    ASSERT_EQ(IOX_XlsDestroyWorkbook(), IOX_OK);

    const auto sheets = readXlsx(file);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].name, "TC-sheet");
    EXPECT_EQ(sheets[1].name, "HST_sheet");
    const XlsxSheet& tc = sheets[0];
    EXPECT_EQ(tc.text(0, 0), "Time in s");
    EXPECT_EQ(tc.text(0, 1), "M\xC3\xBCller");
    ASSERT_NE(tc.at(1, 0), nullptr);
    EXPECT_EQ(tc.at(1, 0)->number, 3.0);
    EXPECT_EQ(tc.at(1, 0)->format, "");
    // Single precision, as the values are handed over.
    EXPECT_NE(tc.at(1, 1)->number, 0.1);
    // 0.1f widens to about 0.1000000015, which differs from the double 0.1 but narrows back to
    // exactly 0.1f.
    EXPECT_EQ(float(tc.at(1, 1)->number), 0.1f);
    EXPECT_EQ(tc.at(1, 1)->format, "#######0.00");
    EXPECT_EQ(tc.at(2, 1)->format, "#######0.00");
    EXPECT_EQ(tc.at(2, 2)->format, "##0.0");
    EXPECT_EQ(tc.at(3, 0)->format, "");
    EXPECT_EQ(sheets[1].text(5, 3), "Roi range");
    EXPECT_EQ(sheets[1].at(0, 0), nullptr);
}

// The cases are one sequence, not independent: each finds the writer as those before left it, so
// their order matters. It goes from no workbook to one without a sheet, to one with a sheet, to
// none again. Row 2000000 lies past the limit of 1048576.
TEST(MorvaIO, CallsOutOfOrderFailClearly) {
    TempDir dir;
    const std::string file = dir.file("order.xlsx");
    struct Case {
        const char* what;
        std::function<int32_t()> call;
        int32_t expected;
    } cases[] = {
        {"cell without workbook", [] { return IOX_XlsWriteStringData(0, 0, "x"); },
         IOX_NO_WORKBOOK},
        {"number without workbook", [] { return IOX_XlsWriteNumericData(0, 0, 1.0f, ""); },
         IOX_NO_WORKBOOK},
        {"sheet without workbook", [] { return IOX_XlsCreateNewWorksheet("a"); }, IOX_NO_WORKBOOK},
        {"destroy without workbook", [] { return IOX_XlsDestroyWorkbook(); }, IOX_NO_WORKBOOK},
        {"no file name", [] { return IOX_XlsCreateWorkbook(nullptr); }, IOX_BAD_ARGUMENT},
        {"empty file name", [] { return IOX_XlsCreateWorkbook(""); }, IOX_BAD_ARGUMENT},
        {"create", [&] { return IOX_XlsCreateWorkbook(file.c_str()); }, IOX_OK},
        {"second create", [&] { return IOX_XlsCreateWorkbook(file.c_str()); }, IOX_ALREADY_OPEN},
        {"cell without sheet", [] { return IOX_XlsWriteStringData(0, 0, "x"); }, IOX_NO_SHEET},
        {"sheet", [] { return IOX_XlsCreateNewWorksheet("one"); }, IOX_OK},
        {"same sheet name", [] { return IOX_XlsCreateNewWorksheet("one"); }, IOX_BAD_ARGUMENT},
        {"null text", [] { return IOX_XlsWriteStringData(0, 0, nullptr); }, IOX_BAD_ARGUMENT},
        {"row beyond the sheet", [] { return IOX_XlsWriteStringData(2000000, 0, "x"); },
         IOX_BAD_ARGUMENT},
        {"cell", [] { return IOX_XlsWriteStringData(0, 0, "kept"); }, IOX_OK},
        {"destroy", [] { return IOX_XlsDestroyWorkbook(); }, IOX_OK},
        {"second destroy", [] { return IOX_XlsDestroyWorkbook(); }, IOX_NO_WORKBOOK},
    };
    for (const auto& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
    const auto sheets = readXlsx(file);
    // The second sheet of the same name and the refused writes must have left nothing in the file.
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].text(0, 0), "kept");
}

// The folder does not exist, yet create succeeds and the cell is accepted, since the path is first
// touched at the destroy.
TEST(MorvaIO, AnUnwritableFileIsReportedAtDestroy) {
    TempDir dir;
    const std::string file = dir.file("missing/folder/book.xlsx");
    ASSERT_EQ(IOX_XlsCreateWorkbook(file.c_str()), IOX_OK);
    ASSERT_EQ(IOX_XlsCreateNewWorksheet("TC-sheet"), IOX_OK);
    EXPECT_EQ(IOX_XlsWriteNumericData(0, 0, 1.0f, ""), IOX_OK);
    EXPECT_EQ(IOX_XlsDestroyWorkbook(), IOX_WRITE_FAILED);
    EXPECT_FALSE(std::filesystem::exists(file));
    // The writer is free for the next workbook.
    const std::string next = dir.file("next.xlsx");
    // Succeeds only if the failed destroy emptied the state; otherwise the answer would be
    // IOX_ALREADY_OPEN.
    ASSERT_EQ(IOX_XlsCreateWorkbook(next.c_str()), IOX_OK);
    ASSERT_EQ(IOX_XlsCreateNewWorksheet("s"), IOX_OK);
    EXPECT_EQ(IOX_XlsDestroyWorkbook(), IOX_OK);
    EXPECT_TRUE(std::filesystem::exists(next));
}
