/*
 * Builds a status row with a picture on the left and an HTML status bar beside it. The constructor
 * draws three hidden marker pictures, and set_position() copies one of them into Image0.
 * set_color() also sets whether Image0 is visible, so the later of the two calls decides.
 * set_widt() sizes the panels and stores the offsets for the texts.
 */
#include "ufr_statusbar.h"

#include "colours.h"

Tfr_statusbar::Tfr_statusbar(ui::TComponent* owner) : ui::TFrame(owner) {
    SetBounds(0, 0, 1000, 100);
    p_image = new ui::TPanel(this);
    p_image->SetName("p_image");
    p_image->SetParent(this);
    p_image->SetAlign(ui::alLeft);
    p_image->SetWidth(55);
    p_image->SetBevelOuter(ui::bvNone);
    p_image->SetCaption("");
    Image0 = new ui::TImage(p_image);
    Image0->SetName("Image0");
    Image0->SetParent(p_image);
    Image0->SetAlign(ui::alClient);
    Image0->SetStretch(true);
    ui::TImage** pics[] = {&Image1, &Image2, &Image3};
    for (int i = 0; i < 3; ++i) {
        *pics[i] = new ui::TImage(this);
        (*pics[i])->SetName("Image" + std::to_string(i + 1));
        (*pics[i])->SetParent(this);
        (*pics[i])->SetVisible(false);
        // A plain marker per position: one, two or three bars.
        ui::TBitmap& b = (*pics[i])->Picture().Bitmap();
        b.SetSize(48, 48);
        b.Canvas().Brush().SetColor(cback);
        b.Canvas().FillRect(ui::TRect{0, 0, 48, 48});
        b.Canvas().Brush().SetColor(cfont);
        // The bars are 8 wide with gaps of 4 and run from y 8 to 40; the third picture has them at
        // x 8, 20 and 32.
        for (int k = 0; k <= i; ++k) b.Canvas().FillRect(ui::TRect{8 + k * 12, 8, 16 + k * 12, 40});
    }
    Status = new ui::TStatusBar(this);
    Status->SetName("Status");
    Status->SetParent(this);
    Status->SetAlign(ui::alClient);
    Status->SetHtml(true);
    Status->SetSizeGrip(false);
    for (const char* t : {"Socket", "Type", "Position", "Size", "SN", "Channel"}) {
        ui::TStatusPanel& p = Status->AddPanel();
        p.SetText(t);
        p.SetAlignment(ui::taCenter);
    }
}

void Tfr_statusbar::set_position(int posi) {
    Image0->SetVisible(true);
    for (ui::TImage* i : {Image1, Image2, Image3}) i->SetVisible(false);
    ui::TImage* from = posi == 1 ? Image1 : posi == 2 ? Image2 : posi == 3 ? Image3 : nullptr;
    // Image1 to Image3 stay hidden and serve only as sources for this copy.
    if (from) Image0->Picture().Assign(from->Picture());
}

void Tfr_statusbar::set_color(ui::TColor acfont, ui::TColor acback) {
    fcolor = acfont;
    SetColor(acfont);
    // cfont is the neutral case, with the picture hidden and its panel in the background colour.
    // Any other colour fills the panel too.
    if (acfont == cfont) {
        p_image->SetColor(cback);
        Image0->SetVisible(false);
    } else {
        p_image->SetColor(acfont);
        Image0->SetVisible(Visible());
    }
    Status->Font().SetColor(acfont);
    Status->SetColor(acback);
    for (int i = 0; i < Status->PanelCount(); ++i) {
        Status->Panels(i).SetAlignment(ui::taCenter);
    }
    SetCaption("");
    SetAlignWithMargins(true);
    SetMargins(ui::TRect{0, 0, 0, 50});
}

void Tfr_statusbar::set_widt(int height, int count, bool flag, int width, int firstwidth) {
    SetHeight(height);
    while (Status->PanelCount() < count) Status->AddPanel();
    for (int i = 0; i < Status->PanelCount(); ++i)
        Status->Panels(i).SetWidth(i == 0 ? firstwidth : width);
    // A third of the height counts only from 20 up: height 90 gives 30, while height 50 gives 16
    // and therefore 0.
    textoffset_y = height / 3 < 20 ? 0 : height / 3;
    textoffset_x = flag ? firstwidth / 2 - 10 : 0;
}
