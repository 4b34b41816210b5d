/*
 * Builds a patient and record browser form in code and runs its pages for browsing, archive import
 * and editing. The constructor lays out the three pages and then attaches the handlers; Connect
 * must follow to give the tables their data, and it links the records to the current patient by
 * PID. Two table objects feed the grids, the header labels and the edit fields, so these follow
 * the same current rows. ExportMode switches the browser page between normal use and choosing rows
 * to archive. OK and cancel both end in CloseWith, and the chosen rows reach the caller through
 * dbl::State().ResultRow.
 */
#include "RvSQLiteViewDlg.h"

#include <array>

#include "WaitbarGUI2.h"
#include "dbl_module.h"
#include "libutilvo.h"
#include "sys.h"

namespace {

constexpr ui::TColor kTileColour = ui::RGB(178, 189, 198);

// Turns a panel into a bare container without text or outer bevel, so only its children show. Size
// and visibility are left to the caller, which sets them after this call.
void PanelLook(ui::TPanel& p, const std::string& name, ui::TWinControl* parent, ui::TAlign align) {
    p.SetName(name);
    p.SetParent(parent);
    p.SetAlign(align);
    p.SetCaption("");
    p.SetShowCaption(false);
    p.SetBevelOuter(ui::bvNone);
}

// Sets the height but no width: a caller either aligns the button to the top or bottom, where the
// parent gives the width, or sets the bounds itself afterwards.
void LargeButton(ui::TButton& b, const std::string& name, const std::string& caption,
                 ui::TWinControl* parent, ui::TAlign align) {
    b.SetName(name);
    b.SetParent(parent);
    b.SetHeight(130);
    b.SetAlign(align);
    b.SetCaption(caption);
    b.SetColor(kTileColour);
    b.SetWordWrap(true);
}

// The left and right margins of 4 keep neighbouring labels apart. Callers that need a fixed width
// switch auto-sizing off after this call.
void Label(ui::TLabel& l, const std::string& name, const std::string& caption,
           ui::TWinControl* parent, ui::TAlign align) {
    l.SetName(name);
    l.SetParent(parent);
    l.SetCaption(caption);
    l.SetAlign(align);
    l.SetLayout(ui::tlCenter);
    l.SetAlignWithMargins(true);
    l.SetMargins({4, 0, 4, 0});
}

// A hidden sort panel: "Sort", "Ascending" (checked), "Descending" and the column list.
void SortPanel(ui::TPanel& panel, const std::string& table, ui::TWinControl* parent,
               ui::TLabel& label, ui::TCheckBox& ascending, ui::TCheckBox& descending,
               ui::TComboBox& columns, std::initializer_list<const char*> entries) {
    // Control names are put together from the table prefix: "Pat" gives PanelPatSort,
    // LabelPatSort, cbPatSortAscending and PatSortColumnId. A changed prefix therefore renames the
    // whole group.
    PanelLook(panel, "Panel" + table + "Sort", parent, ui::alRight);
    panel.SetWidth(520);
    Label(label, "Label" + table + "Sort", "Sort", &panel, ui::alLeft);
    ascending.SetName("cb" + table + "SortAscending");
    ascending.SetParent(&panel);
    ascending.SetCaption("Ascending");
    ascending.SetBounds(60, 6, 130, 28);
    // The form's constructor calls BindEvents only after the pages are built, so this tick and the
    // first list entry below are set while no sort handler is attached.
    ascending.SetChecked(true);
    descending.SetName("cb" + table + "SortDescending");
    descending.SetParent(&panel);
    descending.SetCaption("Descending");
    descending.SetBounds(195, 6, 140, 28);
    columns.SetName(table + "SortColumnId");
    columns.SetParent(&panel);
    columns.SetStyle(ui::csDropDownList);
    for (const char* e : entries) columns.Items().Add(e);
    columns.SetItemIndex(0);
    columns.SetBounds(340, 4, 175, 30);
    panel.SetVisible(false);
}

// One selection tile for GridButtons. It only points: the button is a member of the form, and the
// two texts are string literals, so nothing here needs freeing.
struct Tile {
    ui::TButton* button;
    const char* name;
    const char* hint;
};

// The button frame beside a grid, and the hidden panel of its navigator and selection tiles.
void GridButtons(TFrmRvdbCtrlBtns& frame, ui::TPanel& ctrl, const char* ctrlName,
                 ui::TWinControl* parent, TRvDBNavigator& navigator, const char* navigatorName,
                 ui::TPanel& selection, const char* selectionName,
                 std::initializer_list<Tile> tiles) {
    frame.SetParent(parent);
    frame.SetAlign(ui::alRight);
    PanelLook(ctrl, ctrlName, parent, ui::alRight);
    ctrl.SetWidth(104);
    navigator.SetName(navigatorName);
    navigator.SetParent(&ctrl);
    navigator.SetAlign(ui::alClient);
    // The selection panel is a child of ctrl, not of the grid's parent, and takes the bottom part;
    // the navigator fills what is left above it. SizeSelectionPanels later sets the split.
    PanelLook(selection, selectionName, &ctrl, ui::alBottom);
    for (const Tile& t : tiles) {
        t.button->SetName(t.name);
        t.button->SetParent(&selection);
        t.button->SetAlign(ui::alTop);
        t.button->SetHint(t.hint);
        t.button->SetShowHint(true);
        t.button->SetColor(kTileColour);
    }
    // Hiding ctrl takes the navigator and the tiles off the screen together, since both are its
    // children. The button frame is a sibling and stays visible.
    ctrl.SetVisible(false);
}

// Runs a user event; a failure shows the library's box and leaves the form open.
template <class F>
void Guard(F&& f) {
    // Only types derived from std::exception are caught; a throw of another type leaves Guard. The
    // work runs at once inside this call, so callers may pass lambdas that capture locals by
    // reference.
    try {
        f();
    } catch (const std::exception& e) {
        dbl::ShowLibError(std::string(" ") + e.what());
    }
}

}  // namespace

