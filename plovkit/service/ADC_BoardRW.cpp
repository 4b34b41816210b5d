// The service main form's board parameter reads and writes: the read and write handlers, which
// choose the protocol by firmware identity, and the old protocol's board write and standard set
// read.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ADC.h"
#include "ADC_Stm7_detail.h"
#include "ADC_detail.h"
#include "DataExplorer.h"
#include "Globalvariables.h"
#include "SDK.h"
#include "board_access.h"
#include "board_exchanges.h"
#include "board_legacy.h"
#include "linkvex.h"
#include "request_packets.h"
#include "sdk_trace.h"
#include "sys.h"

namespace gv = Globalvariables;

namespace {

constexpr const char* kSource = "ADC";
constexpr uint32_t kMaxBlock = gv::kOldBlockMax;
constexpr int32_t kWriteFailed = SDK::SDK_ERR_WRITE_PARAM_SET;
constexpr int32_t kReadFailed = SDK::SDK_ERR_READ_PARAM_SET;

void Info(const char* tag, const std::string& text) {
    SDK_TRACE(rvlog::INFO, kSource, tag) << text;
    gv::GuiLog(text);
}

const char* StatusText(int byte, uint8_t v) {
    struct Entry {
        int byte;
        uint8_t value;
        const char* text;
    };
    static const Entry kTexts[] = {
        {10, 0x04, "Counter nicht konfiguriert"},
        {10, 0x14, "Counter konfiguriert"},
        {10, 0x05, "Konfigurationsmode nicht eingestellt"},
        {10, 0x06, "ODIV nicht eingestellt"},
        {10, 0x07, "ODIV & Konfigurationsmode nicht eingestellt"},
        {11, 0x0A, "NF-I nicht eingestellt"},
        {11, 0x1A, "NF-I eingestellt"},
        {12, 0x0B, "NF-Q nicht eingestellt"},
        {12, 0x1B, "NF-Q eingestellt"},
        {13, 0x0C, "Platine nicht eingestellt"},
        {13, 0x1C, "Platine eingestellt"},
    };
    for (const Entry& e : kTexts)
        if (e.byte == byte && e.value == v) return e.text;
    return "";
}

// A level rounded to two decimals, in the general form with a point.
std::string LevelText(float level) {
    const double rounded = std::floor(static_cast<double>(level) * 100.0 + 0.5) * 0.01;
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", rounded);
    return text;
}

}  // namespace

// ---- read handlers -----------------------------------------------------------------------------

void TMainForm::btnReadBoardParamClick(ui::TObject*) {
    ReadBoardParams(false);
}

void TMainForm::btnReadBoardStdParamClick(ui::TObject*) {
    ReadBoardParams(true);
}

void TMainForm::btnReadProbeParamClick(ui::TObject*) {
    ReadProbeParams();
}

void TMainForm::ReadBoardParams(bool standardSet) {
    if (standardSet)
        RunBoardHandler([this] { DoReadBoardParamStd(); }, [this] { DoReadBoardParamStm7(1); });
    else
        RunBoardHandler([this] { DoReadBoardParamLT66(); }, [this] { DoReadBoardParamStm7(0); });
}

void TMainForm::ReadProbeParams() {
    RunBoardHandler([this] { DoReadProbeParamLT66(); }, [this] { DoReadProbeParamKelvra(); });
}

// ---- old-protocol standard set read ------------------------------------------------------------

TMainForm::ShownOldRead TMainForm::ShowOldStandardRead() {
    static const char* const tag = "TMainForm::DoReadBoardParamStd";
    const int32_t b = SelectedBoardOrRefuse(fw7::kReadOneText);
    if (b < 0) return {};
    const uint8_t board = static_cast<uint8_t>(b);
    gv::DeviceSlot& slot = gv::DeviceSlots[board];
    ShownOldRead shown;
    shown.slot = &slot;
    SetStatusPanelText("Start reading board standard parameter from " + slot.serialNumber, 1);
    Info(tag, fw7::TaggedText("Read Board Std " + slot.serialNumber));
    shown.sink = [this, board, answers = 0](boardcore::Step step, const uint8_t* bytes,
                                            uint32_t size, int32_t code) mutable {
        switch (step) {
            case boardcore::Step::Stopping:
                DispCommStatus("Send STOP READ request and purge device");
                break;
            case boardcore::Step::RequestSent:
                SetLastResult(code);
                LogByteArray("Send request read board std", bytes, size, true);
                break;
            case boardcore::Step::RequestAnswered:
                LogByteArray("Received confirmation", bytes, size, true);
                DispOperationError(board, LastResult, "Read standard parameter");
                break;
            case boardcore::Step::AnswerRead:
                if (answers++ == 0)
                    Info(tag, "Read std param array 64 bytes: " + sdktrace::dumpDec(bytes, 64));
                else
                    Info(tag, "Read std param array rests: " + sdktrace::dumpDec(bytes, 255));
                break;
            default:
                break;
        }
    };
    shown.close = [this](const boardcore::OldReadResult& r) {
        if (r.stage == boardcore::Stage::Request) return;

        bool read = false;
        if (r.stage == boardcore::Stage::Handshake) {
            DispCommStatus(
                "\xB5"
                "C is not ready for receiving data: Checksum failed");
        } else if (r.emptyFlash) {
            LogByteArray("Standard parameter", r.part.data(), 64, true);
            DispCommStatus("--->Empty flash memory");
        } else if (!r.block.whole) {
            // The block holds at least its length and the size entry, fits para_arr and arrives
            // whole; silence is no parameter set.
            SDK_TRACE(rvlog::ERR, kSource, tag)
                << "No complete standard parameter block received (length byte " << r.block.length
                << ")";
            DispCommStatus(
                "Read board standard parameter failed: no complete parameter block received");
        } else {
            const uint32_t length = static_cast<uint32_t>(r.block.length);
            gv::ClearParameterArrays();
            GetBoardCalibParamFromUiFields();
            U_vextypes::para_arr& p = *gv::para_arr_ref;
            gv::PlaceOldParameterBlock(r.part.data(), r.rest.data(), r.block.length);
            fw7::ConvertWithTrace(*this, kSource, tag);
            SetUpdateEnabled(false);
            SetInputParamToUiFields(false, false);
            SetUpdateEnabled(true);
            ExplorerShowUiParams(true);
            LogByteArray("Standard parameter", p.data(), length + 54, true);
            SetStatusPanelText("Read board standard parameter completed...", 1);
            read = true;
        }
        RefreshAll(this);
        // A refused, empty or incomplete answer must not read as success after the refresh.
        if (!read) SetLastResult(kReadFailed);
    };
    return shown;
}

