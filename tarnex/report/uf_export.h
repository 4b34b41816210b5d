#pragma once
// The export window of a loaded measurement: the Excel workbook with its time-course and
// histogram sheets (and the per-second histograms as a text file), and the PDF report.

#include <string>

#include "extctrls.h"
#include "stdctrls.h"
#include "uc_autoform.h"
#include "uc_values.h"

class TTrx;

class Tf_export : public TFautoform {
    UI_CLASS(Tf_export)
  public:
    explicit Tf_export(ui::TComponent* owner);
    ~Tf_export() override;

    // The measurement system the export writes.
    void set_engine(TTrx* engine) { engine_ = engine; }

    ui::TPanel* p_excel = nullptr;
    ui::TPanel* p_pdf = nullptr;
    ui::TButton* b_excel = nullptr;
    ui::TButton* b_report = nullptr;
    ui::TButton* bs_back = nullptr;
    ui::TCheckBox *cb_patdata = nullptr, *cb_probedata = nullptr, *cb_alldata = nullptr;
    Tmcb* mcb_tchist = nullptr;
    ui::TCheckBox *cb_comments = nullptr, *cb_loglist = nullptr, *cb_screenshots = nullptr;
    ui::TMemo* Memo_warn = nullptr;
    bool alles = false;

    void b_excelClick(ui::TObject* sender = nullptr);
    void b_reportClick(ui::TObject* sender = nullptr);
    void bs_backClick(ui::TObject* sender = nullptr);
    void FormCreate();
    void FormShow();
    void FormHide() {}

    // The result of the last Excel export (0 written, 1 to 3 and 5 failures).
    int32_t last_result = 0;
    // 0, or 1 the workbook was not written; TC sheet failures add 2, HST sheet failures 3.
    int32_t write_excel(const std::string& file);
    int32_t xls_tc();
    int32_t xls_hst();
    void xls_headerpatient(int32_t& row);
    void xls_headerprobes(int32_t& row);
    void write_line4(int32_t& row, const std::string& s0, const std::string& s1,
                     const std::string& s2, const std::string& s3);
    void write_bez(int32_t& row, int32_t col, const std::string& name, const std::string& value);
    // 1 when the file cannot be created, else the load result of the last second.
    int32_t hst2ascii(const std::string& file);

    // Exports folder + a name made of the current patient's name and the record's MID.
    static std::string get_expname();

  private:
    TTrx* engine_ = nullptr;
};

extern Tf_export* f_export;

namespace uf_export {
// The date-time text of the program's default format.
std::string datetimestr(double dt);
// The message text of an export result (empty for 0).
std::string result_text(int32_t code);
}  // namespace uf_export
