// The service main form of the SDK: the hidden engine behind the board-operation exports and
// the engineers' service window. It holds the parameter fields of one board parameter set,
// converts them to and from the board parameter arrays, keeps the parameter set file and shows
// the state of boards, probes and communication.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "RvAdvSpinEdit.h"
#include "RvEdit.h"
#include "RvIniFile.h"
#include "comctrls.h"
#include "dialogs.h"
#include "extctrls.h"
#include "forms.h"
#include "menus.h"
#include "stdctrls.h"

class TMainForm : public ui::TForm {
public:
    explicit TMainForm(ui::TComponent* owner);
    ~TMainForm() override;

    // ---- panels ----
    ui::TPanel ToolBar;  // the tool bar row: AdvToolBar, then AdvToolBarExpert right of it
    ui::TToolBar AdvToolBar;
    ui::TToolBar AdvToolBarExpert;
    ui::TStatusBar StatusBar;
    ui::TPanel MainPanel_StandardMode;
    // The blocks of MainPanel_StandardMode beside AdvPanel_Timing.
    ui::TPanel Panel_Gain_Gilter_Board_Param;  // AdvPanel_Gain_Filter above AdvPanel_Board_Parameter
    ui::TPanel PanelDeviceList;                 // devices, general settings, messages
    ui::TPanel Panel_Probe_Info;                // AdvPanel_Probe_Parameter
    ui::TGroupBox AdvPanel_DeviceList;
    ui::TListBox AdvPanel_General_Device_ListBox;
    ui::TGroupBox AdvPanel_General;
    ui::TRadioGroup AdvPanel_General_Signalinput;
    ui::TLabel LabelFileNr;
    TRvEdit General_Filenumber_Byte0;
    TRvAdvSpinEdit General_Filenumber_Byte1;
    TRvAdvSpinEdit General_Filenumber_Byte2;
    ui::TLabel LabelHardwareSelection;
    ui::TComboBox AdvPanel_General_HardwareSelection;
    ui::TRadioGroup AdvPanel_General_Mode;

    ui::TGroupBox AdvPanel_Timing;
    TRvAdvSpinEdit PRF_Time;
    ui::TLabel LabelFreqMHz;
    ui::TComboBox Timing_Freq_MHz;
    ui::TPanel Timing_Panel_Sender_Enabled;
    ui::TCheckBox Timing_Sender_Enabled;
    TRvAdvSpinEdit Timing_Cycles;
    ui::TPanel Timing_Panel_Receiver_Enabled;
    ui::TCheckBox Timing_Receiver_Enabled;
    TRvAdvSpinEdit Timing_Receiver_Start_Time;
    TRvAdvSpinEdit Timing_Receiver_Gate_Size;
    ui::TPanel Timing_Panel_Peak_Detector;
    ui::TCheckBox Timing_Peak_Detector_Enabled;
    TRvAdvSpinEdit Timing_Peak_Detector_Start_Time;
    TRvAdvSpinEdit Timing_Peak_Detector_Gate_Size;

    ui::TGroupBox AdvPanel_Gain_Filter;
    TRvAdvSpinEdit Gain_Filter_Doppler_Gain;
    TRvAdvSpinEdit Gain_Filter_NF_Filter_Freq;
    TRvAdvSpinEdit Gain_Filter_Bubble_HF_Gain;
    TRvAdvSpinEdit Gain_Filter_Reference_HF_Gain;

    ui::TGroupBox AdvPanel_Board_Parameter;
    TRvAdvSpinEdit Board_Parameter_HF_Bub_Gain_Adjust;
    TRvAdvSpinEdit Board_Parameter_HF_Ref_Gain_Adjust;
    TRvAdvSpinEdit Board_Parameter_NF_Gain_Adjust;
    ui::TLabel LabelBoardSN;
    TRvEdit Board_Parameter_SN;
    ui::TLabel LabelHWRev;
    TRvAdvSpinEdit Board_Parameter_Panel_HW_Rev_Byte0;
    TRvAdvSpinEdit Board_Parameter_Panel_HW_Rev_Byte1;

