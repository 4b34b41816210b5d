#pragma once
// A measurement system object on simulated boards in a run folder of its own, with the
// settings and main forms whose controls it reads.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "boardsim.h"
#include "engineview.h"
#include "fileview.h"
#include "forms.h"
#include "loopview.h"
#include "mv_oreg.h"
#include "mvtools.h"
#include "test_util.h"
#include "trxrb.h"
#include "u_blockfile.h"
#include "u_convert2headervec.h"
#include "u_fileconvert.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"
#include "uf_def.h"
#include "uf_main.h"
#include "uf_message.h"
#include "uf_settings.h"
#include "ut_quen.h"
#include "wait_for.h"

using mvtest::waitFor;

// Boards named as given, in device order (five characters each).
inline std::vector<boardsim::BoardConfig> boardsNamed(const std::vector<std::string>& names) {
    std::vector<boardsim::BoardConfig> v;
    for (size_t i = 0; i < names.size(); ++i) {
        auto c = boardsim::BoardConfig::firmware7(static_cast<int>(i));
        c.name = names[i];
        v.push_back(c);
    }
    return v;
}

// The time-course globals as the process starts (loading a measurement or the settings change
// them for the rest of a run).
struct TimeCourseGlobals {
    int32_t anz = tc_anz, shift = tc_shift, maxanz = tc_maxanz, mean = meandauer;
    void restore() const {
        tc_anz = anz;
        tc_shift = shift;
        tc_maxanz = maxanz;
        meandauer = mean;
    }
};
inline const TimeCourseGlobals startTimeCourse;

class TrxTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        startTimeCourse.restore();
        mvtools::mvtools_init();
        delete mvtools::oreg;
        mvtools::oreg = new oreg_tool(dir.file("tarnex"));
        ut_trx_init();
        mvtools::oreg->programpath = dir.folder();
        f_settings = ui::Application::CreateForm<Tf_settings>(nullptr);
        f_main = ui::Application::CreateForm<Tf_main>(nullptr);
        boardsim::Bench::instance().clear();
    }
    void TearDown() override {
        if (trx) {
            if (trx->allchavar.pavo_running) trx->pavo_stop(true);
            trx->close();
            delete trx;
            trx = nullptr;
        }
        // The screens left hold no freed system.
        bindToScreens();
        ui::Free(f_settings);
        ui::Free(f_main);
        f_settings = nullptr;
        f_main = nullptr;
        delete f_message;
        f_message = nullptr;
        boardsim::Bench::instance().clear();
        UiTest::TearDown();
    }
    // The system on the given boards (none: no board attached).
    TTrx& make(const std::vector<boardsim::BoardConfig>& boards = {}) {
        boardsim::Bench::instance().configure(boards);
        trx = TTrx::create("trx");
        EXPECT_NE(trx, nullptr);
        bindToScreens();
        return *trx;
    }
    // The system and the files there are show on the screens, and the files and the screens
    // that exist work on that system, as at the program's start.
    static void bindToScreens() {
        if (trx) {
            trx->view = engineview();
            trx->draw = loopview();
        }
        if (blockfile) blockfile->set_view(fileview());
        if (fileconvert) fileconvert->set_view(fileview());
        uf_def::bind_engine(trx);
    }
    // Device index of each slot's channel.
    std::vector<int> slotDevices() const {
        std::vector<int> v;
        for (auto* c : trx->boardchannels)
            v.push_back(int(std::find(trx->fchannels.begin(), trx->fchannels.end(), c) -
                            trx->fchannels.begin()));
        return v;
    }
    std::string shownMessage() const {
        return f_message && f_message->Visible() ? f_message->message : std::string();
    }

    // The ring buffer of slot k: records waiting.
    int64_t waiting(int k) const {
        void* h = trx->boardchannels[k]->vex->RB.handle;
        return RB_GetWritingIndex(h) - RB_GetReadingIndex(h);
    }
    // Reads the oldest waiting record of slot k into its channel's buffer.
    bool readRecord(int k) {
        auto& rb = trx->boardchannels[k]->vex->RB;
        int32_t got = 0;
        return RB_Read(rb.handle, rb.buf.data(), int32_t(rb.bytelen), &got) &&
               got == int32_t(rb.bytelen);
    }

    TempDir dir;
};

// Probe number of a decoded frame or record header.
inline int probeNumber(const uint8_t* head) {
    std::array<float, ut_quen::headveclen> v{};
    if (u_convert2headervec::convert2headvec(head, v.data()) != 0) return -1;
    return int(std::lround(v[ut_quen::ENheadvec::bubpro_number]));
}
inline uint32_t frameCounter(const uint8_t* head) {
    return uint32_t(head[3]) << 16 | uint32_t(head[4]) << 8 | head[5];
}
