// The device list's double click: everything the SDK can tell about one board (its serial
// number, USB string descriptors, firmware, calibration serial number and the timing events of
// its parameter set as read now) as one text in the text window.
#include <cstdio>
#include <cstring>
#include <memory>

#include "ADC.h"
#include "FormExports.h"
#include "Globalvariables.h"
#include "HwParam.h"
#include "SdkWindows.h"
#include "WaitbarGUI2.h"
#include "board_scan.h"
#include "dialogs.h"
#include "runvel.h"

namespace gv = Globalvariables;

namespace {

const std::string kHyphens(76, '-');
constexpr const char* kRowFormat = "%-3s  %-20s   %-10s      %-6s  %-6s  %-6s";

std::string Row(const std::string& nr, const std::string& name, const std::string& value,
                const std::string& hi, const std::string& lo, const std::string& action) {
    const int n = std::snprintf(nullptr, 0, kRowFormat, nr.c_str(), name.c_str(), value.c_str(),
                                hi.c_str(), lo.c_str(), action.c_str());
    std::string s(static_cast<size_t>(n > 0 ? n : 0), ' ');
    std::snprintf(s.data(), s.size() + 1, kRowFormat, nr.c_str(), name.c_str(), value.c_str(),
                  hi.c_str(), lo.c_str(), action.c_str());
    return s;
}

// A text of up to 127 characters from a zero-filled 128-byte buffer.
std::string Text128(const char* buffer) {
    return std::string(buffer, strnlen(buffer, 127));
}

}  // namespace

std::string TMainForm::DeviceInfoText(const std::string& serial, const DeviceDescriptors& d,
                                      const uint8_t* paraArr, char decimalSeparator) {
    const std::string crlf = "\r\n";
    std::string t =
        std::string(11, ' ') + "Device description '" + serial + "'" + std::string(8, ' ') + crlf;
    t += kHyphens + crlf;
    t += "USB Serial Number Descriptior: " + d.serialNumber + crlf;
    t += "USB Manufacturer Descriptior:  " + d.manufacturer + crlf;
    t += "USB Product Descriptior:       " + d.product + crlf;
    t += "Firmware Revision:             " + d.firmware + crlf;
    t += "Board Calibration SN:          " + d.calibrationSerial + crlf;
    t += kHyphens + crlf + crlf;
    t += std::string(11, ' ') + "Board Parameter '" + serial + "'" + std::string(8, ' ') + crlf;
    t += kHyphens + crlf;
    t += Row("Nr", "Name", "Value", "HiByte", "LoByte", "ActionNr") + crlf;
    t += kHyphens + crlf;
    TimingChart chart;
    chart.Build(paraArr);
    for (int32_t i = 0; i < chart.EventCount(); ++i) {
        const THwParam& e = chart.entries[static_cast<size_t>(i)];
        t += Row(std::to_string(i), e.name, ChartValueText(e.value, decimalSeparator),
                 std::to_string(e.hiByte), std::to_string(e.loByte), std::to_string(e.actionNr)) +
             crlf;
    }
    return t;
}

void TMainForm::AdvPanel_General_Device_ListBoxItemDblClick(ui::TObject* sender, int32_t index) {
    // An entry whose slot holds no connected board is refused like one beyond the three slots.
    if (index < 0 || index >= 3 || index >= gv::deviceCount.load()) {
        ui::MessageDlg("Maximal number of device is 3", ui::mtError, ui::mbClose, 0);
        return;
    }
    const gv::DeviceSlot& slot = gv::DeviceSlots[static_cast<size_t>(index)];
    const std::string serial = slot.serialNumber;
    RvUSB_Device handle = slot.handle;
    if (ui::MessageDlg("Display all available information for device '" + serial +
                           "'?\nThis will take a while...",
                       ui::mtConfirmation, ui::mbOKCancel, 0) != ui::mrOk)
        return;

    struct HideBar {
        ~HideBar() {
            if (RvWaitbar) RvWaitbar->CloseBar();
        }
    } hideBar;
    auto progress = [](const char* step, int percent) {
        if (!gv::QuietFlag.load() && RvWaitbar)
            RvWaitbar->SetStatusText("Gathering device information", step, percent);
    };

    DeviceDescriptors d;
    progress("Get usb descriptors", 0);
    const gv::UsbDescriptorTexts usb = gv::ReadUsbDescriptors(handle);
    d.manufacturer = usb.manufacturer;
    d.product = usb.product;
    d.serialNumber = usb.serialNumber;
    progress("Firmware Serial Number", 10);
    // The firmware version text of the connect stands in this line.
    d.firmware = slot.firmwareVersion;
    progress("Board Calibration SN", 20);
    char calibration[128] = {};
    int32_t calibrationLength = 0;
    sdkform::Call(sdkform::formExports.getBoardSerialNumber, handle, calibration,
                  &calibrationLength);
    d.calibrationSerial = Text128(calibration);
    progress("Board Parameter", 30);
    progress("Showing", 90);

    const std::string caption = "All available information for device '" + serial + "'\r\n\r\n";
    // The read acts on the selected board, as the parameter read always does.
    btnReadBoardParamClick(sender);
    const std::string text =
        DeviceInfoText(serial, d, gv::para_arr_ref->data(), gv::DecimalSeparator.load());
    if (RvWaitbar) RvWaitbar->CloseBar();
    RvAsciiDlg(caption.c_str(), text.c_str(), 0);
}
