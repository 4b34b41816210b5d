#pragma once
// The SDK's windows made in the test's own folder (the parameter set file lies there), with the
// scripted dialog responder and the captured trace of the SDK fixture.

#include <filesystem>
#include <string>
#include <vector>

#include "ADC.h"
#include "ADC_detail.h"
#include "Globalvariables.h"
#include "SdkWindows.h"
#include "sdk_fixture.h"

class FormTest : public SdkBoards {
  protected:
    void SetUp() override {
        SdkBoards::SetUp();
        Globalvariables::FirmwareIdentity = 5;
        adc::HostFolderOverride() = dir_;
        if (createWindows) create();
    }
    void TearDown() override {
        DestroySdkWindows();
        adc::HostFolderOverride().clear();
        SdkBoards::TearDown();
    }
    void create() {
        CreateSdkWindows();
        ASSERT_NE(MainForm, nullptr);
    }
    // Destroys and creates the windows again, as DSK_Deinit and DSK_Init do.
    void recreate() {
        DestroySdkWindows();
        create();
    }
    TMainForm& form() { return *MainForm; }
    std::string iniPath() const { return dir_ + "/" + sdktraits::kIniFile; }
    U_vextypes::ftrans_arr& f() { return *Globalvariables::ftrans_arr_ref; }
    U_vextypes::para_arr& p() { return *Globalvariables::para_arr_ref; }
    U_vextypes::calib_arr& c() { return *Globalvariables::calib_arr_ref; }
    // Message dialogs and boxes shown since the last call.
    std::vector<ui::DialogRecord> takeDialogs() {
        auto all = ui::Responder::Shown();
        std::vector<ui::DialogRecord> out(all.begin() + static_cast<long>(seen_), all.end());
        seen_ = all.size();
        return out;
    }
    void forgetDialogs() { seen_ = ui::Responder::Shown().size(); }

    bool createWindows = true;
    size_t seen_ = 0;
};

// The windows with the quiet flag off: boxes and dialogs show (the responder answers them).
class LoudFormTest : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        Globalvariables::QuietFlag = false;
    }
    void TearDown() override {
        Globalvariables::QuietFlag = true;
        FormTest::TearDown();
    }
};