    ui::TGroupBox AdvPanel_Probe_Parameter;
    ui::THtmlLabel HTMLStaticTextProbeStatus;
    ui::TPanel PanelConnector;
    ui::TLabel LabelConnector;
    ui::TRadioButton rbConnector1, rbConnector2, rbConnector3;
    ui::TGroupBox AdvGroupBox_VOKSensor;
    TRvAdvSpinEdit Probe_Parameter_Calib_A;
    TRvAdvSpinEdit Probe_Parameter_Calib_B;
    TRvAdvSpinEdit Probe_Parameter_Number;
    ui::TLabel LabelProbeType;
    ui::TComboBox Probe_Parameter_Probe_Type;
    TRvAdvSpinEdit Probe_Parameter_Serial;
    ui::TRadioGroup Probe_Parameter_Color;
    ui::TGroupBox AdvGroupBox_FlowSensor;
    ui::TEdit Flow_Parameter_Color, Flow_Parameter_Ident, Flow_Parameter_SerialNumber, Flow_Parameter_Size,
        Flow_Parameter_SWVer, Flow_Parameter_HWVer, Flow_Parameter_ATTVer;
    ui::TLabel LabelFlowColor, LabelFlowIdent, LabelFlowSN, LabelFlowSize, LabelFlowSWVer, LabelFlowHWVer,
        LabelFlowATTVer;

    ui::TPanel PanelGeneralErrWarnMsg;
    ui::THtmlLabel GeneralErrWarnMsg;

    // ---- tool bars ----
    ui::TToolButton tbtnScanAndConnect, tbtnVersion, AdvToolBarSeparator1, tbtnOpenParam, tbtnSaveParam,
        AdvToolBarSeparator5, tbtnStartReadingData, tbtnStopReadingData, AdvToolBarSeparator2, tbtnAudioOnUsbLoop,
        tbtnAudioOffUsbLoop, tbtnAudioOnMearingLoop, tbtnAudioOffMearingLoop, AdvToolBarSeparator3, tbtnSetting,
        tbtnDataDiagrams, tbtnHexViewer, tbtnExpertDialog, AdvToolBarSeparator4, tbtnReadBoard, tbtnReadBoardStd,
        tbtnReadProbe, tbtnReadBoardCalib, AdvToolBarSeparator7, tbtnScreenshot, tbtnExit;
    ui::TToolButton tbtnTestFunction, StopDisconnectExit;

    // ---- menu ----
    ui::TMainMenu MainMenu;
    ui::TMenuItem MenuInit, itemMenuScanconnect, itemMenuDisconnect, itemMenuPurge, N1, itemMenuRevision, N5,
        itemMenuExit;
    ui::TMenuItem MenuParameter, itemMenuOpen, itemMenuSave, N3, board, itemMenuWriteboard, itemMenuReadboard,
        itemMenuBoardIdentify, boardstd, itemMenuWriteboardstd, itemMenuReadboardstd, calib, itemMenuWritecalib,
        itemMenuReadcalib, probe, itemMenuWriteprobe, itemMenuReadprobe, itemMenuCheckGainRange, N4,
        itemMenuScreenshot;
    // itemMenuSaveraw and itemMenuLoadraw are never shown and have no handler.
    ui::TMenuItem MenuData, itemMenuStartdata, itemMenuStopdata, itemMenuCvtrawvoBinFile, N2,
        itemMenuFlowSensorAutoAdjust, itemMenuSetWatchDogInterval, iteMenuSendConfigData0x91,
        itemMenuSendExCommand0x90, itemMenuReadHeaderData, N7, itemMenuSaveraw, itemMenuLoadraw, N6,
        itemDataDiagramView, itemMenuRawHeaderHexView, itemMenuDataexplorer, itemMenuSetting;
    ui::TMenuItem itemMenuAbout;

    // ---- non-visual ----
    ui::TOpenDialog OpenDialog;
    ui::TSaveDialog SaveDialog;
    TRvIniFile IniFile;
    ui::TTimer ClockTimer;

    // ---- non-control state ----
    std::ostringstream MsgStream;  // scratch stream for composed messages
    std::string ParamFileName;
    bool FormReady = false;
    bool UpdateEnabled = false;
    uint8_t ConnectedState = 0;
    uint8_t HeaderRequestId = 0;
    int32_t UiModeValue = 0;
    std::vector<uint8_t> SelectedBoards;
    // The board whose probe the probe fields hold (read from it, or edited by the user while it
    // was selected); -1 none. A board write sends the probe fields only to that board.
    int32_t ProbeFieldsBoard = -1;
    int32_t GetParamState = 0;  // 0 none, 3 failed, 4 completed
    int32_t SetParamState = 0;  // 0 none, 1 failed, 2 completed
    std::array<std::string, 3> MsgSlots;
    // Reading-thread hand-over flags, per board; read and written by atomic exchange only.
    std::array<std::atomic<int32_t>, 3> StopFlag{};
    std::array<std::atomic<int32_t>, 3> ThreadEndedFlag{};
    std::atomic<int32_t> AcquisitionFlag{0};
    int32_t LastResult = 0;

