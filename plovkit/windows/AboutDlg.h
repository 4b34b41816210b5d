// TFormAbout: the service window's about box: the kit's title, the SDK's libraries with
// version and file date, the maker's lines, and the texts "Copyright.txt" and "ChangeLog.txt".
#pragma once

#include <string>
#include <vector>

#include "sdk_traits.h"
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
    std::vector<std::string> Modules{sdktraits::kAboutModules.begin(),
                                     sdktraits::kAboutModules.end()};

  private:
    void ShowTextFile(const char* name);
};
