/*
 * Declares the form that holds the SQLite connection, both tables, the controls and the working
 * state of the archive and import runs, along with accessors for its single shared instance.
 * Connect has to run before anything that reads or changes rows, because grids, search, sorting
 * and export marks work on tabPat and tabRec. Most handlers receive at most a sender, so whatever
 * one step leaves for a later one travels through fields such as CurrentPid, HeaderValues and
 * WbData. Archiving is broken down to one record per ArchiveRecord call, while import goes from an
 * archive to its unpacked folder and on to the files in it.
 */
#pragma once
// The database browser: a modal, touch-oriented form with three pages (browser, import, edit)
// over the patient table and the current patient's records.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Crvdbgrid.h"
#include "RvDataSet.h"
#include "RvDbControls.h"
#include "Rvdbctrlbtns.h"
#include "comctrls.h"
#include "dialogs.h"
#include "forms.h"
#include "sqldb.h"
#include "stdctrls.h"

// The controls are direct members, so they live exactly as long as the form and must not be
// deleted by hand. Members are built in the order written here and destroyed in reverse. Each
// initializer passes this while the members below it do not exist yet, so moving a declaration
// changes what is alive at that moment.
class TRvSQLiteViewDlg : public ui::TForm {
  public:
    explicit TRvSQLiteViewDlg(ui::TComponent* owner);
    ~TRvSQLiteViewDlg() override;

    // What the import and archive runs show on the wait bar.
    struct WBDATA {
        std::string TopText, BottomText;
        // Both counters start at 0, so code that turns them into a percentage has to deal with a
        // Total of 0 before dividing.
        int Current = 0, Total = 0;
    };
    WBDATA WbData;

    // ---- state
    std::string RecordTableName, PatientTableName;
    // Plain string copies of keys, not views of the tables: moving to another row or refreshing a
    // table leaves them as they were until code assigns them again.
    std::string CurrentPid, DeleteMid, NewMid;
    bool ExportMode = false;
    bool OnlineMode = false;
    bool PatGridTouched = false, RecGridTouched = false;
    bool ArchiveListChecked = false;
    // One bookmark per table. A position taken in tabPat means nothing in tabRec, so the two must
    // not be exchanged.
    dbl::TRvTable::Bookmark PatBookmark, RecBookmark;
    // Zeroed at construction, so it reads as an empty string before the first write. It holds at
    // most 127 characters plus the terminator.
    char TimeText[128] = {};
    // Starts with 20 empty strings, so indexes 0 to 19 can be assigned without growing it. Code
    // that clears or replaces the vector must bring it back to the size its readers index.
    std::vector<std::string> HeaderValues = std::vector<std::string>(20);
    int SelectedArchiveCount = 0;
    int ArchiveLevel = 0;

    // ---- data
    sqldb::Database LiteConnection;
    // Declared after LiteConnection and before the data-bound controls. On destruction the grids,
    // navigators and edits therefore go first, then the tables, and the connection last, so
    // nothing outlives what it works on.
    dbl::TRvTable tabPat, tabRec;
    ui::TOpenDialog FileOpenDialog{this};

    // ---- form
    TRvTabPager AdvSmoothTabPager{this};
    TRvTabPage AdvSmoothTabPagerDB{this};
    TRvTabPage AdvSmoothTabPagerDBImport{this};
    TRvTabPage AdvSmoothTabPageEditDB{this};
    ui::TStatusBar StatusBar{this};

