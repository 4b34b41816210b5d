#pragma once
// The folder list and the drive box of the file explorer. Folders are shown as the names of
// the current folder's sub-folders under ".."; a click on one goes there.

#include <functional>
#include <string>

#include "forms.h"
#include "stdctrls.h"

class Tfr_directory : public ui::TFrame {
  public:
    explicit Tfr_directory(ui::TComponent* owner);

    ui::TComboBox* list_drive = nullptr;
    ui::TListBox* list_dir = nullptr;
    // Runs after every change of the folder.
    std::function<void()> OnDirChange;

    void init();
    const std::string& Directory() const { return fdir_; }
    // Goes to the folder (the nearest existing parent when it is missing).
    void SetDirectory(const std::string& folder);
    // The drive rule: a system drive chosen in the drive box switches to the program's drive
    // (true when it did).
    bool list_dirChange();
    // The program's file system and the removable media.
    static std::vector<std::string> drives();
    // Whether a path lies in one of the system's own folders.
    static bool is_system_path(const std::string& path);

  protected:
    void Resized() override;

  private:
    void fill();
    std::string fdir_;
};