// The order matters: the pages are built first, then the events are bound, then the start values
// that need finished controls are set. No database is opened here; that is left to Connect.
TRvSQLiteViewDlg::TRvSQLiteViewDlg(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("RvSQLiteViewDlg");
    SetCaption("MORVA Database Browser");
    SetBorderStyle(ui::bsNone);
    // The form has to see the keys before the focused control does, otherwise the shortcuts in
    // FormKeyDown would depend on where the focus is.
    SetKeyPreview(true);
    Font().SetName("Helvetica");
    Font().SetHeight(19);
    SetVisible(false);
    SetClientWidth(1028);
    SetClientHeight(846);
    // These names are only defaults. Connect replaces them with the names it is given as long as
    // the table is not active yet.
    tabPat.SetTableName("Patient");
    tabRec.SetTableName("Record");
    FileOpenDialog.SetName("FileOpenDialog");

    AdvSmoothTabPager.SetName("AdvSmoothTabPager");
    AdvSmoothTabPager.SetParent(this);
    AdvSmoothTabPager.SetAlign(ui::alClient);
    for (auto [sheet, name] : {std::pair{&AdvSmoothTabPagerDB, "AdvSmoothTabPagerDB"},
                               std::pair{&AdvSmoothTabPagerDBImport, "AdvSmoothTabPagerDBImport"},
                               std::pair{&AdvSmoothTabPageEditDB, "AdvSmoothTabPageEditDB"}}) {
        sheet->SetName(name);
        sheet->SetPager(&AdvSmoothTabPager);
    }
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetAlign(ui::alBottom);
    StatusBar.AddPanel().SetWidth(400);
    StatusBar.AddPanel().SetWidth(50);
    // The status bar starts hidden; Ctrl+Enter in FormKeyDown shows and hides it.
    StatusBar.SetVisible(false);

    BuildBrowserPage();
    BuildImportPage();
    BuildEditPage();
    BindEvents();

    // The layout file is the host program's name with ".ini" for its extension (a host without
    // one, as programs here are, gets ".ini" added).
    dbl::State().LayoutFileName =
        sys::pathToCp1252(sys::programPath().filename().replace_extension(".ini"));

    // The library gets the function without a form pointer, which is why On7zProgress looks up the
    // form and the wait bar through dbl on each call.
    UTV_7zSetCallback(&TRvSQLiteViewDlg::On7zProgress);

    // Both path boxes start at data/archive below the program's folder, and the same path is set
    // as their empty text. For the import box this is only the first value, as btnDBImportClick
    // overwrites it with the folder from the shared state.
    const std::string archive = sys::pathToCp1252(sys::programDir()) + "/data/archive";
    AdvDirectoryEditSelectArchivePath.SetText(archive);
    AdvDirectoryEditSelectArchivePath.SetEmptyText(archive);
    AdvDirectoryEditSource.SetText(archive);
    AdvDirectoryEditSource.SetEmptyText(archive);

    // GridButtons hides only the outer panels, so the two selection panels are hidden here to
    // agree with the normal mode. ShowArchiveMenu makes them visible and HideArchiveMenu hides
    // them again.
    PanelGridRecCtrlSelDeSel.SetVisible(false);
    PanelGridPatCtrlSelDeSel.SetVisible(false);
    AdvSmoothTabPager.SetActivePage(&AdvSmoothTabPagerDB);
    // Row height and column widths are set once here so the grids have usable values before the
    // first show. FormShow fits the columns again and FormResize repeats both steps.
    GridPat.SetDefaultRowHeight(60);
    GridRec.SetDefaultRowHeight(60);
    FitGridColumns();
}

// Members are destroyed after this body has run. With both OnDataChange lists emptied first, a
// change raised by a table during that destruction finds no listener that may already be gone.
TRvSQLiteViewDlg::~TRvSQLiteViewDlg() {
    // The tables go before the connection they read.
    tabRec.OnDataChange.clear();
    tabPat.OnDataChange.clear();
}

