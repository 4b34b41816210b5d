#pragma once
// The about window and the version information behind it.

#include <array>
#include <string>

#include "extctrls.h"
#include "forms.h"
#include "graphics.h"
#include "stdctrls.h"

class o_about {
  public:
    std::string FileDescription, FileVersion, filedate, filetime, ProductName, ProductVersion,
        CompanyName, InternalName, LegalCopyright, OriginalFilename;

    std::string get_file_info(const std::string& file, const std::string& name) const;
    double get_file_datetime(const std::string& file) const;
    bool get_datinfo(const std::string& file);
    bool get_info();
    bool get_info2(const std::string& file);
    std::string get_fileversion() const;
    std::string get_fileversion2(const std::string& file) const;
    static int get_firma(int n) { return n >= 1 && n <= 4 ? n : 0; }
    int logo_nr();
    ui::TBitmap* logo_bmp32();
    int show();

  private:
    void fill(const std::string& file);
};

// One contact set of the window.
struct TContactSet {
    std::string company, addr1, addr2, addr3, phone, fax, email, web;
};

class Tf_about : public ui::TForm {
  public:
    explicit Tf_about(ui::TComponent* owner);

    ui::TPanel FP_firma;
    ui::TPanel p_logo;
    ui::TImage im_logo;
    ui::TPanel sv_firma;
    ui::TLabel sv_firma_name;
    ui::TPanel Fp_infos;
    ui::TLabel fp_produkt, fp_fileversion, fp_description, fp_zeit;
    ui::TPanel p_adressen;
    ui::TLabel fp_addr1, fp_addr2, fp_addr3, fp_addr4, fp_addr5, fp_phone, fp_fax, fp_email, fp_web;
    ui::TButton bsw_close;
    std::array<ui::TBitmap, 5> logos;

    // Fills the window for the current contact set and the program's version record.
    void refresh();
    // The program file whose version is shown (the running program unless set).
    std::string programFile;

  private:
    void versionClick();
    void logoMouseDown(ui::TMouseButton button, ui::TShiftState shift);
};

// The five contact sets; index 0 is the maker's own.
const std::array<TContactSet, 5>& contactSets();

extern o_about* oabout;
extern Tf_about* fabout;
extern int firma;
