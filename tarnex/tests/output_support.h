#pragma once
// The output tests: the Qt view offscreen, a run folder with its settings, the file printer
// reset, and PDF files read back with poppler's tools.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "forms.h"
#include "mv_oreg.h"
#include "mvtools.h"
#include "printers.h"
#include "test_util.h"
#include "ui_qt.h"

// Output of a command whose arguments are quoted temporary paths.
inline std::string runOutput(const std::string& cmd) {
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}
inline std::string pdfText(const std::string& pdf) {
    return runOutput("pdftotext -layout '" + pdf + "' - 2>/dev/null");
}
inline std::string pdfInfo(const std::string& pdf) {
    return runOutput("pdfinfo '" + pdf + "' 2>/dev/null");
}
inline int pdfPages(const std::string& pdf) {
    const std::string info = pdfInfo(pdf);
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// Every text drawn on a page, one per line, pages drawn into it included.
inline void pageTexts(const ui::PageRecord& page, std::string& out) {
    for (const auto& op : page.Ops) {
        if (op.kind == ui::CanvasOp::Text || op.kind == ui::CanvasOp::TextRect)
            out += op.text + "\n";
        if (op.kind == ui::CanvasOp::Page && op.page) pageTexts(*op.page, out);
    }
}
inline std::string pageTexts(const ui::PageRecord& page) {
    std::string s;
    pageTexts(page, s);
    return s;
}

class OutputTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ui_qt::install();
        mvtools::mvtools_init();
        delete mvtools::oreg;
        mvtools::oreg = new oreg_tool(dir.file("tarnex"));
        mvtools::oreg->programpath = dir.folder();
        ui::Printer().SetOutputFile("");
        ui::Printer().SetOrientation(ui::poPortrait);
    }
    void TearDown() override {
        ui::Printer().SetOutputFile("");
        ui::Printer().SetOrientation(ui::poPortrait);
        UiTest::TearDown();
    }
    TempDir dir;
};
