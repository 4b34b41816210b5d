// The diagram window's offline side: a raw-data file loaded and stepped through record by
// record, each record processed and drawn as a frame of board slot 0, its header as text or
// hex view, a replay of the records and the export of the frame under view.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Adc_diagrams.h"
#include "ControlPanelDlg.h"
#include "FormLink.h"
#include "Globalvariables.h"
#include "HdrRawDataExplorer.h"
#include "dialogs.h"
#include "rawvo.h"
#include "runvel.h"
#include "sdk_trace.h"
#include "sys.h"
#include "sysutils.h"

namespace gv = Globalvariables;

namespace {

constexpr const char* kSource = "ADC_Diagrams";
const std::string kDashes(32, '-');

int64_t FrameBytes() {
    return std::max<int64_t>(0, gv::FrameLayout.frameSize);
}

// General format, up to 15 significant digits, with the regional decimal separator.
std::string General(double v) {
    std::string s = ui::FloatToStr(v);
    const char sep = gv::RegionalDecimalSeparator();
    for (char& c : s)
        if (c == '.') c = sep;
    return s;
}

int16_t Le16s(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

// The header bytes the hex view shows; the next record replaces the frame buffer, not these.
std::vector<uint8_t>& HexViewCopy() {
    static std::vector<uint8_t> copy;
    return copy;
}

bool LiveReadingRuns() {
    return sdkwin::FormAcquiring();
}

}  // namespace

void TDiagramForm::BuildOfflineBar() {
    ui::TPanel& bar = ToolBar_OfflineDataCtrl;
    auto place = [&bar](ui::TControl& c, const char* name, int left, int width) {
        c.SetName(name);
        c.SetParent(&bar);
        c.SetBounds(left, 4, width, 22);
    };
    // Labels keep the row's height so that their text centres on the controls beside them.
    for (ui::TLabel* l : {&Label_ShowHeader, &Label_FrmIdx, &LabelOfflineDataFrameIndex})
        l->SetAutoSize(false);
    place(Label_ShowHeader, "Label_ShowHeader", 8, 80);
    Label_ShowHeader.SetCaption("Show Header");
    Label_ShowHeader.SetLayout(ui::tlCenter);
    place(cbShowHeaderConverted, "cbShowHeaderConverted", 92, 82);
    cbShowHeaderConverted.SetCaption("Converted");
    place(cbShowHeaderInHexViewer, "cbShowHeaderInHexViewer", 178, 82);
    cbShowHeaderInHexViewer.SetCaption("Raw Hex");
    place(Label_FrmIdx, "Label_FrmIdx", 276, 44);
    Label_FrmIdx.SetCaption("Frame");
    Label_FrmIdx.SetLayout(ui::tlCenter);
    place(AdvSpinEdit_FrmIndex, "AdvSpinEdit_FrmIndex", 322, 90);
    AdvSpinEdit_FrmIndex.SetIncrementFloat(1.0);
    AdvSpinEdit_FrmIndex.SetPrecision(0);
    AdvSpinEdit_FrmIndex.SetCheckMinValue(true);
    AdvSpinEdit_FrmIndex.SetCheckMaxValue(true);
    AdvSpinEdit_FrmIndex.SetMinFloatValue(0);
    AdvSpinEdit_FrmIndex.SetMaxFloatValue(0);
    AdvSpinEdit_FrmIndex.SetFloatValue(0);
    AdvSpinEdit_FrmIndex.SetHint(
        "Index of the current frame. (Can be increase/descrase by using arrows keys from the "
        "keyboard)");
    AdvSpinEdit_FrmIndex.SetShowHint(true);
    place(LabelOfflineDataFrameIndex, "LabelOfflineDataFrameIndex", 416, 80);
    LabelOfflineDataFrameIndex.SetCaption("/0");
    LabelOfflineDataFrameIndex.SetLayout(ui::tlCenter);
    struct Btn {
        ui::TButton& b;
        const char* name;
        const char* caption;
        const char* hint;
        int left;
    };
    for (const Btn& b :
         {Btn{btnOfflineDataRun, "btnOfflineDataRun", "Run", "start simulation", 500},
          Btn{btnOfflineDataStop, "btnOfflineDataStop", "Stop", "stop simulation", 560},
          Btn{btnOfflineDataSaveCurrentFrm, "btnOfflineDataSaveCurrentFrm", "Export",
              "export data of the current frame into text file", 620}}) {
        place(b.b, b.name, b.left, 56);
        b.b.SetCaption(b.caption);
        b.b.SetHint(b.hint);
        b.b.SetShowHint(true);
    }
    btnOfflineDataStop.SetEnabled(false);
    AdvSpinEdit_FrmIndex.OnChange = [this](ui::TObject* s) { AdvSpinEdit_FrmIndexChange(s); };
    btnOfflineDataRun.OnClick = [this](ui::TObject* s) { btnOfflineDataRunClick(s); };
    btnOfflineDataStop.OnClick = [this](ui::TObject* s) { btnOfflineDataStopClick(s); };
    btnOfflineDataSaveCurrentFrm.OnClick = [this](ui::TObject* s) {
        btnOfflineDataSaveCurrentFrmClick(s);
    };
}

void TDiagramForm::tbtnLoadrawClick(ui::TObject*) {
    ToolBar_OfflineDataCtrl.SetVisible(true);
    ui::TOpenDialog* opened = sdkwin::FormOpenDialog();
    if (!opened) return;
    ui::TOpenDialog& dlg = *opened;
    dlg.Filter =
        "Raw Data File Version 3(*.rawvo3)|*.rawvo3|Raw Data File Version 2 (*.rawvo2)|*.rawvo2|"
        "Raw Data File Version 1 (*.rawvo)|*.rawvo|All (*.*)|*.*";
    dlg.Title = "Choose Raw Data File";
    if (!dlg.Execute()) return;
    gv::OfflineRawFileState& off = gv::OfflineRawFile;
    off.StopReplay = 1;
    off.MaxFrameIndex = 0;
    off.FileName = dlg.FileName;
    std::error_code ec;
    const bool exists = std::filesystem::is_regular_file(sys::pathFromCp1252(off.FileName), ec);
    const int64_t size = exists ? FileSize(off.FileName.c_str()) : -1;
    if (size < 0) {
        if (!gv::QuietFlag.load())
            ui::MessageDlg("Load raw data failed. File size = " + std::to_string(size), ui::mtError,
                           ui::mbOK, 0);
        return;
    }
    if (TCtrlPanelDlg* p = CtrlPanelDlg) {
        p->ShowVok1.SetChecked(true);
        p->ShowVok2.SetChecked(false);
        p->ShowVok3.SetChecked(false);
    }
    const int64_t f = FrameBytes();
    const int64_t records = f > 0 ? size / f : 0;
    off.MaxFrameIndex = static_cast<int32_t>(std::min<int64_t>(records, 2147483647) - 1);
    Resize(this);
    sdkwin::FormClearRawDataBuffers();
    AdvSpinEdit_FrmIndex.SetMinValue(0);
    AdvSpinEdit_FrmIndex.SetMinFloatValue(0);
    AdvSpinEdit_FrmIndex.SetMaxValue(off.MaxFrameIndex);
    AdvSpinEdit_FrmIndex.SetMaxFloatValue(off.MaxFrameIndex);
    AdvSpinEdit_FrmIndex.SetFloatValue(0);
    for (TScopeBase* s : {&FrameScope1, &FrameScope2, &FrameScope3}) s->cbChannelVisibleClick(this);
    SetCaption("Loaded " + off.FileName);
}

void TDiagramForm::AdvSpinEdit_FrmIndexChange(ui::TObject*) {
    try {
        const double v = AdvSpinEdit_FrmIndex.FloatValue();
        const int32_t index =
            std::isfinite(v) && std::fabs(v) < 2147483647.0 ? static_cast<int32_t>(v) : -1;
        LabelOfflineDataFrameIndex.SetCaption("/" +
                                              std::to_string(gv::OfflineRawFile.MaxFrameIndex));
        ShowFrame(index);
        SetActiveControl(&AdvSpinEdit_FrmIndex);
        ui::Application::ProcessMessages();
    } catch (const std::exception& e) {
        SDK_TRACE(rvlog::WARN, kSource, "TDiagramForm::AdvSpinEdit_FrmIndexChange") << e.what();
    } catch (...) {
        SDK_TRACE(rvlog::WARN, kSource, "TDiagramForm::AdvSpinEdit_FrmIndexChange")
            << "frame not shown";
    }
}

void TDiagramForm::ShowFrame(int32_t index) {
    const gv::OfflineRawFileState& off = gv::OfflineRawFile;
    // Every record from 0 to the highest index; none while a live reading owns slot 0.
    if (index < 0 || index > off.MaxFrameIndex || LiveReadingRuns()) return;
    std::vector<uint8_t>& buffer = gv::DeviceSlots[0].frameBuffer;
    std::fill(buffer.begin(), buffer.end(), 0);
    const int64_t f = std::min<int64_t>(FrameBytes(), static_cast<int64_t>(buffer.size()));
    std::ifstream in(sys::pathFromCp1252(off.FileName), std::ios::binary);
    if (in) {
        in.seekg(static_cast<std::streamoff>(index) * FrameBytes());
        if (in) in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(f));
    }
    if (cbShowHeaderInHexViewer.Checked()) {
        const size_t hdr =
            std::min(static_cast<size_t>(std::max(gv::FrameLayout.Hdr, 0)), buffer.size());
        HexViewCopy().assign(buffer.begin(), buffer.begin() + static_cast<long>(hdr));
        gv::ShowRawDataHexView(HexViewCopy().data(), static_cast<int32_t>(hdr));
    }
    const int32_t id = gv::FirmwareIdentity.load();
    if (id == 3 || id == 5) {
        RawDataHandle h = gv::DeviceSlots[0].decoder;
        RAWVO_ProcessBubbleData(h, buffer.data());
        RAWVO_ProcessFlowC1(h, buffer.data());
        RAWVO_ProcessFlowC2(h, buffer.data());
        if (cbShowHeaderConverted.Checked()) DispConvertedHeader();
    }
    sdkwin::FormProcessRawFrame(0);
}

