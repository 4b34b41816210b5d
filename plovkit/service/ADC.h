// The service main form of the SDK: the hidden engine behind the board-operation exports and
// the engineers' service window. It holds the parameter fields of one board parameter set,
// converts them to and from the board parameter arrays, keeps the parameter set file and shows
// the state of boards, probes and communication.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "QurimBox.h"
#include "RvAdvSpinEdit.h"
#include "RvEdit.h"
#include "RvIniFile.h"
#include "board_exchanges.h"
#include "board_scan.h"
#include "comctrls.h"
#include "dialogs.h"
#include "extctrls.h"
#include "forms.h"
#include "menus.h"
#include "stdctrls.h"

namespace Globalvariables {
struct OldProbeAnswer;
}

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
    ui::TPanel
        Panel_Gain_Gilter_Board_Param;  // AdvPanel_Gain_Filter above AdvPanel_Board_Parameter
    ui::TPanel PanelDeviceList;         // devices, general settings, messages
    ui::TPanel Panel_Probe_Info;        // AdvPanel_Probe_Parameter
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
    ui::TEdit Flow_Parameter_Color, Flow_Parameter_Ident, Flow_Parameter_SerialNumber,
        Flow_Parameter_Size, Flow_Parameter_SWVer, Flow_Parameter_HWVer, Flow_Parameter_ATTVer;
    ui::TLabel LabelFlowColor, LabelFlowIdent, LabelFlowSN, LabelFlowSize, LabelFlowSWVer,
        LabelFlowHWVer, LabelFlowATTVer;

    ui::TPanel PanelGeneralErrWarnMsg;
    ui::THtmlLabel GeneralErrWarnMsg;

    // ---- tool bars ----
    ui::TToolButton tbtnScanAndConnect, tbtnVersion, AdvToolBarSeparator1, tbtnOpenParam,
        tbtnSaveParam, AdvToolBarSeparator5, tbtnStartReadingData, tbtnStopReadingData,
        AdvToolBarSeparator2, tbtnAudioOnUsbLoop, tbtnAudioOffUsbLoop, tbtnAudioOnMearingLoop,
        tbtnAudioOffMearingLoop, AdvToolBarSeparator3, tbtnSetting, tbtnDataDiagrams, tbtnHexViewer,
        tbtnExpertDialog, AdvToolBarSeparator4, tbtnReadBoard, tbtnReadBoardStd, tbtnReadProbe,
        tbtnReadBoardCalib, AdvToolBarSeparator7, tbtnScreenshot, tbtnExit;
    ui::TToolButton tbtnTestFunction, StopDisconnectExit;

    // ---- menu ----
    ui::TMainMenu MainMenu;
    ui::TMenuItem MenuInit, itemMenuScanconnect, itemMenuDisconnect, itemMenuPurge, N1,
        itemMenuRevision, N5, itemMenuExit;
    ui::TMenuItem MenuParameter, itemMenuOpen, itemMenuSave, N3, board, itemMenuWriteboard,
        itemMenuReadboard, itemMenuBoardIdentify, boardstd, itemMenuWriteboardstd,
        itemMenuReadboardstd, calib, itemMenuWritecalib, itemMenuReadcalib, probe,
        itemMenuWriteprobe, itemMenuReadprobe, itemMenuCheckGainRange, N4, itemMenuScreenshot;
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
    // The board whose values a group of parameter fields (indices first..last) holds: read from
    // it, or edited by the user while it was selected (`board`, -1 none); and since then each
    // field a host gave for a board, for itself alone. Setting `board` drops those.
    template <int32_t first, int32_t last>
    struct FieldsOwner {
        int32_t board = -1;
        std::array<int32_t, static_cast<size_t>(last - first + 1)> given;
        FieldsOwner() { given.fill(-1); }
        FieldsOwner& operator=(int32_t b) {
            board = b;
            given.fill(-1);
            return *this;
        }
        operator int32_t() const { return board; }
        static bool Covers(int32_t index) { return index >= first && index <= last; }
        void Give(int32_t index, int32_t b) {
            if (Covers(index)) given[static_cast<size_t>(index - first)] = b;
        }
        // Field `index` holds a value read from board `b` or given for it.
        bool Holds(int32_t index, int32_t b) const {
            return b >= 0 && (board == b || given[static_cast<size_t>(index - first)] == b);
        }
        bool HoldsAll(int32_t b) const {
            for (int32_t i = first; i <= last; ++i)
                if (!Holds(i, b)) return false;
            return true;
        }
    };
    // The probe fields (20..25): a board write sends them only to their board.
    FieldsOwner<20, 25> ProbeFieldsBoard;
    // The board part of the parameter fields (0..19) and the calibration fields (26..38).
    FieldsOwner<0, 19> BoardFieldsBoard;
    FieldsOwner<26, 38> CalibFieldsBoard;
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
    void RunBoardHandler(const std::function<void()>& oldProtocol,
                         const std::function<void()>& stm7);
    static std::string TitleText(const std::string& version, int day, int month, int year, int hour,
                                 int minute, int second);
    void InitRunState();
