// The wait bar: one module-level progress dialog whose worker calls the host's exec callback
// over and over and shows the host's progress, texts and cancel permission between calls.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "libutilvo.h"
#include "ui.h"
#include "upd_dialog.h"
#include "utv_internal.h"

namespace {

bool waitbarLoop(const CUPDialogThreadData* data);

struct Waitbar {
    std::atomic<int> percent{0};
    std::atomic<int32_t> total{100};
    std::atomic<int32_t> current{0};
    std::atomic<bool> cancelAllowed{true};
    std::atomic<UTV_WaitbarExecCallback> exec{nullptr};
    std::atomic<int32_t> userData{0};
    std::mutex textMu;
    std::u16string status = u"Status";
    std::u16string caption = u"Please wait";
    CUPDialog dialog{nullptr, waitbarLoop, this, u"Please Wait..", true};

    std::u16string text(const std::u16string& t) {
        std::lock_guard<std::mutex> lock(textMu);
        return t;
    }
    void setText(std::u16string& t, const char16_t* s) {
        std::lock_guard<std::mutex> lock(textMu);
        t = utv::u16(s);
    }
};

// Never destroyed at exit: its window belongs to a view that may be gone by then.
std::mutex& gMu = *new std::mutex;
std::shared_ptr<Waitbar>& gWaitbar = *new std::shared_ptr<Waitbar>;

std::shared_ptr<Waitbar> currentWaitbar() {
    std::lock_guard<std::mutex> lock(gMu);
    return gWaitbar;
}

// The work procedure, on the worker thread.
bool waitbarLoop(const CUPDialogThreadData* data) {
    auto* wb = static_cast<Waitbar*>(data->userParam);
    for (;;) {
        if (data->IsTerminationRequested()) break;
        const int32_t cur = wb->current.load(), total = wb->total.load();
        if (cur > total) break;
        // An empty or negative total shows 0 %.
        wb->percent.store(total > 0 ? static_cast<int>(int64_t(cur) * 100 / total) : 0);
        data->SetStatusTextAndProgress(wb->text(wb->status), wb->percent.load());
        data->SetDialogCaption(wb->text(wb->caption));
        data->AllowCancel(wb->cancelAllowed.load());
        if (UTV_WaitbarExecCallback exec = wb->exec.load()) exec(wb->userData.load());
    }
    return true;
}

template <class F>
void withWaitbar(const char* name, F&& f) {
    utv::guardVoid(name, [&] {
        if (auto wb = currentWaitbar()) f(*wb);
    });
}

// Runs on the GUI thread; a caller on another thread waits for it.
template <class F>
void onGui(F&& f) {
    if (ui::Application::IsGuiThread())
        f();
    else
        ui::Application::Synchronize(f);
}

void destroyWaitbar() {
    std::shared_ptr<Waitbar> wb;
    {
        std::lock_guard<std::mutex> lock(gMu);
        wb.swap(gWaitbar);
    }
    if (!wb) return;
    // A worker still inside keeps the wait bar until it has left; the window goes now.
    onGui([&] {
        wb->dialog.CleanUp();
        wb->dialog.ReleaseWindow();
    });
}

}  // namespace

MV_API void UTV_WaitbarCreate(void) {
    utv::guardVoid("UTV_WaitbarCreate", [] {
        destroyWaitbar();
        auto wb = std::make_shared<Waitbar>();
        std::lock_guard<std::mutex> lock(gMu);
        gWaitbar = std::move(wb);
    });
}

MV_API void UTV_WaitbarDestroy(void) {
    utv::guardVoid("UTV_WaitbarDestroy", destroyWaitbar);
}

MV_API void UTV_WaitbarSetCaption(const char16_t* caption) {
    withWaitbar("UTV_WaitbarSetCaption", [&](Waitbar& wb) { wb.setText(wb.caption, caption); });
}

MV_API void UTV_WaitbarSetStatusText(const char16_t* text) {
    withWaitbar("UTV_WaitbarSetStatusText", [&](Waitbar& wb) { wb.setText(wb.status, text); });
}

MV_API void UTV_WaitbarSetProgress(int32_t current, int32_t total) {
    withWaitbar("UTV_WaitbarSetProgress", [&](Waitbar& wb) {
        wb.current.store(current);
        wb.total.store(total);
    });
}

MV_API void UTV_WaitbarAllowCancel(bool allow) {
    withWaitbar("UTV_WaitbarAllowCancel", [&](Waitbar& wb) { wb.cancelAllowed.store(allow); });
}

MV_API void UTV_WaitbarSetExecCallback(UTV_WaitbarExecCallback callback, int32_t userData) {
    withWaitbar("UTV_WaitbarSetExecCallback", [&](Waitbar& wb) {
        wb.exec.store(callback);
        wb.userData.store(userData);
    });
}

MV_API int32_t UTV_WaitbarShowModal(void) {
    return utv::guard<int32_t>(UPD_END_NO_DIALOG, "UTV_WaitbarShowModal", []() -> int32_t {
        auto wb = currentWaitbar();
        if (!wb) return UPD_END_NO_DIALOG;
        int32_t code = UPD_END_NO_DIALOG;
        onGui([&] { code = wb->dialog.DoModal(wb); });
        return code;
    });
}
