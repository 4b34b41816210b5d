#include "k_about.h"

#include <filesystem>
#include <system_error>

#include "mv_api.h"
#include "mv_datetime.h"
#include "mv_oreg.h"
#include "mv_ostrings.h"
#include "mvtools.h"
#include "mvvar.h"
#include "sys.h"

namespace fs = std::filesystem;

o_about* oabout = new o_about();
Tf_about* fabout = nullptr;
int firma = 0;

namespace {
std::string ownProgram() {
    return sys::pathToCp1252(sys::programPath());
}

std::string programFolder() {
    if (mvtools::oreg) {
        mvtools::oreg->init();
        if (!mvtools::oreg->programpath.empty()) return mvtools::oreg->programpath;
    }
    return includeTrailingPathDelimiter(sys::pathToCp1252(sys::programDir()));
}

void makeLabel(ui::TLabel& l, ui::TWinControl* parent, const char* name, int top, int indent) {
    l.SetName(name);
    l.SetParent(parent);
    l.SetLeft(indent);
    l.SetTop(top);
    l.SetTransparent(true);
}
}  // namespace

const std::array<TContactSet, 5>& contactSets() {
    // Product data supplied with the program; the window only needs the structure.
    static const std::array<TContactSet, 5> sets = {{
        {"Morva", "", "", "", "", "", "", ""},
        {"", "", "", "", "", "", "", ""},
        {"", "", "", "", "", "", "", ""},
        {"", "", "", "", "", "", "", ""},
        {"", "", "", "", "", "", "", ""},
    }};
    return sets;
}

// ---- o_about ----------------------------------------------------------------------------

std::string o_about::get_file_info(const std::string& file, const std::string& name) const {
    return oversion_tool().get_file_info(file, name);
}

double o_about::get_file_datetime(const std::string& file) const {
    return oversion_tool().get_file_datetime(file);
}

void o_about::fill(const std::string& file) {
    const TDateTime dt = get_file_datetime(file);
    filedate = dt == 0 ? "" : dateToStr(dt);
    filetime = dt == 0 ? "" : timeToStr(dt);
    FileDescription = get_file_info(file, "FileDescription");
    FileVersion = get_file_info(file, "FileVersion");
    ProductName = get_file_info(file, "ProductName");
    ProductVersion = get_file_info(file, "ProductVersion");
    CompanyName = get_file_info(file, "CompanyName");
    InternalName = get_file_info(file, "InternalName");
    LegalCopyright = get_file_info(file, "LegalCopyright");
    OriginalFilename = get_file_info(file, "OriginalFilename");
}

bool o_about::get_datinfo(const std::string& file) {
    if (!fileExists(file)) {
        filedate.clear();
        filetime.clear();
        return false;
    }
    fill(file);
    return true;
}

bool o_about::get_info() {
    fill(ownProgram());
    return true;
}

bool o_about::get_info2(const std::string& file) {
    fill(file);
    return true;
}

std::string o_about::get_fileversion() const {
    return get_file_info(ownProgram(), "FileVersion");
}

std::string o_about::get_fileversion2(const std::string& file) const {
    return get_file_info(file, "FileVersion");
}

int o_about::logo_nr() {
    if (firma < 0 || firma > 4) firma = 0;
    return firma;
}

ui::TBitmap* o_about::logo_bmp32() {
    if (!fabout) fabout = new Tf_about(nullptr);
    return &fabout->logos[size_t(logo_nr())];
}

int o_about::show() {
    if (!fabout) fabout = new Tf_about(nullptr);
    fabout->refresh();
    return fabout->ShowModal();
}

// ---- Tf_about ---------------------------------------------------------------------------

