// Patient search and the life cycle of the patient and record rows.
#include <ctime>

#include "RvSQLiteViewDlg.h"
#include "dbl_module.h"

namespace {

std::string FormatAt(const char* format, std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char buffer[128] = {};
    if (std::strftime(buffer, sizeof buffer, format, &local) == 0) buffer[0] = '\0';
    return buffer;
}

bool ParseInt(const std::string& text, long long& value) {
    try {
        size_t used = 0;
        value = std::stoll(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

}  // namespace

// ---- search

void TRvSQLiteViewDlg::EditSearchChange(ui::TObject*) {
    const std::string text = EditSearch.Text();
    if (text.empty()) return;
    std::string condition;
    sqldb::Params values;
    for (const char* column : {"PID", "NAME", "DATEBIRTH", "SEX", "IDENT", "DIAGNOSIS"}) {
        condition += (condition.empty() ? "" : " OR ") + sqldb::quoteIdentifier(column) + " LIKE ?";
        values.push_back(text + "%");
    }
    QueryPatients(condition, values);
    tabPat.Last();
    CurrentPid = GetPatientPid();
}

void TRvSQLiteViewDlg::QueryPatients(const std::string& condition, const sqldb::Params& values) {
    tabPat.SetFilter(condition, values);
    if (!tabPat.Active())
        tabPat.Open();
    else
        tabPat.Refresh();
    tabPat.Last();
}

// ---- made texts

std::string TRvSQLiteViewDlg::MakeTime(const char* format) {
    dbl::FormatLocalTime(format, TimeText);
    return TimeText;
}

std::string TRvSQLiteViewDlg::NewPid() {
    char serial[16];
    std::snprintf(serial, sizeof serial, "%08X", dbl::VolumeSerial());
    // A PID the table holds already takes the next free second.
    for (std::time_t t = std::time(nullptr);; ++t) {
        const std::string pid = "PID" + FormatAt("%Y%m%d-%H-%M-%S", t) + serial;
        if (LiteConnection.scalar(
                "SELECT count(*) FROM " + Quoted(PatientTableName) + " WHERE \"PID\" = ?", {pid}) ==
            "0")
            return pid;
    }
}

int TRvSQLiteViewDlg::LastNumber(const std::string& pid) {
    // The largest integer number of the patient's records, whatever the rows' order.
    long long n = 0;
    auto st = LiteConnection.prepare("SELECT \"NUMBER\" FROM " + Quoted(RecordTableName) +
                                     " WHERE \"PID\" = ?");
    st.bind(1, pid);
    while (st.step()) {
        long long v = 0;
        if (ParseInt(st.text(0), v) && v > n) n = v;
    }
    return static_cast<int>(n);
}

int64_t TRvSQLiteViewDlg::InsertRecordRow(const std::string& pid, const std::string& mid,
                                          int number) {
    const std::string date = MakeTime("%d-%m-%y %H:%M:%S");
    const std::string path = dbl::State().SourceFilesFolder + "/" + pid + "_" + mid;
    ExecSql("INSERT INTO " + Quoted(RecordTableName) +
                " (\"EXPORT\", \"MID\", \"NUMBER\", \"DATE\", \"OBSERVER\", \"IDENT\", \"NOTE\", "
                "\"PID\", \"PATH\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {std::string("-1"), mid, std::to_string(number), date, std::string(), date,
             std::string(), pid, path});
    return LiteConnection.lastInsertRowid();
}

// ---- rows

void TRvSQLiteViewDlg::InsertNewPatient() {
    CurrentPid = NewPid();
    const std::string name = "name " + MakeTime("%y%m%d-%H%M%S");
    const std::string birth = MakeTime("%d-%m-%y");
    ExecSql(
        "INSERT INTO " + Quoted(PatientTableName) +
            " (\"EXPORT\", \"PID\", \"NAME\", \"DATEBIRTH\", \"SEX\", \"IDENT\", \"DIAGNOSIS\") "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {std::string("-1"), CurrentPid, name, birth, std::string(), std::string(), std::string()});
    tabPat.Refresh();
    tabPat.Last();
    PatBookmark = tabPat.GetBookmark();
    RecBookmark = tabRec.GetBookmark();
}

namespace {

// A MID the record table holds already takes the next free second.
std::string FreeMid(sqldb::Database& db, const std::string& quotedTable) {
    for (std::time_t t = std::time(nullptr);; ++t) {
        const std::string mid = "MID" + FormatAt("%Y%m%d-%H-%M-%S", t);
        if (db.scalar("SELECT count(*) FROM " + quotedTable + " WHERE \"MID\" = ?", {mid}) == "0")
            return mid;
    }
}

}  // namespace

void TRvSQLiteViewDlg::InsertNewRecord() {
    CurrentPid = GetPatientPid();
    NewMid = FreeMid(LiteConnection, Quoted(RecordTableName));
    tabRec.Last();
    const int n = LastNumber(CurrentPid);
    const int64_t row = InsertRecordRow(CurrentPid, NewMid, n + 1);
    tabRec.Refresh();
    // The new row, wherever the table's order puts it ("10" sorts before "9" as text).
    tabRec.Last();
    tabRec.GotoBookmark(row);
    PatBookmark = tabPat.GetBookmark();
    RecBookmark = tabRec.GetBookmark();
}

void TRvSQLiteViewDlg::RenewOnlineRecord() {
    if (!OnlineMode) return;
    DiscardNewRecords();
    CurrentPid = GetPatientPid();
    NewMid = FreeMid(LiteConnection, Quoted(RecordTableName));
    tabRec.Last();
    const int64_t row = InsertRecordRow(CurrentPid, NewMid, LastNumber(CurrentPid) + 1);
    tabRec.Refresh();
    tabRec.Last();
    tabRec.GotoBookmark(row);
}

void TRvSQLiteViewDlg::CreateRecordRow(const std::string& pid, const std::string& mid) {
    tabPat.Last();
    tabRec.Last();
    CurrentPid = !pid.empty() ? pid : GetPatientPid();
    NewMid = FreeMid(LiteConnection, Quoted(RecordTableName));
    const int n = LastNumber(CurrentPid);
    if (!mid.empty()) NewMid = mid;
    InsertRecordRow(CurrentPid, NewMid, n);
}

void TRvSQLiteViewDlg::CreateNewRows(const std::vector<std::string>& t) {
    QueryPatients("EXISTS (SELECT 1 FROM " + Quoted(PatientTableName) + " WHERE \"PID\" = ?)",
                  {t.at(1)});
    tabPat.Refresh();
    if (tabPat.IsEmpty())
        ExecSql("INSERT INTO " + Quoted(PatientTableName) +
                    " (\"EXPORT\", \"PID\", \"NAME\", \"DATEBIRTH\", \"SEX\", \"IDENT\", "
                    "\"DIAGNOSIS\") "
                    "VALUES (?, ?, ?, ?, ?, ?, ?)",
                {t[0], t[1], t[2], t[3], t[4], t[5], t[6]});
    ExecSql("INSERT INTO " + Quoted(RecordTableName) +
                " (\"EXPORT\", \"MID\", \"NUMBER\", \"DATE\", \"OBSERVER\", \"IDENT\", \"NOTE\", "
                "\"PID\", \"PATH\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {t[7], t[8], t[9], t[10], t[11], t[12], t[13], t[14], t[15]});
}

void TRvSQLiteViewDlg::DiscardNewRecords() {
    try {
        ExecSql("DELETE FROM " + Quoted(RecordTableName) + " WHERE \"EXPORT\" = ?",
                {std::string("-1")});
        tabRec.Refresh();
        tabRec.Last();
    } catch (...) {
        // The clean-up never stops the operation that asked for it.
    }
}

void TRvSQLiteViewDlg::ConfirmNewRecords() {
    ExecSql("UPDATE " + Quoted(RecordTableName) + " SET \"EXPORT\" = ? WHERE \"EXPORT\" = ?",
            {std::string("0"), std::string("-1")});
    tabRec.Refresh();
}

void TRvSQLiteViewDlg::ResetExportMarks() {
    ExecSql("UPDATE " + Quoted(PatientTableName) + " SET \"EXPORT\" = ?", {std::string("0")});
    ExecSql("UPDATE " + Quoted(RecordTableName) + " SET \"EXPORT\" = ?", {std::string("0")});
    tabPat.Refresh();
    tabRec.Refresh();
}

void TRvSQLiteViewDlg::btnDBPatInsertClick(ui::TObject*) {
    DiscardNewRecords();
    InsertNewPatient();
    InsertNewRecord();
}

void TRvSQLiteViewDlg::btnDBRecInsertClick(ui::TObject*) {
    InsertNewRecord();
}

void TRvSQLiteViewDlg::btnDBPatDeleteClick(ui::TObject*) {
    if (ui::MessageDlg("Delete the selected patient and its ALL measurements?", ui::mtConfirmation,
                       ui::mbYesNo) != ui::mrYes)
        return;
    if (tabPat.RecNo() < 0) return;
    PatBookmark = tabPat.GetBookmark();
    CurrentPid = GetPatientPid();
    const auto& state = dbl::State();
    const int mid = tabRec.FieldIndex("MID");
    for (int r = 0; r < tabRec.RecordCount(); ++r) {
        DeleteMid = tabRec.Cell(r, mid);
        dbl::DeleteRecordFiles(state.SourceFilesFolder, CurrentPid, DeleteMid);
    }
    if (state.HostCallback) state.HostCallback(1, CurrentPid.c_str(), "*");
    ExecSql("DELETE FROM " + Quoted(RecordTableName) + " WHERE \"PID\" = ?", {CurrentPid});
    ExecSql("DELETE FROM " + Quoted(PatientTableName) + " WHERE \"PID\" = ?", {CurrentPid});
    tabPat.Refresh();
    tabPat.Last();
    if (OnlineMode && tabPat.RecNo() >= 0) InsertNewRecord();
    tabPat.Refresh();
    tabRec.Refresh();
    if (tabPat.BookmarkValid(PatBookmark)) tabPat.GotoBookmark(PatBookmark);
}

void TRvSQLiteViewDlg::btnDBRecDeleteClick(ui::TObject*) {
    if (ui::MessageDlg("Delete the selected measurement??", ui::mtConfirmation, ui::mbYesNo) !=
        ui::mrYes)
        return;
    if (tabRec.RecNo() < 0) return;
    RecBookmark = tabRec.GetBookmark();
    CurrentPid = GetPatientPid();
    DeleteMid = GetRecordMid();
    const auto& state = dbl::State();
    dbl::DeleteRecordFiles(state.SourceFilesFolder, CurrentPid, DeleteMid);
    if (state.HostCallback) state.HostCallback(2, CurrentPid.c_str(), DeleteMid.c_str());
    ExecSql("DELETE FROM " + Quoted(RecordTableName) + " WHERE \"PID\" = ? AND \"MID\" = ?",
            {CurrentPid, DeleteMid});
    tabRec.Refresh();
    tabPat.Refresh();
    if (tabRec.BookmarkValid(RecBookmark)) tabRec.GotoBookmark(RecBookmark);
}

void TRvSQLiteViewDlg::DeleteLastRecord() {
    tabRec.Last();
    if (tabRec.RecNo() < 0) return;  // no record: nothing deleted, nobody told
    const std::string mid = GetRecordMid();
    const std::string pid = tabRec.FieldText("PID");
    ExecSql("DELETE FROM " + Quoted(RecordTableName) + " WHERE \"PID\" = ? AND \"MID\" = ?",
            {pid, mid});
    if (const auto cb = dbl::State().HostCallback) cb(2, "*", mid.c_str());
}

void TRvSQLiteViewDlg::ExecSql(const std::string& statement, const sqldb::Params& values) {
    LiteConnection.execute(statement, values);
}