// Lays the page out from the outside in: menu on the left, archive strip at the bottom, and the
// rest for PanelGrids, which holds the patients above the records. Edge-aligned controls are added
// before the one with alClient, which fills the space they leave.
void TRvSQLiteViewDlg::BuildBrowserPage() {
    TRvTabPage* page = &AdvSmoothTabPagerDB;
    PanelLook(PanelMenu, "PanelMenu", page, ui::alLeft);
    PanelMenu.SetWidth(105);
    // The menu's buttons keep their own widths (the import button can be given 0).
    LargeButton(btnDBOK, "btnDBOK", "Next", &PanelMenu, ui::alNone);
    LargeButton(btnShowEditDB, "btnShowEditDB", "Edit", &PanelMenu, ui::alNone);
    LargeButton(btnDBImport, "btnDBImport", "Import", &PanelMenu, ui::alNone);
    LargeButton(btnDBArchive, "btnDBArchive", "Show Archive Menu", &PanelMenu, ui::alNone);
    // Its longer captions fit the tile on one line.
    btnDBArchive.SetParentFont(false);
    btnDBArchive.Font().SetName("Helvetica");
    btnDBArchive.Font().SetHeight(11);
    LargeButton(btnDBCancel, "btnDBCancel", "Back", &PanelMenu, ui::alBottom);
    {
        ui::TButton* top[] = {&btnDBOK, &btnShowEditDB, &btnDBImport, &btnDBArchive};
        // A step of 132 with a height of 130 leaves a gap of 2: the tops are 0, 132, 264 and 396.
        // The array order is the order on the screen, and btnDBCancel stays apart at the bottom.
        for (int i = 0; i < 4; ++i) top[i]->SetBounds(0, i * 132, 105, 130);
    }

    PanelLook(PanelArchiveOption, "PanelArchiveOption", page, ui::alBottom);
    PanelArchiveOption.SetHeight(45);
    Label(LabelCompressionLEvel, "LabelCompressionLEvel",
          "Compression level: ", &PanelArchiveOption, ui::alNone);
    LabelCompressionLEvel.SetAutoSize(false);
    LabelCompressionLEvel.SetBounds(4, 0, 180, 45);
    // Starts just past the label, which ends at 184. Adding each width and a gap of 8 puts the
    // three radio buttons at 190, 428 and 596.
    int left = 190;
    for (auto [radio, name, caption, width] :
         {std::tuple{&ComprLvl_No, "ComprLvl_No", "No compression (Fast)", 230},
          std::tuple{&ComprLvl_Normal, "ComprLvl_Normal", "Normal (Slow)", 160},
          std::tuple{&ComprLvl_Ultra, "ComprLvl_Ultra", "Ultra (Very slow)", 180}}) {
        radio->SetName(name);
        radio->SetParent(&PanelArchiveOption);
        radio->SetCaption(caption);
        radio->SetBounds(left, 8, width, 30);
        left += width + 8;
    }
    ComprLvl_No.SetChecked(true);
    // This list is hidden and mirrors the radio buttons. Its entries must keep their order (none,
    // normal, ultra), so that index 0 agrees with ComprLvl_No being checked.
    CompressionLevel.SetName("CompressionLevel");
    CompressionLevel.SetParent(&PanelArchiveOption);
    CompressionLevel.SetStyle(ui::csDropDownList);
    for (const char* s :
         {"No compression (Fast)", "Normal compression (Slow)", "Ultra compression (Very slow)"})
        CompressionLevel.Items().Add(s);
    // The level the run uses follows the radio button checked at the start.
    CompressionLevel.SetItemIndex(0);
    CompressionLevel.SetVisible(false);
    btnArchiveSelected.SetName("btnArchiveSelected");
    btnArchiveSelected.SetParent(&PanelArchiveOption);
    btnArchiveSelected.SetCaption("Archive");
    btnArchiveSelected.SetColor(kTileColour);
    btnArchiveSelected.SetAlign(ui::alRight);
    btnArchiveSelected.SetWidth(130);
    PanelLook(Panel_ArchivePath, "Panel_ArchivePath", &PanelArchiveOption, ui::alRight);
    Panel_ArchivePath.SetWidth(400);
    Panel_ArchivePath.SetVisible(false);
    AdvSmoothButtonSelectArchivePath.SetName("AdvSmoothButtonSelectArchivePath");
    AdvSmoothButtonSelectArchivePath.SetParent(&Panel_ArchivePath);
    AdvSmoothButtonSelectArchivePath.SetCaption("ARCHIVE PATH");
    AdvSmoothButtonSelectArchivePath.SetAlign(ui::alLeft);
    AdvSmoothButtonSelectArchivePath.SetWidth(130);
    AdvDirectoryEditSelectArchivePath.SetName("AdvDirectoryEditSelectArchivePath");
    AdvDirectoryEditSelectArchivePath.SetParent(&Panel_ArchivePath);
    AdvDirectoryEditSelectArchivePath.SetAlign(ui::alClient);
    // The strip belongs to export mode and stays hidden until ShowArchiveMenu.
    PanelArchiveOption.SetVisible(false);

    PanelLook(PanelGrids, "PanelGrids", page, ui::alClient);
    PanelLook(PanelPatient, "PanelPatient", &PanelGrids, ui::alTop);
    // A starting height only; FormShow replaces it with four sevenths of PanelGrids.
    PanelPatient.SetHeight(460);
    PanelLook(PanelRecord, "PanelRecord", &PanelGrids, ui::alClient);

    // patient header row
    PanelLook(PanelPatLabel, "PanelPatLabel", &PanelPatient, ui::alTop);
    PanelPatLabel.SetHeight(40);
    Label(LabelPatient, "LabelPatient", "Patient", &PanelPatLabel, ui::alLeft);
    LabelPatient.SetAutoSize(false);
    // Label has aligned the heading to the left. Without alNone the alignment, not the bounds set
    // next, would decide its place and height.
    LabelPatient.SetAlign(ui::alNone);
    LabelPatient.SetBounds(0, 0, 110, 40);
    // Detached from the parent's font before the font is changed, so the larger bold type belongs
    // to this heading alone and later changes to the parent's font do not replace it.
    LabelPatient.SetParentFont(false);
    LabelPatient.Font().SetName("Helvetica");
    LabelPatient.Font().SetHeight(24);
    LabelPatient.Font().SetStyle(ui::fsBold);
    PanelLook(PanelSearch, "PanelSearch", &PanelPatLabel, ui::alNone);
    PanelSearch.SetBounds(130, 0, 420, 40);
    Label(LabelSearch, "LabelSearch", "Search", &PanelSearch, ui::alLeft);
    LabelSearch.SetAutoSize(false);
    LabelSearch.SetWidth(80);
    EditSearch.SetName("EditSearch");
    EditSearch.SetParent(&PanelSearch);
    EditSearch.SetAlign(ui::alClient);
    EditSearch.SetAlignWithMargins(true);
    EditSearch.SetMargins({4, 4, 4, 4});
    PanelSearch.SetVisible(false);
    SortPanel(PanelPatSort, "Pat", &PanelPatLabel, LabelPatSort, cbPatSortAscending,
              cbPatSortDescending, PatSortColumnId,
              {"Date Created", "Name", "Date of Birth", "Patient Ident.", "Diagnostics"});

    // patient grid with its buttons
    GridButtons(RvdbCtrlBtns_Pat, PanelGridPatCtrl, "PanelGridPatCtrl", &PanelPatient, dbnPat,
                "dbnPat", PanelGridPatCtrlSelDeSel, "PanelGridPatCtrlSelDeSel",
                {{&btnArchiveSelAllPat, "btnArchiveSelAllPat", "Select ALL patient for archiving"},
                 {&btnArchiveSelPat, "btnArchiveSelPat", "Select ONE patient for archiving"},
                 {&btnArchiveDeselAllPat, "btnArchiveDeselAllPat", "Revert selection"}});
    // Added after the button frame and the control panel on the right, so the grid gets the width
    // they leave and grows when a panel is hidden.
    GridPat.SetName("GridPat");
    GridPat.SetParent(&PanelPatient);
    GridPat.SetAlign(ui::alClient);

    // record header row
    PanelLook(PanelRecLabel, "PanelRecLabel", &PanelRecord, ui::alTop);
    PanelRecLabel.SetHeight(40);
    Label(LabelSelRecord, "LabelSelRecord", "Selected ", &PanelRecLabel, ui::alLeft);
    DBTextSelectedRecord.SetName("DBTextSelectedRecord");
    Label(DBTextSelectedRecord, "DBTextSelectedRecord", "", &PanelRecLabel, ui::alLeft);
    Label(LabeRecord, "LabeRecord", "from Measurement(s) of ", &PanelRecLabel, ui::alLeft);
    Label(DBTextPatientName, "DBTextPatientName", "", &PanelRecLabel, ui::alLeft);
    // The list mixes plain labels and labels bound to a table. The casts bring them to their
    // common base, because the element type of a braced list can't be deduced from different
    // pointer types.
    for (ui::TLabel* l :
         {static_cast<ui::TLabel*>(&LabelSelRecord),
          static_cast<ui::TLabel*>(&DBTextSelectedRecord), static_cast<ui::TLabel*>(&LabeRecord),
          static_cast<ui::TLabel*>(&DBTextPatientName)}) {
        l->SetParentFont(false);
        l->Font().SetName("Helvetica");
        l->Font().SetHeight(24);
        l->Font().SetStyle(ui::fsBold);
    }
    // Left to right, each as wide as its text needs at most.
    int x = 0;
    // The labels form one sentence, such as "Selected 3 from Measurement(s) of" and the patient's
    // name. With a gap of 10 they start at 0, 125, 185 and 485. Auto-sizing is off so that a
    // longer number or name does not push its neighbours. Only the first entry spells out the pair
    // type; it fixes the type for the others.
    for (auto [l, width] : {std::pair<ui::TLabel*, int>{&LabelSelRecord, 115},
                            {&DBTextSelectedRecord, 50},
                            {&LabeRecord, 290},
                            {&DBTextPatientName, 420}}) {
        l->SetAutoSize(false);
        l->SetBounds(x, 0, width, 40);
        x += width + 10;
    }
    SortPanel(PanelRecSort, "Rec", &PanelRecLabel, LabelRecSort, cbRecSortAscending,
              cbRecSortDescending, RecSortColumnId,
              {"Record Number", "Date of Record", "Observer", "Record Ident.", "Record Note"});
    GridButtons(RvdbCtrlBtns_Rec, PanelGridRecCtrl, "PanelGridRecCtrl", &PanelRecord, dbnRec,
                "dbnRec", PanelGridRecCtrlSelDeSel, "PanelGridRecCtrlSelDeSel",
                {{&btnArchiveSelAllRec, "btnArchiveSelAllRec", "Select ALL records for archiving"},
                 {&btnArchiveSelRec, "btnArchiveSelRec", "Select ONE record for archiving"},
                 {&btnArchiveDeselAllRec, "btnArchiveDeselAllRec", "Revert selection"}});
    PanelLook(PanelRecGrid, "PanelRecGrid", &PanelRecord, ui::alClient);
    GridRec.SetName("GridRec");
    GridRec.SetParent(&PanelRecGrid);
    GridRec.SetAlign(ui::alClient);

    for (TRvDBGrid* g : {&GridPat, &GridRec}) {
        g->SetParentFont(false);
        g->Font().SetName("Helvetica");
        g->Font().SetHeight(21);
        g->SetColor(ui::clWhite);
    }
    // The counts 7 and 9 return as the lengths of the title and width arrays and as the limits of
    // the loops below. Adding or removing a column means changing these places together, or a loop
    // reads past an array or leaves a column without a title.
    GridPat.SetDesignColumns(7);
    GridRec.SetDesignColumns(9);
    GridPat.SetDataSource(&tabPat);
    GridRec.SetDataSource(&tabRec);
    // These two labels follow the current rows by themselves, so no handler has to update the
    // header when the selection moves.
    DBTextSelectedRecord.Bind(&tabRec, "NUMBER");
    DBTextPatientName.Bind(&tabPat, "NAME");
    // Design-time layout: as the layout file's defaults.
    const char* patTitles[] = {"Export Flag", "PID",           "Patient Name", "Date of Birth",
                               "Sex",         "Patient Ident", "Diagnostics"};
    // A width of 1 keeps a column in the grid while leaving practically nothing of it to see. The
    // export flag and the PID are treated this way.
    const int patWidths[] = {1, 1, 200, 150, 50, 100, 100};
    const char* recTitles[] = {"Export Flag",    "MID",      "Nr.",
                               "Date of Record", "Observer", "Record Ident",
                               "Record Note",    "PID",      "Path"};
    // Here the flag, the MID, the PID and the path are narrowed to 1; the remaining five columns
    // are the ones meant to be read.
    const int recWidths[] = {1, 1, 50, 200, 150, 250, 250, 1, 1};
    for (int c = 0; c < 7; ++c) {
        GridPat.SetColumnTitle(c, patTitles[c]);
        GridPat.SetColWidths(c, patWidths[c]);
    }
    for (int c = 0; c < 9; ++c) {
        GridRec.SetColumnTitle(c, recTitles[c]);
        GridRec.SetColWidths(c, recWidths[c]);
    }
    // The record navigator offers no insert button, although BindEvents still gives it an insert
    // handler like the patient one.
    dbnRec.SetButtonVisible(TRvDBNavigator::nbInsert, false);
}

