/*
 * Records drawing into pages and passes printing, PDF writing and page rendering on to the
 * application's view. A TPageCanvas sends its operations through its Recorder into the attached
 * PageRecord, which can then be put into a job or handed to WritePdf or RenderPage. TPrinter
 * resolves which printer is meant each time it is asked, and the setup dialog changes the single
 * shared Printer(). Without a view these calls give false or an empty result instead of failing.
 */
#include "printers.h"

#include "dialogs.h"
#include "forms.h"

namespace ui {

class TPageCanvas::Recorder : public Painter {
  public:
    explicit Recorder(TPageCanvas& c) : c_(c) {}
    // With no page attached the operation is dropped. Otherwise it is added behind those already
    // there, as Attach does not empty a page.
    void Paint(const CanvasOp& op) override {
        if (c_.page_) c_.page_->Ops.push_back(op);
    }
    TSize TextExtent(const std::string& text, const TFont& font) override {
        const int ppi = c_.page_ ? c_.page_->PpiY : 96;
        // Rounded to whole pixels: 10 points at 96 ppi give (960 + 36) / 72 = 13, so five
        // characters measure 5 * 83 / 10 = 41 wide and 13 + 3 = 16 high.
        if (View* v = Application::GetView()) return v->TextExtentAt(text, font, ppi);
        // Headless estimate: average glyph width about 0.6 of the pixel height.
        const int px = (font.Size() * ppi + 36) / 72;
        return {static_cast<int>(text.size()) * (px * 6 + 5) / 10, px + px / 4};
    }

  private:
    TPageCanvas& c_;
};

UI_DEFINE_CLASS(TPageCanvas, TCanvas, {})
TPageCanvas::TPageCanvas() : recorder_(std::make_unique<Recorder>(*this)) {
    SetPainter(recorder_.get());
}
TPageCanvas::~TPageCanvas() = default;
// The page is shared, so the recording can outlive the canvas.
void TPageCanvas::Attach(std::shared_ptr<PageRecord> page) {
    page_ = std::move(page);
}

namespace {
const char* const kFilePrinter = "PDF file";
}

std::vector<std::string> TPrinter::Printers() const {
    View* v = Application::GetView();
    return v ? v->PrinterNames() : std::vector<std::string>{};
}

std::string TPrinter::PrinterName() const {
    if (!outputFile_.empty()) return kFilePrinter;
    std::vector<std::string> names = Printers();
    if (names.empty()) return {};
    // The chosen name counts only while the system lists it. chosen_ itself is kept, so the choice
    // is back in use when that printer returns.
    for (const auto& n : names)
        if (n == chosen_) return n;
    View* v = Application::GetView();
    std::string def = v ? v->DefaultPrinterName() : std::string();
    for (const auto& n : names)
        if (n == def) return n;
    return names.front();
}

bool TPrinter::Params(PrinterParams& out) const {
    View* v = Application::GetView();
    const std::string name = PrinterName();
    if (!v || name.empty()) return false;
    // With an output file the device name goes out empty, which marks the file printer for the
    // view; its display name is not a device.
    return v->PrinterParameters(outputFile_.empty() ? name : std::string(), outputFile_,
                                orientation_, out);
}

// The job is taken by value because its destination is filled in here. Its orientation stays as
// the caller set it.
bool TPrinter::Print(PrintJob job) const {
    View* v = Application::GetView();
    const std::string name = PrinterName();
    if (!v || name.empty()) return false;
    job.printer = outputFile_.empty() ? name : std::string();
    job.outputFile = outputFile_;
    return v->PrintPages(job);
}

TPrinter& Printer() {
    static TPrinter p;
    return p;
}

UI_DEFINE_CLASS(TPrinterSetupDialog, TComponent, {})
bool TPrinterSetupDialog::Execute() {
    DialogRequest r;
    r.kind = DialogKind::PrintSetup;
    r.caption = "Printer Setup";
    r.value = Printer().PrinterName();
    r.orientation = Printer().Orientation() == poLandscape ? 1 : 0;
    DialogAnswer a = ExecuteDialog(r);
    if (a.result != mrOk) return false;
    // An empty name or a negative orientation in the answer leaves that setting as it was;
    // cancelling leaves both.
    if (!a.value.empty()) Printer().SetPrinterName(a.value);
    if (a.orientation >= 0) Printer().SetOrientation(a.orientation == 1 ? poLandscape : poPortrait);
    return true;
}

bool WritePdf(const std::string& fileName,
              const std::vector<std::shared_ptr<const PageRecord>>& pages, const PdfInfo& info) {
    View* v = Application::GetView();
    // An empty page list is refused before the view is asked.
    return v && !pages.empty() && v->WritePdf(fileName, pages, info);
}

std::vector<uint32_t> RenderPage(const PageRecord& page, int w, int h) {
    View* v = Application::GetView();
    if (!v || w <= 0 || h <= 0) return {};
    return v->RenderPage(page, w, h);
}

}  // namespace ui
