#include "qt_print.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "qt_painter.h"
#include "sys.h"

namespace ui_qt {

namespace {
// The file printer writes A4 PDF at this resolution.
constexpr int kFilePrinterPpi = 300;

std::unique_ptr<QPrinter> makePrinter(const std::string& printer, const std::string& outputFile,
                                      ui::TPrinterOrientation o) {
    std::unique_ptr<QPrinter> p;
    if (!outputFile.empty()) {
        p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(toQt(outputFile));
        p->setResolution(kFilePrinterPpi);
        p->setPageSize(QPageSize(QPageSize::A4));
    } else {
        QPrinterInfo info = QPrinterInfo::printerInfo(toQt(printer));
        if (info.isNull()) return nullptr;
        p = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        if (!p->isValid()) return nullptr;
    }
    p->setPageOrientation(o == ui::poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    return p;
}
}  // namespace

std::vector<std::string> printerNames() {
    std::vector<std::string> out;
    for (const QString& n : QPrinterInfo::availablePrinterNames()) out.push_back(fromQt(n));
    return out;
}

std::string defaultPrinterName() {
    return fromQt(QPrinterInfo::defaultPrinterName());
}

bool printerParameters(const std::string& printer, const std::string& outputFile,
                       ui::TPrinterOrientation o, ui::PrinterParams& out) {
    auto p = makePrinter(printer, outputFile, o);
    if (!p) return false;
    const QRectF paper = p->paperRect(QPrinter::DevicePixel);
    const QRectF page = p->pageRect(QPrinter::DevicePixel);
    out.PpiX = out.PpiY = p->resolution();
    out.PhysWidth = int(paper.width() + 0.5);
    out.PhysHeight = int(paper.height() + 0.5);
    out.OffsetX = int(page.left() - paper.left() + 0.5);
    out.OffsetY = int(page.top() - paper.top() + 0.5);
    return out.PpiX > 0 && out.PhysWidth > 0 && out.PhysHeight > 0;
}

bool printPages(const ui::PrintJob& job) {
    auto p = makePrinter(job.printer, job.outputFile, job.orientation);
    if (!p || job.pages.empty()) return false;
    p->setDocName(toQt(job.title));
    QPainter painter;
    if (!painter.begin(p.get())) return false;
    bool first = true;
    for (const auto& jp : job.pages) {
        if (!first && !p->newPage()) {
            painter.end();
            return false;
        }
        first = false;
        if (jp.page)
            paintPage(painter, *jp.page,
                      QRectF(jp.target.Left, jp.target.Top, jp.target.Width(), jp.target.Height()));
    }
    return painter.end();
}

namespace {
bool writePdfTo(QIODevice& out, const std::vector<std::shared_ptr<const ui::PageRecord>>& pages,
                const ui::PdfInfo& info) {
    QPdfWriter w(&out);
    w.setTitle(toQt(info.title));
    w.setCreator(toQt(info.creator.empty() ? info.author : info.creator));
    auto layout = [&w](const ui::PageRecord& pg) {
        const int ppi = pg.PpiX > 0 ? pg.PpiX : 96;
        w.setResolution(ppi);
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        return w.setPageSize(QPageSize(QSizeF(pg.Width * 25.4 / ppi, pg.Height * 25.4 / ppi),
                                       QPageSize::Millimeter));
    };
    layout(*pages.front());
    QPainter painter;
    if (!painter.begin(&w)) return false;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            layout(*pages[i]);
            if (!w.newPage()) {
                painter.end();
                return false;
            }
        }
        paintPage(painter, *pages[i], QRectF(0, 0, w.width(), w.height()));
    }
    return painter.end();
}
}  // namespace

bool writePdf(const std::string& file,
              const std::vector<std::shared_ptr<const ui::PageRecord>>& pages,
              const ui::PdfInfo& info) {
    if (pages.empty()) return false;
    // Written through the one handle that checked the file: never through a link at its name.
    const int fd =
        sys::openWrite(sys::pathFromCp1252(file), O_WRONLY | O_CREAT | O_TRUNC, sys::kPrivateFile);
    if (fd < 0) return false;
    QFile out;
    if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    const bool written = writePdfTo(out, pages, info);
    out.close();
    return written && out.error() == QFileDevice::NoError;
}

std::vector<uint32_t> renderPage(const ui::PageRecord& page, int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        paintPage(p, page, QRectF(0, 0, w, h));
    }
    std::vector<uint32_t> out(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
        std::copy(line, line + w, out.begin() + ptrdiff_t(y) * w);
    }
    return out;
}

ui::TSize textExtentAt(const std::string& text, const ui::TFont& font, int ppi) {
    QFontMetrics m(toQFontAt(font.Name(), font.Size(), font.Style(), ppi));
    return {m.size(Qt::TextSingleLine, toQt(text)).width(), m.height()};
}

std::optional<ui::DialogAnswer> printSetupDialog(const ui::DialogRequest& r) {
    ui::DialogAnswer a;
    QPrinterInfo info = QPrinterInfo::printerInfo(toQt(r.value));
    QPrinter printer(info.isNull() ? QPrinterInfo::defaultPrinter() : info);
    printer.setPageOrientation(r.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintDialog dlg(&printer);
    dlg.setWindowTitle(toQt(r.caption));
    a.result = dlg.exec() == QDialog::Accepted ? ui::mrOk : ui::mrCancel;
    a.value = fromQt(printer.printerName());
    a.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
    return a;
}

}  // namespace ui_qt
