// The exception dialog, the text window, the hex viewer, the splash screen and the wait bar.
#include <cstdio>

#include "runvel.h"
#include "rv_gui.h"

namespace {

// ---- exception dialog -------------------------------------------------------------------
class TRvExceptionForm : public ui::TForm {
  public:
    ui::TLabel lblMessage{this};
    ui::TButton btnOk{this};
    ui::TButton btnDetails{this};
    ui::TPanel pnlDetail{this};
    ui::TMemo memDetail{this};

    static constexpr int kShortHeight = 140, kTallHeight = 340;

    TRvExceptionForm() : ui::TForm(nullptr) {
        SetName("RvExceptionDlg");
        SetCaption("Exception");
        SetBorderStyle(ui::bsDialog);
        SetPosition(ui::poScreenCenter);
        SetBounds(0, 0, 480, kShortHeight);
        lblMessage.SetName("lblMessage");
        lblMessage.SetParent(this);
        lblMessage.SetAutoSize(false);
        lblMessage.SetWordWrap(true);
        lblMessage.SetBounds(12, 12, 456, 72);
        btnOk.SetName("btnOk");
        btnOk.SetParent(this);
        btnOk.SetCaption("OK");
        btnOk.SetModalResult(ui::mrOk);
        btnOk.SetDefault(true);
        btnOk.SetBounds(292, 96, 80, 26);
        btnDetails.SetName("btnDetails");
        btnDetails.SetParent(this);
        btnDetails.SetCaption("Details >>");
        btnDetails.SetBounds(380, 96, 88, 26);
        btnDetails.OnClick = [this](ui::TObject*) { ShowDetail(!pnlDetail.Visible()); };
        pnlDetail.SetName("pnlDetail");
        pnlDetail.SetParent(this);
        pnlDetail.SetCaption("");
        pnlDetail.SetBevelOuter(ui::bvNone);
        pnlDetail.SetBounds(12, 132, 456, 196);
        pnlDetail.SetVisible(false);
        memDetail.SetName("memDetail");
        memDetail.SetParent(&pnlDetail);
        memDetail.SetAlign(ui::alClient);
        memDetail.SetReadOnly(true);
        memDetail.SetWordWrap(false);
        memDetail.SetScrollBars(ui::ssBoth);
    }

    void ShowDetail(bool on) {
        pnlDetail.SetVisible(on);
        btnDetails.SetCaption(on ? "Details <<" : "Details >>");
        SetHeight(on ? kTallHeight : kShortHeight);
    }
};

TRvExceptionForm* gException = nullptr;

// ---- text windows -----------------------------------------------------------------------
class TRvTextForm : public ui::TForm {
  public:
    ui::TMemo memText{this};
    int lineLimit = RV_ASCII_LINE_LIMIT;

    explicit TRvTextForm(const char* name) : ui::TForm(nullptr) {
        SetName(name);
        SetBounds(0, 0, 600, 420);
        SetPosition(ui::poScreenCenter);
        memText.SetName("memText");
        memText.SetParent(this);
        memText.SetAlign(ui::alClient);
        memText.SetReadOnly(true);
        memText.SetWordWrap(false);
        memText.SetScrollBars(ui::ssBoth);
        memText.Font().SetName("Courier New");
    }

    void Append(const std::string& text) {
        ui::TStringList add;
        add.SetText(text);
        if (add.Count() == 0) add.Add("");
        memText.Lines().AddStrings(add);
        ScrollToEnd();
    }
    void ScrollToEnd() {
        memText.SetSelStart(static_cast<int>(memText.Text().size()));
        memText.SetSelLength(0);
    }
};

TRvTextForm* gAscii = nullptr;
TRvTextForm* gHex = nullptr;

// ---- splash screen and wait bar ---------------------------------------------------------
class TRvSplashForm : public ui::TForm {
  public:
    ui::TLabel lblTitle{this};
    ui::TLabel lblText{this};
    ui::TProgressBar pbProgress{this};

    TRvSplashForm() : ui::TForm(nullptr) {
        SetName("RvSplashScreen");
        SetBorderStyle(ui::bsNone);
        SetPosition(ui::poScreenCenter);
        SetFormStyle(ui::fsStayOnTop);
        SetBounds(0, 0, 400, 160);
        SetColor(ui::clWhite);
        lblTitle.SetName("lblTitle");
        lblTitle.SetParent(this);
        lblTitle.SetBounds(16, 16, 368, 32);
        lblTitle.Font().SetSize(14);
        lblTitle.Font().SetStyle(ui::fsBold);
        lblText.SetName("lblText");
        lblText.SetParent(this);
        lblText.SetBounds(16, 72, 368, 20);
        pbProgress.SetName("pbProgress");
        pbProgress.SetParent(this);
        pbProgress.SetBounds(16, 116, 368, 18);
    }
};

TRvSplashForm* gSplash = nullptr;

class TRvWaitForm : public ui::TForm {
  public:
    ui::TLabel lblCaption{this};
    ui::TProgressBar pbWait{this};
    ui::TButton btnCancel{this};
    bool cancelled = false;

