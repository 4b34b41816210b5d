#pragma once
// The whole program started and closed in a run folder of its own, on simulated boards
// through the real transport, with a database made from the schema the program expects.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "boardsim.h"
#include "forms.h"
#include "mv_oreg.h"
#include "mvtools.h"
#include "mvvar.h"
#include "sqldb.h"
#include "sys.h"
#include "tarnex_start.h"
#include "test_util.h"
#include "u_secrets.h"
#include "uc_db.h"
#include "uc_trx.h"
#include "uf_def.h"
#include "uf_main.h"
#include "uf_message.h"
#include "uf_sysinfo.h"
#include "ut_trx.h"

// Writes the program's empty database from the schema of the source tree.
inline void writeDatabase(const std::string& file) {
    std::ifstream in(std::string(MV_SOURCE_DIR) + "/tarnex/database/TRX.sql");
    std::stringstream schema;
    schema << in.rdbuf();
    sqldb::Database db(file, sqldb::OpenMode::ReadWriteCreate);
    db.executeScript(schema.str());
}

class ShellTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        std::filesystem::create_directories(dir.path() / "Database");
        writeDatabase(dir.file("Database/TRX.rdb"));
        std::filesystem::create_directories(dir.path() / "locks");
        sys::InstanceLock::setFolder(dir.path() / "locks");
        u_secrets::set_folder(dir.folder() + "secrets");
        boardsim::Bench::instance().configureDefault(3);
        useSettings();
    }
    void TearDown() override {
        if (f_main) closeProgram();
        mvtools::release_doppelstart();
        mvvar::koenner = false;
        ui::Application::ResetTerminated();
        boardsim::Bench::instance().clear();
        u_secrets::set_folder("");
        sys::InstanceLock::setFolder({});
        UiTest::TearDown();
    }
    // The settings of this run folder (a program run reads them anew).
    void useSettings() {
        mvtools::mvtools_init();
        delete mvtools::oreg;
        mvtools::oreg = new oreg_tool(dir.file("tarnex"));
        mvtools::oreg->programpath = dir.folder();
    }
    // Start-up to the message loop; 0 when the program is ready.
    int32_t startProgram() {
        ui::Application::ResetTerminated();
        return tarnex_start::startup();
    }
    // The main form's close (the program's shutdown); true when it went through.
    bool closeProgram() {
        uf_def::set_closed_through(false);
        f_main->Close();
        ui::Application::ProcessMessages();
        const bool through = uf_def::closed_through();
        if (through) mvtools::release_doppelstart();
        return through;
    }
    int storedStartCounts() {
        useSettings();
        mvtools::oreg->auto_open();
        const int v = mvtools::oreg->reg->ReadInteger("def", "f_def_StartCounts", -1);
        mvtools::oreg->free();
        return v;
    }
    std::vector<ui::DialogRecord> messages() const { return ui::Responder::Shown(); }

    TempDir dir;
};