// The panels on the right stack from the top in the order they are added: selection, rename
// options, source folder, destination. The file list comes last with alClient and takes the
// remaining height, so a hidden panel gives its space to the list.
void TRvSQLiteViewDlg::BuildImportPage() {
    TRvTabPage* page = &AdvSmoothTabPagerDBImport;
    PanelLook(PanelOKCancelControl, "PanelOKCancelControl", page, ui::alLeft);
    PanelOKCancelControl.SetWidth(105);
    LargeButton(btnImportPatientDataOK, "btnImportPatientDataOK", "Import", &PanelOKCancelControl,
                ui::alTop);
    LargeButton(btnImportPatientDataCancel, "btnImportPatientDataCancel", "Back",
                &PanelOKCancelControl, ui::alBottom);
    PanelLook(PanelImportRight, "PanelImportRight", page, ui::alClient);
    PanelLook(PanelSelection, "PanelSelection", &PanelImportRight, ui::alTop);
    PanelSelection.SetHeight(50);
    HTMLStaticTextNumberSelected.SetName("HTMLStaticTextNumberSelected");
    HTMLStaticTextNumberSelected.SetParent(&PanelSelection);
    HTMLStaticTextNumberSelected.SetCaption("Archive(s) Selection");
    HTMLStaticTextNumberSelected.SetAlign(ui::alLeft);
    HTMLStaticTextNumberSelected.SetLayout(ui::tlCenter);
    HTMLStaticTextNumberSelected.SetAutoSize(false);
    HTMLStaticTextNumberSelected.SetWidth(400);
    for (auto [b, name, caption] :
         {std::tuple{&btnRefreshArchivesList, "btnRefreshArchivesList", "refresh file list"},
          std::tuple{&btnSelectAllArchives, "btnSelectAllArchives", "select all"}}) {
        b->SetName(name);
        b->SetParent(&PanelSelection);
        b->SetCaption(caption);
        b->SetAlign(ui::alRight);
        b->SetWidth(180);
        b->SetColor(kTileColour);
    }
    PanelLook(PanelRawvoOption, "PanelRawvoOption", &PanelImportRight, ui::alTop);
    PanelRawvoOption.SetHeight(40);
    HTMLStaticTextRawvoOption.SetName("HTMLStaticTextRawvoOption");
    HTMLStaticTextRawvoOption.SetParent(&PanelRawvoOption);
    HTMLStaticTextRawvoOption.SetCaption("Rename and insert additional info to rawvo:");
    HTMLStaticTextRawvoOption.SetAlign(ui::alLeft);
    HTMLStaticTextRawvoOption.SetAutoSize(false);
    HTMLStaticTextRawvoOption.SetWidth(420);
    for (auto [cb, name, caption] :
         {std::tuple{&cbAddInfoObserver, "cbAddInfoObserver", "Observer"},
          std::tuple{&cbAddInfoNote, "cbAddInfoNote", "Note"},
          std::tuple{&cbAddInfoPatIdent, "cbAddInfoPatIdent", "PatIdent"},
          std::tuple{&cbAddInfoRecIdent, "cbAddInfoRecIdent", "RecIdent"},
          std::tuple{&cbAddInfoPatName, "cbAddInfoPatName", "PatName"}}) {
        cb->SetName(name);
        cb->SetParent(&PanelRawvoOption);
        cb->SetCaption(caption);
        cb->SetAlign(ui::alRight);
        cb->SetWidth(120);
    }
    // Hidden by default. Ctrl+Alt+T toggles it while the import page is active, and showing the
    // page hides it again.
    PanelRawvoOption.SetVisible(false);
    PanelLook(PanelDirPathSource, "PanelDirPathSource", &PanelImportRight, ui::alTop);
    PanelDirPathSource.SetHeight(40);
    Label(LabelDirPathSource, "LabelDirPathSource", "Archive location", &PanelDirPathSource,
          ui::alLeft);
    LabelDirPathSource.SetAutoSize(false);
    LabelDirPathSource.SetWidth(230);
    AdvDirectoryEditSource.SetName("AdvDirectoryEditSource");
    AdvDirectoryEditSource.SetParent(&PanelDirPathSource);
    AdvDirectoryEditSource.SetAlign(ui::alClient);
    AdvDirectoryEditSource.Button.SetCaption("select archive folder");
    AdvDirectoryEditSource.Button.SetWidth(220);
    PanelLook(PanelDirPathDest, "PanelDirPathDest", &PanelImportRight, ui::alTop);
    PanelDirPathDest.SetHeight(40);
    Label(LabelDirPathDest, "LabelDirPathDest", "Destination Directory", &PanelDirPathDest,
          ui::alLeft);
    LabelDirPathDest.SetAutoSize(false);
    LabelDirPathDest.SetWidth(230);
    AdvDirectoryEditDest.SetName("AdvDirectoryEditDest");
    AdvDirectoryEditDest.SetParent(&PanelDirPathDest);
    AdvDirectoryEditDest.SetAlign(ui::alClient);
    AdvDirectoryEditDest.SetEmptyText("data\\rvdf");
    AdvDirectoryEditDest.Button.SetCaption("SELECT");
    // The destination row is fully set up but starts hidden, so its edit field and button are
    // reachable only once the panel is made visible.
    PanelDirPathDest.SetVisible(false);
    CheckFileListBoxEx.SetName("CheckFileListBoxEx");
    CheckFileListBoxEx.SetParent(&PanelImportRight);
    CheckFileListBoxEx.SetAlign(ui::alClient);
    CheckFileListBoxEx.SetMultiSelect(true);
}

