#pragma once
// The main program's settings of a run folder of the fuzz target's own, and a dialog responder
// that answers every message with its default, as the readers' hosts have them.

#include "dialogs.h"
#include "forms.h"
#include "fuzz_support.h"
#include "mv_oreg.h"
#include "mvtools.h"
#include "u_secrets.h"

inline void tarnexSettings() {
    ui::Application::SetGuiThread();
    ui::Responder::SetHandler([](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
        if (r.kind == ui::DialogKind::Message) return ui::DialogAnswer::Result(ui::mrOk);
        return std::nullopt;
    });
    mvtools::mvtools_init();
    delete mvtools::oreg;
    mvtools::oreg = new oreg_tool((fuzz::workDir() / "tarnex").string());
    mvtools::oreg->programpath = fuzz::workDir().string() + "/";
    u_secrets::set_folder((fuzz::workDir() / "secrets").string());
}