void TMainForm::DoReadBoardParamStd() {
    ShowOldStandardRead().Run([](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
        return boardcore::ReadOldStandardSet(slot, sink);
    });
}

// ---- write handlers ----------------------------------------------------------------------------

void TMainForm::btnWriteBoardParamClick(ui::TObject*) {
    WriteBoardParams(false);
}

void TMainForm::btnWriteBoardStdParamClick(ui::TObject*) {
    WriteBoardParams(true);
}

void TMainForm::WriteBoardParams(bool standardSet) {
    WriteSelectedBoards(standardSet, [&](uint8_t board) { writeSingleBoard(board, standardSet); });
}

void TMainForm::WriteSelectedBoards(bool standardSet,
                                    const std::function<void(uint8_t board)>& write) {
    if (gv::deviceCount.load() <= 0) {
        adc::ShowQurimBox(fw7::kNoBoardText);
        return;
    }
    const std::vector<uint8_t> boards = SelectedBoards;
    if (!standardSet) {
        SetStatusPanelText(
            "Start writing parameter on " + std::to_string(boards.size()) + " board(s)", 1);
        for (uint8_t b : boards) write(b);
        return;
    }
    SetStatusPanelText(
        "Start writing standard parameter on " + std::to_string(boards.size()) + " board(s)", 1);
    for (uint8_t b : boards) {
        const std::string serial =
            b < gv::kMaxDevices ? gv::DeviceSlots[b].serialNumber : std::string();
        const std::string question = "Write parameter to \"" + serial + "\" as STANDRAD PARAMETER?";
        if (ui::MessageDlg(question, ui::mtConfirmation, ui::mbYesNo, 0) == ui::mrYes) write(b);
    }
}

void TMainForm::writeSingleBoard(uint8_t board, bool standardSet) {
    RunBoardHandler([&] { DoWriteSingleBoard(board, standardSet); },
                    [&] {
                        DoWriteSingleBoardStm7(board, standardSet);
                        CheckGainRangeAfterWrite();
                    });
}

void TMainForm::CheckGainRangeAfterWrite() {
    // The board's verdict on the gains it now applies; the older build has no gain range check.
    if constexpr (sdktraits::kHasSdkOnlyControls)
        if (!gv::QuietFlag.load()) CheckGainRange();
}

// ---- old-protocol board write ------------------------------------------------------------------

std::string TMainForm::StmConfirmationStatusLine(const uint8_t* a) {
    auto level = [&](int at) { return static_cast<float>(fw7::Be16(a + at)); };
    const float i = 20.0f * std::log10(1.0f + level(14) / 10.23f);
    const float q = 20.0f * std::log10(1.0f + level(16) / 10.23f);
    const float ref = level(18) * 50.0f / 4095.0f + 5.5f;
    const float bub = level(20) * 50.0f / 4095.0f + 5.5f;
    return std::string("Counter-Status: ") + StatusText(10, a[10]) +
           "   NF-I-Status: " + StatusText(11, a[11]) + "   NF-Q-Status: " + StatusText(12, a[12]) +
           "   Einstellung-Status: " + StatusText(13, a[13]) + "   I(dB): " + LevelText(i) +
           "   Q(dB): " + LevelText(q) + "   REF(dB): " + LevelText(ref) +
           "   BUB(dB): " + LevelText(bub);
}

