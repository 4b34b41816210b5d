#include "uc_autoform.h"

#include "mv_oreg.h"
#include "uc_collapse.h"
#include "uc_ev.h"
#include "uc_values.h"

using namespace ui;

namespace {
// The most recently made auto-saving form receives the application's restore.
TFautoform* g_restoreForm = nullptr;

int windowStateCode(TWindowState s) {
    switch (s) {
        case wsMinimized:
            return 0;
        case wsMaximized:
            return 2;
        default:
            return 1;
    }
}
}  // namespace

UI_DEFINE_CLASS(TFautoform, TForm, {})

TFautoform::TFautoform(TComponent* owner) : TForm(owner) {
    save2ini = true;
    inresize = false;
    fis_init = false;
    leer_menu = nullptr;
    g_restoreForm = this;
    Application::OnRestore() = [](TObject* s) {
        if (g_restoreForm) g_restoreForm->OnRestore(s);
    };
}

TFautoform::~TFautoform() {
    if (g_restoreForm == this) g_restoreForm = nullptr;
    fis_init = false;
}

void TFautoform::AfterConstruction() {
    if (!restored_) {
        restored_ = true;
        regwrite(false);
        fis_init = true;
    }
    TForm::AfterConstruction();
}

void TFautoform::BeforeDestruction() {
    TForm::BeforeDestruction();
    if (!stored_) {
        stored_ = true;
        regwrite(true);
    }
    fis_init = false;
}

void TFautoform::regwrite(bool raus) {
    TRegScope s;
    TRvmeminifile& reg = s.reg();
    const std::string section = Name();
    if (!raus) {
        SetTop(reg.ReadInteger(section, "top", Top()));
        SetLeft(reg.ReadInteger(section, "left", Left()));
        SetHeight(reg.ReadInteger(section, "height", Height()));
        SetWidth(reg.ReadInteger(section, "width", Width()));
        switch (reg.ReadInteger(section, "windowstate", -1)) {
            case 0:
                SetWindowState(wsMinimized);
                break;
            case 1:
                SetWindowState(wsNormal);
                break;
            case 2:
                SetWindowState(wsMaximized);
                break;
            default:
                break;
        }
        aws = WindowState();
        if (Top() >= Screen().Height() - 20) SetTop(10);
        if (Left() >= Screen().Width() - 20) SetLeft(10);
        if (WindowState() == wsMaximized) Resizing(wsMaximized);
    } else if (save2ini) {
        reg.WriteInteger(section, "top", Top());
        reg.WriteInteger(section, "left", Left());
        reg.WriteInteger(section, "height", Height());
        reg.WriteInteger(section, "width", Width());
        reg.WriteInteger(section, "windowstate", windowStateCode(aws));
    }
    if (save2ini || !raus) walk(this, raus);
    Repaint();
}

void TFautoform::walk(TComponent* container, bool raus) {
    walk(container, container->Name(), raus);
}

// The value controls of the form or frame, also those owned by its panels, pages and other
// containers, are kept under the section of that form or frame.
void TFautoform::walk(TComponent* container, const std::string& section, bool raus) {
    // A copy: the walk may change the list.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const std::vector<TComponent*> list = container->ComponentList();
    for (TComponent* c : list) {
        try {
            if (dynamic_cast<TFrame*>(c))
                walk(c, raus);
            else if (auto* ev = dynamic_cast<Tev*>(c))
                ev->regwrite(raus, section);
            else if (auto* sv = dynamic_cast<Tsv*>(c))
                sv->regwrite(raus, section);
            else if (auto* evp = dynamic_cast<Tevp*>(c))
                evp->regwrite(raus, section);
            else if (auto* cb = dynamic_cast<Tcb*>(c))
                cb->regwrite(raus, section);
            else if (auto* mcb = dynamic_cast<Tmcb*>(c))
                mcb->regwrite(raus, section);
            else if (auto* rg = dynamic_cast<Trg*>(c))
                rg->regwrite(raus, section);
            else if (auto* bp = dynamic_cast<Tbp*>(c))
                bp->regwrite(raus, section);
            else if (auto* cp = dynamic_cast<Tcp*>(c)) {
                cp->regwrite(raus, section);
                walk(c, section, raus);
            } else if (!dynamic_cast<TForm*>(c))
                walk(c, section, raus);  // another form stores its own controls
        } catch (...) {
            // One control's failure leaves the others to be stored or restored.
        }
    }
}

void TFautoform::Resized() {
    TForm::Resized();
    Resizing(WindowState());
}

void TFautoform::Resizing(TWindowState) {
    if (WindowState() != wsMaximized || inresize) return;
    inresize = true;
    const TRect wa = Screen().WorkAreaRect();
    SetBounds(wa.Left + 1, wa.Top + 1, wa.Width() - 2, wa.Height() - 2);
    inresize = false;
}

void TFautoform::OnRestore(TObject*) {
    SetWindowState(wsNormal);
}

void TFautoform::switch_menu(bool an, TMainMenu* menu) {
    if (an) {
        SetMenu(menu);
        return;
    }
    if (!leer_menu) {
        leer_menu = new TMainMenu(this);
        auto* item = new TMenuItem(leer_menu);
        item->SetCaption("menu disabled");
        item->OnClick = [this](TObject* s) { m_disabledClick(s); };
        leer_menu->Items().Add(item);
    }
    SetMenu(leer_menu);
}

void TFautoform::merge_menues(TMainMenu* main, TMainMenu* client) {
    const TWindowState ws = WindowState();
    if (main) main->Merge(client);
    SetWindowState(ws);
}

TWinControl* TFautoform::find_nextcontrol(TWinControl* control, bool forward, bool checkTabStop,
                                          bool checkParent) {
    return FindNextControl(control, forward, checkTabStop, checkParent);
}
