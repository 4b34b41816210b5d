// TFormAbout: the service window's about box: the kit's title, the SDK's six libraries with
// version and file date, the maker's lines, and the texts "Copyright.txt" and "ChangeLog.txt".
#pragma once

#include <array>
#include <string>

#include "ui.h"

class TFormAbout : public ui::TForm {
public:
    explicit TFormAbout(ui::TComponent* owner);
    ~TFormAbout() override;

    ui::TPanel Panel2{this};
    ui::TButton btnAbout{this};
    ui::TButton btnChangeLog{this};
    ui::TButton btnCopyright{this};
    ui::TButton btnExit{this};
    ui::TMemo Memo{this};

    void btnAboutClick(ui::TObject* Sender);
    void btnChangeLogClick(ui::TObject* Sender);
    void btnCopyrightClick(ui::TObject* Sender);
    void btnExitClick(ui::TObject* Sender);

    // The libraries listed, by the names they have in the run tree (looked up by Toolwen).
    std::array<std::string, 6> Modules{"libPlovkit.so", "libLinkvex.so", "libRunvel.so",
                                       "libNumvex.so",  "libRawvo.so",   "libToolwen.so"};

private:
    void ShowTextFile(const char* name);
};
