#pragma once
// Printers, print jobs, PDF files and page images for the Qt view.

#include <optional>

#include "dialogs.h"
#include "printers.h"

namespace ui_qt {

std::vector<std::string> printerNames();
std::string defaultPrinterName();
bool printerParameters(const std::string& printer, const std::string& outputFile,
                       ui::TPrinterOrientation o, ui::PrinterParams& out);
bool printPages(const ui::PrintJob& job);
bool writePdf(const std::string& file,
              const std::vector<std::shared_ptr<const ui::PageRecord>>& pages,
              const ui::PdfInfo& info);
std::vector<uint32_t> renderPage(const ui::PageRecord& page, int w, int h);
ui::TSize textExtentAt(const std::string& text, const ui::TFont& font, int ppi);
std::optional<ui::DialogAnswer> printSetupDialog(const ui::DialogRequest& r);

}  // namespace ui_qt
