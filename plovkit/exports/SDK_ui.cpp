// The service window exports: show the service main form, lay it out as a bare block of
// parameter panels, run one of its window functions, choose the probe connector and make one
// board the working board.
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>

#include "ADC.h"
#include "ADC_detail.h"
#include "ADC_scan.h"
#include "Globalvariables.h"
#include "SDK.h"
#include "SDK_frame.h"
#include "board_lock.h"
#include "runvel.h"
#include "rvlog.h"
#include "sdk_exports.h"
#include "sys.h"
#include "ui.h"

namespace gv = Globalvariables;
using sdkframe::Last;
using sdkframe::SetLast;

#if !PLOVSET_BUILD
namespace sdkui {

// The access code of the window functions lives in a settings file of its own beside the
// parameter set file; it is four decimal digits, anything else counts as no code.
std::string AccessCodeFile() {
    std::string folder = adc::HostFolderOverride();
    if (folder.empty()) folder = sys::pathToCp1252(sys::programDir());
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder + "/PlovkitAccess.ini";
}

std::string AccessCode() {
    const std::string file = AccessCodeFile();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(sys::pathFromCp1252(file), ec)) return {};
    ui::TIniFile ini(file);
    std::string code = ini.ReadString("UiFunction", "AccessCode", "");
    if (code.size() != 4) return {};
    for (char c : code)
        if (!std::isdigit(static_cast<unsigned char>(c))) return {};
    return code;
}

}  // namespace sdkui

namespace {

// The two bare parameter layouts of DSK_GetUi.
void ApplyUiLayout(TMainForm& f, bool withProbe) {
    f.PanelDeviceList.SetVisible(false);
    f.AdvPanel_Timing.SetVisible(true);
    f.Panel_Gain_Gilter_Board_Param.SetVisible(true);
    f.Panel_Probe_Info.SetVisible(withProbe);
    f.AdvPanel_Board_Parameter.SetVisible(withProbe);

    const auto margins = [](ui::TControl& c, int left, int top, int right, int bottom) {
        ui::TRect m = c.Margins();
        if (left >= 0) m.Left = left;
        if (top >= 0) m.Top = top;
        if (right >= 0) m.Right = right;
        if (bottom >= 0) m.Bottom = bottom;
        c.SetMargins(m);
    };
    margins(f.AdvPanel_Gain_Filter, -1, 4, -1, 4);
    margins(f.AdvPanel_Timing, 4, 4, 2, 4);
    margins(f.Panel_Gain_Gilter_Board_Param, 2, -1, 4, -1);
    if (withProbe) {
        margins(f.AdvPanel_Probe_Parameter, -1, 4, -1, 4);
        f.Panel_Probe_Info.SetAlign(ui::alRight);
        f.Panel_Probe_Info.SetWidth(270);
    }
    const auto outer = [](const ui::TControl& c) {
        return c.Width() + c.Margins().Left + c.Margins().Right;
    };
    int width = outer(f.AdvPanel_Timing) + outer(f.Panel_Gain_Gilter_Board_Param);
    if (withProbe) width += outer(f.Panel_Probe_Info);
    f.MainPanel_StandardMode.SetAlign(ui::alLeft);
    f.MainPanel_StandardMode.SetWidth(width);
    f.MainPanel_StandardMode.SetBevelOuter(ui::bvNone);

    const int formWidth = withProbe ? 800 : 600;
    f.Show();
    f.AdvToolBar.SetVisible(false);
    f.AdvToolBarExpert.SetVisible(false);
    f.ToolBar.SetVisible(false);
    f.SetMenu(nullptr);
    f.StatusBar.SetVisible(false);
    f.SetBorderStyle(ui::bsNone);
    f.SetWindowState(ui::wsNormal);
    ui::TSizeConstraints limits = f.Constraints();
    limits.MinWidth = limits.MaxWidth = formWidth;
    f.SetConstraints(limits);
}

}  // namespace

#endif

namespace {

// A modal window that nobody can see (no view, nobody to answer) is not shown: its close would
// close the USB library as if the user had closed the window.
void ShowModally(TMainForm& f) {
    if (ui::Unattended()) {
        sdkframe::Trace(rvlog::WARN, "DSK_ShowUi", __LINE__,
                        "No window can be shown: the service window stays hidden");
        return;
    }
    {
        // A window that is up already cannot become modal: it goes down first.
        const gv::FormLock formLock;
        if (f.Visible()) f.Hide();
    }
    // Its loop runs where the form lives; the calls of other threads meet it under their locks.
    f.ShowModal();
}

}  // namespace

