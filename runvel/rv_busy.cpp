// The one busy window of the process: two texts, an image from a small list and Break.
#include "runvel.h"
#include "rv_gui.h"

namespace {

constexpr int kImageCount = 3;

class TRvBusyForm : public ui::TForm {
  public:
    ui::TImage imgIcon{this};
    ui::TLabel lblTop{this};
    ui::TLabel lblBottom{this};
    ui::TButton btnBreak{this};

    bool broken = false;        // Break confirmed or closed by the user
    bool closedByUser = false;  // freed and made anew by the next call

    TRvBusyForm() : ui::TForm(nullptr) {
        SetName("RvBusyDlg");
        SetCaption("Please wait");
        SetBorderStyle(ui::bsDialog);
        SetPosition(ui::poScreenCenter);
        SetFormStyle(ui::fsStayOnTop);
        SetBounds(0, 0, 360, 130);
        imgIcon.SetName("imgIcon");
        imgIcon.SetParent(this);
        imgIcon.SetBounds(12, 16, 48, 48);
        lblTop.SetName("lblTop");
        lblTop.SetParent(this);
        lblTop.SetBounds(72, 16, 276, 20);
        lblTop.SetAutoSize(false);
        lblBottom.SetName("lblBottom");
        lblBottom.SetParent(this);
        lblBottom.SetBounds(72, 44, 276, 20);
        lblBottom.SetAutoSize(false);
        btnBreak.SetName("btnBreak");
        btnBreak.SetParent(this);
        btnBreak.SetCaption("Break");
        btnBreak.SetBounds(140, 88, 80, 26);
        btnBreak.OnClick = [this](ui::TObject*) {
            if (ui::MessageDlg("Do you want to break the current processing?", ui::mtConfirmation,
                               ui::mbYesNo) == ui::mrYes)
                broken = true;
        };
        OnClose = [this](ui::TObject*, ui::TCloseAction& action) {
            broken = true;
            closedByUser = true;
            action = ui::caHide;
        };
    }

    int imageIndex = -1;

    void SetImage(int index) {
        if (index < 0 || index >= kImageCount) index = 0;
        if (index == imageIndex) return;
        imageIndex = index;
        imgIcon.SetTag(index);
        ui::TBitmap& bmp = imgIcon.Picture().Bitmap();
        bmp.Clear();
        bmp.SetSize(48, 48);
        ui::TCanvas& c = bmp.Canvas();
        c.Brush().Color = ui::clBtnFace;
        c.FillRect(ui::Rect(0, 0, 48, 48));
        c.Pen().Color = ui::clBlack;
        switch (index) {
            case 0:  // hourglass
                c.Brush().Color = ui::clYellow;
                c.Polygon({{8, 4}, {40, 4}, {24, 24}, {40, 44}, {8, 44}, {24, 24}});
                break;
            case 1:  // transfer arrows
                c.Brush().Color = ui::clAqua;
                c.Polygon({{4, 16}, {30, 16}, {30, 8}, {44, 20}, {30, 32}, {30, 24}, {4, 24}});
                c.Brush().Color = ui::clLime;
                c.Polygon({{44, 32}, {18, 32}, {18, 24}, {4, 36}, {18, 48}, {18, 40}, {44, 40}});
                break;
            default:  // gear
                c.Brush().Color = ui::clSilver;
                c.Ellipse(6, 6, 42, 42);
                c.Brush().Color = ui::clBtnFace;
                c.Ellipse(18, 18, 30, 30);
                break;
        }
        imgIcon.Invalidate();
    }
};

TRvBusyForm* gBusy = nullptr;

}  // namespace

MV_API int32_t RvBusyDlg(int32_t show, const char* topText, const char* bottomText, int32_t icon) {
    return rv::guiExport<int32_t>(-1, "RvBusyDlg", [&]() -> int32_t {
        if (gBusy && gBusy->closedByUser) {
            // Closed by the user: the window is made anew, the break stays reported.
            delete gBusy;
            gBusy = nullptr;
            if (show == 0) return -1;
            gBusy = new TRvBusyForm;
            gBusy->broken = true;
        }
        if (show == 0) {
            if (!gBusy) return 0;
            const int32_t r = gBusy->broken ? -1 : 0;
            gBusy->Hide();
            gBusy->broken = false;
            return r;
        }
        if (!gBusy) gBusy = new TRvBusyForm;
        gBusy->lblTop.SetCaption(rv::str(topText));
        gBusy->lblBottom.SetCaption(rv::str(bottomText));
        gBusy->SetImage(icon);
        if (!gBusy->Visible()) gBusy->Show();
        return gBusy->broken ? -1 : 0;
    });
}