Tf_about::Tf_about(ui::TComponent* owner)
    : ui::TForm(owner),
      FP_firma(this),
      p_logo(this),
      im_logo(this),
      sv_firma(this),
      sv_firma_name(this),
      Fp_infos(this),
      fp_produkt(this),
      fp_fileversion(this),
      fp_description(this),
      fp_zeit(this),
      p_adressen(this),
      fp_addr1(this),
      fp_addr2(this),
      fp_addr3(this),
      fp_addr4(this),
      fp_addr5(this),
      fp_phone(this),
      fp_fax(this),
      fp_email(this),
      fp_web(this),
      bsw_close(this) {
    SetName("f_about");
    SetCaption("Info");
    SetColor(ui::clWhite);
    SetBorderStyle(ui::bsDialog);
    SetPosition(ui::poScreenCenter);
    SetClientWidth(357 + 20);

    int top = 0;
    for (ui::TPanel* p : {&FP_firma, &Fp_infos, &p_adressen}) {
        p->SetParent(this);
        p->SetAlign(ui::alTop);
        p->SetTop(top += 10);
        p->SetBevelOuter(ui::bvNone);
        p->SetParentColor(true);
        p->SetCaption("");
    }
    FP_firma.SetName("FP_firma");
    Fp_infos.SetName("Fp_infos");
    p_adressen.SetName("p_adressen");

    p_logo.SetName("p_logo");
    p_logo.SetParent(&FP_firma);
    p_logo.SetAlign(ui::alLeft);
    p_logo.SetWidth(100);
    p_logo.SetBevelOuter(ui::bvNone);
    p_logo.SetCaption("");
    im_logo.SetName("im_logo");
    im_logo.SetParent(&p_logo);
    im_logo.SetAlign(ui::alClient);
    im_logo.SetCenter(true);
    im_logo.OnMouseDown = [this](ui::TObject*, ui::TMouseButton b, ui::TShiftState s, int, int) {
        logoMouseDown(b, s);
    };
    sv_firma.SetName("sv_firma");
    sv_firma.SetParent(&FP_firma);
    sv_firma.SetAlign(ui::alClient);
    sv_firma.SetBevelOuter(ui::bvNone);
    sv_firma.SetCaption("");
    makeLabel(sv_firma_name, &sv_firma, "sv_firma_name", 10, 0);
    sv_firma_name.Font().SetStyle(ui::fsBold);

    makeLabel(fp_produkt, &Fp_infos, "fp_produkt", 0, 0);
    makeLabel(fp_fileversion, &Fp_infos, "fp_fileversion", 20, 0);
    makeLabel(fp_description, &Fp_infos, "fp_description", 40, 0);
    makeLabel(fp_zeit, &Fp_infos, "fp_zeit", 60, 0);
    Fp_infos.SetHeight(80);
    fp_produkt.Font().SetStyle(ui::fsBold);
    fp_fileversion.OnClick = [this](ui::TObject*) { versionClick(); };

    int y = 0;
    const std::pair<ui::TLabel*, const char*> lines[] = {
        {&fp_addr1, "fp_addr1"}, {&fp_addr2, "fp_addr2"}, {&fp_addr3, "fp_addr3"},
        {&fp_addr4, "fp_addr4"}, {&fp_addr5, "fp_addr5"}, {&fp_phone, "fp_phone"},
        {&fp_fax, "fp_fax"},     {&fp_email, "fp_email"}, {&fp_web, "fp_web"}};
    for (const auto& [l, n] : lines) {
        makeLabel(*l, &p_adressen, n, y, 100);
        y += 18;
    }
    fp_addr4.SetVisible(false);
    fp_addr5.SetVisible(false);
    for (ui::TLabel* l : {&fp_email, &fp_web}) {
        l->Font().SetStyle(ui::fsUnderline);
        l->Font().SetColor(ui::clBlue);
        l->SetCursorShape(ui::crHandPoint);
    }
    fp_email.OnClick = [this](ui::TObject*) {
        if (mvtools::oapi)
            mvtools::oapi->shell("mailto:" + fp_email.Caption(), SW_SHOWNORMAL, false);
    };
    fp_web.OnClick = [this](ui::TObject*) {
        if (mvtools::oapi) mvtools::oapi->shell("http://" + fp_web.Caption(), SW_SHOWNORMAL, false);
    };
    bsw_close.SetName("bsw_close");
    bsw_close.SetParent(&p_adressen);
    bsw_close.SetCaption("OK");
    bsw_close.SetLeft(141);
    bsw_close.SetTop(y + 6);
    bsw_close.SetWidth(75);
    bsw_close.SetHeight(25);
    bsw_close.OnClick = [this](ui::TObject*) { Close(); };
    p_adressen.SetHeight(y + 40);

    // The window's own file is removed with it (from the program's folder only).
    OnClose = [](ui::TObject*, ui::TCloseAction&) {
        std::error_code ec;
        fs::remove(sys::pathFromCp1252(programFolder() + "about.xml"), ec);
    };
}

void Tf_about::refresh() {
    if (firma < 0 || firma >= int(logos.size())) firma = 0;
    const TContactSet& c = contactSets()[size_t(firma)];
    im_logo.Picture().Bitmap().Assign(logos[size_t(firma)]);
    sv_firma_name.SetCaption(c.company);
    FP_firma.SetHeight(firma == 0 || firma == 3 ? 80 : 60);
    fp_addr1.SetCaption(c.addr1);
    fp_addr2.SetCaption(c.addr2);
    fp_addr3.SetCaption(c.addr3);
    fp_phone.SetCaption(c.phone);
    fp_fax.SetCaption(c.fax);
    fp_email.SetCaption(c.email);
    fp_web.SetCaption(c.web);

    const std::string file = programFile.empty() ? ownProgram() : programFile;
    o_about info;
    info.get_info2(file);
    fp_zeit.SetCaption("");
    fp_description.SetCaption("");
    if (!info.filedate.empty()) fp_zeit.SetCaption(info.filedate + " / " + info.filetime);
    fp_fileversion.SetCaption("Software Version :  " + info.FileVersion);
    fp_produkt.SetCaption(info.ProductName);
    fp_description.SetCaption(info.FileDescription);
    fp_description.SetVisible(!fp_description.Caption().empty());
    fp_zeit.SetVisible(!fp_zeit.Caption().empty());
    ui::TFontStyles st = fp_fileversion.Font().Style();
    st = mvvar::koenner ? (st | ui::fsItalic) : (st & ~ui::fsItalic);
    fp_fileversion.Font().SetStyle(st);
    SetClientHeight(10 + FP_firma.Height() + 10 + Fp_infos.Height() + 10 + p_adressen.Height() +
                    10);
    Invalidate();
    BringToFront();
}

void Tf_about::versionClick() {
    // Switching off is free; switching on needs the expert code.
    if (mvvar::koenner)
        mvvar::koenner = false;
    else if (mvtools::morvapw())
        mvvar::koenner = true;
    refresh();
}

void Tf_about::logoMouseDown(ui::TMouseButton button, ui::TShiftState shift) {
    if (!mvvar::koenner || button != ui::mbRight || !(shift & ui::ssCtrl)) return;
    firma = (firma + 1) % int(logos.size());
    refresh();
}
