// The device-control front, error texts, version and logging, through the real SDK on
// simulated boards.

#include <dlfcn.h>

#include <cerrno>
#include <cinttypes>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "forms.h"
#include "pavo_test_support.h"

using namespace pavotest;

namespace {

// Checks the exported functions from the host's side: discovery, serial numbers, virtual records,
// error texts, version, logging and refused calls. PavoFront tests start the SDK on simulated
// boards and compare results, buffers and lengths, often after filling the buffers with a marker
// to show what was written. PavoAlone loads a second copy of the library from a folder without the
// SDK to reach the unbound paths. Because the library state outlives a single test, the check of
// the records before pavo_init runs in a child process.
std::string text(const char* b, int32_t n) {
    return std::string(b, static_cast<size_t>(std::max(0, n)));
}

class PavoFront : public PavoTest {};

// Follows one host session in order: scan, handles, board calls, then the virtual answers before
// and after pavo_init. Later steps rely on the handles and buffers of the earlier ones.
TEST_F(PavoFront, DiscoveryOfTwoBoardsGivesThreeSlotsPrefixesAndAVirtualThird) {
    auto b0 = boardsim::BoardConfig::firmware7(0);
    auto b1 = boardsim::BoardConfig::firmware7(1);
    // Gives the second board a serial number that starts with "KLV_D", which is the case where
    // pavo_DSK_GetSN adds a prefix.
    b1.name = "KLV_D";
    // Two boards are set up and still 3 is expected, since pavo_DSK_ScanAndConnect answers any
    // positive SDK result with the number of slots.
    ASSERT_EQ(startSdk({b0, b1}), 3);

    char b[pavo_textbuffer];
    int32_t n = 0;
    void* h[3] = {pavo_DSK_GetDeviceHandle(0), pavo_DSK_GetDeviceHandle(1),
                  pavo_DSK_GetDeviceHandle(2)};
    ASSERT_NE(h[0], nullptr);
    ASSERT_NE(h[1], nullptr);
    EXPECT_EQ(h[2], nullptr);
    // The null handle of the third slot is included on purpose. The results are not compared, only
    // that the calls return.
    for (void* d : h) pavo_DSK_SetWatchDogInterval(d, 10);
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(pavo_DSK_PurgeDevice(h[s]), 0);
        uint8_t head[512] = {};
        EXPECT_EQ(pavo_DSK_ReadHeaderData(h[s], 10, 512, head), 0);
        EXPECT_EQ(head[0], 0xFB);
        EXPECT_EQ(pavo_DSK_GetFirmwareVersion(h[s], b, &n), 0);
        EXPECT_GT(n, 0);
    }
    // A "KLV_D" serial takes the letter of its SDK index; another keeps its own.
    ASSERT_EQ(pavo_DSK_GetSN(h[0], b, &n), 0);
    const std::string sn0 = text(b, n);
    EXPECT_EQ(sn0.rfind("TRX_A", 0), 0u) << sn0;
    // A serial number that already carries its letter must not get a second one.
    EXPECT_EQ(sn0.find("TRX_A_TRX"), std::string::npos) << sn0;
    ASSERT_EQ(pavo_DSK_GetSN(h[1], b, &n), 0);
    const std::string sn1 = text(b, n);
    EXPECT_EQ(sn1.rfind("TRX_B_KLV_D", 0), 0u) << sn1;
    // The serial number has 32 characters and the prefix 6, so 38 are expected. This fails if the
    // wrapper moves the text but leaves the SDK's length.
    EXPECT_EQ(sn1.size(), 6 + std::string("KLV_D_10111213-14151617-18191A1B").size())
        << "length with the prefix";

    // The empty slot answers as a virtual device.
    EXPECT_EQ(pavo_DSK_GetVirtualSN(2, b, &n), 0);
    EXPECT_EQ(text(b, n), "TRX_C_KLV_D_VIRTUAL_DEVICE_SN");
    EXPECT_EQ(pavo_DSK_GetFirmwareVersion(nullptr, b, &n), 0);
    EXPECT_EQ(text(b, n), "VirtualDevice");

