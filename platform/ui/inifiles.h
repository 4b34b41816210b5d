#pragma once
// Ini files: TIniFile writes through to the file at once; TMemIniFile works in memory and
// writes on UpdateFile. Sections and keys compare without regard to case; numbers are
// written with "." and read with "." or ",".

#include <filesystem>
#include <memory>

#include "classes.h"

namespace ui {

class IniData;

class EIniFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class UI_API TCustomIniFile : public TObject {
  public:
    explicit TCustomIniFile(std::string fileName);
    ~TCustomIniFile() override;
    const std::string& FileName() const { return fileName_; }

    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& def);
    void WriteString(const std::string& section, const std::string& ident,
                     const std::string& value);
    // Decimal, or hexadecimal written "0x..." or "$..."; the default for anything else.
    int ReadInteger(const std::string& section, const std::string& ident, int def);
    void WriteInteger(const std::string& section, const std::string& ident, int value);
    // Non-zero integer is true; written as "1"/"0".
    bool ReadBool(const std::string& section, const std::string& ident, bool def);
    void WriteBool(const std::string& section, const std::string& ident, bool value);
    double ReadFloat(const std::string& section, const std::string& ident, double def);
    void WriteFloat(const std::string& section, const std::string& ident, double value);

    bool SectionExists(const std::string& section);
    bool ValueExists(const std::string& section, const std::string& ident);
    // Keys of a section; section names; "key=value" lines of a section.
    void ReadSection(const std::string& section, TStringList& keys);
    void ReadSections(TStringList& sections);
    void ReadSectionValues(const std::string& section, TStringList& values);
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& ident);
    // Writes the file (TMemIniFile); TIniFile has nothing pending. Throws EIniFileError when the
    // file cannot be written.
    virtual bool UpdateFile() = 0;

  protected:
    virtual IniData& Load() = 0;  // the data to read
    virtual void Store() = 0;     // after a write
    std::string fileName_;
};

class UI_API TIniFile : public TCustomIniFile {
  public:
    explicit TIniFile(const std::string& fileName);
    ~TIniFile() override;
    bool UpdateFile() override { return true; }

  protected:
    IniData& Load() override;
    void Store() override;

  private:
    std::unique_ptr<IniData> data_;
    std::filesystem::file_time_type stamp_{};
    uintmax_t size_ = static_cast<uintmax_t>(-1);
};

class UI_API TMemIniFile : public TCustomIniFile {
  public:
    explicit TMemIniFile(const std::string& fileName);
    ~TMemIniFile() override;
    bool UpdateFile() override;
    void Clear();
    // The whole content as lines, and replaced from lines.
    void GetStrings(TStringList& list);
    void SetStrings(const TStringList& list);
    // Switches to another file; reload reads it, else the content stays.
    void Rename(const std::string& fileName, bool reload);

  protected:
    IniData& Load() override { return *data_; }
    void Store() override {}

  private:
    std::unique_ptr<IniData> data_;
};

}  // namespace ui
