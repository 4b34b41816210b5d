#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "dialogs.h"
#include "mv_oreg.h"
#include "mv_ostrings.h"
#include "mvvar.h"
#include "test_util.h"

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// A fake program file with a version record, as mv_library embeds one.
std::string makeProgram(const TempDir& dir, const std::string& name, const std::string& version) {
    const std::string file = dir.file(name);
    std::string v = version;
    for (char& c : v)
        if (c == '.') c = '|';
    writeAll(file,
             "\x7f"
             "ELF...@MVVERSION|" +
                 v + "|Tarnex|Bubble and flow|2024-03-07|" + name + "|\0tail"s);
    return file;
}

// A plain settings file the program cannot write, whoever runs the test: another user's (the
// program writes no file of another user's, root neither) or, for a user, one without write bits.
void unwritableSettings(const std::string& file) {
    writeAll(file, "[f]\r\nv=1\r\n");
    if (::geteuid() == 0)
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    else
        ::chmod(file.c_str(), 0444);
}

using SettingsTest = UiTest;

TEST_F(SettingsTest, FirstStartCreatesTheFileBesideTheProgram) {
    TempDir dir;
    oreg_tool reg(makeProgram(dir, "tarnex", "1.2.3.4"));
    reg.auto_open();
    EXPECT_EQ(reg.ininame, dir.file("tarnex.ini"));
    EXPECT_TRUE(fs::exists(dir.file("tarnex.ini")));
    EXPECT_EQ(reg.ginipath, dir.folder());
    EXPECT_EQ(reg.programpath, dir.folder());
    EXPECT_FALSE(reg.is_substitute);
    EXPECT_EQ(reg.prod_version, "1.2.3.4");
    EXPECT_EQ(reg.prod_name, "Tarnex");
    reg.reg->WriteString("f_main", "top", "12");
    reg.free();
    EXPECT_EQ(reg.reg, nullptr);

    oreg_tool again(dir.file("tarnex"));
    again.auto_open();
    EXPECT_EQ(again.reg->ReadInteger("F_MAIN", "TOP", 0), 12);  // case does not matter
    again.free();
    EXPECT_TRUE(ui::Responder::Shown().empty());
}

TEST_F(SettingsTest, OlderVersionedFileIsTakenOver) {
    TempDir dir;
    const std::string prog = makeProgram(dir, "tarnex", "1.2.3.4");
    writeAll(dir.file("tarnex.ini"), "[old]\r\nk=current\r\n");
    writeAll(dir.file("tarnex1_2_3_4.rvin"), "[old]\r\nk=versioned\r\n");
    oreg_tool reg(prog);
    reg.auto_open();
    EXPECT_EQ(reg.reg->ReadString("old", "k", ""), "versioned");
    EXPECT_FALSE(fs::exists(dir.file("tarnex1_2_3_4.rvin")));
    reg.free();
}

TEST_F(SettingsTest, ReadOnlyProgramFolderFallsBackToTheTemporaryFolder) {
    if (::geteuid() == 0) GTEST_SKIP() << "the administrator writes everywhere";
    TempDir dir, tmp;
    fs::create_directories(dir.path() / "prog");
    const std::string prog = makeProgram(dir, "prog/tarnex", "1.0.0.1");
    writeAll(dir.file("prog/tarnex.ini"),
             "[Program]\r\ntemp_inipath=" + tmp.folder() + "//sub\r\n[f]\r\nv=1\r\n");
    ::chmod((dir.path() / "prog").c_str(), 0555);
    ::chmod(dir.file("prog/tarnex.ini").c_str(), 0444);
    oreg_tool reg(prog);
    reg.auto_open();
    EXPECT_TRUE(reg.is_substitute);
    EXPECT_EQ(reg.tmpinipath, tmp.folder() + "sub/");
    EXPECT_EQ(reg.ininame, tmp.folder() + "sub/tarnex.ini");
    EXPECT_EQ(reg.orgini, dir.file("prog/tarnex.ini"));
    EXPECT_EQ(reg.reg->ReadInteger("f", "v", 0), 1);  // the copy holds the settings
    reg.reg->WriteInteger("f", "v", 2);
    reg.free();
    oreg_tool again(prog);
    again.auto_open();
    EXPECT_EQ(again.reg->ReadInteger("f", "v", 0), 1);  // refreshed from the program folder
    again.free();
    again.ente();
    EXPECT_FALSE(fs::exists(tmp.folder() + "sub"));
    EXPECT_TRUE(ui::Responder::Shown().empty());
}