void TMainForm::TakeWriteAnswer(uint8_t board, int answer, const uint8_t* bytes,
                                uint16_t checksum) {
    if (answer == 1) {
        if (fw7::Be16(bytes + 1) == checksum) {
            LogByteArray("Received WRITE PARAM Confirm", bytes, 64, false);
            DispCommStatus("--->Checksum OK: Pages data successfully transfred to device");
        } else {
            DispCommStatus("--->Checksum not OK: Pages data transfred to device failed");
        }
        DispOperationError(board, LastResult, "Read WRITE PARAM Confirm");
    } else if (answer == 2) {
        LogByteArray("Received STM Confirm", bytes, 64, false);
        LogByteArray("Received STM Confirm (DEC)", bytes, 64, true);
        DispCommStatus(fw7::IsAnswerOf(bytes, 0x51) ? "--->STM ready" : "--->STM not ready");
        DispOperationError(board, LastResult, "Read STM Confirm");
        if (LastResult < 0) return;
        DispCommStatus(StmConfirmationStatusLine(bytes));
        if constexpr (sdktraits::kWritePausesAfterStmStatus) sys::sleepMs(500);
    } else {
        LogByteArray("Received ATX Confirm", bytes, 64, false);
        LogByteArray("Received ATX Confirm (DEC)", bytes, 64, true);
        DispCommStatus(fw7::IsAnswerOf(bytes, 0x61) ? "--->ATX ready" : "--->ATX not ready");
        DispOperationError(board, LastResult, "Read ATX Confirm");
    }
}

TMainForm::ShownOldWrite TMainForm::ShowOldBoardWrite(uint8_t board) {
    static const char* const tag = "TMainForm::DoWriteSingleBoard";
    if (!fw7::WritableBoard(board)) return {};
    gv::DeviceSlot& slot = gv::DeviceSlots[board];
    Info(tag, fw7::TaggedText("Write Board / Write Board Std"));
    const int32_t timeout = gv::GetUsbTimeOutMs();
    Info(tag, "USB timeout: " + std::to_string(timeout) + " ms");
    Info(tag, "Purge and send READ_STOP_INQUIRY to board: " + slot.serialNumber);
    StopReadAndPurge(board, 50);

    PrepareInputParamForWriting();
    if (RefusedUnconvertedWrite(kSource, tag)) return {};
    const uint32_t length = gv::UsbWriteDataCount;
    if (length > kMaxBlock) {
        SDK_TRACE(rvlog::ERR, kSource, tag)
            << "Write refused: parameter set of " << length << " bytes";
        SetLastResult(kWriteFailed);
        return {};
    }
    ShownOldWrite shown;
    shown.slot = &slot;
    shown.data = gv::UsbWriteDataBuffer.data();
    shown.length = length;
    shown.checksum = gv::DataBlockChecksum(shown.data, length);
    shown.answerTimeoutMs = sdktraits::kWriteConfirmsWithUsbTimeout ? gv::UsableTimeout(timeout)
                                                                    : fw7::kAfterWriteTimeoutMs;
    shown.sink = [this, board, checksum = shown.checksum, answers = 0](
                     boardcore::Step step, const uint8_t* bytes, uint32_t size,
                     int32_t code) mutable {
        switch (step) {
            case boardcore::Step::RequestAnswered:
                LogByteArray("Received confirmation", bytes, 64, false);
                CheckFlowSensorConfirmation(bytes);
                break;
            case boardcore::Step::Accepted:
                SetStatusPanelText("Parameter written on board....", 1);
                break;
            case boardcore::Step::BlockSent:
                LogByteArray(code ? "last bytes buffer " : "64 bytes buffer ", bytes, size, true);
                break;
            case boardcore::Step::DataSent:
                SetLastResult(code);
                LogByteArray("Send WRITE PARAM request", bytes, size, false);
                LogByteArray("Send WRITE PARAM request (DEC)", bytes, size, true);
                DispOperationError(board, LastResult, "Write board parameter");
                break;
            case boardcore::Step::AnswerRead:
                SetLastResult(code);
                TakeWriteAnswer(board, ++answers, bytes, checksum);
                break;
            default:
                break;
        }
    };
    shown.close = [this](const boardcore::ExchangeResult& r) {
        if (r.stage == boardcore::Stage::Handshake) {
            DispCommStatusAndPanel(
                "Write parameter failed. \xB5"
                "C is not ready for receiving data. Checksum failed");
            SetLastResult(kWriteFailed);
            return;
        }
        if (r.stage == boardcore::Stage::Data) return;
        if (r.stage == boardcore::Stage::Confirmation) {
            // The board did not take the pages it was sent: no completion.
            if (r.code == kWriteFailed) SetLastResult(kWriteFailed);
            return;
        }
        SetStatusPanelText("Write parameter completed...", 1);
    };
    return shown;
}

void TMainForm::DoWriteSingleBoard(uint8_t board, bool standardSet) {
    const ShownOldWrite shown = ShowOldBoardWrite(board);
    shown.Run([&](gv::DeviceSlot& slot, const boardcore::StepSink& sink) {
        return boardcore::WriteOldParameterSet(slot, shown.data, shown.length, standardSet,
                                               shown.answerTimeoutMs, sink);
    });
}
