#pragma once
// The archive window: packs every measurement marked in the database into a 7z archive of its
// own in the archive folder, with an item file of its patient and record; the same walk over
// the marked measurements drives the automatic evaluation.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "extctrls.h"
#include "forms.h"
#include "grids.h"
#include "mv_files.h"
#include "stdctrls.h"
#include "uc_db.h"

class Tf_db;

// The automatic evaluation's routine for the current measurement (set by the evaluation).
using TCallbackEval = void (*)();
extern TCallbackEval callbackeval;

class Tf_7z : public ui::TForm {
  public:
    Tf_7z(ui::TComponent* owner, Tf_db* db);

    bool zipping = false;
    o_header odbt;
    int64_t sollsize = 0, istsize = 0;  // bytes found by the listing run, bytes of this run
    int32_t ar = 0, gr = 0;             // measurements of this run, found by the listing run
    std::vector<std::string> filter;
    bool canceled = false;

    ui::TPanel* p_top = nullptr;
    ui::TPanel* p_buttons = nullptr;
    ui::TPanel* p_bottom = nullptr;
    ui::TLabel* l_count = nullptr;
    ui::TLabel* l_info = nullptr;
    ui::TLabel* l_file = nullptr;
    ui::TLabel* l_pbfile = nullptr;
    ui::TLabel* l_pbmess = nullptr;
    ui::TLabel* l_pball = nullptr;
    ui::TProgressBar* pb_file = nullptr;
    ui::TProgressBar* pb_mess = nullptr;
    ui::TProgressBar* pb_all = nullptr;
    ui::TRadioGroup* rg_level = nullptr;
    ui::TCheckBox* cb_raw = nullptr;
    ui::TButton* b_start = nullptr;
    ui::TSpeedButton* b_cancel = nullptr;
    ui::TButton* b_eval = nullptr;
    ui::TButton* b_back = nullptr;
    ui::TButton* b_pageup = nullptr;
    ui::TButton* b_pagedown = nullptr;
    ui::TButton* b_left = nullptr;
    ui::TButton* b_right = nullptr;
    ui::TStringGrid* sg = nullptr;

    // 0, or 101 when the archive folder cannot be made.
    int init();
    // Lists (zipit false) or packs the marked measurements: 0, 102 cancelled, or the last error.
    int schleife(bool zipit);
    // The evaluation walk: 0 or 102.
    int evaluation(int was);
    int write_dbt(const r_patient& p, const r_record& r);
    static int read_dbt(const std::string& path, r_patient& p, r_record& r);
    void reset(bool keep);
    void FormShow();
    // Writes the run's log; why (when given) receives the reason it could not.
    int exp2ascii(std::string* why = nullptr);
    void b_cancelClick();
    void a_koennerExecute();

    std::string archive_name(const r_patient& p, const r_record& r) const;
    static std::string size_text(int64_t bytes);

  private:
    int add2grid(bool zipit);
    // Makes each marked record current in turn and runs each; a true result means marks
    // changed. Stops once cancelled.
    void walk_marked(const std::function<bool()>& each);
    int compress(bool zipit, int64_t& size, const std::string& archive);
    void arrange();
    Tf_db* db_;
    int lasterror_ = 0;
    // Why the last pack failed, and why the last failed one of the run did.
    std::string reason_, lastreason_;
};