    // ---- form ----
    void ConfigByIdentity();
    // Connector buttons by board family: C1 (and C2 for 5 and 7) enabled, C1 selected.
    void ConfigConnectorSelection(int32_t identity);
    void EnableAudioButtons(uint8_t disable);
    void SetLastResult(int32_t code) { LastResult = code; }
    void UpdateAllIfEnabled();
    void RefreshAll(ui::TObject* sender);
    void AdvPanel_General_HardwareSelectionSelect(ui::TObject* sender);
    void FormKeyDown(ui::TObject* sender, uint16_t& key, ui::TShiftState shift);
    void btnExitClick(ui::TObject* sender);
    void FormClose(ui::TObject* sender, ui::TCloseAction& action);
    void FormShow(ui::TObject* sender);
    // The shape of every board-operation handler: identities 1, 4, 6 run the old-protocol
    // routine, 3, 5, 7 the firmware-7 routine; any other identity is refused with a box
    // (unless quiet) and the last result -2798.
    void RunBoardHandler(const std::function<void()>& oldProtocol, const std::function<void()>& stm7);
    static std::string TitleText(const std::string& version, int day, int month, int year, int hour, int minute,
                                 int second);
    void InitRunState();
#if PLOVSET_BUILD
    // Times the making of a new diagram window; the older build's own unit.
    void tbtnTestFunctionClick(ui::TObject* sender);
#else
    void tbtnTestFunctionClick(ui::TObject*) {}
#endif

    // ---- members of the firmware-7 command set and the old-protocol board access ----
#include "ADC_Stm7_members.inc"

    // ---- menu and toolbar commands ----
#include "ADC_menu_members.inc"

    // ---- raw-data reading start and stop, disconnect (ADC_measuring.cpp) ----
    void btnStopReadRawDataClick(ui::TObject* sender);
    void ExeBtnStopClicked();
    // Stops, purges and closes every connected board; device count 0.
    void btnDisconnectClick(ui::TObject* sender);
    void StopReadAndPurge(uint8_t slot, int32_t timeoutMs);
    // Old protocol: the stop request and one read of five frames (announced in the
    // communication log when `announce` is set); firmware 7: PurgeUsb; any other identity: the
    // identity box.
    void PurgeByProtocol(uint8_t slot, int32_t timeoutMs, bool announce);
    void ResetAcquisitionState();
    void ArrangeBoardScopes();

    // ---- parameter set file ----
    void InitIniFile();
    void SetIniDefaults();
    void ReadParamIni();
    void WriteParamIni();
    void btnOpenParamClick(ui::TObject* sender);
    void btnSaveParamClick(ui::TObject* sender);
    void SaveAllSettings();
    static std::string IniNameWithExtension(const std::string& chosen);

    // ---- parameter fields ----
    void GetInputParamFromUiFields();
    void GetAllParamFromUiFields();
    void SetInputParamToUiFields(bool withBoardFields, bool withProbeFields);
    void SetPrfLabelByMode();
    void SetPrfLabelSamplingRate();
    void SetPrfLabelPrt();
    void SetWriteMenuItemsEnabled(bool enable);
    void SetUpdateEnabled(bool enable) { UpdateEnabled = enable; }

    // ---- conversion and refresh cycle ----
    void cvtUiInput2UsbArray();
    void cvtUsbArray2UiInput();
    void UpdateAll();
#if PLOVSET_BUILD
    void InitParameterArrays();
#else
    void BindParameterArrays();
#endif
    static std::string GetParamWarningText(int32_t code);
    static std::string SetParamWarningText(int32_t code);

    // ---- probe and calibration arrays ----
    void GetProbeParamFromUiFields();
    void SetProbeParamToUiFields();
    void GetBoardCalibParamFromUiFields();
    // HF gain adjustment in dB as the 16-bit board form 0..820 (410 at 0 dB).
    static uint16_t HfGainForm(double dB);

