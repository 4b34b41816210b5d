#include "uc_xmlser.h"

#include <filesystem>
#include <system_error>

#include "controls.h"
#include "forms.h"
#include "sys.h"
#include "sysutils.h"

using namespace ui;
namespace fs = std::filesystem;

Txmlser* axmlser = new Txmlser(nullptr);

namespace {
std::string withExtension(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name + Txmlser::fext;
    return name;
}

bool exists(const std::string& name) {
    std::error_code ec;
    return !name.empty() && fs::is_regular_file(sys::pathFromCp1252(name), ec);
}
}  // namespace

UI_DEFINE_CLASS(Txmlser, TComponent, {})

Txmlser::Txmlser(TComponent* owner) : TComponent(owner) {}

void Txmlser::clear_arr() {
    comparr.clear();
    compol = 0;
}

void Txmlser::add_arr(TComponent* component, bool itself) {
    comparr.push_back({itself, component});
    compol = static_cast<int>(comparr.size());
}

void Txmlser::DefaultSettings(TXMLSerialize& s) const {
    s.saveall = false;
    s.Oncheckcolor = nullptr;
    s.fSpecialClasses = scTStrings | scTCollection | scTBitmap;
    s.XMLSettings().SetWellFormated(true);
    s.fStorageOptions =
        soIncludeObjectLinks | soSortProperties | soIgnoreSetPropertyError | soStoreParentInfo;
}

void Txmlser::set_colors() {
    // Constants, and the fixed colours that are not the style's.
    static const TColor kConst[32] = {0,
                                      cl3DDkShadow,
                                      cl3DLight,
                                      clActiveBorder,
                                      clBtnFace,
                                      clBtnHighlight,
                                      clBtnShadow,
                                      clBtnText,
                                      clCaptionText,
                                      clGrayText,
                                      clHighlight,
                                      clHighlightText,
                                      clInactiveBorder,
                                      clInactiveCaption,
                                      clInactiveCaptionText,
                                      clInfoBk,
                                      clInfoText,
                                      clMenu,
                                      clMenuText,
                                      clScrollBar,
                                      clWindow,
                                      clWindowFrame,
                                      clWindowText,
                                      clGray,
                                      clMedGray,
                                      clSilver,
                                      clGray,
                                      clSilver,
                                      clMoneyGreen,
                                      clSkyBlue,
                                      clCream,
                                      clWhite};
    for (int i = 1; i <= 31; ++i) colors[i] = {kConst[i], ColorToRGB(kConst[i])};
    colors[2].fixed = 0xDCDCDC;
    colors[4].fixed = 0xE9E9E9;
    colors[6].fixed = 0x808080;
    colors[23].fixed = 0xA0A0A0;
    colors[24].fixed = 0xA0A0A0;
    colors[27].fixed = 0xE6E6E6;
    colors[30].fixed = 0xE6E6E6;
}

void Txmlser::checkcolor(TxsVariant& value, const std::string&, bool& handled) const {
    for (int i = 1; i <= 31; ++i)
        if (value.I == static_cast<int64_t>(colors[i].constant)) {
            value.I = colors[i].fixed;
            handled = true;
            return;
        }
}

void Txmlser::colors_comp(TComponent* component, const std::string& fileName, bool save) {
    clear_arr();
    add_arr(component, true);
    colors_arr(fileName, save);
}

void Txmlser::colors_arr(const std::string& fileName, bool save) {
    set_colors();
    TXMLSerialize s(nullptr);
    DefaultSettings(s);
    s.Oncheckcolor = [this](TXMLSerialize*, TxsVariant& v, const std::string& n, bool& h) {
        checkcolor(v, n, h);
    };
    if (exists(fileName)) {
        s.LoadFromFile(fileName);
        for (const comp_rec& r : comparr) s.LoadComponent(r.comp);
    } else {
        for (const comp_rec& r : comparr) {
            s.SaveComponent(r.comp);
            s.LoadComponent(r.comp);
        }
        if (save && !fileName.empty()) s.SaveToFile(fileName);
    }
}

void Txmlser::process(TXMLSerialize& s, bool save) {
    for (const comp_rec& r : comparr) {
        TComponent* c = r.comp;
        if (!c) continue;
        if (dynamic_cast<TForm*>(c)) {
            save ? (void)s.SaveComponent(c) : (void)s.LoadComponent(c);
            continue;
        }
        if (r.selber) save ? (void)s.SaveComponent(c) : (void)s.LoadComponent(c);
        TComponent* owner = c->Owner();
        if (!owner) continue;
        const std::vector<TComponent*> list = owner->ComponentList();
        for (TComponent* o : list) {
            try {
                auto* ctl = dynamic_cast<TControl*>(o);
                if (!ctl || o == c) continue;
                bool inside = false;
                for (TWinControl* p = ctl->Parent(); p; p = p->Parent()) {
                    if (SameText(p->Name(), owner->Name())) break;
                    if (SameText(p->Name(), c->Name())) {
                        inside = true;
                        break;
                    }
                }
                if (inside) save ? (void)s.SaveComponent(o) : (void)s.LoadComponent(o);
            } catch (...) {
                // The next control is examined.
            }
        }
    }
}

int Txmlser::Save_comp(TComponent* component, const std::string& fileName, bool itself) {
    clear_arr();
    add_arr(component, itself);
    return Save_arr(fileName.empty() && component ? component->Name() : fileName);
}

int Txmlser::load_comp(TComponent* component, const std::string& fileName) {
    clear_arr();
    add_arr(component, true);
    const int r = load_arr(fileName.empty() && component ? component->Name() : fileName);
    return r < 0 ? r : 0;
}

int Txmlser::Save_arr(const std::string& fileName) {
    const std::string name = withExtension(fileName);
    std::error_code ec;
    fs::remove(sys::pathFromCp1252(name), ec);
    TXMLSerialize s(nullptr);
    DefaultSettings(s);
    process(s, true);
    s.SaveToFile(name);
    return 0;
}

int Txmlser::load_arr(const std::string& fileName) {
    const std::string name = withExtension(fileName);
    if (!exists(name)) return -1;
    TXMLSerialize s(nullptr);
    DefaultSettings(s);
    s.LoadFromFile(name);
    process(s, false);
    return 0;
}
