// Usbinst: installs the boards' USB driver through zadic and reports the device name. Needs
// administrator rights (root); the exit code is the state.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>

#include "dialogs.h"
#include "mv_api.h"
#include "mv_oreg.h"
#include "mvtools.h"
#include "sys.h"
#include "u_zadic.h"

namespace {

void waitEnter() {
    std::string line;
    std::getline(std::cin, line);  // the end of the input counts as ENTER
    std::cin.clear();
}

// A console program: messages of the shared units go to the console.
void consoleDialogs() {
    ui::Responder::SetHandler([](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
        std::cout << r.text << std::endl;
        return ui::DialogAnswer::Result(ui::mrOk);
    });
}

int dialogue(u_zadic::Installer& installer, bool& admin) {
    std::cout << "\nMorva USB driver Installation:\n" << std::endl;
    admin = mvtools::oapi->isadmin() >= 2;
    int32_t state = u_zadic::stOk;
    if (!admin) {
        state = u_zadic::stNoAdmin;
        std::cout << u_zadic::stateText(state) << std::endl;
    } else {
        std::cout << "Be sure device is switched on and connected to the PC!\n\n"
                     "(Press ENTER to resume)"
                  << std::endl;
        waitEnter();
        std::cout << "Wait a moment, please " << std::endl;
        std::string result;
        state = installer.install(result);
        if (!installer.refusal().empty()) std::cout << "\n" << installer.refusal();
        std::cout << "\n" << result << std::endl;
    }
    std::cout << "Press ENTER to finish" << std::endl;
    waitEnter();
    return state;
}

}  // namespace

int main() {
    int code = u_zadic::stException;
    try {
        consoleDialogs();
        // As root nothing is written beside the program (not even its settings) unless only
        // root can change that folder.
        if (const std::string why =
                u_zadic::rootRefusal(sys::pathToCp1252(sys::programDir()) + "/");
            !why.empty()) {
            std::cout << "\nMorva USB driver Installation:\n\n"
                      << why << "\n\n"
                      << u_zadic::stCallError << ": " << u_zadic::stateText(u_zadic::stCallError)
                      << "\n"
                      << "Press ENTER to finish" << std::endl;
            waitEnter();
            return u_zadic::stCallError;
        }
        mvtools::mvtools_init();
        mvtools::oreg->auto_open();
        u_zadic::Installer installer(mvtools::oreg->programpath);
        bool admin = false;
        try {
            code = dialogue(installer, admin);
        } catch (...) {
            code = u_zadic::stException;
        }
        // Without administrator rights nothing is removed but the program's own settings.
        if (admin) installer.cleanUp();
        const std::string first = mvtools::oreg->orgini, used = mvtools::oreg->ininame;
        mvtools::oreg->free();
        std::error_code ec;
        std::filesystem::remove(sys::pathFromCp1252(first), ec);
        if (used != first) std::filesystem::remove(sys::pathFromCp1252(used), ec);
    } catch (const std::exception& e) {
        std::cerr << "usbinst: " << e.what() << std::endl;
    }
    return code;
}