#if PLOVSET_BUILD
    // Times the making of a new diagram window; the older build's own unit.
    void tbtnTestFunctionClick(ui::TObject* sender);
#else
    void tbtnTestFunctionClick(ui::TObject*) {}
#endif

    // ---- members of the firmware-7 command set and the old-protocol board access ----
    // A device handle is spelled `struct LvxDevice_*`, the type behind linkvex.h's RvUSB_Device.

    // What the form shows around one whole board exchange that its command or an export runs
    // in the core: with `slot` set (the board's slot, or the slots of every board), the opening
    // was shown, the steps go to `sink` and the outcome to `close`; without it the form refused
    // before anything was sent. `held` lasts as long as the exchange needs the frame processing
    // held. `Result` is what the exchange returns.
    template <class Result, class Slot = Globalvariables::DeviceSlot>
    struct ShownExchangeOf {
        Slot* slot = nullptr;
        boardcore::StepSink sink;
        std::function<void(const Result&)> close;
        std::shared_ptr<void> held;
        // The exchange run between the opening and the close, its result handed on; nothing
        // after a refusal.
        template <class Exchange>
        std::optional<Result> Run(Exchange&& exchange) const {
            if (!slot) return std::nullopt;
            Result r = exchange(*slot, sink);
            close(r);
            return r;
        }
    };
    using ShownExchange = ShownExchangeOf<boardcore::ExchangeResult>;
    using ShownOldRead = ShownExchangeOf<boardcore::OldReadResult>;
    // The scan and the disconnect, exchanges with every board.
    using ShownScan = ShownExchangeOf<boardcore::ScanResult, boardcore::BoardSlots>;
    using ShownDisconnect = ShownExchangeOf<boardcore::ExchangeResult, boardcore::BoardSlots>;

    // ---- firmware-7 command set (ADC_Stm7.cpp) ----
    // 16-bit sum of para_arr; its high and low byte go to bytes 52 and 53.
    static uint16_t BoardChecksum();
    // The unsigned 16-bit sum of the 31 calibration bytes.
    static uint16_t CalibChecksum(const uint8_t* calib);
    // The firmware-7 board or standard set read of the selected board.
    ShownExchange ShowBoardRead();
    void DoReadBoardParamStm7(uint8_t standardSet);
    // The firmware-7 connect of the board of `handle`: its slot (none for a handle of no slot,
    // which fails with SDK_ERR_CONNECT), the core's exchange, and what the form takes of its
    // result.
    Globalvariables::DeviceSlot* ConnectSlotStm7(struct LvxDevice_* handle);
    int32_t TakeConnectStm7(Globalvariables::DeviceSlot& slot, const boardcore::ConnectResult& r);
    int32_t DoConnectStm7(struct LvxDevice_* handle);
    // The firmware-7 board or standard set write to `board`, of the fields taken into the
    // parameter array by the opening. When the probe fields do not belong to that board, the
    // opening first reads its probe by connector, each connector by `readProbe`, keeping the
    // window's board part; it refuses the write when that read fails.
    ShownExchange ShowBoardWriteStm7(uint8_t board);
    void DoWriteSingleBoardStm7(uint8_t board, bool standardSet);
    ShownExchange ShowWatchdogInterval(struct LvxDevice_* handle);
    void SetWatchDogInterval(struct LvxDevice_* handle, uint16_t interval);
    // Audio on the selected board; `loop` is the measuring-loop request.
    ShownExchange ShowAudio(bool on, bool loop);
    void SetAudio(bool on, bool loop);
    // The firmware-7 calibration read of the selected board (each build its own); the write sends
    // the record of the fields, taken into the calibration array by the opening.
    ShownExchange ShowCalibRead();
    ShownExchange ShowCalibWrite();
