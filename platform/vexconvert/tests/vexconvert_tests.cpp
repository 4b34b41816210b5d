// The conversion library beside the shared conversion units: same arrays and codes, except the
// gain adjustments, which travel in the 2-byte gain form.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "U_vexconvert_kimo.h"
#include "U_vexconvert_zu.h"
#include "U_vextypes.h"
#include "convert_fixture.h"
#include "dialogs.h"
#include "forms.h"
#include "stdctrls.h"
#include "vexconvert.h"

namespace {

using U_vextypes::calib_arr;
using U_vextypes::ftrans_arr;
using U_vextypes::para_arr;
using U_vextypes::trans_arr;

// One pass through the shared units on arrays of the test's own.
struct Reference {
    ftrans_arr f{};
    trans_arr t{};
    para_arr p{};
    calib_arr c{};
    int32_t toBoard = 0, fromBoard = 0;

    // Ends with the conversion back, so after construction f and t hold the round trip's result,
    // not the input.
    explicit Reference(const ftrans_arr& in) : f(in) {
        U_vexconvert_zu::ftrans2itrans(true, f, t);
        toBoard = U_vexconvert_kimo::set_parameter_standard(t, p, c);
        fromBoard = U_vexconvert_kimo::get_parameter_standard(t, p, c);
        U_vexconvert_zu::ftrans2itrans(false, f, t);
    }
};

// The same four steps as Reference, through the exported calls. f, t, p and c point into the
// library's single set of arrays, so the next Library object overwrites what an earlier one shows.
struct Library {
    float* f = ConvertFloatRecordPtr();
    uint8_t* t = ConvertByteRecordPtr();
    uint8_t* p = ConvertParamArrayPtr();
    uint8_t* c = ConvertCalibArrayPtr();
    int32_t toBoard = 0, fromBoard = 0;
    std::array<uint8_t, 31> calibAfterToBoard{};

    explicit Library(const ftrans_arr& in) {
        EXPECT_EQ(ConvertInit(), 0);
        std::copy(in.begin(), in.end(), f);
        EXPECT_EQ(ConvertRecord(1), 0);
        toBoard = ConvertArrays(1);
        // Copied now, because c is a live pointer and the conversion back still follows.
        std::copy_n(c, 31, calibAfterToBoard.begin());
        fromBoard = ConvertArrays(0);
        ConvertRecord(0);
    }
};

class VexConvert : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::Responder::Reset();
        ui::Responder::SetUnanswered(ui::Responder::Unanswered::Throw);
    }
    // Runs also when an ASSERT ended the test early, so a window left open does not carry over to
    // the next test.
    void TearDown() override {
        ConvertDeinit();
        ui::Responder::Reset();
    }
};

TEST_F(VexConvert, PointersStayTheSameAcrossDeinitAndInit) {
    float* f = ConvertFloatRecordPtr();
    uint8_t* t = ConvertByteRecordPtr();
    uint8_t* p = ConvertParamArrayPtr();
    uint8_t* c = ConvertCalibArrayPtr();
    ASSERT_TRUE(f && t && p && c);
    f[3] = 5;
    p[255] = 7;
    c[30] = 9;
    t[55] = 1;
    // ConvertDeinit leaves the arrays alone; the zeros checked below come from ConvertInit.
    EXPECT_EQ(ConvertDeinit(), 0);
    EXPECT_EQ(ConvertInit(), 0);
    EXPECT_EQ(ConvertFloatRecordPtr(), f);
    EXPECT_EQ(ConvertByteRecordPtr(), t);
    EXPECT_EQ(ConvertParamArrayPtr(), p);
    EXPECT_EQ(ConvertCalibArrayPtr(), c);
    // A start zeroes every array.
    EXPECT_EQ(f[3], 0.0f);
    EXPECT_EQ(p[255], 0);
    EXPECT_EQ(c[30], 0);
    EXPECT_EQ(t[55], 0);
}

