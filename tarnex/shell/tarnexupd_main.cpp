// The update process: started by the main program with an argument vector, it outlives it,
// waits for its end, applies the update and logs the user off. A failing step stops before
// the log-off, with every replaced file put back; its reason stays in the program folder's
// "update.log" and is shown at the program's next start.

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "sys.h"
#include "u_secrets.h"
#include "u_update.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    u_update::Plan plan;
    if (!u_update::parse(args, plan)) {
        std::cerr << "usage: tarnexupd --wait PID --archive FILE --program FOLDER [--backup FILE] "
                     "[--records FOLDER] [--password-on-stdin]\n";
        return 64;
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
        return 10;
    }
    return 0;
}