    // browser page
    ui::TPanel PanelMenu{this};
    ui::TButton btnDBOK{this}, btnShowEditDB{this}, btnDBImport{this}, btnDBArchive{this},
        btnDBCancel{this};
    ui::TPanel PanelGrids{this}, PanelPatient{this}, PanelPatLabel{this};
    ui::TLabel LabelPatient{this};
    ui::TPanel PanelSearch{this};
    ui::TLabel LabelSearch{this};
    ui::TEdit EditSearch{this};
    ui::TPanel PanelPatSort{this};
    ui::TLabel LabelPatSort{this};
    // These are check boxes, which unlike radio buttons do not exclude each other. Keeping just
    // one direction ticked is up to the code that handles their clicks; the record pair further
    // down is the same.
    ui::TCheckBox cbPatSortAscending{this}, cbPatSortDescending{this};
    ui::TComboBox PatSortColumnId{this};
    TRvDBGrid GridPat{this};
    // The patient and record grids each get their own instance of the same frame class, told apart
    // by the string given here. Keep the two strings different.
    TFrmRvdbCtrlBtns RvdbCtrlBtns_Pat{this, "RvdbCtrlBtns_Pat"};
    ui::TPanel PanelGridPatCtrl{this};
    TRvDBNavigator dbnPat{this};
    ui::TPanel PanelGridPatCtrlSelDeSel{this};
    ui::TButton btnArchiveSelAllPat{this}, btnArchiveSelPat{this}, btnArchiveDeselAllPat{this};
    ui::TPanel PanelRecord{this}, PanelRecLabel{this};
    ui::TLabel LabelSelRecord{this};
    TRvDBText DBTextSelectedRecord{this};
    ui::TLabel LabeRecord{this};
    TRvDBText DBTextPatientName{this};
    ui::TPanel PanelRecSort{this};
    ui::TLabel LabelRecSort{this};
    ui::TCheckBox cbRecSortAscending{this}, cbRecSortDescending{this};
    ui::TComboBox RecSortColumnId{this};
    ui::TPanel PanelRecGrid{this};
    TRvDBGrid GridRec{this};
    TFrmRvdbCtrlBtns RvdbCtrlBtns_Rec{this, "RvdbCtrlBtns_Rec"};
    ui::TPanel PanelGridRecCtrl{this};
    TRvDBNavigator dbnRec{this};
    ui::TPanel PanelGridRecCtrlSelDeSel{this};
    ui::TButton btnArchiveSelAllRec{this}, btnArchiveSelRec{this}, btnArchiveDeselAllRec{this};
    ui::TPanel PanelArchiveOption{this};
    ui::TLabel LabelCompressionLEvel{this};
    ui::TRadioButton ComprLvl_No{this}, ComprLvl_Normal{this}, ComprLvl_Ultra{this};
    ui::TComboBox CompressionLevel{this};
    ui::TButton btnArchiveSelected{this};
    ui::TPanel Panel_ArchivePath{this};
    ui::TButton AdvSmoothButtonSelectArchivePath{this};
    TRvDirectoryEdit AdvDirectoryEditSelectArchivePath{this};

    // import page
    ui::TPanel PanelOKCancelControl{this};
    ui::TButton btnImportPatientDataOK{this}, btnImportPatientDataCancel{this};
    ui::TPanel PanelImportRight{this};
    ui::TPanel PanelSelection{this};
    ui::THtmlLabel HTMLStaticTextNumberSelected{this};
    ui::TButton btnSelectAllArchives{this}, btnRefreshArchivesList{this};
    ui::TPanel PanelRawvoOption{this};
    ui::THtmlLabel HTMLStaticTextRawvoOption{this};
    ui::TCheckBox cbAddInfoPatName{this}, cbAddInfoRecIdent{this}, cbAddInfoPatIdent{this},
        cbAddInfoNote{this}, cbAddInfoObserver{this};
    ui::TPanel PanelDirPathSource{this};
    ui::TLabel LabelDirPathSource{this};
    TRvDirectoryEdit AdvDirectoryEditSource{this};
    ui::TPanel PanelDirPathDest{this};
    ui::TLabel LabelDirPathDest{this};
    TRvDirectoryEdit AdvDirectoryEditDest{this};
    ui::TListBox CheckFileListBoxEx{this};

    // edit page
    ui::TPanel Panel_EditDB_Menu{this};
    ui::TButton btnHideEditDB{this};
    ui::TPanel Panel_EditDB_Right{this}, PanelEditDBInfo{this};
    ui::TGroupBox GroupPatientInfo{this}, GroupRecordInfo{this};
    ui::TLabel LabelPatName{this}, LabelPatDob{this}, LabelPatSex{this}, LabelPatIdent{this},
        LabelPatDiag{this}, LabelRecObserver{this}, LabelRecIdent{this}, LabelRecNote{this};
    TRvDBEdit editPatName{this}, editPatDob{this}, editPatSex{this}, editPatIdent{this},
        editPatDiag{this}, editRecObserver{this}, editRecIdent{this}, editRecNote{this};
    TRvTouchKeyboard AdvSmoothTouchKeyBoard{this};