// With zero adjustments the library gives what the shared units give, except the calibration
// gains: 0 dB is 00 00 in the 2-byte form.
TEST_F(VexConvert, ZeroAdjustmentsGiveTheSharedUnitsArraysAndCodes) {
    struct Case {
        const char* name;
        size_t index;
        float value;
    };
    const Case cases[] = {
        {"valid", 0, 1},          {"hardware 2", 0, 2},           {"hardware 3, 1 MHz", 6, 16},
        {"corrected code", 6, 2}, {"cycles above range", 9, 200}, {"probe type", 22, 7},
        {"refused", 0, 0},  // replaced below
    };
    for (const Case& k : cases) {
        ftrans_arr in = convert_test::valid_floats();
        in[k.index] = k.value;
        if (k.index == 6 && k.value == 16) in[0] = 3;
        // This case needs several elements at once, which the table cannot hold; the 0 it put in
        // element 0 becomes 3 here.
        if (std::strcmp(k.name, "refused") == 0) {
            in[0] = 3;
            in[6] = 16;
            in[7] = 25;
            in[9] = 10;
            in[11] = 0.9375f;
            in[12] = 0.5f;
            in[13] = 1;
        }
        const Reference ref(in);
        const Library lib(in);
        SCOPED_TRACE(k.name);
        EXPECT_EQ(lib.toBoard, ref.toBoard);
        EXPECT_EQ(lib.fromBoard, ref.fromBoard);
        // Equal codes alone would also pass if both sides accepted the set, so the refusal is
        // checked by itself.
        if (std::strcmp(k.name, "refused") == 0) {
            EXPECT_LT(lib.toBoard, 0);
        }
        for (size_t i = 0; i < 56; ++i) EXPECT_EQ(lib.t[i], ref.t[i]) << "byte record " << i;
        for (size_t i = 0; i < 256; ++i) EXPECT_EQ(lib.p[i], ref.p[i]) << "param " << i;
        for (size_t i = 0; i < 31; ++i) {
            // After an accepted conversion the library has replaced these bytes with its own form:
            // HF 0 dB is 410 in the shared units, bytes 01 9A, but 00 00 here. After a refused one
            // it leaves them as the shared step did, so they must match the reference.
            if (i >= 15 && i <= 20 && ref.toBoard >= 0)
                EXPECT_EQ(lib.calibAfterToBoard[i], 0) << "calib " << i;
            else
                EXPECT_EQ(lib.c[i], ref.c[i]) << "calib " << i;
        }
        // Includes 36 to 38, which the library decodes from its own gain bytes instead of the byte
        // record.
        for (size_t i = 0; i < 56; ++i) EXPECT_EQ(lib.f[i], ref.f[i]) << "float " << i;
    }
}

TEST_F(VexConvert, GainAdjustmentsTravelInTheTwoByteFormBothWays) {
    struct Case {
        float nf, bub, ref;
        std::array<uint8_t, 6> bytes;  // calib 15..20: reference, bubble, NF
    };
    // The bytes run in the opposite order to the three floats. -100 gives the sign bit 0x80 plus
    // 100 (0x64), so E4, then 00; -2.5 gives 82 and 50 (0x32). -0.004 rounds to no hundredths but
    // keeps its sign bit, 80 00, and reads back as zero, within the 0.005 allowed.
    const Case cases[] = {
        {-100.0f, -2.5f, 2.5f, {0x02, 0x32, 0x82, 0x32, 0xE4, 0x00}},
        {-0.004f, 0.0f, 0.0f, {0x00, 0x00, 0x00, 0x00, 0x80, 0x00}},
        {99.99f, 5.0f, -5.0f, {0x85, 0x00, 0x05, 0x00, 0x63, 0x63}},
    };
    for (const Case& k : cases) {
        ftrans_arr in = convert_test::valid_floats();
        in[36] = k.nf;
        in[37] = k.bub;
        in[38] = k.ref;
        const Library lib(in);
        const Reference sdk(convert_test::valid_floats());
        SCOPED_TRACE(k.nf);
        EXPECT_EQ(lib.toBoard, 0);
        EXPECT_EQ(lib.fromBoard, 0);
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(lib.calibAfterToBoard[15 + i], k.bytes[i]) << i;
        // The way back puts the shared units' 0 dB values into a copy, so the library's
        // calibration array must still hold the 2-byte form.
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(lib.c[15 + i], k.bytes[i]) << i;
        // Back in dB, rounded to hundredths; everything else as at 0 dB.
        EXPECT_NEAR(lib.f[36], k.nf, 0.005f);
        EXPECT_NEAR(lib.f[37], k.bub, 0.005f);
        EXPECT_NEAR(lib.f[38], k.ref, 0.005f);
        for (size_t i = 0; i < 36; ++i) EXPECT_EQ(lib.f[i], sdk.f[i]) << i;
        for (size_t i = 0; i < 56; ++i) EXPECT_EQ(lib.t[i], sdk.t[i]) << i;
    }
}