TEST_F(SettingsTest, UnwritableSettingsFileMovesToACopy) {
    TempDir dir, tmp;
    const std::string prog = makeProgram(dir, "tarnex", "1.0.0.1");
    unwritableSettings(dir.file("tarnex.ini"));
    oreg_tool reg(prog);
    reg.tmpinipath = tmp.folder() + "a//b";
    reg.auto_open();
    EXPECT_TRUE(reg.is_substitute);
    EXPECT_EQ(reg.ininame, tmp.folder() + "a/b/tarnex.ini");
    EXPECT_EQ(reg.ginipath, tmp.folder() + "a/b/");
    EXPECT_TRUE(fs::is_regular_file(reg.ininame));
    EXPECT_EQ(reg.reg->ReadInteger("f", "v", 0), 1);
    EXPECT_EQ(fs::status(tmp.path() / "a/b").permissions() & fs::perms::others_all,
              fs::perms::none);
    reg.free();
    reg.ente();
    EXPECT_FALSE(fs::exists(tmp.path() / "a/b"));
    EXPECT_TRUE(ui::Responder::Shown().empty());
}

TEST_F(SettingsTest, NothingWritableWarnsOnce) {
    TempDir dir, tmp;
    const std::string prog = makeProgram(dir, "tarnex", "1.0.0.1");
    unwritableSettings(dir.file("tarnex.ini"));
    writeAll(tmp.file("afile"), "");
    ui::Responder::PushResult(ui::mrOk);
    oreg_tool reg(prog);
    reg.tmpinipath = tmp.folder() + "afile/x";  // below a file: no folder can be made
    reg.auto_open();
    EXPECT_FALSE(reg.is_substitute);
    EXPECT_EQ(reg.ininame, dir.file("tarnex.ini"));
    const auto shown = ui::Responder::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text,
              "Cannot write in tmp directory:\r\n" + tmp.folder() +
                  "afile/x/\r\n\r\n(Change tmp directory or access privileges)");
    reg.reg->WriteString("s", "k", "v");
    reg.free();  // writing back fails silently
    ui::Responder::PushResult(ui::mrOk);
    EXPECT_FALSE(reg.check_access());
    const auto after = ui::Responder::Shown();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].request.text,
              "the program needs write access to\r\n" + dir.folder() + "\r\nand all subfolders");
}

// What lies at the settings file's name is used only when it is a plain file: a FIFO (which
// would hold every start), a folder, a device or a link there is refused by its name, nothing
// is read from it or written through it, and no copy is made anywhere.
TEST_F(SettingsTest, OnlyAPlainFileAtTheSettingsNameIsUsed) {
    TempDir dir, tmp;
    const std::string prog = makeProgram(dir, "tarnex", "1.0.0.1");
    const fs::path ini = dir.path() / "tarnex.ini", target = dir.path() / "target";
    writeAll(target.string(), "[f]\r\nv=7\r\n");
    const std::function<void()> make[] = {
        [&] { ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0); },
        [&] { fs::create_directory(ini); },
        [&] { fs::create_symlink(target, ini); },
        [&] { fs::create_symlink("/dev/null", ini); },
    };
    for (const auto& m : make) {
        m();
        SCOPED_TRACE(fs::symlink_status(ini).type() == fs::file_type::fifo ? "FIFO" : "other");
        oreg_tool reg(prog);
        reg.tmpinipath = tmp.folder() + "copy";
        reg.init();
        EXPECT_EQ(reg.refused, dir.file("tarnex.ini") + " is not a plain file");
        reg.auto_open();
        EXPECT_EQ(reg.reg->ReadInteger("f", "v", 0), 0);
        reg.reg->WriteInteger("f", "v", 2);
        reg.free();
        EXPECT_FALSE(fs::exists(tmp.path() / "copy"));
        EXPECT_EQ(readAll(target.string()), "[f]\r\nv=7\r\n");
        EXPECT_TRUE(ui::Responder::Shown().empty());
        fs::remove(ini);
    }
    oreg_tool plain(prog);
    plain.init();
    EXPECT_EQ(plain.refused, "");
}

