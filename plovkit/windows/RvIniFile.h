// Ini file component: one ini-file object over a file name, every read and write goes
// straight through to the file.
#pragma once

#include <memory>
#include <string>

#include "classes.h"
#include "inifiles.h"
#include "mv_export.h"

class MV_CLASS_API TRvIniFile : public ui::TComponent {
    UI_CLASS(TRvIniFile)
  public:
    explicit TRvIniFile(ui::TComponent* owner);
    ~TRvIniFile() override;

    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& name) { UpdateIniFile(name); }
    ui::TIniFile* IniFilePtr() const { return ini_.get(); }

    // Switches the component to another file; failures are swallowed.
    void UpdateIniFile(const std::string& name);

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& def);
    // Throws ui::EIniFileError when the file cannot be written.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    // The default for a missing, empty or non-numeric entry ("." or "," accepted).
    double ReadFloat(const std::string& section, const std::string& key, double def);
    // General format with up to 15 significant digits, always with ".", so files stay
    // readable after a decimal separator switch.
    void WriteFloat(const std::string& section, const std::string& key, double value);

  private:
    std::string fileName_;
    std::unique_ptr<ui::TIniFile> ini_;
};