    // The SDK is asked first for these two and its null-handle code comes back.
    n = 0;
    // The buffer still holds the same text from the call before, so the length, set back to 0
    // above, is what shows that the text was written again.
    const int32_t sdkNull = pavo_DSK_GetBoardSerialNumber(nullptr, b, &n);
    EXPECT_LT(sdkNull, 0);
    EXPECT_EQ(text(b, n), "VirtualDevice");
    char m[pavo_textbuffer], p[pavo_textbuffer], s[pavo_textbuffer];
    int32_t ml = 0, pl = 0, sl = 0;
    // Both wrappers return the SDK's code for a null handle, so the two results have to match
    // although all three texts are filled in.
    EXPECT_EQ(pavo_DSK_GetUsbDescriptors(nullptr, m, &ml, p, &pl, s, &sl), sdkNull);
    EXPECT_EQ(text(m, ml) + text(p, pl) + text(s, sl), "VirtualDeviceVirtualDeviceVirtualDevice");
    EXPECT_EQ(pavo_DSK_CheckGainsOutOfRange(h[0]), 0);

    // After pavo_init the virtual records are the built-in ones (zeros before it: see
    // VirtualRecordsReadAsZerosUntilPavoInit).
    std::vector<uint8_t> head(600, 0xAA);
    float values[60];
    int32_t count = 0;
    // Copies the built-in records into the state. Without this call the comparisons below would
    // find zeros.
    ASSERT_EQ(pavo_init(), 0);
    // Asks for 600 bytes although the record has 512. The bytes from 512 on keep the marker 0xAA
    // only if the wrapper limits the count.
    EXPECT_EQ(pavo_DSK_ReadHeaderData(nullptr, 10, 600, head.data()), 0);
    // Pairs of offset and expected value. Offsets 0, 2, 125 and 127 are not set by makeHeader
    // itself but by rawframe::putSync; offsets 3 and 511 check that the bytes in between and at
    // the end stay 0.
    const std::vector<std::pair<int, uint8_t>> bytes = {
        {0, 0xFB},   {2, 0xFB},   {64, 1},     {65, 2},     {66, 0xFF},  {67, 0x32},
        {69, 0xFF},  {88, 7},     {89, 0x7F},  {117, 0xFA}, {118, 0x1C}, {120, 4},
        {121, 1},    {125, 0xFE}, {127, 0xFE}, {230, 1},    {232, 0xA4}, {236, 0x0A},
        {242, 0xA4}, {244, 0x0A}, {246, 0x0B}, {251, 0xFA}, {3, 0},      {511, 0}};
    for (auto [at, v] : bytes) EXPECT_EQ(head[static_cast<size_t>(at)], v) << "byte " << at;
    EXPECT_EQ(head[512], 0xAA) << "never more than 512 bytes";
    // A shorter count gets only what it asked for.
    std::fill(head.begin(), head.end(), 0xAA);
    // With a count of 64 the last byte written is number 63, which is 0 in the record, and byte 64
    // must still hold the marker.
    EXPECT_EQ(pavo_DSK_ReadHeaderData(nullptr, 10, 64, head.data()), 0);
    EXPECT_EQ(head[63], 0);
    EXPECT_EQ(head[64], 0xAA);

