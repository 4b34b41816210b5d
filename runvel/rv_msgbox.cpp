// Message boards: caption, message line, detail text behind More, optional grid, Save.
#include <fstream>

#include "runvel.h"
#include "rv_gui.h"
#include "sys.h"

struct TRvMsgBox : public ui::TForm {
    ui::TLabel lblMessage{this};
    ui::TMemo memDetail{this};
    ui::TStringGrid grdData{this};
    ui::TPanel pnlButtons{this};
    ui::TButton btnClose{this};
    ui::TButton btnMore{this};
    ui::TButton btnSave{this};

    TRvMsgBox() : ui::TForm(nullptr) {
        SetName("RvMsgBox");
        SetPosition(ui::poScreenCenter);
        SetBounds(0, 0, 380, 250);
        pnlButtons.SetName("pnlButtons");
        pnlButtons.SetParent(this);
        pnlButtons.SetCaption("");
        pnlButtons.SetBevelOuter(ui::bvNone);
        pnlButtons.SetHeight(40);
        pnlButtons.SetAlign(ui::alBottom);
        lblMessage.SetName("lblMessage");
        lblMessage.SetParent(this);
        lblMessage.SetAutoSize(false);
        lblMessage.SetWordWrap(true);
        lblMessage.SetHeight(48);
        lblMessage.SetAlign(ui::alTop);
        grdData.SetName("grdData");
        grdData.SetParent(this);
        grdData.SetFixedRows(0);
        grdData.SetFixedCols(0);
        grdData.SetAlign(ui::alClient);
        grdData.SetVisible(false);
        memDetail.SetName("memDetail");
        memDetail.SetParent(this);
        memDetail.SetReadOnly(true);
        memDetail.SetScrollBars(ui::ssVertical);
        memDetail.SetHeight(100);
        memDetail.SetAlign(ui::alBottom);
        memDetail.SetVisible(false);
        setupButton(btnClose, "btnClose", "Close", 0);
        setupButton(btnMore, "btnMore", "More", 1);
        setupButton(btnSave, "btnSave", "Save", 2);
        btnClose.SetModalResult(ui::mrClose);
        btnClose.OnClick = [this](ui::TObject*) {
            if (!Modal()) Close();
        };
        btnMore.OnClick = [this](ui::TObject*) {
            memDetail.SetVisible(!memDetail.Visible());
            btnMore.SetCaption(memDetail.Visible() ? "Less" : "More");
        };
        btnSave.OnClick = [this](ui::TObject*) { Save(); };
        OnClose = [](ui::TObject*, ui::TCloseAction& a) { a = ui::caHide; };
    }

    void setupButton(ui::TButton& b, const char* name, const char* caption, int slot) {
        b.SetName(name);
        b.SetParent(&pnlButtons);
        b.SetCaption(caption);
        b.SetBounds(8 + slot * 88, 8, 80, 26);
    }

    // Caption, message, detail and the grid (cells separated by ';') as text.
    std::string AsText() const {
        std::string s = Caption() + "\r\n" + lblMessage.Caption() + "\r\n";
        if (!memDetail.Text().empty()) s += memDetail.Text() + "\r\n";
        if (grdData.Visible()) {
            for (int r = 0; r < grdData.RowCount(); ++r) {
                for (int c = 0; c < grdData.ColCount(); ++c) {
                    if (c) s += ';';
                    s += grdData.Cells(c, r);
                }
                s += "\r\n";
            }
        }
        return s;
    }

    void Save() {
        ui::TSaveDialog dlg(nullptr);
        dlg.Title = "Save message";
        dlg.Filter = "Text files (*.txt)|*.txt|All files (*.*)|*.*";
        dlg.DefaultExt = "txt";
        dlg.Options |= ui::ofOverwritePrompt;
        if (!dlg.Execute()) return;
        if (!sys::writeFile(sys::pathFromCp1252(dlg.FileName), AsText()))
            ui::MessageDlg("The file \"" + dlg.FileName + "\" cannot be written.", ui::mtError,
                           ui::mbOK);
    }
};

MV_API RvMsgBoxHandle RvMbCreate(void) {
    return rv::guiExport<RvMsgBoxHandle>(nullptr, "RvMbCreate", [] { return new TRvMsgBox; });
}

MV_API void RvMbShowGrid(RvMsgBoxHandle h, int32_t rows, int32_t cols) {
    if (!h) return;
    rv::guiExportVoid("RvMbShowGrid", [&] {
        h->SetBounds(h->Left(), h->Top(), 550, 400);
        h->grdData.SetRowCount(rows > 0 ? rows : 1);
        h->grdData.SetColCount(cols > 0 ? cols : 1);
        h->grdData.SetVisible(true);
    });
}

MV_API void RvMbSetGrid(RvMsgBoxHandle h, int32_t row, int32_t col, const char* text) {
    if (!h) return;
    rv::guiExportVoid("RvMbSetGrid", [&] { h->grdData.SetCells(col, row, rv::str(text)); });
}

MV_API void RvMbSetMsg(RvMsgBoxHandle h, const char* caption, const char* message,
                       const char* detail) {
    if (!h) return;
    rv::guiExportVoid("RvMbSetMsg", [&] {
        h->SetCaption(rv::str(caption));
        h->lblMessage.SetCaption(rv::str(message));
        h->memDetail.Lines().Clear();
        if (detail && *detail) h->memDetail.SetText(detail);
    });
}

MV_API void RvMbShow(RvMsgBoxHandle h, int32_t moreVisible, int32_t modal) {
    if (!h) return;
    rv::guiExportVoid("RvMbShow", [&] {
        h->btnMore.SetVisible(moreVisible != 0);
        if (modal) {
            // A board already shown modeless becomes modal.
            if (h->Visible()) h->Hide();
            h->ShowModal();
        } else {
            h->Show();
        }
    });
}

MV_API void RvMbDestroy(RvMsgBoxHandle h) {
    if (!h) return;
    rv::guiExportVoid("RvMbDestroy", [&] { ui::Free(h); });
}