void TDiagramForm::DispConvertedHeader() {
    RawDataHandle h = gv::DeviceSlots[0].decoder;
    const uint8_t* buffer = gv::DeviceSlots[0].frameBuffer.data();
    std::string t;
    auto line = [&t](const std::string& s) { t += s + "\r\n"; };
    auto n = [](auto v) { return std::to_string(v); };
    auto b = [](uint8_t v) { return std::to_string(static_cast<unsigned>(v)); };
    line(kDashes);
    line("Converted header data");
    line(kDashes);
    line("");
    line("Frame Counter: " + n(RAWVO_FrmCnt(h)));
    line("Time Stamp [ms]: " + n(RAWVO_TimeMs(h)));
    line("STM Temp: " +
         General(std::floor(static_cast<double>(RAWVO_StmTemp(h)) * 100 + 0.5) * 0.01));
    line("Measure Type C1/C2/C3: " + b(RAWVO_MeasureTypeC1(h)) + "/" + b(RAWVO_MeasureTypeC2(h)) +
         "/" + b(RAWVO_MeasureTypeC3(h)));
    line("Probe Status C1/C2/C3: " + b(RAWVO_ProbeStatusC1(h)) + "/" + b(RAWVO_ProbeStatusC2(h)) +
         "/" + b(RAWVO_ProbeStatusC3(h)));
    line("PRT [\xB5s]: " + General(RAWVO_Prt(h)));
    line("");
    line("Bubble data");
    line(kDashes);
    line("Probe Temp: " + General(RAWVO_ProbeTemp(h)));
    line("Mean Ref1/Ref2: " + General(RAWVO_MeanRef1(h)) + "/" + General(RAWVO_MeanRef2(h)));
    line("Mean I1/I2: " + General(RAWVO_MeanI1(h)) + "/" + General(RAWVO_MeanI2(h)));
    line("Mean Q1/Q2: " + General(RAWVO_MeanQ1(h)) + "/" + General(RAWVO_MeanQ2(h)));
    line("Gain Bub/Ref: " + General(RAWVO_GainBub(h)) + "/" + General(RAWVO_GainRef(h)));
    line("Gain NFI/NFQ: " + General(RAWVO_GainNFI(h)) + "/" + General(RAWVO_GainNFQ(h)));
    const uint32_t sn = RAWVO_ProbeSN(h);
    line("Probe SN: " + n(sn & 0xFF) + "." + n((sn >> 8) & 0xFF) + "." + n((sn >> 16) & 0xFF) +
         "." + n(sn >> 24));
    auto flowBlock = [&] {
        line("Nb: " + n(RAWVO_Nb(h)));
        line("Flow [\xB5l/s]: " + n(RAWVO_Flow(h)));
        line("FlowZeroAdj: " + n(RAWVO_FlowZeroAdj(h)));
        line("SizeLargestBubble: " + n(RAWVO_SizeLargestBubble(h)));
        line("DevError: " + n(RAWVO_DevError(h)));
        line("FlowMeasureError: " + n(RAWVO_FlowMeasureError(h)));
        line("FlowMeasureSuccessed: " + n(RAWVO_FlowMeasureSuccessed(h)));
        line("Warnings: " + n(RAWVO_Warnings(h)));
        line("FlowSensorTemp: " + General(RAWVO_FlowSensorTemp(h)));
        line("Checksum: " + b(RAWVO_Checksum(h)));
        line("AttinyError: " + b(RAWVO_AttinyError(h)));
        line("StmError: " + b(RAWVO_StmError(h)));
        line("AdcError: " + b(RAWVO_AdcError(h)));
    };
    line("");
    line("Flow data C1");
    line(kDashes);
    if (RAWVO_MeasureTypeC1(h) == 2) RAWVO_ProcessFlowC1(h, buffer);
    flowBlock();
    line("");
    line("Flow data C2");
    line(kDashes);
    if (RAWVO_MeasureTypeC2(h) == 2) RAWVO_ProcessFlowC2(h, buffer);
    flowBlock();
    RvAsciiDlg("Converted data", t.c_str(), 0);
}