// A board's calibration array read back: the 2-byte form decodes to dB, not through the shared
// units' encodings (-2.5 dB is not +30.5 dB).
TEST_F(VexConvert, ReadCalibrationDecodesTheTwoByteForm) {
    const Reference sdk(convert_test::valid_floats());
    ConvertInit();
    std::copy(sdk.p.begin(), sdk.p.end(), ConvertParamArrayPtr());
    uint8_t* c = ConvertCalibArrayPtr();
    // Byte 4 must be a hardware type from 1 to 3, or ConvertArrays(0) does not take over the gain
    // bytes.
    std::copy(sdk.c.begin(), sdk.c.end(), c);
    // Reference, bubble, NF: 82 32 is minus 2 and 50 hundredths, 81 19 is minus 1 and 25
    // hundredths.
    const uint8_t gains[6] = {0x82, 0x32, 0x82, 0x32, 0x81, 0x19};
    std::copy(std::begin(gains), std::end(gains), c + 15);
    // The order matters: this call takes the gains out of the calibration array, and
    // ConvertRecord(0) then turns them into dB. No ConvertRecord(1) ran, so the decoded values can
    // come only from those bytes.
    EXPECT_EQ(ConvertArrays(0), 0);
    ConvertRecord(0);
    const float* f = ConvertFloatRecordPtr();
    EXPECT_FLOAT_EQ(f[38], -2.5f);
    EXPECT_FLOAT_EQ(f[37], -2.5f);
    EXPECT_FLOAT_EQ(f[36], -1.25f);
    // The array read is left as it was.
    EXPECT_TRUE(std::equal(std::begin(gains), std::end(gains), c + 15));
}

TEST_F(VexConvert, MessageVariantShowsOneBoxWithDirectionAndResult) {
    const ftrans_arr in = convert_test::valid_floats();
    ConvertInit();
    std::copy(in.begin(), in.end(), ConvertFloatRecordPtr());
    ConvertRecord(1);
    ui::Responder::PushResult(ui::mrOk);
    EXPECT_EQ(ConvertArraysWithMessages(1, 1), Reference(in).toBoard);
    ui::Responder::PushResult(ui::mrOk);
    EXPECT_EQ(ConvertArraysWithMessages(0, 1), 0);
    EXPECT_EQ(ConvertArraysWithMessages(0, 0), 0);  // no box
    const auto shown = ui::Responder::Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].request.text.find("to the board: result 0"), std::string::npos)
        << shown[0].request.text;
    EXPECT_NE(shown[1].request.text.find("from the board: result 0"), std::string::npos)
        << shown[1].request.text;
}

TEST_F(VexConvert, WindowListsTheFourArrays) {
    ConvertInit();
    // Set before the window opens: its text is built from the arrays during ConvertShowWindow and
    // does not follow later writes.
    ConvertCalibArrayPtr()[4] = 2;
    EXPECT_EQ(ConvertShowWindow(1), 0);
    ui::TForm* window = nullptr;
    for (ui::TForm* form : ui::Screen().Forms())
        if (form->Name() == "VexConvertForm") window = form;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Visible());
    auto* memo = dynamic_cast<ui::TMemo*>(window->FindComponent("memArrays"));
    ASSERT_NE(memo, nullptr);
    ASSERT_EQ(memo->Lines().Count(), 4);
    // rfind with start 0 matches only at the beginning of the line; the 2 is the fifth number,
    // element 4.
    EXPECT_EQ(memo->Lines()[3].rfind("Calib array (31): 0,0,0,0,2,", 0), 0u) << memo->Lines()[3];
    // Deletes the window, so window and memo must not be used after this.
    EXPECT_EQ(ConvertDeinit(), 0);
}

}  // namespace
