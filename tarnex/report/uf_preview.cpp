/*
 * Shows one bitmap as a printable page in a modal window, where the user can change borders,
 * orientation and zoom, then print the page or save the image. preview_print drives it: each pass
 * of its loop draws the page with show_it and then opens the form modally. Handlers steer that
 * loop by setting mres and closing the form; mres is read once the modal call returns. The bitmap
 * pointer, mres and the failure counter are shared by the whole file, so only one preview can run
 * at a time.
 */
#include "uf_preview.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "mv_oreg.h"
#include "mv_ostrings.h"
#include "mvtools.h"
#include "mymessage.h"

// preview_print creates the form when this is null and frees it before returning, so borders and
// window size do not carry over to the next call.
Tf_Preview* f_Preview = nullptr;

namespace {
// Loop state of preview_print: 0 ends the loop, 1 asks for a redraw, 2 marks a pass whose drawing
// failed.
int32_t mres = 0;
// Failed passes in a row; a successful drawing sets it back to 0.
int32_t errcount = 0;
// Borrowed from the caller of preview_print and valid only during that call; nothing here frees
// it.
const ui::TBitmap* mybmp = nullptr;
}  // namespace

UI_DEFINE_CLASS(Tf_Preview, TFautoform, {})

Tf_Preview::Tf_Preview(ui::TComponent* owner) : TFautoform(owner) {
    SetName("f_Preview");
    SetCaption("Preview");
    SetWindowState(ui::wsMaximized);
    SetKeyPreview(true);
    SetVisible(false);

    ToolBar1.SetName("ToolBar1");
    ToolBar1.SetParent(this);
    ToolBar1.SetAlign(ui::alTop);
    ToolBar1.SetShowCaptions(true);
    ToolBar1.SetButtonWidth(72);
    ToolBar1.SetButtonHeight(28);
    ToolBar1.SetHeight(32);
    struct B {
        ui::TToolButton* b;
        const char* name;
        const char* caption;
        bool separator;
    };
    const B buttons[] = {{&btnPrint, "btnPrint", "&Print", false},
                         {&ToolButton1, "ToolButton1", "", true},
                         {&btnsave, "btnsave", "Save as", false},
                         {&btnPrintsetup, "btnPrintsetup", "Printer &Setup", false},
                         {&ToolButton2, "ToolButton2", "", true},
                         {&btnZoomIn, "btnZoomIn", "&In", false},
                         {&btnZoomOut, "btnZoomOut", "&Out", false},
                         {&btnrefresh, "btnrefresh", "&Refresh", false},
                         {&ToolButton3, "ToolButton3", "", true},
                         {&btnFirst, "btnFirst", "&First", false},
                         {&btnPrev, "btnPrev", "Pre&v", false},
                         {&btnNext, "btnNext", "&Next", false},
                         {&btnLast, "btnLast", "&Last", false},
                         {&ToolButton4, "ToolButton4", "", true},
                         {&btnClose, "btnClose", "&Close", false}};
    for (const auto& b : buttons) {
        b.b->SetName(b.name);
        b.b->SetCaption(b.caption);
        if (b.separator) b.b->SetStyle(ui::tbsSeparator);
        b.b->SetParent(&ToolBar1);
    }
    // The four buttons share one handler, which tells them apart by the sender pointer.
    for (ui::TToolButton* b : {&btnFirst, &btnPrev, &btnNext, &btnLast}) {
        b->SetVisible(false);
        b->OnClick = [this](ui::TObject* s) { btnFirstClick(s); };
    }
    ToolBar1.ArrangeButtons();
    btnPrint.OnClick = [this](ui::TObject*) { BtnPrintClick(); };
    btnsave.OnClick = [this](ui::TObject*) { btnsaveClick(); };
    btnPrintsetup.OnClick = [this](ui::TObject*) { btnPrintsetupClick(); };
    btnZoomIn.OnClick = [this](ui::TObject*) { btnZoomInClick(); };
    btnZoomOut.OnClick = [this](ui::TObject*) { btnZoomOutClick(); };
    btnrefresh.OnClick = [this](ui::TObject*) { btnrefreshClick(); };
    btnClose.OnClick = [this](ui::TObject*) { BtnCloseClick(); };

    cp_buttons.SetName("cp_buttons");
    cp_buttons.SetParent(this);
    cp_buttons.SetAlign(ui::alBottom);
    cp_buttons.SetHeight(64);
    cp_buttons.SetCaption("");
    rg_orie.SetName("rg_orie");
    rg_orie.SetParent(&cp_buttons);
    rg_orie.SetCaption("orientation");
    rg_orie.SetBounds(8, 4, 200, 56);
    rg_orie.Items().Add("portait");
    rg_orie.Items().Add("lanscape");
    rg_orie.SetColumns(2);
    // Landscape is chosen before OnClick is attached, and FormCreate at the end of the constructor
    // passes this choice on to the printer.
    rg_orie.SetItemIndex(1);
    rg_orie.OnClick = [this](ui::TObject*) { rg_orieClick(); };
    evp_border.SetName("evp_border");
    evp_border.SetParent(&cp_buttons);
    evp_border.SetBounds(220, 16, 300, 28);
    evp_border.settext("Borders     X/Y [mm]");
    evp_border.setinteger(1, 0);
    evp_border.setsingle(1, 1);
    evp_border.setsingle(2, 0);
    evp_border.setsingle(3, 99);
    evp_border.setvalue(1, 10);
    evp_border.setvalue(2, 10);
    evp_border.value1changed = [this](ui::TObject*) { evp_bordervaluechanged(); };
    evp_border.value2changed = [this](ui::TObject*) { evp_bordervaluechanged(); };

    StatusBar1.SetName("StatusBar1");
    StatusBar1.SetParent(this);
    StatusBar1.SetTop(5000);  // below the bottom panel
    StatusBar1.SetAlign(ui::alBottom);
    StatusBar1.SetHeight(22);
    // After the two overrides below, the widths are 120, 110 and 400.
    for (int w : {20, 110, 50}) StatusBar1.AddPanel().SetWidth(w);
    StatusBar1.Panels(0).SetWidth(120);  // room for "  Page n of m"
    StatusBar1.Panels(2).SetWidth(400);  // room for the printer and paper names

    cp_selection.SetName("cp_selection");
    cp_selection.SetParent(this);
    cp_selection.SetBounds(0, 0, 420, 260);
    l_error.SetName("l_error");
    l_error.SetParent(&cp_selection);
    l_error.SetBounds(10, 30, 400, 90);
    rg_selection.SetName("rg_selection");
    rg_selection.SetParent(&cp_selection);
    rg_selection.SetBounds(10, 124, 400, 70);
    rg_selection.Items().Add("Retry (shows the Preview Form)");
    rg_selection.Items().Add("Cancel");
    rg_selection.SetItemIndex(0);
    b_continue.SetName("b_continue");
    b_continue.SetParent(&cp_selection);
    b_continue.SetBounds(150, 204, 120, 40);
    b_continue.SetCaption("Continue");
    b_continue.OnClick = [this](ui::TObject*) { b_continueClick(); };

    SaveDialog1.SetName("SaveDialog1");
    SaveDialog1.DefaultExt = "jpg";
    SaveDialog1.Filter = "JPEG-Grafikdatei (*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp";
    SaveDialog1.Options |= ui::ofOverwritePrompt;
    PrinterSetupDialog1.SetName("PrinterSetupDialog1");

    OnShow = [this](ui::TObject*) { FormShow(); };
    OnKeyPress = [this](ui::TObject*, char& key) { FormKeyPress(key); };
    FormCreate();
}

