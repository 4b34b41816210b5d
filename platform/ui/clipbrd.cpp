/*
 * Keeps clipboard text and a beep count in the process and passes both on to an installed view,
 * whose own clipboard text wins on reading when it returns one.
 */
#include "clipbrd.h"

#include <atomic>
#include <mutex>

#include "forms.h"

namespace ui {

namespace {
std::mutex& clipMutex() {
    // Allocated once and never deleted, so it stays usable while statics are destroyed at exit.
    static auto* m = new std::mutex;
    return *m;
}
std::string& clipText() {
    static auto* s = new std::string;
    return *s;
}
std::atomic<int> beeps{0};
}  // namespace

TClipboard& Clipboard() {
    static TClipboard c;
    return c;
}

void TClipboard::Clear() {
    SetAsText("");
}

std::string TClipboard::AsText() const {
    if (View* v = Application::GetView())
        if (auto t = v->ClipboardText()) return *t;
    std::lock_guard<std::mutex> lock(clipMutex());
    return clipText();
}

void TClipboard::SetAsText(const std::string& text) {
    {
        // The lock ends before the view is called, so the view can read the clipboard back without
        // deadlock.
        std::lock_guard<std::mutex> lock(clipMutex());
        clipText() = text;
    }
    if (View* v = Application::GetView()) v->SetClipboardText(text);
}

void MessageBeep() {
    beeps.fetch_add(1);
    if (View* v = Application::GetView()) v->Beep();
}

int BeepCount() {
    return beeps.load();
}

}  // namespace ui