    // One read function with the values expected at indices 26, 35, 39 and 40, the places where
    // the board and probe records can be told apart or must agree.
    struct Rec {
        int32_t (*fn)(void*, float*, int32_t*);
        float v26, v35, v39, v40;
    };
    // The first three functions share the board record, so their expected values are equal. The
    // probe differs at 26 and 35 and keeps the board's 39 and 40. It has to stay last, because the
    // check after the loop reads what it left in the array.
    for (const Rec& r :
         {Rec{pavo_DSK_ReadBoard, 86, 0, 1, 50}, Rec{pavo_DSK_ReadBoardStd, 86, 0, 1, 50},
          Rec{pavo_DSK_ReadBoardCalib, 86, 0, 1, 50}, Rec{pavo_DSK_ReadProbe, 97, 89, 1, 50}}) {
        // Set back in each round, so that 49 can only come from the call of this round.
        count = 0;
        EXPECT_EQ(r.fn(nullptr, values, &count), 0);
        EXPECT_EQ(count, 49);
        EXPECT_FLOAT_EQ(values[0], 3);
        EXPECT_FLOAT_EQ(values[19], 10.135f);
        EXPECT_FLOAT_EQ(values[26], r.v26);
        EXPECT_FLOAT_EQ(values[35], r.v35);
        EXPECT_FLOAT_EQ(values[39], r.v39);
        EXPECT_FLOAT_EQ(values[40], r.v40);
    }
    // The array still holds the probe record from the last round. The value is the twelfth of the
    // tail that starts at index 26, hence index 37.
    EXPECT_FLOAT_EQ(values[37], -4.005f);
}