    // ---- handlers
    void FormCreate(ui::TObject*) {}
    void FormDestroy(ui::TObject*) {}
    void FormShow(ui::TObject* sender);
    void FormResize(ui::TObject* sender);
    // The key arrives by reference, so a change made here is visible to the caller once the
    // handler returns.
    void FormKeyDown(ui::TObject* sender, uint16_t& key, ui::TShiftState shift);
    void btnDBOKClick(ui::TObject* sender);
    void btnDBCancelClick(ui::TObject* sender);
    void CloseWith(int modalResult);
    void btnShowEditDBClick(ui::TObject* sender);
    void btnHideEditDBClick(ui::TObject* sender);
    void btnDBImportClick(ui::TObject* sender);
    void btnImportPatientDataCancelClick(ui::TObject* sender);
    void AdvSmoothTabPagerDBImportShow(ui::TObject* sender);
    void btnImportClick(ui::TObject* sender);
    void btnArchiveBreakClick(ui::TObject* sender);
    void btnDBArchiveClick(ui::TObject* sender);
    // The three radio handlers do no more than move the combo box, with 0 for none, 1 for normal
    // and 2 for ultra. CompressionLevel therefore needs its items in that order, and reordering
    // them would make a radio button pick the wrong level.
    void ComprLvl_NoClick(ui::TObject*) { CompressionLevel.SetItemIndex(0); }
    void ComprLvl_NormalClick(ui::TObject*) { CompressionLevel.SetItemIndex(1); }
    void ComprLvl_UltraClick(ui::TObject*) { CompressionLevel.SetItemIndex(2); }

    void AdvSmoothButtonSelectArchivePathClick(ui::TObject* sender);
    void btnSelectAllArchivesClick(ui::TObject* sender);
    void btnRefreshArchivesListClick(ui::TObject* sender);
    void CheckFileListBoxExClickCheck(ui::TObject* sender);

    // selection marks
    void SetPatExportFlag(const std::string& pid, int mark);
    void SetRecExportFlag(const std::string& mid, int mark);
    void btnArchiveSelPatClick(ui::TObject* sender);
    void btnArchiveSelAllPatClick(ui::TObject* sender);
    void btnArchiveDeselAllPatClick(ui::TObject* sender);
    void btnArchiveSelAllRecClick(ui::TObject* sender);
    void btnArchiveDeselAllRecClick(ui::TObject* sender);
    void btnArchiveSelRecClick(ui::TObject* sender);

    // archive run
    void btnArchiveSelectedClick(ui::TObject* sender);
    void ReadCompressionLevel();
    // Static, so the name cannot depend on the form's fields: everything it needs from the form
    // must come in through pid and mid.
    static std::string MakeArchiveName(const std::string& pid, const std::string& mid);
    int64_t CopyRecordFiles(const std::string& prefix, const std::string& stagingFolder);

    // import
    void btnImportPatientDataOKClick(ui::TObject* sender);
    void ImportRvdfHeader(const std::string& path);
    void ImportTrxHeader(const std::string& path);
    void RefreshArchiveList();
    void CountSelectedArchives();
    void AdvDirectoryEditSourceAfterClipboardPaste(ui::TObject* sender);
    void btnSelectImportSrcDirClick(ui::TObject* sender);
    void btnSelectImportDestDirClick(ui::TObject* sender);

    void UpdateOkButton();
    void CollectResultRow();
    void ShowArchiveMenu();
    void HideArchiveMenu();
    void SizeSelectionPanels();

    // search
    void EditSearchChange(ui::TObject* sender);
    // The condition is SQL text, while values travel separately as parameters. Text typed by the
    // user belongs in values, where a quote character stays data instead of ending a literal.
    void QueryPatients(const std::string& condition, const sqldb::Params& values);
    // Asks tabPat at the moment of the call and does not look at CurrentPid, so the two can differ
    // after the cursor moves. Keep a copy if the key is needed after a move, refresh or delete.
    std::string GetPatientPid() const { return tabPat.FieldText("PID"); }

