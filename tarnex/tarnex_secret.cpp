// Provisions the main program's secrets for the current user. The value is read from
// standard input (one line), never from the command line:
//   tarnex_secret set NAME      store (an empty line removes it)
//   tarnex_secret list          the names and whether each is set
#include <iostream>
#include <string>

#include "u_secrets.h"

int main(int argc, char** argv) {
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "list" && argc == 2) {
        std::cout << u_secrets::status_text(u_secrets::status()) << "\n";
        for (const auto& n : u_secrets::names())
            std::cout << n << (u_secrets::is_set(n) ? "  set" : "  not set") << "\n";
        return 0;
    }
    if (cmd == "set" && argc == 3) {
        const std::string name = argv[2];
        if (!u_secrets::is_known(name)) {
            std::cerr << "unknown secret: " << name << "\n";
            return 2;
        }
        std::string value;
        std::getline(std::cin, value);
        if (!value.empty() && value.back() == '\r') value.pop_back();
        if (!u_secrets::set(name, value)) {
            std::cerr << u_secrets::status_text(u_secrets::status()) << "\n";
            return 1;
        }
        return 0;
    }
    std::cerr << "usage: tarnex_secret set NAME   (the value on standard input)\n"
                 "       tarnex_secret list\n";
    return 2;
}
