// The host's hold on two of the SDK's small windows: the wait bar and the grid window.
#include <string>

#include "RvGrid.h"
#include "SDK_frame.h"
#include "SdkWindows.h"
#include "sdk_exports.h"

namespace {

std::string Text(const char* s) {
    return s ? std::string(s) : std::string();
}

}  // namespace

MV_API void Wait(uint8_t show, const char* top, const char* bottom, int32_t position) {
    sdkframe::Guard("Wait", 0, [&] {
        TRvWaitbar* bar = RvWaitbar;
        if (!bar) return 0;
        bar->SetFormStyle(ui::fsStayOnTop);
        if (show)
            bar->SetStatusText(Text(top), Text(bottom), position);
        else
            bar->CloseBar();
        return 0;
    });
}

MV_API int32_t XGRID_Init(const char* caption, int32_t rows, int32_t columns,
                          const int32_t* widths) {
    return sdkframe::Run({.function = "XGRID_Init", .failure = -1, .refused = -1}, [&] {
        TRvGridForm* grid = RvGridForm;
        if (!grid || !TRvGridForm::Holds(rows, columns)) return -1;
        grid->InitGrid(Text(caption), rows, columns, widths);
        return 0;
    });
}

MV_API int32_t XGRID_Set(int32_t row, int32_t column, const char* text) {
    return sdkframe::Run({.function = "XGRID_Set", .failure = -1, .refused = -1}, [&] {
        TRvGridForm* grid = RvGridForm;
        if (!grid) return -1;
        // A cell outside the grid is refused, not silently dropped.
        if (row < 0 || column < 0 || row >= grid->Grid.RowCount() ||
            column >= grid->Grid.ColCount())
            return -1;
        grid->SetCell(row, column, Text(text));
        return 0;
    });
}
