#pragma once
// The hidden database form: the patient table, the record table following the current
// patient, the unfiltered record table, and all row logic of the record dialogs.

#include <cstdint>
#include <string>

#include "RvDataSet.h"
#include "forms.h"
#include "stdctrls.h"
#include "uc_db.h"

class Tf_tabboth;
class TRvDBGrid;
class Tf_editboth;
class Tf_7z;
class Tf_import;

class Tf_db : public ui::TForm {
  public:
    explicit Tf_db(ui::TComponent* owner);
    ~Tf_db() override;

    dbl::TRvTable tabPat, tabRec, tabrec2;

    std::string dbfile, dbdatadir, archivedir;
    r_patient actpat;
    r_record actrec;
    int fnewrec = 1;  // 1 load an existing record, -1 start a new measurement
    int fstatus =
        0;  // dialog status: sign the mode, amount the view (1, 2, 3) or the end (>= 1000)
    int lastpatno = 0, lastrecno = 0;
    static inline const std::string tempid = c_trxdb::tempid;
    static inline const std::string ext_dbt = ".dbt", ext_7z = ".7z", ext_raw = ".rawvo";
    bool archiving = false;
    int myrowheight = 65, titleheight = 50, dbg_margin_top = 20;
    bool is_init = false;
    double lasttime = 0;  // microseconds of the last marking of all patients

    Tf_tabboth* f_tabboth = nullptr;
    Tf_editboth* f_editboth = nullptr;
    Tf_7z* f_7z = nullptr;
    Tf_import* f_import = nullptr;
    // The form's own view (only shown on request): both record tables and a refresh.
    TRvDBGrid* dbg_rec2 = nullptr;
    TRvDBGrid* dbg_rec = nullptr;
    ui::TButton* b_refresh = nullptr;

    // Binds and opens the tables on the open connection: 0, or 3 when a table cannot be
    // opened. Records left temporary are removed.
    int init(sqldb::Database* connection, const std::string& file, const std::string& datadir,
             const std::string& archivefolder);
    // Closes the tables (before the connection goes).
    void close_tables();
    // The record dialog; new = true for a new measurement. 0, or 10..14.
    int start(bool isnew);
    // Stores the dialog status and shows the form that belongs to it.
    void show_it(int status);
    // Runs a write; while another program holds the database the user is told so and may try
    // again. False when the user gave up (what was typed stays pending in the tables).
    bool write_or_ask(const std::function<void()>& write);

    void addpat();
    void addrec();
    void delpat();
    void delrec(bool warn);
    void temprec();
    double del_temprecs();
    void markrec(bool on);
    void markpat(bool on);
    void markallpat(bool on);
    // The mark buttons as the current patient and record are marked.
    void show_marks();
    void Check_markpat();

    bool getpat(r_patient& p) const;
    bool getrec(r_record& r, const dbl::TRvTable& table) const;
    // Write every column into the current row of the table and post.
    bool setpat(const r_patient& p);
    bool setrec(const r_record& r, dbl::TRvTable& table);
    // The current rows of both tables become the current patient and record (also the
    // facade's).
    void make_current();
    // The archive window over the marked records (0, or the code reported), and the import.
    int archiv_it();
    void import_it();
    uint32_t status_pat(uint32_t value);
    uint32_t status_rec(uint32_t value);

    // The grids of the table form: set up once the tables are open, their row heights, a
    // title click sorting by that column, and the drawing of one cell.
    void setup_grids();
    void row_heights();
    void title_click(TRvDBGrid* grid, int column);
    void draw_cell(TRvDBGrid& grid, bool pat, int col, int row, const ui::TRect& rect);

    // "yyyy.mm.dd_hh.nn.ss.zzz"
    static std::string PID2str(double datetime);
    // A stored Path names files only when it is a plain name.
    static bool plain_path(const std::string& path);

  private:
    void patChanged();
    void recChanged();
    bool inDialog_ = false;
    bool inTemprec_ = false;
    int64_t tempRowid_ = 0;
    int64_t patRowid_ = 0;  // the patient row shown last
};

extern Tf_db* f_db;