void TDiagramForm::btnOfflineDataSaveCurrentFrmClick(ui::TObject*) {
    const double v = AdvSpinEdit_FrmIndex.FloatValue();
    const int32_t index =
        std::isfinite(v) && std::fabs(v) < 2147483647.0 ? static_cast<int32_t>(v) : 0;
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    gv::GetLocalTimeParts(year, month, day, hour, minute, second, ms);
    char name[160];
    std::snprintf(name, sizeof name,
                  "/RawDataExport_Frm=%d_DataTime=%d-%02d-%02d_%02d-%02d-%02d-%03d.txt", index,
                  year, month, day, hour, minute, second, ms);
    const std::string path = gv::SdkWorkingFolder + name;
    const gv::RawFrameLayout& L = gv::FrameLayout;
    const uint8_t* fb = gv::DeviceSlots[0].frameBuffer.data();
    const size_t cap = gv::DeviceSlots[0].frameBuffer.size();
    std::string text = "I;Q;Ref\r\n";
    const int64_t hdr = std::max(L.Hdr, 0), iBytes = std::max(L.I, 0), qBytes = std::max(L.Q, 0);
    const int64_t refSamples = std::max(L.Ref, 0) / 2;
    auto sample = [&](int64_t at) -> std::string {
        if (at < 0 || static_cast<size_t>(at) + 2 > cap) return "0";
        return std::to_string(Le16s(fb + at));
    };
    for (int64_t i = 0; i < iBytes / 2; ++i) {
        text += sample(hdr + 2 * i) + ";" + sample(hdr + iBytes + 2 * i) + ";";
        if (i < refSamples) text += sample(hdr + iBytes + qBytes + 2 * i) + ";";
        text += "\r\n";
    }
    if (!sys::writeFile(sys::pathFromCp1252(path), text)) {
        SDK_TRACE(rvlog::ERR, kSource, "TDiagramForm::btnOfflineDataSaveCurrentFrmClick")
            << "Export file not written: " << path;
        ErrDlg(("Export of the current frame failed. File could not be written:\n" + path).c_str());
        return;
    }
    InfoDlg(("Exported current frame to ascii file:\n" + path).c_str());
}

void TDiagramForm::btnOfflineDataRunClick(ui::TObject*) {
    gv::OfflineRawFileState& off = gv::OfflineRawFile;
    off.StopReplay = 0;
    btnOfflineDataStop.SetEnabled(true);
    btnOfflineDataRun.SetEnabled(false);
    while (off.StopReplay != 1 && AdvSpinEdit_FrmIndex.FloatValue() < off.MaxFrameIndex) {
        const double before = AdvSpinEdit_FrmIndex.FloatValue();
        AdvSpinEdit_FrmIndex.SetFloatValue(before + 1);
        if (AdvSpinEdit_FrmIndex.FloatValue() <= before) break;  // the bounds hold the value
    }
    AdvSpinEdit_FrmIndex.SetFloatValue(1);
    btnOfflineDataStop.SetEnabled(false);
    btnOfflineDataRun.SetEnabled(true);
}

void TDiagramForm::btnOfflineDataStopClick(ui::TObject*) {
    gv::OfflineRawFile.StopReplay = 1;
}
