#pragma once
// The settings file of the program and the paths kept in it: one in-memory ini object
// through which every reader and writer of settings works, the fallback to a temporary
// folder when the program folder is not writable, and the take-over of the older file.

#include <memory>
#include <string>

#include "inifiles.h"
#include "mv_datetime.h"

namespace ui {
class TComponent;
}

// The in-memory settings object.
class TRvmeminifile : public ui::TMemIniFile {
  public:
    explicit TRvmeminifile(const std::string& fileName);
    ~TRvmeminifile() override;

    // The stored text with either decimal separator; the default exactly when nothing else
    // is stored; EConvertError when the stored text is not a number.
    double ReadFloat(const std::string& section, const std::string& key, double def);
    void WriteFloat(const std::string& section, const std::string& key, double value);
    void WriteFloat(const std::string& section, const std::string& key, double value, int decimals);
    // mode 0 reads the alignment name (returns 0..5, value when it names none); mode 1 writes.
    int reg_talign(int mode, const std::string& section, int value, const std::string& key);
    // Writes the file back (failures ignored) and releases the object.
    static void free(TRvmeminifile*& ini);
};

class oreg_tool {
  public:
    bool offen = false;
    std::string ininame;
    std::string orgini;
    bool fis_init = false;
    bool is_substitute = false;
    TRvmeminifile* reg = nullptr;
    std::string tmpinipath;  // the default folder unless set before the first use
    // Why the settings file cannot be used at all (something but a plain file at its name);
    // empty when it can. The start says it and ends.
    std::string refused;
    bool deltempini = true;
    std::string installpath;
    std::string programpath;
    std::string ginipath;
    std::string helppath;
    std::string helpdat = "help.dat";
    std::string lexpdat;
    std::string exppath;
    std::string expfilter = "*.*";
    char exptz = '\t';
    std::string expext = "dat";
    bool excelexp = false;
    bool excelshow = false;
    std::string exceldat;
    std::string simpath = "/";
    std::string simdat = "simul.dat";
    std::string simfilter = "*.*";
    std::string prod_name, prod_version, file_version;
    std::string file_name;
    std::string org_fname;
    int spnr = 2;

    // programFile: the program (or library) whose settings these are; empty = this program.
    explicit oreg_tool(std::string programFile = {});
    ~oreg_tool();
    oreg_tool(const oreg_tool&) = delete;
    oreg_tool& operator=(const oreg_tool&) = delete;

    void init();
    void auto_open();
    void free();
    void write();
    void read();
    std::string readregstr(const std::string& section, const std::string& key,
                           const std::string& def);
    bool check_access();
    bool change_tmppath();
    void subst_ininame(const std::string& name);
    bool select_simdat(ui::TComponent* owner, const std::string& name, const std::string& filter);
    bool check_exppath();
    bool select_exppath();
    char get_exptz(const std::string& text, std::string& display);
    std::string get_expext(const std::string& text);
    void set_exptz(ui::TStringList& list) const;
    void set_expext(ui::TStringList& list) const;
    void ente();

    // Default temporary folder of the fallback copy (private to the user).
    static std::string defaultTmpPath();

  private:
    // Moves the settings to tmpinipath; diag receives the diagnostic number.
    bool moveToTmp(int& diag);
};

class oversion_tool {
  public:
    // "ProductName", "ProductVersion", "FileVersion", "FileDescription", "InternalName",
    // "OriginalFilename", "LegalCopyright", "CompanyName" of a module's version record.
    std::string get_file_info(const std::string& file, const std::string& name) const;
    TDateTime get_file_datetime(const std::string& file) const;
};