// The edit fields are bound straight to columns of the two tables, so this page has no load or
// save step of its own. What is typed belongs to the current patient and record rows, and the OK
// and cancel handlers post what is still pending.
void TRvSQLiteViewDlg::BuildEditPage() {
    TRvTabPage* page = &AdvSmoothTabPageEditDB;
    PanelLook(Panel_EditDB_Menu, "Panel_EditDB_Menu", page, ui::alLeft);
    Panel_EditDB_Menu.SetWidth(105);
    LargeButton(btnHideEditDB, "btnHideEditDB", "Back", &Panel_EditDB_Menu, ui::alBottom);
    PanelLook(Panel_EditDB_Right, "Panel_EditDB_Right", page, ui::alClient);
    AdvSmoothTouchKeyBoard.SetName("AdvSmoothTouchKeyBoard");
    AdvSmoothTouchKeyBoard.SetParent(&Panel_EditDB_Right);
    AdvSmoothTouchKeyBoard.SetAlign(ui::alBottom);
    AdvSmoothTouchKeyBoard.SetHeight(400);
    PanelLook(PanelEditDBInfo, "PanelEditDBInfo", &Panel_EditDB_Right, ui::alTop);
    PanelEditDBInfo.SetHeight(211);
    GroupPatientInfo.SetName("GroupPatientInfo");
    GroupPatientInfo.SetCaption("Patient Information");
    GroupRecordInfo.SetName("GroupRecordInfo");
    GroupRecordInfo.SetCaption("Measurement Information");
    for (ui::TGroupBox* g : {&GroupPatientInfo, &GroupRecordInfo}) {
        g->SetParent(&PanelEditDBInfo);
        g->SetAlignWithMargins(true);
        g->SetMargins({5, 5, 5, 5});
    }
    // The record group has a fixed width on the right and the patient group takes the rest. This
    // holds only until btnShowEditDBClick divides the width evenly.
    GroupRecordInfo.SetWidth(450);
    GroupRecordInfo.SetAlign(ui::alRight);
    GroupPatientInfo.SetAlign(ui::alClient);
    // One line of the edit page. The table and column say what the field is bound to; the group
    // decides both the box it sits in and which row counter places it.
    struct Field {
        ui::TLabel* label;
        TRvDBEdit* edit;
        const char* labelName;
        const char* editName;
        const char* caption;
        dbl::TRvTable* table;
        const char* column;
        int maxLength;
        ui::TGroupBox* group;
    };
    const Field fields[] = {
        {&LabelPatName, &editPatName, "LabelPatName", "editPatName", "Name", &tabPat, "NAME", 255,
         &GroupPatientInfo},
        {&LabelPatDob, &editPatDob, "LabelPatDob", "editPatDob", "Date of Birth", &tabPat,
         "DATEBIRTH", 10, &GroupPatientInfo},
        {&LabelPatSex, &editPatSex, "LabelPatSex", "editPatSex", "Sex", &tabPat, "SEX", 1,
         &GroupPatientInfo},
        {&LabelPatIdent, &editPatIdent, "LabelPatIdent", "editPatIdent", "Pat. Ident.", &tabPat,
         "IDENT", 255, &GroupPatientInfo},
        {&LabelPatDiag, &editPatDiag, "LabelPatDiag", "editPatDiag", "Diagnosis", &tabPat,
         "DIAGNOSIS", 255, &GroupPatientInfo},
        {&LabelRecObserver, &editRecObserver, "LabelRecObserver", "editRecObserver", "Observer",
         &tabRec, "OBSERVER", 255, &GroupRecordInfo},
        {&LabelRecIdent, &editRecIdent, "LabelRecIdent", "editRecIdent", "Record Ident.", &tabRec,
         "IDENT", 255, &GroupRecordInfo},
        {&LabelRecNote, &editRecNote, "LabelRecNote", "editRecNote", "Note", &tabRec, "NOTE", 255,
         &GroupRecordInfo},
    };
    // One counter for each group box, so the two columns of fields are numbered independently
    // although they share one array.
    int row[2] = {0, 0};
    for (const Field& f : fields) {
        const int g = f.group == &GroupPatientInfo ? 0 : 1;
        // Rows are 36 apart: the patient fields land at 24, 60, 96, 132 and 168, the record fields
        // at 24, 60 and 96. With a height of 32 the last patient field ends at 200. The order
        // within the array is the order on the screen.
        const int top = 24 + 36 * row[g]++;
        f.label->SetName(f.labelName);
        f.label->SetParent(f.group);
        f.label->SetCaption(f.caption);
        f.label->SetBounds(10, top + 4, 140, 28);
        f.edit->SetName(f.editName);
        f.edit->SetParent(f.group);
        f.edit->SetBounds(150, top, 270, 32);
        // Anchored on both sides, so a field widens with its group box when btnShowEditDBClick
        // resizes the groups.
        f.edit->SetAnchors(ui::akLeft | ui::akTop | ui::akRight);
        f.edit->SetMaxLength(f.maxLength);
        f.edit->Bind(f.table, f.column);
    }
}

