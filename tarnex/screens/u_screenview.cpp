#include "extctrls.h"
#include "screenview.h"
#include "uf_comments.h"
#include "uf_filter.h"
#include "uf_live.h"
#include "uf_main.h"
#include "uf_status.h"
#include "uf_sysinfo.h"

namespace screenview {

ui::TForm* mainwindow() {
    return f_main;
}

void leave_settings() {
    if (!f_main) return;
    f_main->bs_settings->SetDown(false);
    f_main->show_status(false);
}

void refresh_boards() {
    if (f_main) f_main->bs_refreshboardsClick();
}

void pause(bool an) {
    if (f_main) f_main->pause(an);
}

void lock_navigation(bool on) {
    if (!f_main) return;
    f_main->p_bleft->SetEnabled(!on);
    f_main->p_bright->SetEnabled(!on);
}

void close_main() {
    if (f_main) f_main->Close();
}

ui::TTimer* status_timer() {
    return f_status ? f_status->fStatustimer : nullptr;
}

void set_status_refresh(double seconds) {
    if (f_status && f_status->fStatustimer)
        f_status->fStatustimer->SetInterval(
            static_cast<unsigned>(Tf_status::refresh_interval(seconds)));
}

void status_tick(ui::TTimer* timer) {
    if (f_status) f_status->fStatustimerTimer(timer);
}

void live_algo(float* values) {
    if (f_live) f_live->algo(0, values);
}

void show_filter(bool on) {
    if (!f_filter) return;
    if (on)
        f_filter->Show();
    else
        f_filter->Hide();
}

void set_comments(int32_t nr, const std::string& shorttext, const std::string& text) {
    if (f_comments) f_comments->set_comments(nr, shorttext, text);
}

uint8_t checkfreespace(uint8_t was) {
    return f_sysinfo ? f_sysinfo->checkfreespace(was) : 0;
}

void freespace_message(uint8_t was, uint8_t code) {
    if (f_sysinfo) f_sysinfo->freespace_message(was, code);
}

int32_t discspace_limit() {
    return f_sysinfo ? f_sysinfo->discspacegrenze1 : 3;
}

void set_discspace_limit(int32_t gb) {
    if (f_sysinfo) f_sysinfo->discspacegrenze1 = gb;
}

}  // namespace screenview
