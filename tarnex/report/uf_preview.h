#pragma once
// The print preview: one bitmap laid out on the printer's paper with adjustable borders and
// orientation, shown zoomable, printed (page 1) or saved as an image. Failed page builds are
// retried; after repeated failures the user chooses between retrying and cancelling.

#include <array>
#include <memory>

#include "Pages.h"
#include "comctrls.h"
#include "dialogs.h"
#include "uc_autoform.h"
#include "uc_collapse.h"
#include "uc_ev.h"
#include "uc_values.h"

class Tf_Preview : public TFautoform {
    UI_CLASS(Tf_Preview)
  public:
    explicit Tf_Preview(ui::TComponent* owner);
    ~Tf_Preview() override;

    ui::TToolBar ToolBar1{this};
    ui::TToolButton btnPrint{this}, ToolButton1{this}, btnsave{this}, btnPrintsetup{this},
        ToolButton2{this}, btnZoomIn{this}, btnZoomOut{this}, btnrefresh{this}, ToolButton3{this},
        btnFirst{this}, btnPrev{this}, btnNext{this}, btnLast{this}, ToolButton4{this},
        btnClose{this};
    ui::TPanel cp_buttons{this};
    Trg rg_orie{this};
    Tevp evp_border{this};
    ui::TStatusBar StatusBar1{this};
    Tcp cp_selection{this};
    ui::TLabel l_error{this};
    Trg rg_selection{this};
    Tbp b_continue{this};
    ui::TPrinterSetupDialog PrinterSetupDialog1{this};
    ui::TSaveDialog SaveDialog1{this};
    TPages* Pages1 = nullptr;
    int ZoomIndex = 3;
    bool is_init = false;

    // Builds the page: non-zero on success, 0 on failure.
    int show_it();

    void rg_orieClick();
    void b_continueClick();
    void evp_bordervaluechanged();
    void BtnCloseClick();
    void btnrefreshClick();
    void btnPrintsetupClick();
    void btnsaveClick();
    void FormCreate();
    void FormShow();
    void btnFirstClick(ui::TObject* sender);
    void btnZoomInClick();
    void btnZoomOutClick();
    void BtnPrintClick();
    void Pages1PreviewPageChanged();
    void FormKeyPress(char& key);
    void UpdateNavButtons();
    void Pages1ZoomChanged(int zoom, TZoomStatus status);
    void FormDestroy();

    bool printed() const { return printedOnce_; }
    void resetPrinted() { printedOnce_ = false; }

  private:
    void apply_orientation();
    bool printedOnce_ = false;
};

extern Tf_Preview* f_Preview;

namespace uf_preview {

// The zoom steps of the zoom buttons (percent).
inline constexpr std::array<int, 6> zoom{25, 50, 75, 100, 150, 200};

// Runs the preview and print dialogue for the bitmap (which stays the caller's); returns when
// the user has closed the preview or cancelled after failures. True when the page was printed.
bool preview_print(const ui::TBitmap& bmp);

// The loop state (0 done, 1 rebuild and show again, 2 a build failed) and the failure count.
int32_t loop_state();
int32_t error_count();

}  // namespace uf_preview