// Click, change, key, show and resize events run through Guard, which turns a std::exception into
// a message box. The mouse-down, draw and AfterRefresh handlers are called directly, so an
// exception from them goes on to whoever raised the event.
void TRvSQLiteViewDlg::BindEvents() {
    using namespace std::placeholders;
    // The stored handler keeps this and the method pointer by value, since it outlives BindEvents.
    // Binding an event again replaces its earlier handler.
    const auto bind = [this](ui::TNotifyEvent& e, void (TRvSQLiteViewDlg::*h)(ui::TObject*)) {
        e = [this, h](ui::TObject* s) { Guard([&] { (this->*h)(s); }); };
    };
    OnShow = [this](ui::TObject* s) { Guard([&] { FormShow(s); }); };
    OnResize = [this](ui::TObject* s) { Guard([&] { FormResize(s); }); };
    OnKeyDown = [this](ui::TObject* s, uint16_t& k, ui::TShiftState sh) {
        Guard([&] { FormKeyDown(s, k, sh); });
    };
    bind(btnDBOK.OnClick, &TRvSQLiteViewDlg::btnDBOKClick);
    bind(btnDBCancel.OnClick, &TRvSQLiteViewDlg::btnDBCancelClick);
    bind(btnShowEditDB.OnClick, &TRvSQLiteViewDlg::btnShowEditDBClick);
    bind(btnHideEditDB.OnClick, &TRvSQLiteViewDlg::btnHideEditDBClick);
    bind(btnDBImport.OnClick, &TRvSQLiteViewDlg::btnDBImportClick);
    bind(btnImportPatientDataCancel.OnClick, &TRvSQLiteViewDlg::btnImportPatientDataCancelClick);
    bind(btnDBArchive.OnClick, &TRvSQLiteViewDlg::btnDBArchiveClick);
    bind(ComprLvl_No.OnClick, &TRvSQLiteViewDlg::ComprLvl_NoClick);
    bind(ComprLvl_Normal.OnClick, &TRvSQLiteViewDlg::ComprLvl_NormalClick);
    bind(ComprLvl_Ultra.OnClick, &TRvSQLiteViewDlg::ComprLvl_UltraClick);
    bind(btnArchiveSelected.OnClick, &TRvSQLiteViewDlg::btnArchiveSelectedClick);
    bind(AdvSmoothButtonSelectArchivePath.OnClick,
         &TRvSQLiteViewDlg::AdvSmoothButtonSelectArchivePathClick);
    bind(AdvDirectoryEditSelectArchivePath.Button.OnClick,
         &TRvSQLiteViewDlg::AdvSmoothButtonSelectArchivePathClick);
    // The tiles and the buttons in the frames beside the grids lead to the same six methods. A
    // change to one of these methods therefore affects both sets of controls.
    bind(btnArchiveSelAllPat.OnClick, &TRvSQLiteViewDlg::btnArchiveSelAllPatClick);
    bind(btnArchiveSelPat.OnClick, &TRvSQLiteViewDlg::btnArchiveSelPatClick);
    bind(btnArchiveDeselAllPat.OnClick, &TRvSQLiteViewDlg::btnArchiveDeselAllPatClick);
    bind(btnArchiveSelAllRec.OnClick, &TRvSQLiteViewDlg::btnArchiveSelAllRecClick);
    bind(btnArchiveSelRec.OnClick, &TRvSQLiteViewDlg::btnArchiveSelRecClick);
    bind(btnArchiveDeselAllRec.OnClick, &TRvSQLiteViewDlg::btnArchiveDeselAllRecClick);
    bind(RvdbCtrlBtns_Pat.DBCtrlBtn_SelectOne.OnClick, &TRvSQLiteViewDlg::btnArchiveSelPatClick);
    bind(RvdbCtrlBtns_Pat.DBCtrlBtn_SelectAll.OnClick, &TRvSQLiteViewDlg::btnArchiveSelAllPatClick);
    bind(RvdbCtrlBtns_Pat.DBCtrlBtn_DeselectAll.OnClick,
         &TRvSQLiteViewDlg::btnArchiveDeselAllPatClick);
    bind(RvdbCtrlBtns_Rec.DBCtrlBtn_SelectOne.OnClick, &TRvSQLiteViewDlg::btnArchiveSelRecClick);
    bind(RvdbCtrlBtns_Rec.DBCtrlBtn_SelectAll.OnClick, &TRvSQLiteViewDlg::btnArchiveSelAllRecClick);
    bind(RvdbCtrlBtns_Rec.DBCtrlBtn_DeselectAll.OnClick,
         &TRvSQLiteViewDlg::btnArchiveDeselAllRecClick);
    bind(btnImportPatientDataOK.OnClick, &TRvSQLiteViewDlg::btnImportPatientDataOKClick);
    bind(btnSelectAllArchives.OnClick, &TRvSQLiteViewDlg::btnSelectAllArchivesClick);
    bind(btnRefreshArchivesList.OnClick, &TRvSQLiteViewDlg::btnRefreshArchivesListClick);
    bind(CheckFileListBoxEx.OnClick, &TRvSQLiteViewDlg::CheckFileListBoxExClickCheck);
    bind(AdvDirectoryEditSource.Button.OnClick, &TRvSQLiteViewDlg::btnSelectImportSrcDirClick);
    bind(AdvDirectoryEditDest.Button.OnClick, &TRvSQLiteViewDlg::btnSelectImportDestDirClick);
    AdvSmoothTabPagerDBImport.OnShow = [this](ui::TObject* s) {
        Guard([&] { AdvSmoothTabPagerDBImportShow(s); });
    };
    bind(EditSearch.OnChange, &TRvSQLiteViewDlg::EditSearchChange);
    // Both boxes and the column list share one handler, so it has to work out the wanted order
    // from the state of the controls, whichever of them was touched.
    for (ui::TNotifyEvent* e :
         {&cbPatSortAscending.OnClick, &cbPatSortDescending.OnClick, &PatSortColumnId.OnChange})
        bind(*e, &TRvSQLiteViewDlg::PatSort);
    for (ui::TNotifyEvent* e :
         {&cbRecSortAscending.OnClick, &cbRecSortDescending.OnClick, &RecSortColumnId.OnChange})
        bind(*e, &TRvSQLiteViewDlg::RecSort);

    bind(GridPat.OnCellClick, &TRvSQLiteViewDlg::GridPatCellClick);
    bind(GridRec.OnCellClick, &TRvSQLiteViewDlg::GridRecCellClick);
    GridPat.OnMouseDown = [this](ui::TObject* s, ui::TMouseButton, ui::TShiftState, int, int) {
        GridPatMouseDown(s);
    };
    GridRec.OnMouseDown = [this](ui::TObject* s, ui::TMouseButton, ui::TShiftState, int, int) {
        GridRecMouseDown(s);
    };
    // The event passes column, row and then the rectangle, while the drawing methods take the
    // rectangle first. The lambda reorders the arguments, and column stays before row.
    GridPat.OnDrawCell = [this](ui::TObject*, int c, int r, ui::TRect rect, ui::TGridDrawState st) {
        GridPatDrawColumnCell(rect, c, r, st);
    };
    GridRec.OnDrawCell = [this](ui::TObject*, int c, int r, ui::TRect rect, ui::TGridDrawState st) {
        GridRecDrawColumnCell(rect, c, r, st);
    };
    tabPat.AfterRefresh = [this] { tabPatAfterRefresh(); };
    tabRec.AfterRefresh = [this] { tabRecAfterRefresh(); };

    // Captures by reference are fine for this helper because it is used only inside BindEvents.
    // The handlers it stores capture this by value instead.
    const auto frame = [&](TFrmRvdbCtrlBtns& f, bool patient) {
        // Wraps an action in a handler that ignores the sender. The action is copied into the
        // handler, as it must still exist when the button is clicked.
        auto run = [this](std::function<void()> fn) {
            return [this, fn](ui::TObject*) { Guard(fn); };
        };
        if (patient) {
            f.DBCtrlBtn_Insert.OnClick = run([this] { btnDBPatInsertClick(nullptr); });
            f.DBCtrlBtn_Delete.OnClick = run([this] { btnDBPatDeleteClick(nullptr); });
            f.DBCtrlBtn_Prev.OnClick = run([this] { dbnPatBtnPrior(); });
            f.DBCtrlBtn_Next.OnClick = run([this] { dbnPatBtnNext(); });
        } else {
            f.DBCtrlBtn_Insert.OnClick = run([this] { btnDBRecInsertClick(nullptr); });
            f.DBCtrlBtn_Delete.OnClick = run([this] { btnDBRecDeleteClick(nullptr); });
            f.DBCtrlBtn_Prev.OnClick = run([this] { dbnRecBtnPrior(); });
            f.DBCtrlBtn_Next.OnClick = run([this] { dbnRecBtnNext(); });
        }
    };
    frame(RvdbCtrlBtns_Pat, true);
    frame(RvdbCtrlBtns_Rec, false);
    using Nav = void (TRvSQLiteViewDlg::*)();
    using Click = void (TRvSQLiteViewDlg::*)(ui::TObject*);
    // The four moves and the two row actions are captured by value, so the array may be a
    // temporary at the call.
    const auto navigator = [this](TRvDBNavigator& n, std::array<Nav, 4> moves, Click insert,
                                  Click remove) {
        n.OnClickButton = [this, moves, insert, remove](TRvDBNavigator::Button b) {
            Guard([&] {
                // The button value is used as the index into moves, so the array must follow the
                // order of the enumeration: first, prior, next, last, starting at 0. Buttons other
                // than these four, insert and delete do nothing.
                if (b <= TRvDBNavigator::nbLast)
                    (this->*moves[b])();
                else if (b == TRvDBNavigator::nbInsert)
                    (this->*insert)(nullptr);
                else if (b == TRvDBNavigator::nbDelete)
                    (this->*remove)(nullptr);
            });
        };
    };
    navigator(dbnPat,
              {&TRvSQLiteViewDlg::dbnPatBtnFirst, &TRvSQLiteViewDlg::dbnPatBtnPrior,
               &TRvSQLiteViewDlg::dbnPatBtnNext, &TRvSQLiteViewDlg::dbnPatBtnLast},
              &TRvSQLiteViewDlg::btnDBPatInsertClick, &TRvSQLiteViewDlg::btnDBPatDeleteClick);
    navigator(dbnRec,
              {&TRvSQLiteViewDlg::dbnRecBtnFirst, &TRvSQLiteViewDlg::dbnRecBtnPrior,
               &TRvSQLiteViewDlg::dbnRecBtnNext, &TRvSQLiteViewDlg::dbnRecBtnLast},
              &TRvSQLiteViewDlg::btnDBRecInsertClick, &TRvSQLiteViewDlg::btnDBRecDeleteClick);
}

// Prepares both tables and opens them. The order counts: connection and names first, then the link
// between the tables, and patients before records because the records depend on the current
// patient. Exceptions are not caught here and reach the caller.
void TRvSQLiteViewDlg::Connect(const std::string& file, const std::string& patientTable,
                               const std::string& recordTable) {
    // A connection that is already open is kept. A second call with a different file therefore
    // goes on using the first one.
    if (!LiteConnection.isOpen())
        LiteConnection.open(sys::pathFromCp1252(file), sqldb::OpenMode::ReadWrite);
    tabPat.Connection = &LiteConnection;
    tabRec.Connection = &LiteConnection;
    // An active table keeps its name, so the names given here count only until the tables have
    // been opened.
    if (!tabPat.Active()) tabPat.SetTableName(patientTable);
    if (!tabRec.Active()) tabRec.SetTableName(recordTable);
    // Both tables have a PID column. The records shown are those whose PID equals that of the
    // current patient, and they change when the patient row moves.
    tabRec.SetMaster(&tabPat, "PID", "PID");
    tabPat.Open();
    tabRec.Open();
}