// A process that never ran pavo_init reads zeros from every virtual record. Pavo keeps the
// built-in records once pavo_init filled them, so this looks in a process of its own.
TEST(PavoLoad, VirtualRecordsReadAsZerosUntilPavoInit) {
    // In this style the child process starts the test program anew and runs only this test. A
    // plain fork would inherit the state of this process, where an earlier test may already have
    // called pavo_init.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::vector<uint8_t> head(600, 0xAA);
            float values[60];
            int32_t count = 0;
            const bool zeros =
                pavo_DSK_ReadHeaderData(nullptr, 10, 512, head.data()) == 0 &&
                std::all_of(head.begin(), head.begin() + 512, [](uint8_t v) { return v == 0; }) &&
                pavo_DSK_ReadProbe(nullptr, values, &count) == 0 && count == 49 &&
                std::all_of(values, values + 49, [](float v) { return v == 0; });
            std::exit(zeros ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// The indices 3 and -1 lie just outside the slots. Both calls answer 0, so only the markers, -7 in
// the length and 'x' in the buffer, show that nothing was written.
TEST_F(PavoFront, NoBoardScansToZeroAndVirtualSerialsOutsideTheSlotsWriteNothing) {
    EXPECT_EQ(startSdk({}), 0);
    char b[pavo_textbuffer];
    std::memset(b, 'x', sizeof b);
    int32_t n = -7;
    EXPECT_EQ(pavo_DSK_GetVirtualSN(3, b, &n), 0);
    EXPECT_EQ(pavo_DSK_GetVirtualSN(-1, b, &n), 0);
    EXPECT_EQ(n, -7);
    EXPECT_EQ(b[0], 'x');
}

// The last table entry is a code that codeText does not know. It must give an empty text with
// length 0 and still clear the buffer.
TEST_F(PavoFront, ErrorTextsAreExactAndTheBufferIsCleared) {
    const std::vector<std::pair<int32_t, std::string>> table = {
        {0, "pavo: everything was ok!"},
        {-2898, "pavo: file not found"},
        {-2897,
         "pavo: the pavo.dll was not initialized.\nCall pavo_init(); to initialize it. It must be "
         "initialized before any use"},
        {-2896, "pavo: Wrong device ID. Device ID could only be 0, 1 or 2"},
        {-2895, "pavo: Can not stop the measurement. Had the measurement been started?"},
        {-2894, "pavo: Can not start the measurement. Please check the usb device handles?"},
        {-2893, "pavo: Can not copy data because there is yet no new data from the last copy"},
        {-2892,
         "pavo: Can not copy data because the data copy process from other thread is running"},
        {-2891, "pavo: Time out while trying to stop the data reading threads"},
        {-2890, "pavo: Get usb data failed"},
        {-2700, ""},
    };
    // Exactly the 256 bytes that pavo_get_error_code_string clears, so a larger clearing size in
    // the library would need a larger buffer here.
    char b[256];
    for (const auto& [code, want] : table) {
        // Filled with a marker before each call, otherwise zeros left by the previous code would
        // pass for cleared bytes.
        std::memset(b, 'x', sizeof b);
        int32_t n = -1;
        EXPECT_EQ(pavo_get_error_code_string(code, b, &n), static_cast<int32_t>(want.size()));
        EXPECT_EQ(n, static_cast<int32_t>(want.size()));
        EXPECT_EQ(std::string(b, want.size()), want);
        // Checks everything behind the text: "pavo: file not found" has 20 characters, so bytes 20
        // to 255 must be 0.
        EXPECT_TRUE(std::all_of(b + want.size(), b + 256, [](char c) { return c == 0; })) << code;
    }
    // Code -2899 reads errno at the time of the call, so errno is set directly before each request
    // with nothing in between that could change it.
    errno = 0;
    int32_t n = 0;
    pavo_get_error_code_string(-2899, b, &n);
    EXPECT_EQ(text(b, n), "no error");
    errno = ENOENT;
    pavo_get_error_code_string(-2899, b, &n);
    EXPECT_EQ(text(b, n), "No such file or directory");
    // English whatever the host's locale.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // The German locale may not be installed. setlocale then gives null and this part is skipped
    // without failing the test.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        errno = EACCES;
        pavo_get_error_code_string(-2899, b, &n);
        EXPECT_EQ(text(b, n), "Permission denied");
        // The locale belongs to the whole process, so it is put back for the tests that follow.
        std::setlocale(LC_ALL, before.c_str());
    }
}

TEST_F(PavoFront, VersionRefusesBeforeInitAndJoinsThreeLinesAfter) {
    char b[600];
    std::memset(b, 'x', sizeof b);
    int32_t n = -1;
    // Before pavo_init the call must leave both outputs alone, which the markers -1 and 'x' show,
    // and report the reason in a message as well as in its result.
    EXPECT_EQ(pavo_version(b, &n), -2897);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(b[0], 'x');
    ASSERT_EQ(shownTexts().size(), 1u);
    EXPECT_EQ(shownTexts()[0],
              "PAVO Exception|pavo: the pavo.dll was not initialized.\nCall pavo_init(); to "
              "initialize it. "
              "It must be initialized before any use");

    ASSERT_EQ(pavo_init(), 0);
    EXPECT_EQ(pavo_version(b, &n), 0);
    ASSERT_GT(n, 0);
    ASSERT_LE(n, 512);
    const std::string v = text(b, n);
    // Searching backwards from position 0 can only match at the start, so a result of 0 means that
    // the text begins with this string.
    EXPECT_EQ(
        v.rfind("PAVO Interface DLL Version: 3.0.0.23208 Build Date: 3.27.07.2023 Build Note: "
                "Bubble Detector Algorithm\nBubble Detector DLL Version: ",
                0),
        0u)
        << v;
    EXPECT_NE(v.find("\nToolwen DLL Version: "), std::string::npos) << v;
    EXPECT_EQ(v.back(), '\n');
    // Three line ends, the last of them at the very end of the text, mean exactly three complete
    // lines.
    EXPECT_EQ(std::count(v.begin(), v.end(), '\n'), 3);
    // The buffer was filled with 'x' at the start, so this zero was written by pavo_version. The
    // length does not count it.
    EXPECT_EQ(b[n], 0);
}

TEST_F(PavoFront, OneCallbackReceivesTheLinesOfPavoTheDetectorAndTheSdk) {
    ASSERT_EQ(pavo_init(), 0);
    // Set before the SDK is started below, so that lines from the start of the SDK can reach the
    // callback too.
    ASSERT_EQ(pavo_set_log_cb(&Lines::take), 0);
    startSdk({boardsim::BoardConfig::firmware7(0)}, 1.0, false);
    void* h0 = pavo_DSK_GetDeviceHandle(0);
    pavo_assign_usb_handles(h0, nullptr, nullptr);
    float options[512] = {4095, 5,    10, 10, 15,   0,  0,  1, 0,  4020, 8000, 5, 20, 0,
                          1,    0.5f, 5,  0,  0.5f, 10, 10, 1, 58, 1,    1,    1, 0,  0};
    EXPECT_EQ(pavo_set_algo_options(0, options), 0);

    char hex[32];
    // At least 8 upper-case hexadecimal digits, the form in which the log line shows a handle. A
    // null handle appears as 00000000.
    std::snprintf(hex, sizeof hex, "%08" PRIXPTR, reinterpret_cast<uintptr_t>(h0));
    const auto mine = Lines::with("Set usb device handles: ");
    // Exactly one line: the single call of pavo_assign_usb_handles must not be logged twice.
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_NE(mine[0].find(std::string("pavo.cpp:pavo_assign_usb_handles:")), std::string::npos)
        << mine[0];
    EXPECT_NE(mine[0].find(std::string("Set usb device handles: ") + hex + ", 00000000, 00000000"),
              std::string::npos)
        << mine[0];
    EXPECT_NE(std::string(hex).find_first_of("ABCDEF0123456789"), std::string::npos);
    EXPECT_FALSE(Lines::with("BDDataObj").empty()) << "detector lines";
    EXPECT_FALSE(Lines::with("DSK_").empty()) << "SDK lines";

    // A null callback silences all three.
    ASSERT_EQ(pavo_set_log_cb(nullptr), 0);
    // Emptied only after the callback is removed, so that whatever is found below was written
    // while no callback was set.
    Lines::clear();
    pavo_assign_usb_handles(nullptr, nullptr, nullptr);
    EXPECT_EQ(pavo_set_algo_options(0, options), 0);
    pavo_DSK_DisconnectAndClose();
    pavo_DSK_ScanAndConnect();
    // The first line is put into the message only when the check fails. The list is not empty
    // then, so front() is valid.
    EXPECT_TRUE(Lines::all().empty()) << Lines::all().front();
}

// The SDK's automatic configuration has no result of its own: the wrapper answers 0 once it ran.
TEST_F(PavoFront, AutomaticConfigurationAnswersZeroOnceTheSdkRanIt) {
    ASSERT_GE(startSdk({boardsim::BoardConfig::firmware7(0), boardsim::BoardConfig::firmware7(1)}),
              0);
    EXPECT_EQ(pavo_DSK_AutoConfig(0), 0);
    // The service form object comes through whole, as the SDK hands it out.
    void* form = pavo_DSK_GetUi(1);
    ASSERT_NE(form, nullptr);
    // Another panel number gives the same object, so the form exists once and the panel does not
    // select a form of its own.
    EXPECT_EQ(pavo_DSK_GetUi(2), form);
    // Casting the pointer back and calling a method shows that it is the real form and not a
    // handle that stands for it.
    EXPECT_EQ(static_cast<ui::TForm*>(form)->Width(), 800);
    pavo_DSK_PerformUiFunction(9, "");  // nothing to do, nothing escapes
}

TEST_F(PavoFront, SlotCallsOutsideTheSlotsOrBeforeInitAreRefused) {
    float buf[4096];
    uint8_t bytes[4096];
    // The slot number 0 is valid here, so the refusal comes from the missing pavo_init alone. The
    // expected answers differ by function: most give -2897, the pointer call null, stopping -2895,
    // and pavo_deinit succeeds with 0.
    EXPECT_EQ(pavo_check_data(0), -2897);
    EXPECT_EQ(pavo_copy_data(0, buf, 0, buf, 10, bytes, 0, bytes, 0, buf, buf), -2897);
    EXPECT_EQ(pavo_get_rawdata_ptr(1), nullptr);
    EXPECT_EQ(pavo_debug_data(0, 3), -2897);
    EXPECT_EQ(pavo_start_measuring(), -2897);
    EXPECT_EQ(pavo_start_simulation("a", "b", "c", 1, 0), -2897);
    EXPECT_EQ(pavo_stop_measuring(), -2895);
    EXPECT_EQ(pavo_deinit(), 0);
    EXPECT_EQ(pavo_set_algo_options(1, buf), -2897);
    ASSERT_EQ(pavo_init(), 0);
    // The nearest values on both sides of the valid range 0 to 2. The library is initialized by
    // now, so -2896 has to come from the slot check.
    for (int32_t s : {-1, 3}) {
        EXPECT_EQ(pavo_check_data(s), -2896);
        EXPECT_EQ(pavo_get_data_write_index(s), -2896);
        EXPECT_EQ(pavo_get_data_thread_counter(s), -2896);
        EXPECT_EQ(pavo_jump_simdata(s, 1), -2896);
        EXPECT_EQ(pavo_save_data(s, file("x").c_str()), -2896);
        EXPECT_EQ(pavo_copy_data(s, buf, 0, buf, 10, bytes, 0, bytes, 0, buf, buf), -2896);
        EXPECT_EQ(pavo_get_rawdata_ptr(s), nullptr);
    }
    ui::Responder::Reset();
    // Answers dialogs with mrOk, since the refused options call below shows a message in addition
    // to its code.
    ui::Responder::SetHandler([](const ui::DialogRequest&) {
        return std::optional<ui::DialogAnswer>(ui::DialogAnswer::Result(ui::mrOk));
    });
    EXPECT_EQ(pavo_set_algo_options(3, buf), -2896);
    ASSERT_EQ(shownTexts().size(), 1u);
    EXPECT_EQ(shownTexts()[0],
              "Exception: Wrong device ID|Wrong device ID: 3Device ID could only be 0, 1 or 2");
    // The same function gave null before pavo_init, and it does so for a wrong slot too. A valid
    // slot now has its pointer even though no board was assigned.
    EXPECT_NE(pavo_get_rawdata_ptr(2), nullptr);
    // Slot and initialization are in order here, so the answer moves on to the next reason: there
    // is no new data to copy.
    EXPECT_EQ(pavo_copy_data(0, buf, 0, buf, 10, bytes, 0, bytes, 0, buf, buf), -2893);
}

}  // namespace

