#pragma once
// The measurement report: the loaded measurement (patient, record, probes, totals, curves,
// comment log and screenshots) laid out on A4 pages from the template file "TRX_Report.fr3",
// previewed in the report window and written as a PDF file into the export folder.

#include <memory>
#include <string>
#include <vector>

#include "extctrls.h"
#include "forms.h"
#include "printers.h"
#include "stdctrls.h"
#include "uc_autoform.h"

class TTrx;
class Tfr_channelmess;

namespace report {

enum class Kind { Memo, SysMemo, Picture };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

// One object of a report page; positions in mm from the page's printable origin.
struct Object {
    Kind kind = Kind::Memo;
    std::string name;
    double left = 0, top = 0, width = 0, height = 0;
    std::string fontName = "Arial";
    int fontPx = 13;  // pixels at 96 dpi
    bool bold = true, underline = false, italic = false;
    HAlign halign = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool frameTop = false;
    bool stretch = false;
    bool wordWrap = true;
    bool visible = true;
    std::vector<std::string> lines;
    std::shared_ptr<const ui::TBitmap> picture;
    // Drawn into the box in place of a picture, at its own resolution.
    std::shared_ptr<const ui::PageRecord> drawing;
};

struct Page {
    std::string name;
    int paper = 9;  // A4
    double width = 210, height = 297;
    double marginLeft = 15, marginRight = 15, marginTop = 5, marginBottom = 5;
    std::vector<Object> objects;
};

struct Template {
    std::vector<Page> pages;
    Page* page(const std::string& name);
    Object* find(const std::string& name);
};

// The built-in template.
Template builtin();
// The template as the text of the template file, and read back. Reading is defensive: false
// (with the template left empty) for anything that cannot be parsed or is absurd.
std::string to_text(const Template& t);
bool from_text(const std::string& text, Template& t);
bool save(const Template& t, const std::string& file);
bool load(const std::string& file, Template& t);

// The pages drawn for the preview and the PDF file: "[PAGE#]", "[TOTALPAGES#]" and "[DATE]"
// replaced, objects clipped at the page edge.
std::vector<std::shared_ptr<const ui::PageRecord>> render(const Template& t,
                                                          const std::string& date);

}  // namespace report

class Tf_report : public TFautoform {
    UI_CLASS(Tf_report)
  public:
    explicit Tf_report(ui::TComponent* owner);
    ~Tf_report() override;

    // The measurement system the report shows.
    void set_engine(TTrx* engine) { engine_ = engine; }

    ui::TScrollBox* report_preview = nullptr;
    ui::TPanel* p_bleft = nullptr;
    ui::TButton* b_pdf = nullptr;
    ui::TButton* bs_back = nullptr;
    ui::TMemo* memo_tmp = nullptr;
    int32_t lastpagenr = 0;

    // The template of the run and its drawn pages.
    report::Template report;
    std::vector<std::shared_ptr<const ui::PageRecord>> prepared;
    // The file the last "to PDF" wrote (empty when it failed).
    std::string last_pdf;

    // Composes, previews and (on request) exports one report of the loaded measurement.
    void start_it(bool comments, bool logs, bool screenshots);
    void b_pdfClick(ui::TObject* sender = nullptr);
    void bs_backClick(ui::TObject* sender = nullptr);
    void FormCreate();

    void scope_colors(bool bright);
    void firstside(bool comments);
    void channelsides();
    void add_logs();
    void add_screenshots();
    void give_free();
    // Lays out the preview: every prepared page, fitted to the width, one below the other.
    void show_preview();

  private:
    void setit(Tfr_channelmess* frame, int n, const std::string& key, const std::string& caption,
               int selector);
    report::Page& addpage(const std::string& title);
    std::vector<ui::TPaintBox*> previewPages_;
    TTrx* engine_ = nullptr;
};

extern Tf_report* f_report;
