// One transient fault of a board's transfers during a board command, through the SDK build
// (MV_SDK_LIBRARY, MV_SDK_BUILD) loaded by path, the real transport and a simulated board: each
// fault kind against each read and write of the board's records. The command it meets fails;
// the board's parameter set, standard set, probe records and calibration stay as they were, and
// every command after it works and reads them back unchanged. Each cell is a test of its own, so
// that the cells whose fault waits out a time-out run side by side.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <string_view>

#include "boardsim.h"

namespace {

constexpr bool kOlder = std::string_view(MV_SDK_BUILD) == "plovset";
// What a write the board confirmed gives.
constexpr int32_t kConfirmed = kOlder ? -2775 : -2773;

struct Library {
    void* lib = dlopen(MV_SDK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    template <class F>
    F* fn(const char* name) const {
        F* f = lib ? reinterpret_cast<F*>(dlsym(lib, name)) : nullptr;
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
};

Library& Sdk() {
    static Library* l = new Library;  // loaded once per process, as a host loads it
    return *l;
}

enum class Op {
    ReadBoard,
    ReadBoardStd,
    ReadProbe,
    ReadBoardCalib,
    WriteBoard,
    WriteBoardStd,
    WriteProbe,
    WriteBoardCalib,
};

struct OpInfo {
    Op op;
    const char* name;  // the export
    bool write;
};
constexpr OpInfo kOps[] = {
    {Op::ReadBoard, "DSK_ReadBoard", false},  {Op::ReadBoardStd, "DSK_ReadBoardStd", false},
    {Op::ReadProbe, "DSK_ReadProbe", false},  {Op::ReadBoardCalib, "DSK_ReadBoardCalib", false},
    {Op::WriteBoard, "DSK_WriteBoard", true}, {Op::WriteBoardStd, "DSK_WriteBoardStd", true},
    {Op::WriteProbe, "DSK_WriteProbe", true}, {Op::WriteBoardCalib, "DSK_WriteBoardCalib", true},
};

struct FaultInfo {
    const char* name;
    boardsim::Fault fault;
    int value;
};
// The board's transient faults of a read: late, cut on the wire, cut by the board, refused by
// the transport.
constexpr FaultInfo kFaults[] = {
    {"ReadTimeout", boardsim::Fault::ReadTimeout, 0},
    {"PartialTimeout20", boardsim::Fault::PartialTimeout, 20},
    {"ShortAnswer", boardsim::Fault::ShortAnswer, 10},
    {"Overflow", boardsim::Fault::Overflow, 0},
    {"NotFound", boardsim::Fault::NotFound, 0},
};

struct Cell {
    OpInfo op;
    FaultInfo fault;
};
void PrintTo(const Cell& c, std::ostream* os) {
    *os << c.op.name << " after " << c.fault.name;
}

// What the board holds.
struct Records {
    std::array<uint8_t, 256> board, standard, probe1, probe2;
    std::array<uint8_t, 31> calib;
    static Records Of(const boardsim::Board& b) {
        return {b.parameters(), b.standardSet(), b.probeMemory(1), b.probeMemory(2),
                b.calibration()};
    }
    bool operator==(const Records&) const = default;
};

// The values of one read export.
struct Values {
    std::array<float, 64> v{};
    int32_t count = -1;
    bool operator==(const Values& o) const {
        return count == o.count &&
               std::equal(v.begin(), v.begin() + std::clamp(count, 0, 64), o.v.begin());
    }
};

class BoardFaults : public ::testing::TestWithParam<Cell> {
  protected:
    using Rd = int32_t(void*, float*, int32_t*);
    using Wr = int32_t(void*);
    using WrValues = int32_t(void*, const float*, int32_t);

    void SetUp() override {
        ASSERT_NE(Sdk().lib, nullptr) << dlerror();
        boardsim::Bench::instance().configure({boardsim::BoardConfig::firmware7(0)});
        // Board time runs fast: the handshake's time-out of 6 s takes a fraction of a second.
        boardsim::Bench::instance().setSpeed(20.0);
        Library& s = Sdk();
        s.fn<int32_t(void (*)(const char*))>("DSK_SetLoggingCallback")([](const char*) {});
        ASSERT_EQ(s.fn<int32_t(uint8_t)>("DSK_Mute")(1), 0);
        ASSERT_EQ(s.fn<int32_t()>("DSK_Init")(), 0);
        ASSERT_EQ(s.fn<int32_t(int32_t)>("DSK_SetStmFirmwareIdent")(5), 0);
        ASSERT_EQ(s.fn<int32_t(int32_t, int32_t, int32_t, int32_t)>("DSK_SetUsbRawDataSize")(
                      2000, 2000, 0, 512),
                  0);
        ASSERT_EQ(s.fn<int32_t()>("DSK_ScanAndConnect")(), 1);
        h_ = s.fn<void*(int32_t)>("DSK_GetDeviceHandle")(0);
        ASSERT_NE(h_, nullptr);
    }
    void TearDown() override {
        Library& s = Sdk();
        s.fn<int32_t()>("DSK_DisconnectAndClose")();
        s.fn<int32_t()>("DSK_Deinit")();
        boardsim::Bench::instance().clear();
    }
    boardsim::Board& board() { return *boardsim::Bench::instance().board(0); }

    int32_t Read(Op op, Values& out) {
        out = Values{};
        out.v.fill(-1.0f);
        return Sdk().fn<Rd>(Name(op))(h_, out.v.data(), &out.count);
    }
    // The older build's writes take the values to write; the SDK's write what the fields hold.
    int32_t Write(Op op) {
        if constexpr (kOlder) return Sdk().fn<WrValues>(Name(op))(h_, given_.v.data(), 49);
        return Sdk().fn<Wr>(Name(op))(h_);
    }
    int32_t Run(const OpInfo& op) {
        Values ignored;
        return op.write ? Write(op.op) : Read(op.op, ignored);
    }
    static const char* Name(Op op) {
        for (const OpInfo& o : kOps)
            if (o.op == op) return o.name;
        return "";
    }

    // Every record read through the SDK, in the order a host reads them.
    struct AllValues {
        Values calib, probe, standard, board;
    };
    void ReadAll(AllValues& a, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(Read(Op::ReadBoardCalib, a.calib), 0);
        EXPECT_EQ(Read(Op::ReadProbe, a.probe), 0);
        EXPECT_EQ(Read(Op::ReadBoardStd, a.standard), 0);
        EXPECT_EQ(Read(Op::ReadBoard, a.board), 0);
    }

    void* h_ = nullptr;
    Values given_;
};

TEST_P(BoardFaults, OneFaultCostsTheCommandItMeetsAlone) {
    const Cell& cell = GetParam();
    AllValues before;
    // The second round reads what every later round reads: the fields the first one filled.
    ReadAll(before, "before the fault");
    ReadAll(before, "before the fault, again");
    given_ = before.board;
    const Records kept = Records::Of(board());

    board().inject(cell.fault.fault, 1, cell.fault.value);
    const int32_t failed = Run(cell.op);
    EXPECT_LT(failed, 0);
    EXPECT_NE(failed, kConfirmed);
    EXPECT_TRUE(Records::Of(board()) == kept) << "the board's records changed";

    AllValues after;
    ReadAll(after, "after the fault");
    EXPECT_TRUE(after.calib == before.calib) << "the calibration read back differs";
    EXPECT_TRUE(after.probe == before.probe) << "the probe read back differs";
    EXPECT_TRUE(after.standard == before.standard) << "the standard set read back differs";
    EXPECT_TRUE(after.board == before.board) << "the parameter set read back differs";
    EXPECT_TRUE(Records::Of(board()) == kept) << "the board's records changed";
    // The command works again, and so does a write after it.
    EXPECT_EQ(Run(cell.op), cell.op.write ? kConfirmed : 0);
    if (!cell.op.write) {
        given_ = after.board;
        EXPECT_EQ(Write(Op::WriteBoard), kConfirmed);
    }
}

// Unmuted, the board write is followed by the service form's gain check, which asks the board
// for its header: also after a failed write that request is one, and the board answers it.
class GainCheckAfterAFailedWrite : public BoardFaults {};

TEST_P(GainCheckAfterAFailedWrite, AsksABoardThatTakesRequestsAgain) {
    const Cell& cell = GetParam();
    AllValues before;
    ReadAll(before, "before the fault");
    ReadAll(before, "before the fault, again");
    const Records kept = Records::Of(board());
    ASSERT_EQ(Sdk().fn<int32_t(uint8_t)>("DSK_Mute")(0), 0);
    board().clearReceived();
    board().inject(cell.fault.fault, 1, cell.fault.value);
    EXPECT_LT(Write(cell.op.op), 0);
    EXPECT_TRUE(Records::Of(board()) == kept) << "the board's records changed";
    // The gain check's header request went out after the write and was taken as one: the
    // board's header answer carries the request's identity.
    const auto received = board().received();
    const auto header = std::find_if(received.begin(), received.end(), [](const auto& m) {
        return m.size() == 64 && m[0] == 0xFC && m[3] == 0x26;
    });
    ASSERT_NE(header, received.end()) << "no gain check";
    EXPECT_NE(header, received.begin());
    ASSERT_EQ(Sdk().fn<int32_t(uint8_t)>("DSK_Mute")(1), 0);
    AllValues after;
    ReadAll(after, "after the fault");
    EXPECT_TRUE(after.board == before.board) << "the parameter set read back differs";
    EXPECT_TRUE(Records::Of(board()) == kept) << "the board's records changed";
}

// The older build has no gain check.
std::vector<Cell> BoardWrites() {
    std::vector<Cell> cells;
    if (kOlder) return cells;
    for (const OpInfo& op : kOps)
        if (op.op == Op::WriteBoard || op.op == Op::WriteBoardStd)
            for (const FaultInfo& f : kFaults) cells.push_back({op, f});
    return cells;
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GainCheckAfterAFailedWrite);
INSTANTIATE_TEST_SUITE_P(Writes, GainCheckAfterAFailedWrite, ::testing::ValuesIn(BoardWrites()),
                         [](const ::testing::TestParamInfo<Cell>& p) {
                             return std::string(p.param.op.name + 4) + "_" + p.param.fault.name;
                         });

std::vector<Cell> AllCells() {
    std::vector<Cell> cells;
    for (const OpInfo& op : kOps)
        for (const FaultInfo& f : kFaults) cells.push_back({op, f});
    return cells;
}

INSTANTIATE_TEST_SUITE_P(Matrix, BoardFaults, ::testing::ValuesIn(AllCells()),
                         [](const ::testing::TestParamInfo<Cell>& p) {
                             return std::string(p.param.op.name + 4) + "_" + p.param.fault.name;
                         });

}  // namespace