namespace {

// A private copy of Pavo in a folder without the SDK, Runvel and the result library.
class PavoAlone : public PavoTest {
  protected:
    void SetUp() override {
        // The base class goes first, because the folder of the copy is made below dir_.
        PavoTest::SetUp();
        fs::create_directories(dir_ / "lib");
        const fs::path copy = dir_ / "lib" / "libPavo.so";
        fs::copy_file(fs::path(MV_DIST_DIR) / "libPavo.so", copy);
        // The copy has a path of its own, so the loader treats it as a separate library with
        // separate state and bindings. RTLD_NOW makes an unresolved symbol fail here and not in
        // the middle of a test, and RTLD_LOCAL keeps the copy's symbols from serving other
        // libraries.
        handle_ = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
    }
    // The copy is never closed: its bindings stay as they were made.
    template <class F>
    F* fn(const char* name) {
        // Looks the export up in the copy by name. Calling the function directly would reach the
        // library the test program is linked with, where the SDK is bound.
        auto* f = reinterpret_cast<F*>(dlsym(handle_, name));
        // An ASSERT macro returns without a value and so cannot be used in a function that returns
        // a pointer.
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    void* handle_ = nullptr;
};

TEST_F(PavoAlone, WithoutTheSdkTheWrappersGiveANegativeCodeAndTheVirtualAnswersStay) {
    EXPECT_EQ(fn<int32_t()>("pavo_DSK_Init")(), pavo_unbound);
    EXPECT_EQ(fn<int32_t()>("pavo_DSK_ScanAndConnect")(), pavo_unbound);
    EXPECT_EQ(fn<int32_t(uint8_t)>("pavo_DSK_Mute")(1), pavo_unbound);
    EXPECT_EQ(fn<void*(int32_t)>("pavo_DSK_GetDeviceHandle")(0), nullptr);
    EXPECT_EQ(fn<void*(int32_t)>("pavo_DSK_GetUi")(1), nullptr);
    fn<void(int32_t, const char*)>("pavo_DSK_PerformUiFunction")(1, "0000");
    // The code for an unbound function arrives as a float, so the expected value is converted in
    // the same way.
    EXPECT_EQ(fn<float(int32_t)>("pavo_DSK_GetParam")(1), static_cast<float>(pavo_unbound));
    EXPECT_STREQ(fn<const char*()>("pavo_DSK_GetLastProbeStatus")(), "");
    char b[pavo_textbuffer];
    int32_t n = 0;
    EXPECT_EQ(fn<int32_t(void*, char*, int32_t*)>("pavo_DSK_GetFirmwareVersion")(nullptr, b, &n),
              0);
    EXPECT_EQ(text(b, n), "VirtualDevice");
    // Shows the two parts of this wrapper separately: the SDK is asked first, which gives
    // pavo_unbound, and the virtual text is written all the same. The firmware call above does not
    // ask the SDK for a null handle and gives 0.
    EXPECT_EQ(fn<int32_t(void*, char*, int32_t*)>("pavo_DSK_GetBoardSerialNumber")(nullptr, b, &n),
              pavo_unbound);
    EXPECT_EQ(text(b, n), "VirtualDevice");

    // The acquisition path starts up without the result library; a dump without Runvel shows
    // nothing.
    EXPECT_EQ(fn<int32_t()>("pavo_init")(), 0);
    EXPECT_EQ(fn<int32_t(int32_t, int32_t)>("pavo_debug_data")(0, 9), 0);
    EXPECT_TRUE(ui::Responder::Shown().empty());
    EXPECT_NE(fn<float**(int32_t)>("pavo_get_rawdata_ptr")(0), nullptr);
    // The library is initialized but no handles were assigned, so the start is refused with the
    // code whose text points to the usb handles.
    EXPECT_EQ(fn<int32_t()>("pavo_start_measuring")(), -2894);
    EXPECT_EQ(fn<int32_t()>("pavo_deinit")(), 0);
}

}  // namespace

// A board that stalls at the scan is left out: the boards that connected are kept (the scan
// answers their number) and the stalled one's index gives no handle, so it becomes a virtual
// device; it is asked to connect once (a silent board costs the scan one time-out). With no
// board connected the SDK's code comes back.
TEST_F(PavoFront, AScanKeepsTheBoardsThatConnected) {
    // A first scan with three working boards shows that the later result of 2 comes from the fault
    // alone.
    ASSERT_EQ(startSdk({boardsim::BoardConfig::firmware7(0), boardsim::BoardConfig::firmware7(1),
                        boardsim::BoardConfig::firmware7(2)}),
              3);
    pavo_DSK_SetUsbTimeoutMilliSec(500);  // the stalled exchanges time out sooner
    auto& bench = boardsim::Bench::instance();
    bench.board(1)->inject(boardsim::Fault::ReadTimeout, 1000000);
    pavo_DSK_DisconnectAndClose();
    // Drops what the board received in the first scan, so that the count below covers only the
    // second one.
    bench.board(1)->clearReceived();
    // The SDK's scan fails as a whole, and the wrapper then keeps boards 0 and 2. A scan without a
    // fault would answer 3.
    EXPECT_EQ(pavo_DSK_ScanAndConnect(), 2);
    EXPECT_NE(pavo_DSK_GetDeviceHandle(0), nullptr);
    EXPECT_EQ(pavo_DSK_GetDeviceHandle(1), nullptr);
    EXPECT_NE(pavo_DSK_GetDeviceHandle(2), nullptr);
    int connects = 0;
    // Adds 1 for a message with 0xFC at byte 0 and 0x63 at byte 3, the form counted here as a
    // connect request. The size is tested first, so a shorter message is not read past its end.
    for (const std::vector<uint8_t>& m : bench.board(1)->received())
        connects += m.size() >= 4 && m[0] == 0xFC && m[3] == 0x63;
    // A second request would mean that the wrapper called Connect for a board without a serial
    // number.
    EXPECT_EQ(connects, 1);
    // Now no board can be opened, so none is kept and the negative code of the SDK must come
    // through instead of a count.
    for (size_t b = 0; b < 3; ++b) bench.board(b)->inject(boardsim::Fault::OpenFails, 1000000);
    pavo_DSK_DisconnectAndClose();
    EXPECT_LT(pavo_DSK_ScanAndConnect(), 0);
}
