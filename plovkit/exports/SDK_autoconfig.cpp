// DSK_AutoConfig: the one-call set-up of the SDK for the boards plugged in.

#include "Adc_autoconfig.h"
#include "SDK_frame.h"
#include "SdkWindows.h"
#include "runvel.h"
#include "sdk_exports.h"

namespace {

void AutoConfig() {
    if (!RvWaitbar) RvWaitbar = new TRvWaitbar(nullptr);
    // The bar closes on every path, an exception's too.
    struct CloseBar {
        ~CloseBar() {
            if (RvWaitbar) RvWaitbar->CloseBar();
        }
    } closeBar;
    RvWaitbar->SetStatusText("Configurating hardware", "Creating autoConfig windows...", 0);
    if (!AutoConfigMainForm) AutoConfigMainForm = new TAutoConfigMainForm(nullptr);
    AutoConfigMainForm->Log.Lines().Clear();
    AutoConfigMainForm->lbFoundDevice.Items().Clear();
    RvWaitbar->SetStatusText("Configurating hardware", "Scanning usb device...", 5);
    const bool oneProduct = AutoConfigScanDevices();
    // The scan has ended: its bar does not stay over the window that follows.
    if (!oneProduct || FoundProductTypes.empty()) RvWaitbar->CloseBar();
    if (!oneProduct) {
        InfoDlg(
            "Found different MORVA products connecting. Please select ONE product to working on!");
        AutoConfigMainForm->ShowModal();
    } else if (FoundProductTypes.empty()) {
        // No board, or the USB transport did not start: the window shows why.
        AutoConfigMainForm->ShowModal();
    } else {
        RvWaitbar->SetStatusText("Configurating hardware", "Configurating...", 25);
        AutoConfigStartDevice(FoundProductTypes.front());
    }
}

}  // namespace

MV_API void DSK_AutoConfig(int32_t) {
    // The set-up meets other threads' calls as DSK_Init does: they wait until it has returned.
    const sdkframe::Change change(false);
    sdkwindow::EnsureView();
    // It runs DSK_Init itself.
    sdkframe::Run({.function = "DSK_AutoConfig", .failure = 0, .needsSdk = false}, [] {
        AutoConfig();
        return 0;
    });
}
