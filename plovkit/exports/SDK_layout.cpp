// Firmware identity, raw frame layout and the watchdog flag of the service window's readers.

#include <sstream>
#include <string>

#include "ADC.h"
#include "Globalvariables.h"
#include "SDK.h"
#include "SDK_frame.h"
#include "board_lock.h"
#include "runvel.h"
#include "rvlog.h"
#include "sdk_exports.h"

namespace gv = Globalvariables;
using sdkframe::Last;
using sdkframe::SetLast;

MV_API int32_t DSK_SetStmFirmwareIdent(int32_t identity) {
    // DSK_Init keeps the identity: it may be set before it.
    return sdkframe::Run(
        {.function = "DSK_SetStmFirmwareIdent",
         .failure = SDK::SDK_ERR_DATA_FORMAT,
         .failureIsLast = true,
         .needsSdk = false},
        [&] {
            std::ostringstream s;
            s << "Set identification for firmware " << static_cast<uint32_t>(identity)
              << " (0->Undefined, 1->Solvik, 2->Halbrin, 3->Tarnex, 4->Tembra, 5->Kelvra, "
                 "6->QUILLO, 7->TEMBRA2, 8->manual configuration)";
            SDK_LOG(rvlog::INFO, "DSK_SetStmFirmwareIdent", s.str());
            // Only the identities of the list: any other would leave every later board command
            // (and the stop) failing. The identity is kept. The older build stores any.
            if (!sdktraits::kOlderBuild && (identity < 0 || identity > 8)) {
                SDK_LOG(rvlog::ERR, "DSK_SetStmFirmwareIdent",
                        "Identification " + std::to_string(identity) +
                            " refused: not in the list; kept " +
                            std::to_string(gv::FirmwareIdentity.load()));
                return SetLast(SDK::SDK_ERR_DATA_FORMAT);
            }
            gv::FirmwareIdentity.store(identity);
            // The older build sets the connector buttons here, and only while the form exists.
            if constexpr (sdktraits::kOlderBuild)
                if (TMainForm* form = MainForm) {
                    const bool one = identity == 1 || identity == 2 || identity == 3 ||
                                     identity == 4 || identity == 6 || identity == 7;
                    if (one || identity == 5) {
                        const gv::FormLock formLock;  // the board commands read the choice
                        form->rbConnector1.SetEnabled(true);
                        form->rbConnector2.SetEnabled(identity == 5);
                        form->rbConnector3.SetEnabled(false);
                        form->rbConnector1.SetChecked(true);
                    }
                }
            SetLast(0);
            return Last();
        });
}

MV_API int32_t DSK_SetUsbRawDataSize(int32_t i, int32_t q, int32_t ref, int32_t hdr) {
    return sdkframe::Run(
        {.function = "DSK_SetUsbRawDataSize",
         .failure = SDK::SDK_ERR_DATA_FORMAT,
         .failureIsLast = true,
         .needsSdk = false},
        [&] {
            if (i != q) ErrDlg("The number ob bytes of I and Q must be equal!");
            std::ostringstream s;
            s << "Set USB raw data size [bytes] I:" << i << ", Q:" << q << ", Ref:" << ref
              << ", Hdr:" << hdr;
            if (!gv::SetRawFrameLayout(i, q, ref, hdr)) {
                // Frames of this layout would hold no sample, or would not fit the slots' frame
                // buffers or the header buffer.
                const gv::RawFrameLayout& l = gv::FrameLayout;
                std::ostringstream r;
                r << s.str() << " refused: no sample or outside the frame buffers; kept I:" << l.I
                  << ", Q:" << l.Q << ", Ref:" << l.Ref << ", Hdr:" << l.Hdr;
                SDK_LOG(rvlog::ERR, "DSK_SetUsbRawDataSize", r.str());
                SetLast(SDK::SDK_ERR_DATA_FORMAT);
                return Last();
            }
            SDK_LOG(rvlog::INFO, "DSK_SetUsbRawDataSize", s.str());
            SetLast(0);
            return Last();
        });
}

MV_API int32_t DSK_SetWatchDogAvailable(uint8_t available) {
    return sdkframe::Run(
        {.function = "DSK_SetWatchDogAvailable", .failure = 0, .needsSdk = false}, [&] {
            for (gv::DeviceSlot& slot : gv::DeviceSlots) slot.watchdog.enabled = available;
            SDK_LOG(rvlog::INFO, "DSK_SetWatchDogAvailable",
                    "Set watchdog available: " + std::to_string(static_cast<int>(available)));
            return 0;
        });
}
