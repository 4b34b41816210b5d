#pragma once
// The import window: takes measurements back from the archives the archive window wrote. Each
// ticked archive is unpacked into a temporary folder, its item file gives patient and record,
// missing rows are added and the measurement's files move into the data folder.

#include <cstdint>
#include <string>

#include "extctrls.h"
#include "forms.h"
#include "stdctrls.h"

class Tf_db;

class Tf_import : public ui::TForm {
  public:
    Tf_import(ui::TComponent* owner, Tf_db* db);

    std::string tmpdir;  // a fresh private folder of the data folder ("tmp" + 6 characters + "/")
    std::string folder;  // the folder listed, with a trailing separator
    bool canceled = false;

    ui::TPanel* p_left = nullptr;
    ui::TPanel* p_top = nullptr;
    ui::TPanel* p_buttons = nullptr;
    ui::TListBox* list_dir = nullptr;    // the folder's sub-folders, ".." first
    ui::TListBox* list_files = nullptr;  // its archives; a selected entry is ticked
    ui::TLabel* l_info = nullptr;
    ui::TLabel* l_path = nullptr;
    ui::TLabel* l_info2 = nullptr;
    ui::TLabel* l_pbfile = nullptr;
    ui::TLabel* l_pbmess = nullptr;
    ui::TLabel* l_pball = nullptr;
    ui::TProgressBar* pb_file = nullptr;
    ui::TProgressBar* pb_mess = nullptr;
    ui::TProgressBar* pb_all = nullptr;
    ui::TButton* b_back = nullptr;
    ui::TSpeedButton* b_markall = nullptr;
    ui::TButton* b_import = nullptr;
    ui::TSpeedButton* b_cancel = nullptr;

    void init();
    // Lists the folder's sub-folders and archives.
    void set_folder(const std::string& dir);
    void list_dirChange();
    void list_filesClickCheck();
    void b_markallClick();
    void b_cancelClick();
    void b_importClick();
    // Imports one archive: 0, 104 item file unreadable or not matching, 200 record exists,
    // 201 no item file, 202 archive refused; why_not says why when it is not 0.
    int do_it(const std::string& dir, const std::string& name);
    std::string why_not;

  private:
    // Makes a new folder for the run (never one that exists, only the user may enter it).
    bool make_tmpdir(std::string& why);
    // Whether tmpdir is still a folder of this user and no link (and, when this run made it,
    // the very folder it made).
    bool own_tmpdir() const;
    // Removes what the extraction left in tmpdir (links themselves, never what they point to).
    void empty_tmpdir();
    std::string tmp_made_;  // the folder this run made, and its identity
    uint64_t tmp_dev_ = 0, tmp_ino_ = 0;
    Tf_db* db_;
};