#if PLOVSET_BUILD
    // The older build's take of the board's calibration block into the fields.
    void TakeCalibration(Globalvariables::DeviceSlot& slot);
#endif
    void DoReadCalibStm7();
    void DoWriteCalibStm7();
    // The firmware-7 probe read of the selected board.
    ShownExchange ShowProbeReadStm7();
    void DoReadProbeParamStm7();
    // The firmware-7 probe write to the selected board, of the fields taken into the parameter
    // array by the opening.
    ShownExchange ShowProbeWriteStm7();
    void DoWriteProbeParamStm7();
    // Step (1) of the firmware-7 exchange: the one selected board, or -1 after the refusal.
    int32_t SelectedBoardOrRefuse(const char* selectionText);

    // ---- old protocol (ADC_BackwardLT66.cpp) ----
    // The older boards' board set read of the selected board: the board read, which the probe
    // answers. When the probe's status asks for the board's parameter block, the close sets
    // `block` to the block's read, to be run next (`block` outlasts the close).
    ShownOldRead ShowOldBoardRead(std::optional<ShownOldRead>& block);
    ShownOldRead ShowOldParameterBlockRead(Globalvariables::DeviceSlot& slot, uint8_t status);
    void DoReadBoardParamLT66();
    // Takes in the answer to a read request: 1 a full block, 0 a short probe status answer,
    // -1 an answer that is neither (nothing is changed then).
    int32_t ProcessProbeParamLT66(const Globalvariables::OldProbeAnswer& answer);
    // The older boards' probe read of the selected board; the exchange takes the USB time-out,
    // which is logged, as its confirmation's time-out.
    ShownOldRead ShowOldProbeRead();
    void DoReadProbeParamLT66();

    // ---- probe read by connector (ADC_Kelvra.cpp; the older build's read has its own unit) ----
    // Each build its own choice of connectors, records and group boxes.
    void DoReadProbeParamKelvra();
    // The steps of the reads by connector: the firmware-7 probe read of connector 1 or 2, and
    // the probe group boxes for what that connector's read found.
    ShownExchange ShowProbeReadOfConnector(int connector);
    void ReadProbeOfConnector(int connector);
    void ShowSensorBoxesOfConnector(int connector);

    // ---- board parameter reads and writes of the form (ADC_BoardRW.cpp) ----
    // The buttons run the commands below, which the board exports run too: on the selected
    // board (boards, for the board writes), with the values of the form's fields.
    void btnReadBoardParamClick(ui::TObject* sender);
    void btnReadBoardStdParamClick(ui::TObject* sender);
    void btnReadProbeParamClick(ui::TObject* sender);
    void ReadBoardParams(bool standardSet);
    void ReadProbeParams();
    // The older boards' standard set read of the selected board.
    ShownOldRead ShowOldStandardRead();
    void DoReadBoardParamStd();
    void btnWriteBoardParamClick(ui::TObject* sender);
    void btnWriteBoardStdParamClick(ui::TObject* sender);
    void WriteBoardParams(bool standardSet);
    // The write of each selected board by `write`; the standard set write asks before each
    // board, and a board answered "No" is not written.
    void WriteSelectedBoards(bool standardSet, const std::function<void(uint8_t board)>& write);
    void writeSingleBoard(uint8_t board, bool standardSet);
    // The board's gain check after a firmware-7 board write, also a failed one, unless quiet.
    void CheckGainRangeAfterWrite();
    // An older board's write as its opening prepared it: the bytes to send, their checksum and
    // the time-out of the board's answers.
    struct ShownOldWrite : ShownExchange {
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        uint16_t checksum = 0;
        int32_t answerTimeoutMs = 0;
    };
    // The older boards' board or standard set write to `board`, of the write buffer.
    ShownOldWrite ShowOldBoardWrite(uint8_t board);
    void DoWriteSingleBoard(uint8_t board, bool standardSet);
    // The status line of an STM confirmation of the old-protocol board write.
    static std::string StmConfirmationStatusLine(const uint8_t* answer);

    // ---- write buffer, probe write, firmware version (ADC_ProbeWrite.cpp) ----
    void PrepareInputParamForWriting();
    // True when the last PrepareInputParamForWriting could not convert the fields.
    bool ParamConversionFailed() const {
        return SetParamState == 1;
    }
    // ParamConversionFailed, with the refused write traced under `source` and `tag`.
    bool RefusedUnconvertedWrite(const char* source, const char* tag) const;
    void btnWriteProbeParamClick(ui::TObject* sender);
    void WriteProbeParams();
    // The older boards' probe write to the selected board: the probe part with its checksum and
    // the board part after it.
    ShownOldWrite ShowOldProbeWrite();
    void DoWriteProbeParam();
    void CheckFlowSensorConfirmation(const uint8_t* answer);
    // Answer `answer` (1 the write's confirmation, 2 the STM's, 3 the ATX's) of an older board's
    // parameter write, shown and reported.
    void TakeWriteAnswer(uint8_t board, int answer, const uint8_t* bytes, uint16_t checksum);
    // Answer `answer` (1 the write's confirmation, 2 the STM's) of an older board's probe write.
    void TakeProbeWriteAnswer(uint8_t board, int answer, const uint8_t* bytes, int32_t code);
    // The older boards' hardware revision read of the selected board; `show` shows the text.
    ShownExchange ShowHwRevisionRead(uint8_t show);
    void DoReadHwRevision(uint8_t show);
    void DispHwRevision(uint8_t show);
    void btnHwVerClick(ui::TObject* sender);

    // ---- start of measuring, firmware-7 family (ADC_Stm7_start.cpp) ----
    // The firmware-7 start of the board of `handle`: the handshake's result into the form.
    ShownExchange ShowStart(struct LvxDevice_* handle);
    // Start request 0x80 to one board: 0, or -2794 when the board did not accept it.
    int32_t StartMeasuringStm7(struct LvxDevice_* handle);
    // The service window's start for identities 3, 5 and 7: -2794 when refused or failed.
    int32_t DoStartMeasuringStm7();
    bool CheckUsbConnectionBeforeStartMeasuring();
    // `probeCodes` receives 9 bytes: C1, C2, C3 of slots 0, 1, 2.
    bool CheckProbeBeforeStartMeasuring(uint8_t* probeCodes);

    // ---- raw-data reading start and stop (ADC_measuring.cpp) ----
    void btnReadRawDataClick(ui::TObject* sender);
    // The start for identities 1, 2, 4 and 6.
    void DoStartMeasuring();

    // ---- frame hand-over of the reading threads (ADC_RawFile.cpp), GUI thread ----
    // Appends board b's frame buffer to its raw-data file while saving is on.
    void WriteRawFrameToFile(uint8_t board);
    // The display processing of board b's frame buffer, by firmware identity.
    void ProcessRawFrame(uint8_t board);
    // Frames processed per board since the window was made, and a copy of the last one.
    std::array<uint32_t, 3> ProcessedFrames{};
    std::array<std::vector<uint8_t>, 3> LastProcessedFrame;

    // ---- frame statistics, live value line, diagrams (ADC_display.cpp), GUI thread ----
    void ProcessRawFrameStd(uint8_t board);
    void BuildLiveStatusText(uint8_t board, std::string& text);
    void CalcFrameStatistics(uint8_t board);
    void AppendLiveValues(uint8_t board, const uint8_t* frame, std::string& text);
    void DisplayFrameData(uint8_t board, const std::string& text);
    void CalcBoardSpectrum(uint8_t board);
    void PlotBoardChannels(uint8_t board, const std::string& text, const float* c0, const float* c1,
                           const float* c2, const float* c3, const float* c4);
    void ReplotBoardChannels(uint8_t board, const std::string& text, const float* x,
                             const float* c0, const float* c1, const float* c2, const float* c3,
                             const float* c4);
    void DisplaySpectrogram(uint8_t board);
    void AddSpectrumColumn(class TFrameSpect& frame, const float* axis, float* power, int32_t n);
    void ShowBoardHeaderInHexViewer(uint8_t board);
    // Shows a copy of the header bytes of board b's frame buffer in the hex view.
    void ShowFrameHeaderCopy(uint8_t board);
    // Samples per channel of the current frame layout, 0 to 1024.
    static int32_t DisplaySampleCount();
    // The header copies the hex view shows, one per board; the GUI thread owns them.
    std::array<std::vector<uint8_t>, 3> HeaderViewCopy;

    // ---- frame display of identities 3, 5 and 7 (ADC_Stm7_display.cpp), GUI thread ----
    void ProcessFrameByDomain(uint8_t board);
    void ProcessConnector1Frame(uint8_t board);
    void ProcessConnector2Frame(uint8_t board);
    void AddFlowTrendPoint(uint8_t board);
    void ShowFlowFrame(uint8_t board, int connector, int probeStatus, std::string& text);
    void AppendFlowValuesText(uint8_t board, std::string& text);
    std::string BuildFrameTextPrefix(uint8_t board);
    void BuildBubbleLiveText(uint8_t board, std::string& text);
    void ProcessFrameByBoardDescription(uint8_t board);
    void ProcessRadialFrame(uint8_t board, const std::string& text);
    void ProcessPressureFrame(uint8_t board);
    // Names, colours and shows the scope channels of identity-7 boards by their kind.
    void UpdateDiagramChannelCaptions();
    // Flow of each board's last flow frame, microlitres per second.
    std::array<float, 3> FlowValue{};

    // ---- diagram window and timing switches (ADC_display.cpp) ----
    void itemDataDiagramViewClick(ui::TObject* sender);
    void ClearRawDataBuffers();

    // ---- main form commands (ADC_measuring.cpp) ----
    void btnOpenControlPanelClick(ui::TObject* sender);
    void btnScreenshotClick(ui::TObject* sender);
    void btnDebugDataExplorerClick(ui::TObject* sender);
    // The file name of a screenshot taken at the given local time.
    static std::string ScreenshotFileName(int year, int month, int day, int hour, int minute,
                                          int second, int millisecond);
    // Wires the handlers of this group to their buttons and menu entries.
    void BindMeasuringEvents();

    // ---- scan, connect, board selection (ADC_scan.cpp) ----
    // The scan and open of the boards (code 0, -2790 for no board, a transport error or more
    // than three, -2789 for a failed open); reading threads are stopped first.
    ShownScan ShowScan();
    void btnScanAndConnectClick(ui::TObject* sender);
    // The scan, the connect of every board found and the check that they belong together.
    void ScanAndConnect();
    void FirstSelection(ui::TObject* sender);
    // The old-protocol connect of the board `board` of `handle` (code 0, -2788 or -2787); a
    // board index beyond the slots is refused.
    ShownExchange ShowOldConnect(uint8_t board, struct LvxDevice_* handle);
    // True when the connected boards belong together.
    bool ValidateHardware();
    void AdvPanel_General_Device_ListBoxItemClick(ui::TObject* sender, int32_t index);
    // The board index of the handle, now the only selected board; -1 null, -2 unknown handle.
    int32_t SelectBoardByHandle(struct LvxDevice_* handle);
    // Per board the connect result of the last scan and connect, and whether every board found
    // was connected (false also when no connect routine ran).
    std::array<int32_t, 3> ScanConnectResults{};
    bool ScanConnectedAll = false;
    // The control panel's simulated hardware number into `number` and the marker into status
    // panel 2; false (with a WARN line under `tag` for a text that is no whole number) when the
    // board's own number applies.
    bool SimulatedHardwareNumber(uint8_t& number, const char* tag);
    // Appends a connected board's entry to the device list, captioned in Helvetica 12.
    void AddDeviceListEntry(const std::string& caption);
    // Wires the scan, selection and board command handlers to their controls.
    void BindBoardCommandEvents();

    // ---- audio, identification, calibration commands (ADC_scan.cpp) ----
    void tbtnAudioOnUsbLoopClick(ui::TObject* sender);
    void tbtnAudioOffUsbLoopClick(ui::TObject* sender);
    void tbtnAudioOnMearingLoopClick(ui::TObject* sender);
    void tbtnAudioOffMearingLoopClick(ui::TObject* sender);
    void itemMenuBoardIdentifyClick(ui::TObject* sender);
    void btnReadCalibClick(ui::TObject* sender);
    void btnWriteCalibClick(ui::TObject* sender);
    // The commands of these buttons, which the board exports run too.
    // The request an audio button sends for the firmware identity (true: the measuring-loop
    // one); none after the undefined identity's box.
    std::optional<bool> AudioRequestLoop(bool measuringLoop);
    void SwitchAudio(bool on, bool measuringLoop);