    TRvWaitForm() : ui::TForm(nullptr) {
        SetName("RvWait");
        SetCaption("Please wait");
        SetBorderStyle(ui::bsToolWindow);
        SetPosition(ui::poScreenCenter);
        SetFormStyle(ui::fsStayOnTop);
        SetBounds(0, 0, 380, 110);
        lblCaption.SetName("lblCaption");
        lblCaption.SetParent(this);
        lblCaption.SetBounds(12, 10, 356, 20);
        pbWait.SetName("pbWait");
        pbWait.SetParent(this);
        pbWait.SetBounds(12, 36, 356, 18);
        btnCancel.SetName("btnCancel");
        btnCancel.SetParent(this);
        btnCancel.SetCaption("Cancel");
        btnCancel.SetBounds(150, 66, 80, 26);
        btnCancel.OnClick = [this](ui::TObject*) { cancelled = true; };
        OnClose = [this](ui::TObject*, ui::TCloseAction& a) {
            cancelled = true;
            a = ui::caHide;
        };
    }
};

TRvWaitForm* gWait = nullptr;

std::string hexDump(const uint8_t* data, int32_t count) {
    std::string out;
    char buf[16];
    for (int32_t off = 0; off < count; off += 16) {
        std::snprintf(buf, sizeof buf, "%08X ", static_cast<unsigned>(off));
        std::string hex = buf, text;
        for (int32_t i = 0; i < 16; ++i) {
            if (off + i < count) {
                const uint8_t b = data[off + i];
                std::snprintf(buf, sizeof buf, " %02X", b);
                hex += buf;
                text += (b >= 0x20 && b < 0x7F) ? static_cast<char>(b) : '.';
            } else {
                hex += "   ";
            }
        }
        out += hex + "  " + text + "\r\n";
    }
    return out;
}

}  // namespace

MV_API int32_t RvExceptionDlg(const char* message, const char* detail) {
    return rv::guiExport<int32_t>(ui::mrNone, "RvExceptionDlg", [&]() -> int32_t {
        if (!gException) gException = new TRvExceptionForm;
        gException->lblMessage.SetCaption(rv::str(message));
        gException->memDetail.SetText(rv::str(detail));
        gException->ShowDetail(false);
        return gException->ShowModal();
    });
}

MV_API void RvAsciiDlg(const char* caption, const char* text, int32_t keep) {
    rv::guiExportVoid("RvAsciiDlg", [&] {
        if (!gAscii) gAscii = new TRvTextForm("RvAsciiDlg");
        gAscii->SetCaption(rv::str(caption));
        if ((keep & 0xFF) == 0) gAscii->memText.Lines().Clear();
        if (gAscii->lineLimit > 0 && gAscii->memText.Lines().Count() >= gAscii->lineLimit)
            gAscii->memText.Lines().Clear();
        gAscii->Append(rv::str(text));
        if (!gAscii->Visible()) gAscii->Show();
    });
}

MV_API int32_t RvHexViewer(const char* caption, const uint8_t* data, int32_t count) {
    return rv::guiExport<int32_t>(-1, "RvHexViewer", [&]() -> int32_t {
        if (!data || count < 0) return -1;
        if (!gHex) gHex = new TRvTextForm("RvHexViewer");
        gHex->SetCaption(rv::str(caption));
        gHex->memText.Lines().Clear();
        gHex->Append(hexDump(data, count));
        if (!gHex->Visible()) gHex->Show();
        return 0;
    });
}

MV_API int32_t RvSplashScreenOpen(const char* title, const char* text) {
    return rv::guiExport<int32_t>(-1, "RvSplashScreenOpen", [&]() -> int32_t {
        if (!gSplash) gSplash = new TRvSplashForm;
        gSplash->lblTitle.SetCaption(rv::str(title));
        gSplash->lblText.SetCaption(rv::str(text));
        gSplash->pbProgress.SetPosition(0);
        gSplash->Show();
        return 0;
    });
}

MV_API int32_t RvSplashScreenUpdate(const char* text, int32_t percent) {
    return rv::guiExport<int32_t>(-1, "RvSplashScreenUpdate", [&]() -> int32_t {
        if (!gSplash) return -1;
        if (text) gSplash->lblText.SetCaption(text);
        gSplash->pbProgress.SetPosition(percent);
        return 0;
    });
}

MV_API int32_t RvSplashScreenClose(void) {
    return rv::guiExport<int32_t>(-1, "RvSplashScreenClose", [&]() -> int32_t {
        if (gSplash) gSplash->Hide();
        return 0;
    });
}

MV_API int32_t RvWait(int32_t show, const char* caption, int32_t position, int32_t max) {
    return rv::guiExport<int32_t>(-1, "RvWait", [&]() -> int32_t {
        if (show == 0) {
            if (!gWait) return 0;
            const int32_t r = gWait->cancelled ? -1 : 0;
            gWait->Hide();
            gWait->cancelled = false;
            return r;
        }
        if (!gWait) gWait = new TRvWaitForm;
        gWait->lblCaption.SetCaption(rv::str(caption));
        gWait->pbWait.SetMax(max > 0 ? max : 1);
        gWait->pbWait.SetPosition(position);
        if (!gWait->Visible()) gWait->Show();
        return gWait->cancelled ? -1 : 0;
    });
}

MV_API int32_t RvScreenshotToBmp(const char* fileName) {
    return rv::guiExport<int32_t>(-1, "RvScreenshotToBmp", [&]() -> int32_t {
        ui::TForm* f = ui::Screen().ActiveForm();
        if (!f || !fileName) return -1;
        return f->SaveToPng(fileName) ? 0 : -1;
    });
}
