// The busy dialog: a translucent, disabled mask over an owner form and a small top-most box
// with one centred line of text in the middle of the owner's client area.
#include <algorithm>
#include <atomic>
#include <memory>

#include "libutilvo.h"
#include "ui.h"
#include "utv_internal.h"

namespace {

constexpr ui::TColor kBusyColor = 0xFF8000;  // red 0, green 128, blue 255
constexpr int kBoxWidth = 300, kBoxHeight = 90, kTextHeight = 30;

class BusyWindow : public ui::TForm {
  public:
    BusyWindow(const char* name, const char* caption, int left, int top, int w, int h)
        : ui::TForm(nullptr) {
        SetName(name);
        SetCaption(caption);
        SetBorderStyle(ui::bsNone);
        SetColor(kBusyColor);
        SetEnabled(false);
        SetBounds(left, top, w, h);
    }
};

struct BusyDialog {
    ui::TForm* owner = nullptr;
    std::unique_ptr<BusyWindow> mask, box;
    ui::TLabel* text = nullptr;  // owned by the box
    std::atomic<bool> shown{false};
};
// Never destroyed at exit: its windows belong to a view that may be gone by then.
BusyDialog& gBusy = *new BusyDialog;

template <class R, class F>
R onGui(F&& f) {
    if (ui::Application::IsGuiThread()) return f();
    R r{};
    ui::Application::Synchronize([&] { r = f(); });
    return r;
}

void warn(const char* text) {
    ui::MessageBox(text, "Warning - Busy Dialog", ui::MB_OK | ui::MB_ICONWARNING);
}

void destroy() {
    if (!gBusy.shown.load()) return;
    if (gBusy.owner) gBusy.owner->SetEnabled(true);
    gBusy.text = nullptr;
    gBusy.box.reset();
    gBusy.mask.reset();
    gBusy.owner = nullptr;
    gBusy.shown.store(false);
}

// The owner must be a form of the process (a window handle names a window that exists).
ui::TForm* ownerForm(void* handle, bool& valid) {
    valid = true;
    if (!handle) return nullptr;
    for (ui::TForm* f : ui::Screen().Forms())
        if (f == handle) return f;
    valid = false;
    return nullptr;
}

}  // namespace

MV_API int32_t UTV_BusyDlgCreate(void* owner) {
    return utv::guard<int32_t>(0, "UTV_BusyDlgCreate", [&] {
        return onGui<int32_t>([&]() -> int32_t {
            destroy();  // one busy dialog at a time
            bool valid = true;
            ui::TForm* o = ownerForm(owner, valid);
            if (!valid) {
                warn("Unable to create background busy dialog");
                return 0;
            }
            gBusy.owner = o;
            gBusy.mask = std::make_unique<BusyWindow>("BusyDialogMask", "Busy Dialog Mask", 20, 20,
                                                      400, 400);
            gBusy.box = std::make_unique<BusyWindow>("BusyDialog", "Busy Dialog", 30, 30, kBoxWidth,
                                                     kBoxHeight);
            gBusy.box->SetFormStyle(ui::fsStayOnTop);
            auto* text = new ui::TLabel(gBusy.box.get());
            text->SetName("lblText");
            text->SetParent(gBusy.box.get());
            text->SetAutoSize(false);
            text->SetAlignment(ui::taCenter);
            text->SetLayout(ui::tlCenter);
            text->SetTransparent(true);
            text->SetBounds(0, kBoxHeight / 2 - kTextHeight / 2, kBoxWidth - 0, kTextHeight);
            text->Font().SetName("Helvetica");
            text->Font().SetHeight(-14);
            text->Font().SetColor(ui::clBlack);
            text->SetCaption("");
            gBusy.text = text;
            if (o) {
                // Centred on the owner's client area; the mask over its whole window.
                const int cx = o->Left() + o->Width() / 2, cy = o->Top() + o->Height() / 2;
                gBusy.box->SetBounds(cx - kBoxWidth / 2, cy - kBoxHeight / 2, kBoxWidth,
                                     kBoxHeight);
                gBusy.mask->SetBounds(o->Left(), o->Top(), o->Width(), o->Height());
                gBusy.mask->SetAlphaBlendValue(100);
            }
            gBusy.box->Show();
            gBusy.mask->Show();
            gBusy.box->BringToFront();
            gBusy.shown.store(true);
            return 1;
        });
    });
}

MV_API void UTV_BusyDlgSetText(const char* text) {
    utv::guardVoid("UTV_BusyDlgSetText", [&] {
        onGui<int>([&] {
            if (gBusy.shown.load() && gBusy.text) {
                gBusy.text->SetCaption(utv::str(text));
                gBusy.text->Repaint();
            }
            return 0;
        });
    });
}

MV_API void UTV_BusyDlgDestroy(void) {
    utv::guardVoid("UTV_BusyDlgDestroy", [] {
        onGui<int>([] {
            destroy();
            return 0;
        });
    });
}