#if !PLOVSET_BUILD
    // The identification's wait while the status LED blinks.
    static constexpr int32_t kIdentifyWaitMs = 8000;
    ShownExchange ShowIdentify();
#endif
    void IdentifyBoard();
    void ReadCalib();
    void WriteCalib();
    void btnPurgeDeviceClick(ui::TObject* sender);
    // A gain adjustment in dB as two bytes: sign and integer part, then hundredths.
    static void CvtGainDbToBytes(double value, uint8_t* out);
    // Calibration read and write of old-protocol boards on the selected board (ADC_calib.cpp);
    // the write sends the calibration array.
    ShownExchange ShowOldCalibRead();
    ShownExchange ShowOldCalibWrite();
    void DoReadCalib();
    void DoWriteCalib();

    // ---- menu and toolbar commands ----

    // ---- one-board menu commands and the expert toolbar's exit (ADC_menu.cpp) ----
    void itemMenuReadHeaderDataClick(ui::TObject* sender);
    void StopDisconnectExitClick(ui::TObject* sender);
#if !PLOVSET_BUILD
    void iteMenuSendConfigData0x91Click(ui::TObject* sender);
#endif
    void itemMenuSendExCommand0x90Click(ui::TObject* sender);
    void itemMenuSetWatchDogIntervalClick(ui::TObject* sender);
    // The board's gain check for the one selected board; its result is not looked at.
    void itemMenuCheckGainRangeClick(ui::TObject* sender);
    void CheckGainRange();
    // The typed list of the configuration data command: whole decimal numbers separated by
    // commas, each kept as its low 8 bits; the list ends at the first text that is none.
    static std::vector<uint8_t> ParseByteList(const std::string& text);
    // Wires the handlers of this group to their menu entries and buttons.
    void BindMenuCommandEvents();

    // ---- commands without a board exchange (ADC_menu.cpp) ----
    // The header of the first selected board's last frame (board 0 when none is selected).
    void itemMenuRawHeaderHexViewClick(ui::TObject* sender);
    void tbtnHexViewerClick(ui::TObject* sender);
    void itemMenuCvtrawvoBinFileClick(ui::TObject* sender);
    // A new about window per run, owned by the form.
    void itemMenuAboutClick(ui::TObject* sender);
    // Makes the form the owner of a window made at run time, renamed "<name>_1", "<name>_2", ..
    // while the form owns another component of its name.
    void AdoptWindow(ui::TForm& window);

    // ---- device information view (ADC_DeviceInfo.cpp) ----
    void AdvPanel_General_Device_ListBoxItemDblClick(ui::TObject* sender, int32_t index);
    struct DeviceDescriptors {
        std::string manufacturer, product, serialNumber, firmware, calibrationSerial;
    };
    // The view's text: the board's lines and one table row per timing event of `paraArr`.
    static std::string DeviceInfoText(const std::string& serial, const DeviceDescriptors& d,
                                      const uint8_t* paraArr, char decimalSeparator);

    // ---- flow sensor zero adjustment (ADC_FlowZero.cpp) ----
    void itemMenuFlowSensorAutoAdjustClick(ui::TObject* sender);
    // Command 0x54 with the connector number to the one selected board, the wait of the control
    // panel, the answer's byte 14 as result code (-2743 adjusted); -2788 when refused.
    int32_t DoFlowSensorAutoZeroAdjust(uint8_t connector);
    // Its steps: the board chosen (kFlowZeroSelectionText refuses another selection, which
    // gives -2788); the probe read of connector 1 or 2 and then FlowZeroProbeRefusal, 0 when
    // that connector holds a flow sensor, else SDK_ERR_FLOW_UNDEFINED after the report; the
    // adjustment of `board` shown, its result code into `code` (-2788 until the close), which
    // outlasts the close.
    static constexpr const char* kFlowZeroSelectionText =
        "Data can only be to ONE device. Please select one device!";
    int32_t FlowZeroProbeRefusal(uint8_t connector);
    ShownExchange ShowFlowZero(int32_t board, int32_t& code);
    // The control panel's wait in milliseconds (a negative one is 0); throws for a text that is
    // no whole number.
    int32_t FlowZeroWaitMs() const;
    // The box text for an identity without flow sensors.
    static std::string FlowSensorIdentityText(int32_t identity);

    // ---- header read with a fresh request ID (ADC_Kelvra.cpp) ----
    // Reads the first selected board's header with the next request ID (2..249, then 1) and
    // shows it in the hex view, whatever the read returned.
    void NextHeaderRequestId();

    // ---- raw-data reading start and stop, disconnect (ADC_measuring.cpp) ----
    void btnStopReadRawDataClick(ui::TObject* sender);
    // The stop of a measurement: the reading threads told to stop and the raw-data saving
    // ended, then the stop sequence.
    void StopAcquisition();
    // The stop sequence: the wait for the reading threads, the core's stop of every board.
    void ExeBtnStopClicked();
    // Stops, purges and closes every connected board; device count 0.
    void btnDisconnectClick(ui::TObject* sender);
    void DisconnectAndClose();
    // The disconnect of every board, each stopped or purged by `purge`; a running acquisition
    // is stopped first.
    ShownDisconnect ShowDisconnect(boardcore::Purge purge);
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
    // The parameter set file chosen in the open or save dialog read or written.
    void OpenParamFile();
    void SaveParamFileAs();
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
    void SetUpdateEnabled(bool enable) {
        UpdateEnabled = enable;
    }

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
    void LogByteArrayTitled(const std::string& title, const uint8_t* bytes, uint32_t count,
                            bool decimal);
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
    void UiStateDisconnectedOnScan() {
        UiStateDisconnected();
    }
    void UiStateDisconnectedAfterFailure() {
        UiStateDisconnected();
    }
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
    void DisableWriteMenuItemsForBoards() {
        DisableWriteMenuItems();
    }

    // ---- parameter field events ----
    void ParamFieldKeyDown(ui::TObject* sender, uint16_t& key, ui::TShiftState shift);
    void ParamFieldUpDownClick(ui::TObject* sender);
    void MarkProbeFieldsEdited(ui::TObject* sender);
    // The probe fields' values; each probe field a host's values change counts as given for the
    // one selected board.
    std::array<double, 6> ProbeFieldValues() const;
    void MarkProbeFieldsGiven(const std::array<double, 6>& before);
    // Probe field k (ProbeFieldValues order) := v, without the update cycle.
    void SetProbeFieldValue(int32_t k, double v);
    // A host gave parameter value `index` (0..38): that field, and no other, now holds a value
    // for the one selected board.
    void MarkParamGiven(int32_t index);
    // The one selected board, -1 for none or several.
    int32_t SingleSelectedBoard() const;
    // Reads the probe of one board into the probe fields by connector, each connector by `read`
    // (the selection is kept); true when read.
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

    // Status texts set on another thread than the GUI thread wait here, the newest of each
    // field, for the one queued call that shows them on the GUI thread.
    struct PendingStatus {
        std::mutex lock;
        std::map<int32_t, std::string> panels;
        std::optional<std::pair<std::string, int32_t>> message;
        bool queued = false;
    };
    PendingStatus pendingStatus_;
    void PostStatus(const std::function<void(PendingStatus&)>& store);
    void ShowPendingStatus();
};

// The one service main form; null before the SDK's windows are created and after they are
// destroyed.
extern TMainForm* MainForm;
