/*
 * Turns the raw bytes of one frame head into a vector of floats indexed by ENheadvec.
 * convert2headvec clears the vector, fills the values common to every kind of frame, then lets the
 * connector-1 status byte pick, through get_typ, whether the connector-1 part is read with the
 * bubble or the flow layout. Small readers add the part's base offset to a field's own and widen
 * the number to float. An exception inside either part ends there as a result code.
 */
#include "u_convert2headervec.h"

#include <cmath>
#include <stdexcept>

#include "raw_frame_layout.h"
#include "ut_quen.h"

namespace u_convert2headervec {

namespace {

namespace H = ut_quen::ENheadvec;
namespace rf = rawframe;

constexpr std::size_t c1 = rf::kC1PartBase;  // connector-1 part, k = frame byte - 128

float wordk(const uint8_t* head, const rf::Field& f) {
    return static_cast<float>(rf::be16(head, c1 + f.offset));
}
float bytek(const uint8_t* head, const rf::Field& f) {
    return static_cast<float>(head[c1 + f.offset]);
}
// Little-endian, unlike the 16-bit words, and signed: bytes FF FF FF FF give -1. A float carries
// 24 bits of precision, so larger magnitudes can be rounded: 16777217 becomes 16777216.
float s32k(const uint8_t* head, const rf::Field& f) {
    return static_cast<float>(static_cast<int32_t>(rf::le32(head, c1 + f.offset)));
}

// Lets 0 to 9 through and throws on 10 to 15; convertheader_flow catches that and reports
// res_flowfail.
int hexdigit(int nibble) {
    if (nibble > 9) throw std::invalid_argument("hexadecimal letter in a version number");
    return nibble;
}

// The two bytes written as two-digit hexadecimal texts (hi first) and read as one decimal
// number: 0x01, 0x23 gives 123. A letter among the digits fails.
float hexversion(uint8_t hi, uint8_t lo) {
    return static_cast<float>(hexdigit(hi >> 4) * 1000 + hexdigit(hi & 0x0F) * 100 +
                              hexdigit(lo >> 4) * 10 + hexdigit(lo & 0x0F));
}

}  // namespace

// The sign marks a problem, and one code in each family is the good one: 54 gives 1, 150 gives 2.
// Code 50 lies among the bubble codes yet means no probe. Codes outside both groups, such as 57 or
// 146, give -10.
int32_t get_typ(int32_t statuscode) {
    switch (statuscode) {
        case 49:
        case 51:
        case 52:
        case 53:
        case 55:
        case 56:
            return -1;
        case 50:
            return 0;
        case 54:
            return 1;
        case 147:
        case 148:
        case 149:
        case 151:
        case 152:
            return -2;
        case 150:
            return 2;
        default:
            return -10;
    }
}

int32_t convert_bcdnibble(uint8_t b) {
    return rf::bcd(b);
}

// Writes its own slots and clears nothing, so a direct caller that needs the other slots at 0 has
// to zero the vector first.
int32_t convertheader_bubble(const uint8_t* head, float* v) {
    try {
        namespace B = rf::bubble;
        v[H::temp_pro] = rf::f32le(head, c1 + B::ProbeTemp.offset);
        v[H::pro_color] = bytek(head, B::ProbeColor);
        v[H::pro_size] = bytek(head, B::ProbeSize);
        // The means come in sixteenths: raw 40 gives 2.5. The minima and maxima further down are
        // taken unscaled.
        v[H::bubpro_staMWI1] = wordk(head, B::MeanI1) / 16.0f;
        v[H::bubpro_staMWI2] = wordk(head, B::MeanI2) / 16.0f;
        v[H::bubpro_staMWQ1] = wordk(head, B::MeanQ1) / 16.0f;
        v[H::bubpro_staMWQ2] = wordk(head, B::MeanQ2) / 16.0f;
        v[H::bubpro_staMWR1] = wordk(head, B::MeanRef1) / 16.0f;
        v[H::bubpro_staMWR2] = wordk(head, B::MeanRef2) / 16.0f;
        v[H::bubpro_staMini1] = wordk(head, B::Min1);
        v[H::bubpro_staMini2] = wordk(head, B::Min2);
        v[H::bubpro_staMaxi1] = wordk(head, B::Max1);
        v[H::bubpro_staMaxi2] = wordk(head, B::Max2);
        // The raw word is a squared deviation in steps of 1/256, so it is scaled before the root:
        // raw 1024 gives 4, then 2.
        v[H::bubpro_staStDv1] = std::sqrt(wordk(head, B::SdRef1) / 256.0f);
        v[H::bubpro_staStDv2] = std::sqrt(wordk(head, B::SdRef2) / 256.0f);
        v[H::bubpro_headbub] = wordk(head, B::GainBub);
        v[H::bubpro_headref] = wordk(head, B::GainRef);
        v[H::bubpro_headNFI] = wordk(head, B::GainNFI);
        v[H::bubpro_headNFQ] = wordk(head, B::GainNFQ);
        v[H::bubpro_serie] = bytek(head, B::ProbeSeries);
        v[H::bubpro_number] = wordk(head, B::ProbeNumber);
        v[H::bubpro_calibA] = wordk(head, B::CalibA) / 100.0f;
        // Signed, so wordk does not fit here: raw 0xFFFF has to give -1, not 65535.
        v[H::bubpro_calibB] =
            static_cast<float>(static_cast<int16_t>(rf::be16(head, c1 + B::CalibB.offset)));
        return res_ok;
    } catch (...) {
        return res_bubblefail;
    }
}

int32_t convertheader_flow(const uint8_t* head, float* v) {
    try {
        namespace F = rf::flow;
        v[H::temp_pro] = rf::f32le(head, c1 + F::SensorTemp.offset);
        v[H::pro_color] = bytek(head, F::Color);
        v[H::pro_size] = bytek(head, F::Size);
        v[H::flopro_flow] = s32k(head, F::Flow);
        v[H::flopro_number] = s32k(head, F::Number);
        // HW_VERSION and SW_VERSION: the byte at k+1 gives the first two digits.
        v[H::flopro_HWVer] =
            hexversion(head[c1 + F::HwVersion.offset + 1], head[c1 + F::HwVersion.offset]);
        v[H::flopro_SWVer] =
            hexversion(head[c1 + F::SwVersion.offset + 1], head[c1 + F::SwVersion.offset]);
        v[H::flopro_zeroadj] = s32k(head, F::ZeroAdj);
        v[H::flopro_largestBub] = s32k(head, F::LargestBubble);
        v[H::flopro_Deverr] = s32k(head, F::DevError);
        v[H::flopro_measerr] = s32k(head, F::MeasureError);
        v[H::flopro_warning] = s32k(head, F::Warnings);
        v[H::flopro_checksum] = bytek(head, F::Checksum);
        v[H::flopro_err_stm] = bytek(head, F::StmError);
        v[H::flopro_err_Att] = bytek(head, F::AttinyError);
        v[H::flopro_err_ADC] = bytek(head, F::AdcError);
        v[H::flopro_err_valACD] = wordk(head, F::ValAdc);
        v[H::flopro_errid_adc] = bytek(head, F::ErrIdAdc);
        v[H::flopro_errid_att] = bytek(head, F::ErrIdAttiny);
        v[H::flopro_errid_stm] = bytek(head, F::ErrIdStm);
        v[H::flopro_errid_valadc] = wordk(head, F::ErrIdValAdc);
        v[H::flopro_errzero_adc] = bytek(head, F::ErrZeroAdc);
        v[H::flopro_errzero_att] = bytek(head, F::ErrZeroAttiny);
        v[H::flopro_errzero_stm] = bytek(head, F::ErrZeroStm);
        v[H::flopro_errzero_valadc] = wordk(head, F::ErrZeroValAdc);
        // The ADC value has to be 1 while the other four have to be 0. Warnings and the checksum
        // are stored but do not count here.
        const bool ok = v[H::flopro_err_Att] == 0.0f && v[H::flopro_err_stm] == 0.0f &&
                        v[H::flopro_err_ADC] == 1.0f && v[H::flopro_Deverr] == 0.0f &&
                        v[H::flopro_measerr] == 0.0f;
        v[H::flopro_isok] = ok ? 1.0f : 0.0f;
        return res_ok;
    } catch (...) {
        // A letter digit in either version ends here. Values written before it, such as
        // temperature and flow, stay in v; the later ones, flopro_isok among them, keep what v
        // held, which is 0 when convert2headvec made the call.
        return res_flowfail;
    }
}

int32_t convert2headvec(const uint8_t* head, float* v) {
    namespace hd = rf::head;
    // Slots that the chosen branch does not write then read as 0, not as leftovers of an earlier
    // frame in the same buffer.
    for (int32_t i = 0; i < ut_quen::headveclen; ++i) v[i] = 0.0f;

    v[H::framenr] = static_cast<float>(rf::be24(head, hd::FrameCounter.offset));
    v[H::time] = static_cast<float>(rf::timeMs(head));
    v[H::temp_stm] = static_cast<float>(rf::be16(head, hd::StmTemp.offset)) / 10.0f;
    v[H::typ1] = head[hd::MeasureTypeC1.offset];
    v[H::typ2] = head[hd::MeasureTypeC2.offset];
    v[H::typ3] = head[hd::MeasureTypeC3.offset];
    v[H::status1] = head[hd::ProbeStatusC1.offset];
    v[H::status2] = head[hd::ProbeStatusC2.offset];
    v[H::status3] = head[hd::ProbeStatusC3.offset];
    // One is added before scaling: raw 479 gives 480 / 48 = 10.
    v[H::prf] = (static_cast<float>(rf::be16(head, hd::Prt.offset)) + 1.0f) / 48.0f;
    v[H::err_sonst] = head[hd::ErrorMisc.offset];
    v[H::err_platine] = head[hd::ErrorBoard.offset];
    v[H::status_system] = head[hd::SystemStatus.offset];
    v[H::hallo_ident] = head[hd::RequestId.offset];
    v[H::hallo_status] = head[hd::BoardStatus.offset];
    v[H::audio] = head[hd::AudioStatus.offset];
    // The two divisions make 48 in total: raw 96 gives 2.
    v[H::platinen_sync] = static_cast<float>(rf::be16(head, hd::BoardSync.offset)) / 2.0f / 24.0f;

    // Connector 1 alone decides the kind; status2 and status3 are merely stored.
    v[H::status] = v[H::status1];
    const int32_t kind = get_typ(static_cast<int32_t>(std::nearbyint(v[H::status])));
    v[H::typ] = static_cast<float>(kind);

    switch (kind) {
        case 0:
            v[H::pro_color] = 0.0f;
            v[H::pro_size] = 0.0f;
            return res_ok;
        // A probe with a problem is decoded like a good one and can also return res_ok, so callers
        // tell them apart by the sign kept in typ.
        case 1:
        case -1:
            return convertheader_bubble(head, v);
        case 2:
        case -2:
            return convertheader_flow(head, v);
        default:
            v[H::pro_color] = 0.0f;
            v[H::pro_size] = 0.0f;
            // kind is -10 here, which differs from res_ok and both failure codes; the common
            // values above are filled in all the same.
            return kind;
    }
}

}  // namespace u_convert2headervec
