#pragma once
// The program's own touch file window: choose a file to execute (mode 1), choose a file
// (mode 2) or copy and move files from one folder to another (mode 3). It keeps the user away
// from the system's folders, the program folder and the database folder, and never moves the
// program's own kinds of files.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "stdctrls.h"
#include "uc_autoform.h"
#include "uc_collapse.h"
#include "ufr_directory.h"

class Tf_explorer : public TFautoform {
  public:
    explicit Tf_explorer(ui::TComponent* owner);
    ~Tf_explorer() override;

    // Extensions that are copied instead of moved.
    static const std::vector<std::string> notmovelst;
    static const std::array<std::string, 10> warnstr;

    int32_t aktnr = 0;
    std::array<bool, 10> warnarray{};
    int32_t checkcount = 0;
    int32_t fsize = 20;
    bool sourcevalid = false, destvalid = false, movevalid = false;
    std::string lastdat;

    ui::TPanel* p_main = nullptr;
    ui::TPanel* p_top = nullptr;
    ui::TLabel* l_info = nullptr;
    ui::TLabel* l_warning = nullptr;
    ui::TPanel* p_buttons = nullptr;
    Tbswitch *b_execute = nullptr, *b_cancel = nullptr, *b_copy = nullptr, *b_move = nullptr,
             *b_check = nullptr, *b_uncheck = nullptr, *b_plus = nullptr, *b_minus = nullptr;
    ui::TPanel* p_left = nullptr;
    ui::TLabel* l_source = nullptr;
    Tfr_directory* fr_directoryleft = nullptr;
    ui::TPanel* p_files = nullptr;
    ui::TComboBox* file_filter = nullptr;
    ui::TListBox* list_files = nullptr;
    ui::TPanel* p_right = nullptr;
    ui::TLabel* l_destination = nullptr;
    Tfr_directory* fr_directoryright = nullptr;

    // Runs a mode until "Execute" (0) or "Back" (nr). In modes 1 and 2 the chosen file is in
    // lastdat afterwards.
    int32_t show_action(int32_t nr, const std::string& txt, const std::string& filter);
    // Where both folder lists start.
    void set_folders(const std::string& left, const std::string& right);
    void init(int32_t size);
    void set_filter(const std::string& filter);
    void list_filesChange();
    void warning(int nr);
    bool sourcepathvalid(const std::string& folder);
    bool destpathvalid(const std::string& folder);
    // The folder rule shared by source and destination.
    static bool pathvalid(const std::string& folder);
    static bool in_notmovelist(const std::string& file);
    void b_copyClick();
    void b_moveClick();
    void b_checkClick(bool on);
    // The hidden folder choice: both mouse buttons on "Source:" or "Destination:".
    void folderchoice(bool left);
    // The files of the left folder that the filter shows.
    void read_files();

  protected:
    void Resized() override;

  private:
    void layout();
    std::vector<std::string> masks_;
};

extern Tf_explorer* f_explorer;