void TRvSQLiteViewDlg::On7zProgress(const char* text) {
    TRvSQLiteViewDlg* dlg = dbl::Browser();
    TRvWaitbar* bar = dbl::Waitbar();
    // Progress can arrive while the form or the wait bar does not exist; the text is then dropped.
    if (!dlg || !bar) return;
    bar->SetStatusText(text ? text : "", dlg->WbData.BottomText, 0);
    // Lets the wait bar repaint while the archive work is still running. Other waiting events are
    // handled too, so form handlers can run in the middle of that work.
    ui::Application::ProcessMessages();
}

// A table name can't be passed to SQL as a bound parameter. It has to be part of the statement
// text, and quoting keeps unusual characters in it from being read as syntax.
std::string TRvSQLiteViewDlg::Quoted(const std::string& table) const {
    return sqldb::quoteIdentifier(table);
}

// ---- pages, keys and layout

void TRvSQLiteViewDlg::FormShow(ui::TObject*) {
    // Multiplying before dividing keeps the integer result close: a height of 700 gives 400,
    // whereas 4 / 7 on its own would be 0.
    PanelPatient.SetHeight(PanelGrids.Height() * 4 / 7);
    // Patients are refreshed before records, because the record rows depend on which patient is
    // current.
    tabPat.Refresh();
    tabRec.Refresh();
    FitGridColumns();  // the grids have their shown widths now
}

// The column widths depend on the width of the grids, so they are fitted again on each change of
// size.
void TRvSQLiteViewDlg::FormResize(ui::TObject*) {
    FitGridColumns();
    GridPat.SetDefaultRowHeight(60);
    GridRec.SetDefaultRowHeight(60);
}

// At most one branch runs for a key press, so the order of the tests decides. The key code is left
// unchanged, and combinations not listed here are ignored.
void TRvSQLiteViewDlg::FormKeyDown(ui::TObject* sender, uint16_t& key, ui::TShiftState shift) {
    const bool ctrl = shift & ui::ssCtrl, alt = shift & ui::ssAlt;
    if (key == ui::VK_RETURN && ctrl) {
        StatusBar.SetVisible(!StatusBar.Visible());
    } else if (key == ui::VK_ESCAPE) {
        // Escape closes the form from the import and edit pages too, not just from the browser
        // page. It calls the handler directly, so it also works while ShowArchiveMenu has the
        // cancel button disabled.
        btnDBCancelClick(sender);
    } else if (key == ui::VK_DELETE) {
        // Limited to the browser page, so that pressing Delete while typing on the edit page does
        // not remove a patient.
        if (AdvSmoothTabPager.ActivePage() == &AdvSmoothTabPagerDB) btnDBPatDeleteClick(sender);
    } else if (key == 'T' && ctrl && alt) {
        if (AdvSmoothTabPager.ActivePage() == &AdvSmoothTabPagerDBImport) {
            // The ticks are cleared whether the panel opens or closes, so a hidden choice can't
            // stay in force.
            PanelRawvoOption.SetVisible(!PanelRawvoOption.Visible());
            for (ui::TCheckBox* cb : {&cbAddInfoPatName, &cbAddInfoRecIdent, &cbAddInfoPatIdent,
                                      &cbAddInfoNote, &cbAddInfoObserver})
                cb->SetChecked(false);
        }
    }
}

// Enables the OK button only if there is a current record with a non-empty mark. In online mode
// that is enough. Otherwise export mode must be off and the mark must be a whole number other than
// -1: "0" and "1" allow the choice, "-1" does not.
void TRvSQLiteViewDlg::UpdateOkButton() {
    btnDBOK.SetEnabled(true);
    const std::string mark = GetRecordExport();
    if (tabRec.RecNo() < 0 || mark.empty()) {
        btnDBOK.SetEnabled(false);
    } else if (!OnlineMode) {
        if (ExportMode) {
            btnDBOK.SetEnabled(false);
        } else {
            // A mark that is no number cannot be chosen either.
            int value = 0;
            try {
                size_t used = 0;
                value = std::stoi(mark, &used);
                // std::stoi stops at the first character that is no digit, so "1x" would pass as
                // 1. Comparing the used length with the text's length rejects it. Text such as
                // "abc" throws and ends in the catch below with the same -1.
                if (used != mark.size()) value = -1;
            } catch (...) {
                value = -1;
            }
            if (value == -1) btnDBOK.SetEnabled(false);
        }
    }
    ui::Application::ProcessMessages();
}

// Fills the shared result with the patient's fields followed by the record's. The list is cleared
// first, so nothing from an earlier choice remains.
void TRvSQLiteViewDlg::CollectResultRow() {
    auto& result = dbl::State().ResultRow;
    result.clear();
    if (tabPat.RecNo() >= 0) {
        for (const auto& v : tabPat.Row(tabPat.RecNo())) result.push_back(v);
    } else {
        // With no current patient, empty values hold the place. With 7 patient fields, for
        // example, the record part starts at index 7 either way, so the reader of the result can
        // rely on fixed positions.
        result.resize(tabPat.Fields().size());
    }
    if (tabRec.RecNo() >= 0) {
        for (const auto& v : tabRec.Row(tabRec.RecNo())) result.push_back(v);
    } else {
        // Grows the list by the number of record fields. The present size has to be included,
        // because resize takes the total and would otherwise cut into the patient part.
        result.resize(result.size() + tabRec.Fields().size());
    }
}

void TRvSQLiteViewDlg::btnDBOKClick(ui::TObject*) {
    // Edits still pending reach the rows before the form closes.
    tabPat.Post();
    tabRec.Post();
    // Taken after both posts, so the result holds the edited values, and before CloseWith, so it
    // is complete when the modal call returns.
    CollectResultRow();
    if (OnlineMode) ConfirmNewRecords();
    CloseWith(ui::mrOk);
}

// Cancelling withdraws the choice but not the edits: the result is emptied, while pending changes
// to the two rows are still posted.
void TRvSQLiteViewDlg::btnDBCancelClick(ui::TObject*) {
    dbl::State().ResultRow.clear();
    tabPat.Post();
    tabRec.Post();
    // Runs after the posts, so no edit is still pending when the new rows are discarded.
    DiscardNewRecords();
    // Leaves export mode in case it was on, so the form does not open next time with its menu
    // buttons disabled. The call does no harm in normal mode.
    HideArchiveMenu();
    SizeSelectionPanels();
    CloseWith(ui::mrCancel);
}

// Both ends of the browser keep the current rows and the layout, whatever the layout file does.
void TRvSQLiteViewDlg::CloseWith(int modalResult) {
    // The bookmarks are taken first, so the current rows are remembered even if writing the layout
    // fails.
    PatBookmark = tabPat.GetBookmark();
    RecBookmark = tabRec.GetBookmark();
    try {
        WriteLayout();
    } catch (const std::exception& e) {
        dbl::ShowLibError(std::string(" ") + e.what());
    }
    SetModalResult(modalResult);
    // Setting a result ends a modal run. A form that was shown without one has to be hidden
    // explicitly.
    if (!Modal()) Hide();
}