TEST_F(SettingsTest, OwnKeysRoundTrip) {
    TempDir dir;
    oreg_tool reg(makeProgram(dir, "quen", "2.0.0.0"));
    reg.simdat = dir.folder() + "sim/run7.rawvo3";
    std::string display;
    reg.get_exptz(";", display);
    reg.expext = "txt";
    reg.spnr = 7;
    reg.excelexp = true;
    reg.write();
    oreg_tool back(dir.file("quen"));
    back.read();
    EXPECT_EQ(back.simdat, dir.folder() + "sim/run7.rawvo3");
    EXPECT_EQ(back.simpath, dir.folder() + "sim/");
    EXPECT_EQ(back.exptz, ';');
    EXPECT_EQ(back.expext, "txt");
    EXPECT_EQ(back.spnr, 7);
    EXPECT_TRUE(back.excelexp);
    back.auto_open();
    EXPECT_EQ(back.reg->ReadString("Info", "pversion", ""), "2.0.0.0");
    EXPECT_EQ(back.reg->ReadString("Program", "Install-Path", ""), dir.folder());
    EXPECT_EQ(back.reg->ReadString("Export", "excelexp", ""), "1");
    back.free();
    EXPECT_EQ(back.readregstr("Export", "missing", "def"), "def");
}

TEST_F(SettingsTest, ChoosingFolders) {
    TempDir dir, other;
    oreg_tool reg(makeProgram(dir, "tarnex", "1.0.0.1"));
    reg.tmpinipath = dir.folder() + "tmp/";  // the folder change starts there, not in the system's
    reg.init();
    // A missing export folder is made on Yes.
    reg.exppath = dir.folder() + "exp/new/";
    ui::Responder::PushResult(ui::mrYes);
    EXPECT_TRUE(reg.select_exppath());
    EXPECT_TRUE(fs::is_directory(dir.path() / "exp/new"));
    EXPECT_EQ(ui::Responder::Shown()[0].request.text,
              "the exportpath \r\n" + dir.folder() +
                  "exp/new\r\ndon`t exist\r\ncreate it ?\r\n\r\n"
                  "(with NO you can select an other one)");
    // No lets the user choose another one, which is kept with a trailing separator.
    reg.exppath = dir.folder() + "missing/";
    ui::Responder::PushResult(ui::mrNo);
    ui::Responder::Push(ui::DialogAnswer::Value(other.folder() + "chosen"));
    fs::create_directories(other.path() / "chosen");
    EXPECT_TRUE(reg.select_exppath());
    EXPECT_EQ(reg.exppath, other.folder() + "chosen/");

    // A new temporary folder is tried and remembered; the settings stay beside the program.
    ui::Responder::Push(ui::DialogAnswer::Value(other.folder() + "tmpini"));
    EXPECT_TRUE(reg.change_tmppath());
    EXPECT_EQ(reg.ininame, dir.file("tarnex.ini"));
    EXPECT_FALSE(fs::exists(other.path() / "tmpini/tarnex.ini"));
    EXPECT_EQ(reg.readregstr("Program", "temp_inipath", ""), other.folder() + "tmpini/");
    writeAll(other.file("afile"), "");
    ui::Responder::Push(ui::DialogAnswer::Value(other.folder() + "afile/below"));
    ui::Responder::PushResult(ui::mrOk);
    EXPECT_FALSE(reg.change_tmppath());
    EXPECT_EQ(reg.tmpinipath, other.folder() + "tmpini/");
    EXPECT_EQ(ui::Responder::Shown().back().request.text,
              "the program has no write access to\r\n" + other.folder() +
                  "afile/below\r\nswitched back to\r\n" + dir.folder());
}

