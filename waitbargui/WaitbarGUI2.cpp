#include "WaitbarGUI2.h"

TRvWaitbar::TRvWaitbar(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("RvWaitbar");
    SetCaption("Please wait...");
    SetBorderStyle(ui::bsNone);
    SetFormStyle(ui::fsStayOnTop);
    SetPosition(ui::poOwnerFormCenter);
    SetKeyPreview(true);
    Font().SetName("Tahoma");
    Font().SetHeight(-11);
    SetVisible(false);

    Panel.SetName("Panel");
    Panel.SetParent(this);
    Panel.SetCaption("");
    Panel.SetShowCaption(false);
    Panel.SetBevelOuter(ui::bvNone);
    Panel.SetColor(ui::clSkyBlue);
    Panel.SetCursorShape(ui::crHourGlass);

    StatusTop.SetName("StatusTop");
    StatusTop.SetParent(&Panel);
    StatusTop.SetAutoSize(false);
    StatusTop.SetAlign(ui::alTop);
    StatusTop.SetHeight(33);
    StatusTop.SetWordWrap(true);
    StatusTop.SetLayout(ui::tlCenter);
    StatusTop.SetParentFont(false);
    StatusTop.Font().SetName("Helvetica");
    StatusTop.Font().SetHeight(-13);
    StatusTop.Font().SetStyle(ui::fsBold);
    StatusTop.Font().SetColor(ui::clBlack);
    StatusTop.SetCaption("Status on the top");

    StatusBottom.SetName("StatusBottom");
    StatusBottom.SetParent(&Panel);
    StatusBottom.SetAutoSize(false);
    StatusBottom.SetAlign(ui::alBottom);
    StatusBottom.SetHeight(25);
    StatusBottom.SetWordWrap(true);
    StatusBottom.SetParentFont(false);
    StatusBottom.Font().SetName("Helvetica");
    StatusBottom.Font().SetHeight(-13);
    StatusBottom.Font().SetColor(ui::clBlack);
    StatusBottom.SetCaption("Status on the bottom");

    Progressbar.SetName("Progressbar");
    Progressbar.SetParent(&Panel);
    Progressbar.SetAlign(ui::alClient);
    Progressbar.SetHeight(4);
    Progressbar.SetMin(0);
    Progressbar.SetMax(100);
    Progressbar.SetStep(10);
    Progressbar.SetPosition(10);
    Progressbar.SetColor(ui::clActiveCaption);

    SetClientWidth(322);
    SetClientHeight(62);
    Panel.SetBounds(0, 0, 320, 60);
}

std::string TRvWaitbar::Shorten(const std::string& text) {
    if (text.size() < 40) return text;
    return text.substr(0, 19) + "..." + text.substr(text.size() - 21);
}

void TRvWaitbar::SetStatusText(const std::string& top, const std::string& bottom, int progress) {
    StatusTop.SetCaption(Shorten(top));
    if (bottom.empty()) {
        StatusBottom.SetVisible(false);
    } else {
        StatusBottom.SetVisible(true);
        StatusBottom.SetAlign(ui::alBottom);
        Progressbar.SetAlign(ui::alClient);
        StatusBottom.SetCaption(Shorten(bottom));
    }
    if (progress >= 0) {
        Progressbar.SetVisible(true);
        StatusBottom.SetAlign(ui::alBottom);
        Progressbar.SetAlign(ui::alClient);
        Progressbar.SetPosition(progress);
    } else {
        Progressbar.SetVisible(false);
    }
    Show();
    ui::Application::ProcessMessages();
}

void TRvWaitbar::CloseBar() {
    Progressbar.SetPosition(0);
    Hide();
}