Tf_Preview::~Tf_Preview() {
    FormDestroy();
    // The page component goes first: the controls its events write to are members.
    if (Pages1) {
        Pages1->OnZoomChanged = nullptr;
        Pages1->OnPreviewPageChanged = nullptr;
        ui::Free(Pages1);
        Pages1 = nullptr;
    }
    // Clears the global however the form gets destroyed, because preview_print tests it to decide
    // whether to create a new one.
    if (f_Preview == this) f_Preview = nullptr;
}

void Tf_Preview::FormCreate() {
    SetBounds(Left(), Top(), 800, 600);
    Pages1 = new TPages(this);
    Pages1->SetName("Pages1");
    Pages1->SetParent(this);
    Pages1->SetAlign(ui::alClient);
    Pages1->SetCursorShape(2);
    Pages1->OnZoomChanged = [this](ui::TObject*, int z, TZoomStatus s) { Pages1ZoomChanged(z, s); };
    Pages1->OnPreviewPageChanged = [this](ui::TObject*) { Pages1PreviewPageChanged(); };
    apply_orientation();
    cp_selection.Setheadercaption("Printing Error !!!");
    l_error.SetCaption(
        "\rPlease, retry it again\r(maybe decrease printing resolution (dpi) can help)\ror cancel "
        "action\r");
    cp_selection.SetVisible(false);
    // Set last: until then evp_bordervaluechanged ignores border events, so nothing is drawn on a
    // half-built form.
    is_init = true;
}

