/*
 * Gives each test a freshly built set of screens, scopes, block file and database on top of the
 * base fixture, and removes them afterwards. SetUp stores the objects in global pointers, creates
 * the forms before the engine is bound to them, and then initialises the screens. The helpers
 * write straight into the engine's three slots, so a test sets probe or curve data first and then
 * calls the screen method that shows it.
 */
#pragma once
// The measurement system with its measurement, comment and status screens and the scope
// navigation, as the start-up builds them.

#include "trx_support.h"
#include "u_blockfile.h"
#include "u_scopes.h"
#include "uc_db.h"
#include "uf_comments.h"
#include "uf_mess.h"
#include "uf_status.h"

class ScreensTest : public TrxTest {
  protected:
    void SetUp() override {
        TrxTest::SetUp();
        make();
        PatDB = new c_trxdb;
        blockfile = new Tblockfile;
        scopes = new Tscopes;
        f_comments = ui::Application::CreateForm<Tf_comments>(nullptr);
        f_mess = ui::Application::CreateForm<Tf_mess>(nullptr);
        f_status = ui::Application::CreateForm<Tf_status>(nullptr);
        bindToScreens();
        // The engine takes the three channel frames of the measurement form here, so that form
        // must already exist.
        trx->init({f_mess->fr_channelmess1, f_mess->fr_channelmess2, f_mess->fr_channelmess3});
        f_mess->Init();
        f_status->init();
        trx->set_size();
        // No board reports an id here, so each slot gets its own index, 0 to 2.
        for (int k = 0; k < 3; ++k) trx->boardchannels[k]->vex->rnr.bid = uint8_t(k);
    }
    void TearDown() override {
        // The forms go before the scopes, block file and database. Each pointer is cleared so no
        // global keeps a freed address.
        ui::Free(f_status);
        f_status = nullptr;
        ui::Free(f_comments);
        f_comments = nullptr;
        ui::Free(f_mess);
        f_mess = nullptr;
        delete scopes;
        scopes = nullptr;
        delete blockfile;
        blockfile = nullptr;
        delete PatDB;
        PatDB = nullptr;
        TrxTest::TearDown();
    }
    r_probe& probe(int slot) { return trx->boardchannels[slot]->vex->rheaderakt.headerprobe; }
    Tvexdatacalc& slot(int k) { return *trx->boardchannels[k]; }
    // The measurement screen at the given size with its frames, as the program shows it.
    void showMeasurementScreen(int width, int height) {
        f_mess->SetBounds(0, 0, width, height);
        f_mess->p_main->SetVisible(true);
        f_mess->p_bleft->SetVisible(true);
        f_mess->p_messen->SetVisible(true);
        f_mess->Show();
        f_mess->FormResize(f_mess);
        f_mess->show_it(f_mess);
    }
    // A loaded measurement of `seconds` seconds: each slot's time array 0, 1, 2, ... with
    // values that tell second and slot apart.
    void loadSeconds(int seconds) {
        // Second 5 of slot 1 holds the count 5 * 10 + 1 = 51 and the flow 0.05; the slot's run sum
        // is 1001.
        trx->allchavar.loaded = true;
        trx->duration = seconds;
        for (int k = 0; k < 3; ++k) {
            Tvexdatacalc& c = slot(k);
            for (size_t i = 0; i < c.vtime.size(); ++i) {
                c.vtime[i] = float(i);
                c.vnum[i] = float(i * 10 + size_t(k));
                c.vflow[i] = float(i) / 100.0f;
            }
            c.rlastruninfo.sum_num = 1000.0f + float(k);
        }
        for (ui::TScope* s : {Tscopes::master(), Tscopes::channelscopes()[0],
                              Tscopes::channelscopes()[1], Tscopes::channelscopes()[2]}) {
            s->XAxis().SetRange(0, seconds);
            s->ZoomReset();
        }
    }
    const std::vector<std::string> logLines() const {
        std::vector<std::string> v;
        for (int i = 0; i < f_mess->Memo_log->Lines().Count(); ++i)
            v.push_back(f_mess->Memo_log->Lines()[i]);
        return v;
    }
};