TEST_F(SettingsTest, SeparatorAndExtensionChoices) {
    oreg_tool reg;
    std::string display;
    EXPECT_EQ(reg.get_exptz("[tab]", display), '\t');
    EXPECT_EQ(display, "[tab]");
    EXPECT_EQ(reg.get_exptz(";", display), ';');
    EXPECT_EQ(display, ";");
    EXPECT_EQ(reg.get_exptz("", display), ';');
    ui::TStringList list;
    reg.set_exptz(list);
    EXPECT_EQ(list.Count(), 3);
    reg.get_exptz("|", display);
    reg.set_exptz(list);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list[3], "|");
    EXPECT_EQ(reg.get_expext("csvx"), "csv");
    reg.set_expext(list);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list[0], "dat");
    EXPECT_EQ(list[3], "csv");
}

TEST_F(SettingsTest, FloatsAndAlignments) {
    TempDir dir;
    const std::string name = dir.file("t.ini");
    writeAll(name,
             "[s]\r\ncomma=1,5\r\npoint=1.5\r\nbad=x1\r\na1=ALCLIENT\r\na2=alleft\r\na3=left\r\n");
    for (char sep : {'.', ','}) {
        const char saved = systemFormatSettings().DecimalSeparator;
        systemFormatSettings().DecimalSeparator = sep;
        TRvmeminifile ini(name);
        EXPECT_DOUBLE_EQ(ini.ReadFloat("s", "comma", 0), 1.5);
        EXPECT_DOUBLE_EQ(ini.ReadFloat("s", "point", 0), 1.5);
        EXPECT_EQ(ini.ReadFloat("s", "missing", 0.1 + 0.2), 0.1 + 0.2);  // exactly the default
        EXPECT_THROW(ini.ReadFloat("s", "bad", 0), EConvertError);
        systemFormatSettings().DecimalSeparator = saved;
    }
    TRvmeminifile* ini = new TRvmeminifile(name);
    EXPECT_EQ(ini->reg_talign(0, "s", 9, "a1"), 5);
    EXPECT_EQ(ini->reg_talign(0, "s", 9, "a2"), 3);
    EXPECT_EQ(ini->reg_talign(0, "s", 9, "a3"), 9);
    EXPECT_EQ(ini->reg_talign(1, "s", 4, "w1"), 4);
    ini->reg_talign(1, "s", 17, "w2");
    ini->WriteFloat("s", "f", 2.25, 1);
    TRvmeminifile::free(ini);
    EXPECT_EQ(ini, nullptr);
    TRvmeminifile back(name);
    EXPECT_EQ(back.ReadString("s", "w1", ""), "alRight");
    EXPECT_EQ(back.ReadString("s", "w2", ""), "alNone");
    EXPECT_EQ(back.ReadString("s", "f", ""), "2.2");
}

TEST_F(SettingsTest, VersionStringsOfAFile) {
    TempDir dir;
    const std::string prog = makeProgram(dir, "usbinst", "3.1.0.7");
    oversion_tool v;
    EXPECT_EQ(v.get_file_info(prog, "FileVersion"), "3.1.0.7");
    EXPECT_EQ(v.get_file_info(prog, "FileDescription"), "Bubble and flow");
    EXPECT_EQ(v.get_file_info(prog, "Comments"), "");
    EXPECT_EQ(v.get_file_info(dir.file("none"), "FileVersion"), "");
    EXPECT_GT(v.get_file_datetime(prog), encodeDate(2020, 1, 1));
    EXPECT_EQ(v.get_file_datetime(dir.file("none")), 0);
}

}  // namespace
