// The update process: started by the main program with an argument vector, it outlives it,
// waits for its end, applies the update and logs the user off. A failing step stops before
// the log-off, with every replaced file put back; its reason stays in the program folder's
// "update.log" and is shown at the program's next start. "--repair" finishes or rolls back an
// update that was cut off; it needs none of the program's libraries, so it runs even when the
// program cannot load a mix of old and new ones.

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "sys.h"
#include "u_secrets.h"
#include "u_update.h"

namespace {

using u_update::Outcome;

int exit_code(Outcome o) {
    return static_cast<int>(o);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--repair") {
        std::string records = u_update::records_folder();
        if (args.size() == 3 && args[1] == "--records")
            records = args[2];
        else if (args.size() != 1) {
            std::cerr << "usage: tarnexupd --repair [--records FOLDER]\n";
            return exit_code(Outcome::Usage);
        }
        if (const std::string why = u_update::records_unsafe(records); !why.empty()) {
            std::cerr << "The update records cannot be used: " << why << "\n";
            return exit_code(Outcome::RecordsUnusable);
        }
        const std::string text = u_update::repair(records);
        std::cout << (text.empty() ? std::string("No cut-off update to repair.") : text) << "\n";
        return 0;
    }
    u_update::Plan plan;
    if (!u_update::parse(args, plan)) {
        std::cerr << "usage: tarnexupd --wait PID --archive FILE --program FOLDER [--backup FILE] "
                     "[--records FOLDER] [--password-on-stdin]\n"
                     "       tarnexupd --repair [--records FOLDER]\n";
        return exit_code(Outcome::Usage);
    }
    // It holds the archive password: no core dump.
    u_secrets::no_dumps();
    std::string password;
    if (plan.password) std::getline(std::cin, password);
    auto log = [&](const std::string& line) { u_update::log_line(plan.program, line); };
    const int rc = u_update::apply(plan, password, log);
    u_secrets::wipe(password);
    // The private copy's folder goes; nothing else is removed.
    u_update::remove_private(std::filesystem::path(plan.archive).parent_path().string());
    if (rc != 0) return rc;
    log("logging off");
    if (!sys::powerAction(sys::PowerAction::LogOff)) {
        log("log-off refused");
        return exit_code(Outcome::LogOffRefused);
    }
    return 0;
}