    // ---- hardware selection and frequency ----
    void ConfigHwSelection();
    // The fillers of hardware entries 0 to 3, each the one table-driven filler for its entry.
#if PLOVSET_BUILD
    void FillFreqListAll();
    void FillFreqList124();
    void FillFreqListAllCycles125();
    void FillFreqList124Cycles125();
#else
    void FillFreqListAllKeepCycles();
    void FillFreqList124();
    void FillFreqListAll();
    void FillFreqList1248();
#endif
    float GetFrequencyMHz();
    void CheckFrequencyMHz(float code);

    // ---- parameter array trace ----
    void dispVexArray(std::string title);

    // ---- status and communication ----
    void SetStatusPanelText(const std::string& text, int32_t panel);
    void DispStatusMessage(const std::string& text, int32_t error);
    void DispProbeStatus(uint8_t code, bool log);
    void DispConnectErrorBytes(const uint8_t* answer);
    void DispCommStatus(const std::string& text);
    void DispCommStatus(const char* text);
    void DispCommStatusAndPanel(const char* text);
    void LogByteArray(const char* title, const uint8_t* bytes, uint32_t count, bool decimal);
    void LogByteArrayTitled(const std::string& title, const uint8_t* bytes, uint32_t count, bool decimal);
    // Text of a probe status code and whether it shows as an error.
    static std::string ProbeStatusCodeText(uint8_t code, bool& error);
    // A copy of the last probe status text, safe against the reading threads' updates.
    static std::string LastProbeStatusText();

    // ---- flow sensor and refresh after a read ----
    void DispFlowSensorParam();
    // The refresh after a firmware-7 read: from the parameter receive buffer, or from the
    // 256 bytes given.
    void UpdateUiAfterReadParam();
    void UpdateUiAfterReadParam(const uint8_t* received256);

    // ---- error panel, operation errors, UI states ----
    void DispGeneralErrWarnMsg(const std::string& text, int32_t slot, bool error);
    void ClearErrWarnSlot(int32_t slot);
    void DispOperationError(uint8_t board, int32_t code, const std::string& operation);
    void ApplyBoardUiState(int32_t code);
    void UiStateDisconnected();
    void UiStateDisconnectedOnScan() { UiStateDisconnected(); }
    void UiStateDisconnectedAfterFailure() { UiStateDisconnected(); }
    void UiStateDeviceOpen();
    void UiStateConnectedNoParameters();
    void UiStateConnected();
    void UiStateHardwareFault();
    void UiStateBoardsInconsistent();
    void UiStateMeasuring();
    void UiStateMeasurementStopped();
    // The diagram window's rows of the measuring and stopped states, when the window exists.
    void ApplyDiagramWindowState(bool measuring);
    void DisableWriteMenuItems();
    void DisableWriteMenuItemsForBoards() { DisableWriteMenuItems(); }

    // ---- parameter field events ----
    void ParamFieldKeyDown(ui::TObject* sender, uint16_t& key, ui::TShiftState shift);
    void ParamFieldUpDownClick(ui::TObject* sender);
    void MarkProbeFieldsEdited(ui::TObject* sender);
    // The probe fields' values; a host's values that change them count as given for the one
    // selected board.
    std::array<double, 6> ProbeFieldValues() const;
    void MarkProbeFieldsGiven(const std::array<double, 6>& before);
    // Reads the probe of one board into the probe fields (the selection is kept); true when read.
    bool ReadProbeFieldsOf(uint8_t board);
    void Timing_Freq_MHzSelect(ui::TObject* sender);
    void Timing_Sender_EnabledClick(ui::TObject* sender);
    void Timing_Receiver_EnabledClick(ui::TObject* sender);
    void Timing_Peak_Detector_EnabledClick(ui::TObject* sender);
    void GeneralErrWarnMsgDblClick(ui::TObject* sender);
    void DispTimingChart();

    // The spin fields of the parameter set.
    std::vector<TRvAdvSpinEdit*> SpinFields();

private:
    void BuildControls();
    void BuildToolBars();
    void SetToolImages();  // the buttons' pictures
    void BuildMenu();
    void BindEvents();
    void TraceInfo(const std::string& tag, const std::string& text);
    // Sender mode, frequency list and cycle maximum of a hardware entry.
    void FillFreqListForEntry(int entry);
};

// The one service main form; null before the SDK's windows are created and after they are
// destroyed.
extern TMainForm* MainForm;

inline constexpr const char* kQurimCaption = "!!!Qurim Exception!!!";
// One blank, "Undefined STM version identity: " and the identity.
std::string UndefinedIdentityText(int32_t identity);
