// The prepared request packets, their checksums and the probe connector selection.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "Globalvariables.h"
#include "R4b4_globalvars.h"
#include "request_packets.h"

namespace {

std::string hex(const Globalvariables::RequestPacket& p) {
    std::string s;
    char b[3];
    for (uint8_t v : p) {
        std::snprintf(b, sizeof b, "%02x", v);
        s += b;
    }
    return s;
}

struct Golden {
    Globalvariables::RequestPacketId id;
    const char* bytes;
};

const Golden kGolden[] = {
    {Globalvariables::CONNECT,
     "fc00006363636363636363636363636363636363636363636363636363636363"
     "63636363636363636363636363636363636363636363636363636363636363fd"},
    {Globalvariables::WRITE_BOARD,
     "fc00007777777777777777777777777777777777777777777777777777777777"
     "77777777777777777777777777777777777777777777777777777777777777fd"},
    {Globalvariables::WRITE_BOARD_STD,
     "fc00007878787878787878787878787878787878787878787878787878787878"
     "78787878787878787878787878787878787878787878787878787878787878fd"},
    {Globalvariables::READ_BOARD_STD,
     "fc00007979797979797979797979797979797979797979797979797979797979"
     "79797979797979797979797979797979797979797979797979797979797979fd"},
    {Globalvariables::READ_BOARD,
     "fc00007575757575757575757575757575757575757575757575757575757575"
     "75757575757575757575757575757575757575757575757575757575757575fd"},
    {Globalvariables::PROBE_WRITE,
     "fc00003737373737373737373737373737373737373737373737373737373737"
     "37373737373737373737373737373737373737373737373737373737373737fd"},
    {Globalvariables::READ_PROBE,
     "fc00003939393939393939393939393939393939393939393939393939393939"
     "39393939393939393939393939393939393939393939393939393939393939fd"},
    {Globalvariables::READ_BOARD_OLD,
     "fc00003030303030303030303030303030303030303030303030303030303030"
     "30303030303030303030303030303030303030303030303030303030303030fd"},
    {Globalvariables::START_MEASURING,
     "fc00008080808080808000808080808080808080808080808080808080808080"
     "80808080808080808080808080808080808080808080808080808080808080fd"},
    {Globalvariables::STOP_REQUEST,
     "fc00008282828282828282828282828282828282828282828282828282828282"
     "82828282828282828282828282828282828282828282828282828282828282fd"},
    {Globalvariables::AUDIO_ON,
     "fc00006565656565656501010101656565656565656565656565656565656565"
     "65656565656565656565656565656565656565656565656565656565656565fd"},
    {Globalvariables::AUDIO_OFF,
     "fc00006565656565656500000000656565656565656565656565656565656565"
     "65656565656565656565656565656565656565656565656565656565656565fd"},
    {Globalvariables::AUDIO_USB_LOOP,
     "fc00006666666666666666666666666666666666666666666666666666666666"
     "66666666666666666666666666666666666666666666666666666666666666fd"},
    {Globalvariables::READ_SW_VERSION,
     "fc00002929292929292929292929292929292929292929292929292929292929"
     "29292929292929292929292929292929292929292929292929292929292929fd"},
    {Globalvariables::READ_CALI_DAC_SN_INQUIRY,
     "fc00006969696969696969696969696969696969696969696969696969696969"
     "69696969696969696969696969696969696969696969696969696969696969fd"},
    {Globalvariables::WRITE_CALIB,
     "fc00006767676767676767676767676767676767676767676767676767676767"
     "67676767676767676767676767676767676767676767676767676767676767fd"},
    {Globalvariables::REQUEST_95,
     "fc00009595959595959595959595959595959595959595959595959595959595"
     "95959595959595959595959595959595959595959595959595959595959595fd"},
    {Globalvariables::WATCHDOG_RESET,
     "fc00002525252525252525252525252525252525252525252525252525252525"
     "25252525252525252525252525252525252525252525252525252525252525fd"},
    {Globalvariables::WATCHDOG_INTERVAL,
     "fc00002727272727272727272727272727272727272727272727272727272727"
     "27272727272727272727272727272727272727272727272727272727272727fd"},
    {Globalvariables::READ_HEADER_DATA,
     "fc00002626262626262626262626262626262626262626262626262626262626"
     "26262626262626262626262626262626262626262626262626262626262626fd"},
    {Globalvariables::EX_COMMAND,
     "fc00009090909090909090909090909090909090909090909090909090909090"
     "90909090909090909090909090909090909090909090909090909090909090fd"},
    {Globalvariables::EX_DATA,
     "fc00009191919191919191919191919191919191919191919191919191919191"
     "91919191919191919191919191919191919191919191919191919191919191fd"},
    {Globalvariables::FLOW_ZERO_ADJUST,
     "fc00005454545454545454545454545454545454545454545454545454545454"
     "54545454545454545454545454545454545454545454545454545454545454fd"},
    {Globalvariables::BOARD_IDENTIFY,
     "fc00006262626262626262626262626262626262626262626262626262626262"
     "62626262626262626262626262626262626262626262626262626262626262fd"},
};

TEST(RequestPackets, PreparedTableHasTheGoldenBytes) {
    Globalvariables::PrepareRequestPackets();
    ASSERT_EQ(std::size(kGolden), static_cast<size_t>(Globalvariables::kRequestPacketCount));
    for (const Golden& g : kGolden) {
        EXPECT_EQ(hex(Globalvariables::kRequestTemplates[g.id]), g.bytes) << "packet " << g.id;
        for (const Globalvariables::DeviceSlot& s : Globalvariables::DeviceSlots)
            EXPECT_EQ(hex(s.requests[g.id]), g.bytes) << "packet " << g.id;
    }
}

TEST(RequestPackets, DataBlockChecksumWrapsAndGoesHighByteFirst) {
    struct Case {
        std::vector<uint8_t> block;
        uint16_t sum;
    };
    std::vector<uint8_t> ones(64, 0x01), zeros(64, 0x00), full(300, 0xFF);
    ones[10] = 0x0A;
    zeros[10] = 0x0A;
    const Case cases[] = {
        {ones, 0x0049}, {zeros, 0x000A}, {full, static_cast<uint16_t>(300 * 255)}};
    for (const Case& c : cases) {
        const uint16_t sum = Globalvariables::DataBlockChecksum(c.block.data(), c.block.size());
        EXPECT_EQ(sum, c.sum);
        Globalvariables::RequestPacket p =
            Globalvariables::DeviceSlots[0].requests[Globalvariables::AUDIO_USB_LOOP];
        Globalvariables::SetRequestChecksum(p, sum);
        EXPECT_EQ(p[1], c.sum >> 8);
        EXPECT_EQ(p[2], c.sum & 0xFF);
    }
}

TEST(RequestPackets, DataBuiltIntoACopyUpToTheEndMarker) {
    struct Case {
        std::size_t first, count;
        std::size_t from, to;  // the bytes that carry the value
    };
    constexpr reqpkt::Packet prepared = reqpkt::Request(0x54);
    for (const Case& c :
         {Case{10, 1, 10, 11}, Case{10, 53, 10, 63}, Case{60, 10, 60, 63}, Case{3, 0, 3, 3}}) {
        const reqpkt::Packet p = reqpkt::WithData(prepared, c.first, c.count, 0x07);
        for (std::size_t i = 0; i < reqpkt::kSize; ++i)
            EXPECT_EQ(p[i], i >= c.from && i < c.to ? 0x07 : prepared[i]) << c.first << " " << i;
    }
    EXPECT_EQ(prepared, reqpkt::Request(0x54));
}

TEST(RequestPackets, ProbeConnectorSelectionStaysUntilThePacketsArePreparedAgain) {
    Globalvariables::PrepareRequestPackets();
    EXPECT_EQ(Globalvariables::DeviceSlots[0].requests[Globalvariables::READ_PROBE][10], 0x39);
    R4b4_globalvars::SelectProbeConnector2();
    EXPECT_EQ(Globalvariables::DeviceSlots[0].requests[Globalvariables::READ_PROBE][10], 2);
    R4b4_globalvars::SelectProbeConnector1();
    EXPECT_EQ(Globalvariables::DeviceSlots[0].requests[Globalvariables::READ_PROBE][10], 1);
    Globalvariables::PrepareRequestPackets();
    EXPECT_EQ(Globalvariables::DeviceSlots[0].requests[Globalvariables::READ_PROBE][10], 0x39);
}

}  // namespace
