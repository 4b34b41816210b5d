// A C++ host that links libPlovkit.so alone makes the SDK's value components from their class
// interfaces.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "RvEdit.h"
#include "RvIniFile.h"

TEST(ComponentHost, MakesAnIniBoundEdit) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("plovkit_component_host_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string ini = (dir / "host.ini").string();
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // UpdateIniFile gets its path.
    std::ofstream(ini) << "[Host]\nSerial.Numeric=1\nSerial.Value=41.7\n";

    auto* file = new TRvIniFile(nullptr);
    file->UpdateIniFile(ini);
    auto* edit = new TRvEdit(nullptr);
    edit->SetRvIniFile(file);
    edit->SetIniSection("Host");
    // The key is only the stem: the edit's entries are Serial.Numeric and Serial.Value.
    edit->SetIniKey("Serial");
    edit->ReadIni();
    EXPECT_TRUE(edit->Numeric());
    EXPECT_EQ(edit->Value(), 41.7);
    // Enter rounds to the step.
    uint16_t key = 13;
    edit->KeyDown(key, 0);
    EXPECT_EQ(edit->Value(), 42);
    edit->WriteIni();
    EXPECT_EQ(file->ReadFloat("Host", "Serial.Value", 0), 42);
    EXPECT_EQ(std::string(edit->Class().Name()), "TRvEdit");
    // Both were made with a null owner, so the test deletes them, the edit before the file it was
    // given.
    delete edit;
    delete file;
    std::filesystem::remove_all(dir);
}
