#pragma once
// Printable pages and the printer. A page is recorded as canvas operations in the pixels of
// the device it was composed for (with that device's resolution), so the same recording plays
// back on screen, into a PDF file and on a printer. Printers, their parameters, the print job
// and PDF writing need a view; headless there is no printer.

#include <memory>
#include <string>
#include <vector>

#include "graphics.h"

namespace ui {

// One recorded page: its size in device pixels, the device's pixels per inch and the drawing.
// Fonts of the recording are in points of that resolution.
struct UI_API PageRecord {
    int Width = 0, Height = 0;
    int PpiX = 96, PpiY = 96;
    std::vector<CanvasOp> Ops;
};

// A canvas that records into a page. Text is measured at the page's resolution.
class UI_API TPageCanvas : public TCanvas {
    UI_CLASS(TPageCanvas)
  public:
    TPageCanvas();
    ~TPageCanvas() override;
    // Starts recording into the page (null: stops).
    void Attach(std::shared_ptr<PageRecord> page);
    const std::shared_ptr<PageRecord>& Page() const { return page_; }

  private:
    class Recorder;
    std::unique_ptr<Recorder> recorder_;
    std::shared_ptr<PageRecord> page_;
};

enum TPrinterOrientation { poPortrait, poLandscape };

// What a printer offers: resolution, the physical page and its unprintable offsets (pixels).
struct UI_API PrinterParams {
    int PpiX = 0, PpiY = 0;
    int PhysWidth = 0, PhysHeight = 0;
    int OffsetX = 0, OffsetY = 0;
};

// One page of a print job and where it goes: the rectangle in device pixels, measured from the
// printable origin (a negative offset reaches the paper edge).
struct UI_API PrintJobPage {
    std::shared_ptr<const PageRecord> page;
    TRect target;
};

struct UI_API PrintJob {
    std::string printer;     // device name, or empty with outputFile
    std::string outputFile;  // the file printer: pages go into this PDF file
    TPrinterOrientation orientation = poPortrait;
    std::string title;
    std::vector<PrintJobPage> pages;
};

// Document fields of a PDF file written from pages.
struct UI_API PdfInfo {
    std::string title, author, creator;
};

// The process's printer. The file printer (OutputFile set) writes PDF files and is always there.
class UI_API TPrinter {
  public:
    // Names of the printers the system knows (through the view).
    std::vector<std::string> Printers() const;
    // The printer in use: the chosen one, else the system's default, else the first; empty
    // when there is none (the file printer has the name "PDF file").
    std::string PrinterName() const;
    void SetPrinterName(const std::string& n) { chosen_ = n; }
    const std::string& OutputFile() const { return outputFile_; }
    void SetOutputFile(const std::string& f) { outputFile_ = f; }
    bool Installed() const { return !PrinterName().empty(); }
    TPrinterOrientation Orientation() const { return orientation_; }
    void SetOrientation(TPrinterOrientation o) { orientation_ = o; }
    // False when there is no printer or it gives no parameters.
    bool Params(PrinterParams& out) const;
    // Prints the job on this printer (its name and file filled in); false on failure.
    bool Print(PrintJob job) const;

  private:
    std::string chosen_, outputFile_;
    TPrinterOrientation orientation_ = poPortrait;
};
UI_API TPrinter& Printer();

// The printer setup dialog: chooses the printer and the orientation of Printer().
class UI_API TPrinterSetupDialog : public TComponent {
    UI_CLASS(TPrinterSetupDialog)
  public:
    using TComponent::TComponent;
    bool Execute();
};

// Writes the pages into a PDF file (each page its own size); false when it cannot be written.
UI_API bool WritePdf(const std::string& fileName,
                     const std::vector<std::shared_ptr<const PageRecord>>& pages,
                     const PdfInfo& info);
// The page drawn into an image of w x h pixels (ARGB, row by row); empty without a view.
UI_API std::vector<uint32_t> RenderPage(const PageRecord& page, int w, int h);

}  // namespace ui