    // rows
    void InsertNewPatient();
    void InsertNewRecord();
    void RenewOnlineRecord();
    void CreateRecordRow(const std::string& pid, const std::string& mid);
    void CreateNewRows(const std::vector<std::string>& t);
    void DiscardNewRecords();
    void ConfirmNewRecords();
    void ResetExportMarks();
    void btnDBPatInsertClick(ui::TObject* sender);
    void btnDBRecInsertClick(ui::TObject* sender);
    void btnDBPatDeleteClick(ui::TObject* sender);
    void btnDBRecDeleteClick(ui::TObject* sender);
    void DeleteLastRecord();
    // The empty default for values suits statements without placeholders.
    void ExecSql(const std::string& statement, const sqldb::Params& values = {});
    std::string GetRecordMid() const { return tabRec.FieldText("MID"); }
    std::string GetRecordExport() const { return tabRec.FieldText("EXPORT"); }

    // grids
    void GridPatDrawColumnCell(const ui::TRect& rect, int column, int row,
                               ui::TGridDrawState state);
    void GridRecDrawColumnCell(const ui::TRect& rect, int column, int row,
                               ui::TGridDrawState state);
    void GridPatCellClick(ui::TObject* sender);
    void GridRecCellClick(ui::TObject* sender);
    void GridPatMouseDown(ui::TObject* sender);
    void GridRecMouseDown(ui::TObject* sender);
    void dbnPatBtnFirst();
    void dbnPatBtnPrior();
    void dbnPatBtnNext();
    void dbnPatBtnLast();
    void dbnRecBtnFirst();
    void dbnRecBtnPrior();
    void dbnRecBtnNext();
    void dbnRecBtnLast();
    void PatSort(ui::TObject* sender);
    void RecSort(ui::TObject* sender);
    void tabPatAfterRefresh();
    void tabRecAfterRefresh();
    void FitGridColumns();
    void ClearPatSelection();
    void ClearRecSelection();

    // layout file
    void ReadLayout();
    void WriteLayout();

    // edit page
    void WriteEditsToHeader();

    // The 7z jobs' progress lines on the wait bar, over the run's lower text.
    static void On7zProgress(const char* text);

    // Opens the connection on the file and puts both tables on it.
    void Connect(const std::string& file, const std::string& patientTable,
                 const std::string& recordTable);

  private:
    void BuildBrowserPage();
    void BuildImportPage();
    void BuildEditPage();
    void BindEvents();
    // Receives the grid and a patient flag because the two public draw handlers have the same
    // parameters and neither is told which grid it draws.
    void DrawCell(TRvDBGrid& grid, bool patient, const ui::TRect& rect, int column, int row,
                  ui::TGridDrawState state);
    std::string MakeTime(const char* format);
    std::string NewPid();
    int LastNumber(const std::string& pid);
    int64_t InsertRecordRow(const std::string& pid, const std::string& mid, int number);
    // SQL parameters can stand for values but not for table names, so a name such as
    // RecordTableName has to be written into the statement itself, as a quoted identifier.
    std::string Quoted(const std::string& table) const;
    bool PickFolder(TRvDirectoryEdit& edit);
    void ImportArchive(const std::string& archive, const std::string& name);
    // Imports the files of an archive unpacked into folder (below the measurement folder target).
    void ImportUnpacked(const std::string& archive, const std::filesystem::path& folder,
                        const std::filesystem::path& target);
    void WriteHeaderRows(const std::string& path);
    // usedNames is a non-const reference, so one list can serve a whole run and names added for
    // one record are seen by the next. Passing a new list for each record would lose them.
    void ArchiveRecord(const std::string& pid, const std::string& mid, const std::string& observer,
                       const std::string& note, const std::string& folder, int counter, int total,
                       std::vector<std::string>& usedNames);
};

// The one browser and wait bar of the library (created by the first successful DBL_DBInit).
class TRvWaitbar;
namespace dbl {
// Callers get a plain pointer and do not own it. Fetch it again when needed instead of storing it,
// since a pointer kept across ResetModule would dangle.
TRvSQLiteViewDlg* Browser();
// TRvWaitbar is only forward declared here, which is enough to pass the pointer around. Code that
// calls its methods must include the header that defines it.
TRvWaitbar* Waitbar();
// Frees both and forgets every setting: the library as it is loaded, before any DBL_DBInit.
void ResetModule();
}  // namespace dbl
