#pragma once
// TCtrlPanelDlg: the service window's control panel. Its check boxes and edits are the live
// store of the settings that the rest of the SDK reads (USB time-out, display switches,
// simulation, refresh rate); they are kept in the section "ControlPanel" of the SDK's
// settings file.

#include <cstdint>
#include <mutex>
#include <string>

#include "RvIniFile.h"
#include "sdk_traits.h"
#include "ui.h"

class TCtrlPanelDlg : public ui::TForm {
  public:
    explicit TCtrlPanelDlg(ui::TComponent* owner);
    ~TCtrlPanelDlg() override;

    // ---- controls ----
    ui::TPageControl PageControlPanel{this};
    ui::TTabSheet TabSheetRawSignalSetting{this};
    ui::TTabSheet TabSheetBubbleCounterSetting{this};
    ui::TTabSheet ExpertSetting{this};
    ui::TPanel BottomPanel{this};
    ui::TButton btnCtrlPanelOK{this};
    ui::TButton btnCancel{this};
    ui::TButton HelpBtn{this};

    // "Visualisation Setting"
    ui::TScrollBox ScrollBoxVisualisation{this};
    ui::TPanel ClearLogPanel{this};
    ui::TCheckBox checkbox_max_lines_for_clear_log{this};
    ui::TEdit edit_max_lines_for_clear_log{this};
    ui::TCheckBox ShowVok1{this};
    ui::TCheckBox ShowVok2{this};
    ui::TCheckBox ShowVok3{this};
    ui::TCheckBox CalculateAndShowRawDataStatistics{this};
    ui::TCheckBox show_convert_dlgmsg{this};
    ui::TCheckBox show_connection_msg{this};
    ui::TCheckBox ShowVss{this};
    ui::TCheckBox ShowStmProgramStatus{this};
    ui::TCheckBox ShowBoardSynchTime{this};
    ui::TCheckBox ShowProbeTemp{this};
    ui::TCheckBox ShowProbeStatus{this};
    ui::TCheckBox ShowHardwareTimeStamp{this};
    ui::TCheckBox ShowFullDeviceDescription{this};
    ui::TCheckBox ShowIQWithBaseline{this};
    ui::TCheckBox ShowHexHeaderWhileReading{this};
    ui::TCheckBox ShowAudioStatus{this};
    ui::TCheckBox ShowBoardTemperature{this};
    ui::TCheckBox showFlowErrCodes{this};
    ui::TCheckBox cvtFlow2MlperMin{this};
#if !PLOVSET_BUILD
    // The older build has neither the separator choice nor the display refresh rate.
    ui::TCheckBox use_comma_as_decimal_separator{this};
    ui::TPanel PanelRefreshTimesPerSec{this};
    ui::TLabel LabelRefresh{this};
    ui::TEdit edt_refresh_nframe_per_sec{this};
#endif

    // "Algorithm Setting"
    ui::TPanel PanelHwSim{this};
    ui::TCheckBox cbHwSimulation{this};
    ui::TEdit EditHwSim{this};
    ui::TPanel PanelWaittime{this};
    ui::TEdit edit_waittime_write_read{this};
    ui::TPanel PanelTimeout{this};
    ui::TEdit edit_usb_time_out{this};
    ui::TGroupBox SimulatedMeasuringParameter{this};
    // The check box in the group's caption; unchecked it disables the group's edits.
    ui::TCheckBox SimulatedMeasuringParameterCheckBox{this};
    ui::TLabel LabelSimParamAmpl{this};
    ui::TEdit EditSimParamAmpl{this};
    ui::TLabel LabelSimParamSlope{this};
    ui::TEdit EditSimParamSlope{this};
    ui::TLabel LabelSimParamBubFreq{this};
    ui::TEdit EditSimParamBubFreq{this};
    ui::TLabel LabelSimParamDoppFreq{this};
    ui::TEdit EditSimParamDoppFreq{this};

    // "Expert Setting" (tab hidden)
    ui::TCheckBox ExecuteBubbleCounterAlgorithm{this};
    ui::TCheckBox cbSaveRawData{this};
    ui::TCheckBox CalculatePlotTCAndHist{this};

    ui::TSaveDialog SaveDialog{this};

    // The panel's store: its own component at first, then the main form's.
    TRvIniFile* IniFile = nullptr;

    // ---- operations ----
    void ReadSettings();
    // Raises the platform's conversion error at the first edit that holds no whole number.
    void WriteSettings();
    void ConfigByIdentity();
    static void SetBoardPanelChecks(int32_t count);
#if !PLOVSET_BUILD
    int32_t GetRefreshFramesPerSec();
#endif
    void ApplySettings();
    bool CheckSimulatedMeasuringParams();
    void DispSimulatedHwNr();

    // The text of edit_usb_time_out, readable from any thread.
    std::string UsbTimeoutText() const;

    // ---- handlers ----
    void btnCtrlPanelOKClick(ui::TObject* sender);
    void FormClose(ui::TObject* sender, ui::TCloseAction& action);
    void cbHwSimulationClick(ui::TObject* sender);
    void SimulatedMeasuringParameterCheckBoxClick(ui::TObject* sender);
    void cbSaveRawDataClick(ui::TObject* sender);
    void checkbox_max_lines_for_clear_logClick(ui::TObject* sender);

  private:
    void Build();
    TRvIniFile ownIniFile_{this};
    mutable std::mutex timeoutLock_;
    std::string timeoutText_;
};

// The one control panel; null before the SDK's windows exist and after they are freed.
extern TCtrlPanelDlg* CtrlPanelDlg;
