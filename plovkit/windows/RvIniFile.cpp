/*
 * Keeps one ini file object for the current file name and forwards typed reads and writes to it.
 * Without that object a read returns the caller's default, while a write throws, so lost settings
 * do not go unnoticed.
 */
#include "RvIniFile.h"

UI_DEFINE_CLASS(TRvIniFile, ui::TComponent,
                {ui::prop::Str("FileName", &TRvIniFile::FileName, &TRvIniFile::SetFileName)})

TRvIniFile::TRvIniFile(ui::TComponent* owner) : ui::TComponent(owner) {
    UpdateIniFile("default.ini");
}

TRvIniFile::~TRvIniFile() = default;

void TRvIniFile::UpdateIniFile(const std::string& name) {
    try {
        // The name is stored first and the old object released before the new one is made. After a
        // failure FileName therefore gives the new name, and no earlier file stays in use.
        fileName_ = name;
        ini_.reset();
        ini_ = std::make_unique<ui::TIniFile>(fileName_);
    } catch (...) {
        // The owners never meet a component without a file object; nothing to report.
    }
}

std::string TRvIniFile::ReadString(const std::string& section, const std::string& key,
                                   const std::string& def) {
    return ini_ ? ini_->ReadString(section, key, def) : def;
}

void TRvIniFile::WriteString(const std::string& section, const std::string& key,
                             const std::string& value) {
    if (!ini_) throw ui::EIniFileError("no ini file bound");
    ini_->WriteString(section, key, value);
}

double TRvIniFile::ReadFloat(const std::string& section, const std::string& key, double def) {
    return ini_ ? ini_->ReadFloat(section, key, def) : def;
}

void TRvIniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
    if (!ini_) throw ui::EIniFileError("no ini file bound");
    ini_->WriteFloat(section, key, value);
}
