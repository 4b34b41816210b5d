#pragma once
// The patient and measurement database opened on a file made from the program's schema, in a
// folder of its own, with the record dialogs driven through their forms.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "extctrls.h"
#include "forms.h"
#include "mvvar.h"
#include "sqldb.h"
#include "test_util.h"
#include "uc_db.h"
#include "uf_db.h"
#include "uf_editboth.h"
#include "uf_message.h"
#include "uf_tabboth.h"

inline void writeSchema(const std::string& file) {
    std::ifstream in(std::string(MV_SOURCE_DIR) + "/tarnex/database/TRX.sql");
    std::stringstream schema;
    schema << in.rdbuf();
    sqldb::Database db(file, sqldb::OpenMode::ReadWriteCreate);
    db.executeScript(schema.str());
}

class DbTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        std::filesystem::create_directories(dir.path() / "Database");
        writeSchema(dbfile());
        PatDB = new c_trxdb;
        ASSERT_EQ(PatDB->init(dbfile(), dir.file("Database/Data"), dir.file("Archives")), 0);
        db = PatDB->form();
    }
    void TearDown() override {
        delete PatDB;
        PatDB = nullptr;
        if (f_message) {
            ui::Free(f_message);
            f_message = nullptr;
        }
        mvvar::koenner = false;
        UiTest::TearDown();
    }
    std::string dbfile() const { return dir.file("Database/TRX.rdb"); }
    std::string datadir() const { return dir.file("Database/Data") + "/"; }
    Tf_tabboth& tab() { return *db->f_tabboth; }
    Tf_editboth& edit() { return *db->f_editboth; }

    // Runs the dialog; steps run inside it, on the dialog's message loop, once the table is
    // shown. A dialog the steps leave open is cancelled, so a failed step ends the dialog too.
    int32_t dialog(bool isnew, std::function<void()> steps) {
        ui::TTimer timer(nullptr);
        timer.SetInterval(1);
        timer.OnTimer = [&](ui::TObject*) {
            if (!tab().Visible()) return;
            timer.SetEnabled(false);
            steps();
            if (std::abs(db->fstatus) < 1000) db->show_it(db->fnewrec * 1001);
        };
        timer.SetEnabled(true);
        return isnew ? PatDB->Start() : PatDB->load();
    }
    // Answers the next message window.
    void answer(int result) { ui::Responder::PushResult(result); }
    // The texts of the message windows shown.
    std::vector<std::string> shown() const {
        std::vector<std::string> v;
        for (const auto& d : ui::Responder::Shown()) v.push_back(d.request.text);
        return v;
    }

    // Rows straight from the file.
    sqldb::Rows rows(const std::string& sql, const sqldb::Params& p = {}) {
        sqldb::Database d(dbfile(), sqldb::OpenMode::ReadOnly);
        return d.query(sql, p);
    }
    void exec(const std::string& sql, const sqldb::Params& p = {}) {
        sqldb::Database d(dbfile(), sqldb::OpenMode::ReadWrite);
        d.execute(sql, p);
    }
    void touch(const std::string& name) { std::ofstream(datadir() + name) << "x"; }
    bool exists(const std::string& name) const { return std::filesystem::exists(datadir() + name); }

    TempDir dir;
    Tf_db* db = nullptr;
};

// Another program holding the database file: a process of its own in an exclusive transaction
// until it is let go.
class Holder {
  public:
    explicit Holder(const std::string& file) {
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            try {
                sqldb::Database db(file, sqldb::OpenMode::ReadWrite);
                db.executeScript("BEGIN EXCLUSIVE");
                char c = 1;
                if (::write(up[1], &c, 1) != 1) ::_exit(2);
                (void)!::read(down[0], &c, 1);
                db.executeScript("COMMIT");
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        release_ = down[1];
        char c = 0;
        held_ = ::read(up[0], &c, 1) == 1;
        ::close(up[0]);
    }
    ~Holder() { let_go(); }
    bool held() const { return held_; }
    void let_go() {
        if (release_ >= 0) {
            ::close(release_);
            release_ = -1;
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};
