// The service window's raw-data file writer; it runs on the GUI thread for every frame the
// reading threads hand over, before the frame processing.
#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "ADC.h"
#include "Globalvariables.h"
#include "raw_frame_layout.h"
#include "sdk_trace.h"

using namespace Globalvariables;

namespace {
constexpr size_t kDescriptionBytes = 128;
constexpr const char* kDescriptionText = "The first 4512 bytes are reserved for data descriptions";

// Per board, the file whose failed write was reported and not followed by a good one: a failure
// is told once while it lasts, the next frame tries again.
std::array<std::string, kMaxDevices> gFailedFile{};

void Written(uint8_t board, const std::string& file, bool ok) {
    if (ok) {
        gFailedFile[board].clear();
        return;
    }
    if (gFailedFile[board] == file) return;
    gFailedFile[board] = file;
    const std::string text = "Error Writing Raw: writing raw data failed (board " +
                             std::to_string(board) + ", file " + file +
                             "). The frames are not stored.";
    SDK_TRACE(rvlog::ERR, "ADC_RawFile", "TMainForm::WriteRawFrameToFile") << text;
    GuiLog(text);
}
}  // namespace

void TMainForm::WriteRawFrameToFile(uint8_t board) {
    if (RawSaveFlag.load() <= 0 || board >= kMaxDevices) return;
    const int32_t frameSize = FrameLayout.frameSize;
    // The description block needs 128 bytes and a board's frame buffer holds 6784.
    if (frameSize < static_cast<int32_t>(kDescriptionBytes) ||
        frameSize > static_cast<int32_t>(kFrameBufferBytes))
        return;
    const size_t f = static_cast<size_t>(frameSize);
    std::string file;  // the name of this write, also if replaced meanwhile
    {
        std::lock_guard<std::mutex> lock(RawFileNameLock());
        file = RawFileName[board];
    }
    if (file.empty()) return;
    if (RawHeaderWritten[board] == 0) {
        RawHeaderWritten[board] = 1;
        std::vector<uint8_t> block(f, 0);
        rawframe::putSync(block.data());
        std::memcpy(block.data() + 3, kDescriptionText, std::strlen(kDescriptionText) + 1);
        Written(board, file, WriteDataFile(file.c_str(), block.data(), block.size()));
    }
    const std::vector<uint8_t>& frame = DeviceSlots[board].frameBuffer;
    if (frame.size() >= f) {
        Written(board, file, WriteDataFile(file.c_str(), frame.data(), f));
        return;
    }
    std::vector<uint8_t> record(f, 0);
    std::copy(frame.begin(), frame.end(), record.begin());
    Written(board, file, WriteDataFile(file.c_str(), record.data(), record.size()));
}