#if PLOVSET_BUILD
// The older build shows the window as it is: no command is hidden or shown first.
MV_API int32_t DSK_ShowUi(uint8_t modal) {
    // The look at the form waits for a DSK_Init or DSK_Deinit of another thread too.
    const sdkframe::Entry entry(true);
    if (entry.Refused()) return 0;
    if (MainForm) sdkwindow::EnsureView();
    return sdkframe::Run({.function = "DSK_ShowUi", .failure = 0, .refused = 0}, [&] {
        SetLast(0);
        TMainForm* f = MainForm;
        if (!f) return 0;
        if (modal) {
            ShowModally(*f);
        } else {
            const gv::FormLock formLock;
            f->Show();
        }
        return Last();
    });
}
#else
MV_API int32_t DSK_ShowUi(uint8_t modal, int32_t mode) {
    // The look at the form waits for a DSK_Init or DSK_Deinit of another thread too.
    const sdkframe::Entry entry(true);
    if (entry.Refused()) return 0;
    if (MainForm) sdkwindow::EnsureView();
    return sdkframe::Run({.function = "DSK_ShowUi", .failure = 0, .refused = 0}, [&] {
        SetLast(0);
        TMainForm* f = MainForm;
        if (!f) return 0;
        const bool shown = mode != 1;
        {
            const gv::FormLock formLock;
            for (ui::TControl* c :
                 std::initializer_list<ui::TControl*>{&f->tbtnExit, &f->tbtnScanAndConnect})
                c->SetVisible(shown);
            for (ui::TMenuItem* m :
                 {&f->itemMenuScanconnect, &f->itemMenuExit, &f->itemMenuDisconnect})
                m->SetVisible(shown);
        }
        if (modal) {
            ShowModally(*f);
        } else {
            const gv::FormLock formLock;
            f->Show();
        }
        return Last();
    });
}

MV_API void* DSK_GetUi(int32_t id) {
    void* result = nullptr;
    const sdkframe::Entry entry(true);
    if (entry.Refused()) return nullptr;
    if (MainForm && (id == 1 || id == 2)) sdkwindow::EnsureView();
    sdkframe::Guard("DSK_GetUi", 0, [&] {
        TMainForm* f = MainForm;
        if (!f) return 0;
        if (id != 1 && id != 2) {
            ErrDlg("Undefined ID for UI");
            return 0;
        }
        const gv::FormLock formLock;
        ApplyUiLayout(*f, id == 2);
        result = f;
        return 0;
    });
    return result;
}

MV_API void DSK_PerformUiFunction(int32_t function, const char* access) {
    sdkframe::Guard("DSK_PerformUiFunction", 0, [&] {
        const std::string code = sdkui::AccessCode();
        // Without a configured code nothing is unlocked.
        if (code.empty() || std::string(access ? access : "") != code) return 0;
        TMainForm* f = MainForm;
        if (!f) return 0;
        // The parameter file's fields are the board commands' too.
        const gv::FormLock formLock;
        switch (function) {
            case 1:
                f->SaveParamFileAs();
                break;
            case 2:
                f->OpenParamFile();
                break;
            case 3:
                f->Repaint();
                f->Refresh();
                break;
            default:
                break;
        }
        return 0;
    });
}

#endif

MV_API int32_t DSK_SelectConnector(int32_t connector) {
    return sdkframe::Run({.function = "DSK_SelectConnector", .failure = 0, .refused = 0}, [&] {
        SetLast(0);
        TMainForm* f = MainForm;
        if (!f) return 0;
        // The older build has no third connector.
        const bool defined = connector >= 1 && connector <= (sdktraits::kOlderBuild ? 2 : 3);
        const int32_t c = defined ? connector : 1;
        {
            // The board commands read the choice under the form's lock; the box waits outside it.
            const gv::FormLock formLock;
            f->rbConnector3.SetChecked(c == 3);
            f->rbConnector2.SetChecked(c == 2);
            f->rbConnector1.SetChecked(c == 1);
            f->rbConnector3.SetEnabled(false);
        }
        if (!defined && !gv::QuietFlag.load())
            ui::MessageDlg("Defined connector indices are: 1, 2. The input \"" +
                               std::to_string(static_cast<uint32_t>(connector)) +
                               "\" is undefined.",
                           ui::mtWarning, ui::mbOK, 0);
        return Last();
    });
}

MV_API int32_t DSK_SetWorkingBoard(int32_t index) {
    return sdkframe::GuardLast("DSK_SetWorkingBoard", SDK::SDK_ERR_INDEX_RANGE, [&] {
        gv::CurrentBoardIndex.store(index);
        TMainForm* f = MainForm;
        if (!f) return SetLast(SDK::SDK_ERR_NO_MAIN_FORM);
        // The index picks a device handle and every later board command's board.
        if (index < 0 || index >= gv::deviceCount.load() || index >= gv::kMaxDevices)
            return SetLast(SDK::SDK_ERR_INDEX_RANGE);
        const auto slot = static_cast<uint8_t>(index & 0xFF);
        // The board's exchange running now ends first; the selection is the board commands'.
        const gv::BoardLock board(gv::DeviceSlots[slot].handle);
        const gv::FormLock formLock;
        f->SelectedBoards.assign(1, slot);
        if (index < f->AdvPanel_General_Device_ListBox.Items().Count())
            f->AdvPanel_General_Device_ListBox.SetItemIndex(index);
        f->StopReadAndPurge(slot, 50);
        return Last();
    });
}