// Shares out the height of the right-hand panel: half to the keyboard, a quarter to the groups.
// With a height of 800 and a width of 900 the keyboard gets 400, the groups 200 each, and the
// panel around them 210, since the top and bottom margins are 5.
void TRvSQLiteViewDlg::btnShowEditDBClick(ui::TObject*) {
    if (AdvSmoothTabPager.ActivePage() != &AdvSmoothTabPagerDB) return;
    // Read once before the page changes, so the sizes worked out below rest on the same two
    // numbers even if the layout moves in between.
    const int h = Panel_EditDB_Right.Height(), w = Panel_EditDB_Right.Width();
    AdvSmoothTabPager.SetActivePage(&AdvSmoothTabPageEditDB);
    AdvSmoothTouchKeyBoard.SetHeight(h / 2);
    AdvSmoothTouchKeyBoard.SetWidth(w);
    PanelEditDBInfo.SetHeight(h / 4 + GroupPatientInfo.Margins().Top +
                              GroupPatientInfo.Margins().Bottom);
    // Four side margins of 5 make 20, so a width of 900 leaves 440 for each group.
    const int margins = GroupPatientInfo.Margins().Left + GroupPatientInfo.Margins().Right +
                        GroupRecordInfo.Margins().Left + GroupRecordInfo.Margins().Right;
    for (ui::TGroupBox* g : {&GroupPatientInfo, &GroupRecordInfo}) {
        // The alignment is lifted while the size is set, because an aligned control takes its size
        // from its parent.
        g->SetAlign(ui::alNone);
        g->SetHeight(h / 4);
        g->SetWidth((w - margins) / 2);
    }
    // The record group goes back to the right edge with its new width first; the patient group
    // then fills the rest.
    GroupRecordInfo.SetAlign(ui::alRight);
    GroupPatientInfo.SetAlign(ui::alClient);
    ui::Application::ProcessMessages();
}

// The page test keeps WriteEditsToHeader from running unless the edit page was really open, so a
// repeated click has no effect.
void TRvSQLiteViewDlg::btnHideEditDBClick(ui::TObject*) {
    if (AdvSmoothTabPager.ActivePage() != &AdvSmoothTabPageEditDB) return;
    AdvSmoothTabPager.SetActivePage(&AdvSmoothTabPagerDB);
    WriteEditsToHeader();
}

// Old entries are cleared before the page appears. The list is refreshed last, once the source box
// holds the folder from the shared state. A path left in that box from an earlier visit is
// replaced.
void TRvSQLiteViewDlg::btnDBImportClick(ui::TObject*) {
    CheckFileListBoxEx.Clear();
    AdvSmoothTabPager.SetActivePage(&AdvSmoothTabPagerDBImport);
    AdvDirectoryEditSource.SetText(dbl::State().ArchiveFolder);
    RefreshArchiveList();
}

void TRvSQLiteViewDlg::btnImportPatientDataCancelClick(ui::TObject*) {
    AdvSmoothTabPager.SetActivePage(&AdvSmoothTabPagerDB);
}

// Puts the rename options back to hidden and unticked, so a choice made on an earlier visit does
// not carry over to the next import.
void TRvSQLiteViewDlg::AdvSmoothTabPagerDBImportShow(ui::TObject*) {
    PanelRawvoOption.SetVisible(false);
    for (ui::TCheckBox* cb : {&cbAddInfoPatName, &cbAddInfoRecIdent, &cbAddInfoPatIdent,
                              &cbAddInfoNote, &cbAddInfoObserver})
        cb->SetChecked(false);
}

void TRvSQLiteViewDlg::btnImportClick(ui::TObject*) {
    AdvSmoothTabPager.SetActivePage(&AdvSmoothTabPagerDBImport);
}

void TRvSQLiteViewDlg::btnArchiveBreakClick(ui::TObject*) {
    HideArchiveMenu();
}

// ---- export mode

void TRvSQLiteViewDlg::ShowArchiveMenu() {
    // Everything below sets fixed states rather than toggling them, so this and HideArchiveMenu
    // can be called in either mode. A control changed in one of them needs its counterpart in the
    // other.
    ExportMode = true;
    // Next, Back, Import and Edit are blocked while rows are being chosen. btnDBArchive stays
    // enabled and is the button that leads back out.
    for (ui::TButton* b : {&btnDBCancel, &btnDBImport, &btnShowEditDB, &btnDBOK})
        b->SetEnabled(false);
    PanelArchiveOption.SetVisible(true);
    btnDBArchive.SetCaption("Hide Archive Menu");
    PanelGridPatCtrlSelDeSel.SetVisible(true);
    PanelGridRecCtrlSelDeSel.SetVisible(true);
    // Adding and deleting rows gives way to selecting them, so the frames never offer both at
    // once.
    for (TFrmRvdbCtrlBtns* f : {&RvdbCtrlBtns_Pat, &RvdbCtrlBtns_Rec}) {
        f->DBCtrlBtn_Insert.SetVisible(false);
        f->DBCtrlBtn_Delete.SetVisible(false);
        f->DBCtrlBtn_DeselectAll.SetVisible(true);
        f->DBCtrlBtn_SelectOne.SetVisible(true);
    }
    RvdbCtrlBtns_Pat.DBCtrlBtn_SelectAll.SetVisible(true);
    // In the frames, only the patients get "select all"; for records the button is kept hidden.
    RvdbCtrlBtns_Rec.DBCtrlBtn_SelectAll.SetVisible(false);
    // Called once the visibility is settled, since the arrangement of a frame depends on which of
    // its buttons show.
    RvdbCtrlBtns_Pat.Arrange();
    RvdbCtrlBtns_Rec.Arrange();
}

// Undoes ShowArchiveMenu control by control. It is also called from btnDBCancelClick without
// checking the mode first.
void TRvSQLiteViewDlg::HideArchiveMenu() {
    ExportMode = false;
    for (ui::TButton* b : {&btnDBCancel, &btnDBImport, &btnShowEditDB, &btnDBOK})
        b->SetEnabled(true);
    PanelArchiveOption.SetVisible(false);
    btnDBArchive.SetCaption("Show Archive Menu");
    PanelGridPatCtrlSelDeSel.SetVisible(false);
    PanelGridRecCtrlSelDeSel.SetVisible(false);
    for (TFrmRvdbCtrlBtns* f : {&RvdbCtrlBtns_Pat, &RvdbCtrlBtns_Rec}) {
        f->DBCtrlBtn_Insert.SetVisible(true);
        f->DBCtrlBtn_Delete.SetVisible(true);
        f->DBCtrlBtn_DeselectAll.SetVisible(false);
        f->DBCtrlBtn_SelectAll.SetVisible(false);
        f->DBCtrlBtn_SelectOne.SetVisible(false);
        f->Arrange();
    }
}

// One button serves both directions: ExportMode tells which way to go, and the two methods change
// the caption to match.
void TRvSQLiteViewDlg::btnDBArchiveClick(ui::TObject*) {
    if (ExportMode)
        HideArchiveMenu();
    else
        ShowArchiveMenu();
    // Sized after the switch, so the tiles fit the present height of the panels around them.
    SizeSelectionPanels();
}

// Gives the tiles three fifths of the panel and leaves two fifths to the navigator above. A height
// of 500 makes a tile panel of 300 with tiles of 100. Rounding down can leave a pixel or two
// unused, as with 503 (301 against 3 * 100), but the tiles never need more than the panel has.
void TRvSQLiteViewDlg::SizeSelectionPanels() {
    const auto size = [](ui::TPanel& ctrl, ui::TPanel& sel,
                         std::initializer_list<ui::TButton*> tiles) {
        const int h = ctrl.Height();
        sel.SetHeight(3 * h / 5);
        for (ui::TButton* t : tiles) t->SetHeight(h / 5);
    };
    size(PanelGridRecCtrl, PanelGridRecCtrlSelDeSel,
         {&btnArchiveSelAllRec, &btnArchiveSelRec, &btnArchiveDeselAllRec});
    size(PanelGridPatCtrl, PanelGridPatCtrlSelDeSel,
         {&btnArchiveSelAllPat, &btnArchiveSelPat, &btnArchiveDeselAllPat});
}
