// Opens a 16 MiB file in the header and raw explorer and paints its first page offscreen: what
// the user waits for, from the click on "open" to the page drawn, meant to stay under 50 ms.
// The page is saved as a PNG once, outside the timing. Ends with the least and the median of
// the runs' minima.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "HdrRawDataExplorer.h"
#include "bench_ratios.h"
#include "ui_qt.h"

namespace {

void BM_OpenAndDrawSixteenMebibytes(benchmark::State& state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui_qt::install();
    ui::Application::SetGuiThread();
    const auto dir =
        std::filesystem::temp_directory_path() / ("hexview_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "big.bin").string();
    {
        std::vector<char> bytes(16u << 20);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13);
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const std::string png = (dir / "page.png").string();
    ui::Responder::SetHandler([&](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
        if (r.kind == ui::DialogKind::OpenFile) return ui::DialogAnswer::Value(path);
        return ui::DialogAnswer::Result(ui::mrOk);
    });
    TFormHdrRawExplorer x(nullptr);
    x.Show();
    ui::Application::ProcessMessages();
    QApplication::processEvents();
    QWidget* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QString::fromStdString(x.Caption())) window = w;
    if (!window) {
        state.SkipWithError("the explorer's window is not shown");
        return;
    }
    for (auto _ : state) {
        x.btnOpenFile.Click();
        ui::Application::ProcessMessages();
        QApplication::processEvents();
        // The window painted whole, as the screen gets it, without encoding a file.
        QPixmap page = window->grab();
        benchmark::DoNotOptimize(page);
    }
    if (!x.SaveToPng(png)) state.SkipWithError("no page drawn");
    x.Hide();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OpenAndDrawSixteenMebibytes)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    return mvbench::runWithRatios(argc, argv, {});
}
