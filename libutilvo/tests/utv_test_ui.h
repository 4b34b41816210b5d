#pragma once
// Finding the library's windows in the form layer.

#include <string>

#include "ui.h"

namespace utvtest {

inline ui::TForm* findForm(const std::string& name) {
    for (ui::TForm* f : ui::Screen().Forms())
        if (f->Name() == name) return f;
    return nullptr;
}

}  // namespace utvtest