void Tf_Preview::FormDestroy() {
    is_init = false;
}

// Writes to the shared printer object, not to Pages1; show_it reads the orientation back from
// there, so a change appears only after the next drawing.
void Tf_Preview::apply_orientation() {
    ui::Printer().SetOrientation(rg_orie.ItemIndex() == 0 ? ui::poPortrait : ui::poLandscape);
}

// Rebuilds the page from the current bitmap, borders and printer orientation. Returns 1 when
// drawn, and 0 for no bitmap, no page component, a failed DrawBMP or an exception; preview_print
// counts the zeros as failures.
int Tf_Preview::show_it() {
    try {
        if (!mybmp || !Pages1) return 0;
        Pages1->Clear();
        Pages1->SetOrientation(ui::Printer().Orientation());
        Pages1->BeginDoc();
        // A bitmap of height 0 gives ratio 0 instead of a division by zero, and the height below
        // then becomes 0 too.
        const double ratio = mybmp->Height() > 0 ? double(mybmp->Width()) / mybmp->Height() : 0.0;
        const int bx = int(std::lround(evp_border.getvalue(1)));
        const int by = int(std::lround(evp_border.getvalue(2)));
        const ui::TSize paper = Pages1->PaperSize();
        // Borders are subtracted unscaled, so PaperSize has to be in the same unit as the border
        // fields. Each border counts twice, once per side: paper 297 x 210 with borders of 10
        // leaves 277 x 190.
        const int availW = paper.cx - 2 * bx, availH = paper.cy - 2 * by;
        int width = availW;
        int height = ratio > 0 ? int(std::lround(availW / ratio)) : 0;
        // Fits to the width first, and to the height only if that is too tall. In an area of 277 x
        // 190, a ratio of 2 gives 277 x 139; a ratio of 1 would give a height of 277, so it
        // becomes 190 x 190.
        if (height > availH) {
            height = availH;
            width = int(availH * ratio);
        }
        const bool ok = Pages1->DrawBMP({bx, by, bx + width, by + height}, *mybmp);
        Pages1->EndDoc();
        // Pages1PreviewPageChanged writes its page text to this same panel, so whichever runs last
        // is what the user sees.
        StatusBar1.Panels(0).SetText(std::to_string(errcount));
        return ok ? 1 : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

void Tf_Preview::rg_orieClick() {
    apply_orientation();
    btnrefreshClick();
}

void Tf_Preview::b_continueClick() {
    // With nothing selected the form stays open; otherwise preview_print reads the selection after
    // the modal call returns.
    if (rg_selection.ItemIndex() < 0)
        b_continue.set_checked(false);
    else
        close();
}

void Tf_Preview::evp_bordervaluechanged() {
    // Redraws in place without closing the form, unlike a change of orientation, which goes
    // through btnrefreshClick and a new pass.
    if (is_init && Visible()) show_it();
}

void Tf_Preview::BtnCloseClick() {
    mres = 0;
    close();
}

void Tf_Preview::btnrefreshClick() {
    mres = 1;
    close();
}

void Tf_Preview::btnPrintsetupClick() {
    // Applies the chosen orientation before the setup dialog opens. This call also sets mres to 1
    // and closes the form, so the page is rebuilt even when the dialog is cancelled.
    rg_orieClick();
    if (PrinterSetupDialog1.Execute()) {
        // The dialog may have changed the orientation, so the radio group is brought back in line
        // with the printer.
        rg_orie.SetItemIndex(ui::Printer().Orientation() == ui::poLandscape ? 1 : 0);
        mres = 1;
    }
}

void Tf_Preview::btnsaveClick() {
    if (!mybmp || !SaveDialog1.Execute()) return;
    std::string name = SaveDialog1.FileName;
    namespace fs = std::filesystem;
    // A name without an extension gets one from the chosen filter: "scan" with the second filter
    // becomes "scan.bmp".
    if (fs::path(name).extension().empty()) name += SaveDialog1.FilterIndex == 2 ? ".bmp" : ".jpg";
    bool ok = false;
    try {
        const fs::path parent = fs::path(name).parent_path();
        if (!parent.empty()) fs::create_directories(parent);
        // The extension decides the format, not the filter, and its case does not matter: .bmp and
        // .BMP both write a bitmap, and other extensions write JPG.
        const bool bmp = ansiUpperCase(fs::path(name).extension().string()) == ".BMP";
        ok = mybmp->SaveToFileAs(name, bmp ? "BMP" : "JPG");
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok) {
        uf_def::mymessage(true, false, "Information", "Image saved to \r" + name, ui::mtInformation,
                          ui::mbOK);
        // The form closes only after a successful save; after an error it stays open for another
        // try.
        close();
    } else
        uf_def::mymessage(true, false, "Error !!!", "Error saving \r" + name, ui::mtError,
                          ui::mbOK);
}

void Tf_Preview::btnFirstClick(ui::TObject* sender) {
    if (!Pages1) return;
    if (sender == &btnFirst)
        Pages1->SetPage(1);
    else if (sender == &btnPrev)
        Pages1->SetPage(Pages1->Page() - 1);
    else if (sender == &btnNext)
        Pages1->SetPage(Pages1->Page() + 1);
    else if (sender == &btnLast)
        Pages1->SetPage(Pages1->PageCount());
    Pages1->SetScrollPos(0, 0);
    UpdateNavButtons();
}

void Tf_Preview::btnZoomInClick() {
    // Keeps the index within 0 to 5, so the zoom table needs at least six entries.
    ZoomIndex = std::min(ZoomIndex + 1, 5);
    if (Pages1) Pages1->SetZoom(uf_preview::zoom[size_t(ZoomIndex)]);
}

void Tf_Preview::btnZoomOutClick() {
    ZoomIndex = std::max(ZoomIndex - 1, 0);
    if (Pages1) Pages1->SetZoom(uf_preview::zoom[size_t(ZoomIndex)]);
}

void Tf_Preview::BtnPrintClick() {
    const int keep = ui::Screen().Cursor();
    ui::Screen().SetCursor(ui::crHourGlass);
    bool printed = false;
    try {
        // show_it draws a single page, so the range 1 to 1 covers the whole document.
        if (Pages1) Pages1->PrintPages(1, 1);
        printed = Pages1 != nullptr;
    } catch (const std::exception&) {
        printed = false;
    }
    // Reached after a caught exception too, so the hourglass does not stay on.
    ui::Screen().SetCursor(keep);
    if (printed) {
        printedOnce_ = true;
        uf_def::mymessage(true, false, "Information", "Image succesfull printed", ui::mtInformation,
                          ui::mbOK);
    } else
        uf_def::mymessage(true, false, "Error !!!", "error\rImage was not printed", ui::mtError,
                          ui::mbOK);
    // Closes after success and failure alike and leaves mres as it was; printedOnce_ carries the
    // outcome to preview_print.
    close();
}

void Tf_Preview::Pages1PreviewPageChanged() {
    if (!Pages1) return;
    char buf[64];
    std::snprintf(buf, sizeof buf, "  Page %d of %d", Pages1->Page(), Pages1->PageCount());
    StatusBar1.Panels(0).SetText(buf);
    UpdateNavButtons();
}

void Tf_Preview::FormKeyPress(char& key) {
    // 27 is Escape; key preview, switched on in the constructor, lets the form see it before the
    // focused control does.
    if (key == 27) close();
}

void Tf_Preview::UpdateNavButtons() {
    if (!Pages1) return;
    // Using <= and >= disables all four buttons for a document of one page or none.
    const bool first = Pages1->Page() <= 1, last = Pages1->Page() >= Pages1->PageCount();
    btnFirst.SetEnabled(!first);
    btnPrev.SetEnabled(!first);
    btnNext.SetEnabled(!last);
    btnLast.SetEnabled(!last);
}

void Tf_Preview::Pages1ZoomChanged(int z, TZoomStatus status) {
    // Picks the first step not below the reported zoom, so the next In or Out click continues from
    // there: 60 gives index 2, and anything above 150 gives 5.
    ZoomIndex = z <= 25 ? 0 : z <= 50 ? 1 : z <= 75 ? 2 : z <= 100 ? 3 : z <= 150 ? 4 : 5;
    StatusBar1.Panels(1).SetText(status == zsPercent ? std::to_string(z) + "%"
                                 : status == zsFit   ? "Fit"
                                                     : "Width");
}

void Tf_Preview::FormShow() {
    if (!Pages1) return;
    Pages1->SetZoom(-2);
    if (Pages1->PageCount() > 1) {
        btnNext.SetEnabled(true);
        btnLast.SetEnabled(true);
    }
    StatusBar1.Panels(2).SetText(CurrentPrinterName() + "  -  " + CurrentPrinterPaperSize());
    if (cp_selection.Visible()) {
        cp_selection.SetLeft((ClientWidth() - cp_selection.Width()) / 2);
        // Puts the middle of the panel a third of the way down: client height 900 and panel height
        // 260 give a top of 170.
        cp_selection.SetTop(ClientHeight() / 3 - cp_selection.Height() / 2);
        cp_selection.BringToFront();
    }
    BringToFront();
}

namespace uf_preview {

int32_t loop_state() {
    return mres;
}
int32_t error_count() {
    return errcount;
}

bool preview_print(const ui::TBitmap& bmp) {
    mybmp = &bmp;
    errcount = 0;
    if (!f_Preview) f_Preview = ui::Application::CreateForm<Tf_Preview>(nullptr);
    Tf_Preview& f = *f_Preview;
    f.resetPrinted();
    mres = 1;
    while (mres != 0) {
        // Taken before the form is hidden and put back after Show, so a refresh reopens the window
        // at the same place and size.
        const int top = f.Top(), left = f.Left(), width = f.Width(), height = f.Height();
        // Assume this is the last pass; a handler such as btnrefreshClick must set mres again to
        // get another.
        mres = 0;
        if (f.Pages1) {
            // Raises a border that is below Pages1->rand and leaves larger ones alone: 10 with a
            // rand.X of 12 becomes 12.
            if (f.evp_border.getvalue(1) < f.Pages1->rand.X)
                f.evp_border.setvalue(1, f.Pages1->rand.X);
            if (f.evp_border.getvalue(2) < f.Pages1->rand.Y)
                f.evp_border.setvalue(2, f.Pages1->rand.Y);
        }
        f.Hide();
        if (f.show_it() != 0) {
            errcount = 0;
            f.Show();
            f.SetBounds(left, top, width, height);
            f.Hide();
            f.ShowModal();
        } else {
            // A non-zero state makes the loop try again at once, without asking the user.
            mres = 2;
            ++errcount;
        }
        // Saves the bitmap once per run of failures, on the tenth. The folder is joined without a
        // separator, so programpath must end with one; without oreg the file goes to the current
        // directory.
        if (errcount == 10) {
            const std::string folder = mvtools::oreg ? mvtools::oreg->programpath : std::string();
            bmp.SaveToFileAs(folder + "lastprinterror.bmp", "BMP");
        }
        // The eleventh failure in a row stops the silent retries and shows the form with the error
        // panel in place of the toolbar. Resetting the counter first gives a retry another full
        // run of attempts.
        if (errcount > 10) {
            errcount = 0;
            f.cp_selection.SetVisible(true);
            f.cp_selection.BringToFront();
            f.ToolBar1.SetVisible(false);
            f.b_continue.set_checked(false);
            f.ShowModal();
            f.cp_selection.SetVisible(false);
            f.ToolBar1.SetVisible(true);
            f.Repaint();
            f.Hide();
            // Retry opens the normal preview again with its toolbar; Cancel ends the loop.
            if (f.rg_selection.ItemIndex() == 0)
                f.ShowModal();
            else
                mres = 0;
        }
    }
    // Has to be read before Free, since f refers to the form destroyed on the next line.
    const bool printed = f.printed();
    ui::Free(f_Preview);
    f_Preview = nullptr;
    mybmp = nullptr;
    return printed;
}

}  // namespace uf_preview
