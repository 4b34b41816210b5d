// The service window's raw-data file writer and the frame processing the reading threads hand
// each frame to. Both run on the GUI thread.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ADC.h"
#include "Globalvariables.h"

using namespace Globalvariables;

namespace {
constexpr size_t kDescriptionBytes = 128;
constexpr const char* kDescriptionText = "The first 4512 bytes are reserved for data descriptions";
}  // namespace

void TMainForm::WriteRawFrameToFile(uint8_t board) {
    if (RawSaveFlag.load() <= 0 || board >= kMaxDevices) return;
    const int32_t frameSize = FrameLayout.frameSize;
    // The description block needs 128 bytes and a board's frame buffer holds 6784.
    if (frameSize < static_cast<int32_t>(kDescriptionBytes) ||
        frameSize > static_cast<int32_t>(kFrameBufferBytes))
        return;
    const size_t f = static_cast<size_t>(frameSize);
    const std::string file = RawFileName[board];  // the name of this write, also if replaced later
    if (file.empty()) return;
    if (RawHeaderWritten[board] == 0) {
        RawHeaderWritten[board] = 1;
        std::vector<uint8_t> block(f, 0);
        std::fill_n(block.begin(), 3, 0xFB);
        std::memcpy(block.data() + 3, kDescriptionText, std::strlen(kDescriptionText) + 1);
        std::fill_n(block.begin() + 125, 3, 0xFE);
        WriteDataFile(file.c_str(), block.data(), block.size());
    }
    const std::vector<uint8_t>& frame = DeviceSlots[board].frameBuffer;
    if (frame.size() >= f) {
        WriteDataFile(file.c_str(), frame.data(), f);
        return;
    }
    std::vector<uint8_t> record(f, 0);
    std::copy(frame.begin(), frame.end(), record.begin());
    WriteDataFile(file.c_str(), record.data(), record.size());
}

void TMainForm::ProcessRawFrame(uint8_t board) {
    if (board >= kMaxDevices) return;
    const std::vector<uint8_t>& frame = DeviceSlots[board].frameBuffer;
    const size_t n =
        std::min(frame.size(), static_cast<size_t>(std::max(FrameLayout.frameSize, 0)));
    LastProcessedFrame[board].assign(frame.begin(), frame.begin() + static_cast<long>(n));
    ++ProcessedFrames[board];
}
