/*
 * Provides a gtest fixture that resets process-wide state around each test. SetUp prepares the
 * dialog responder, the captured lines, the folder and the simulated bench; a test then calls
 * startSdk, which configures the boards before it initialises the SDK and scans for them. Lines is
 * static, so its store is shared by the whole process and sits behind a mutex.
 */
#pragma once
// Shared pieces of Pavo's tests: simulated boards behind the real SDK, a folder of the test's
// own, captured trace lines, and a dialog responder that answers every box with OK.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "boardsim.h"
#include "dialogs.h"
#include "pavo.h"
#include "rawgen.h"
#include "temp_dir.h"
#include "wait_for.h"

namespace pavotest {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

using mvtest::waitFor;

// A file that cannot be opened gives an empty result, the same as an empty file.
inline Bytes readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Lines that reach a log callback.
struct Lines {
    // A null line is stored as an empty string, so it still counts as a line received.
    static void take(const char* line) {
        std::lock_guard<std::mutex> g(lock());
        all().emplace_back(line ? line : "");
    }
    static std::mutex& lock() {
        static std::mutex m;
        return m;
    }
    // Hands out the store without locking: the caller must hold lock() for as long as it uses the
    // reference.
    static std::vector<std::string>& all() {
        static std::vector<std::string> v;
        return v;
    }
    // Copies the matches under the lock, so the result stays valid while other threads add lines.
    // The mutex is not recursive: calling this with lock() already held would deadlock.
    static std::vector<std::string> with(const std::string& needle) {
        std::lock_guard<std::mutex> g(lock());
        std::vector<std::string> hits;
        for (const auto& l : all())
            if (l.find(needle) != std::string::npos) hits.push_back(l);
        return hits;
    }
    static void clear() {
        std::lock_guard<std::mutex> g(lock());
        all().clear();
    }
};

class PavoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::Responder::Reset();
        ui::Responder::SetHandler([](const ui::DialogRequest&) {
            return std::optional<ui::DialogAnswer>(ui::DialogAnswer::Result(ui::mrOk));
        });
        Lines::clear();
        tmp_.emplace("pavo");
        dir_ = tmp_->path();
        boardsim::Bench::instance().clear();
    }
    void TearDown() override {
        // The SDK is shut down first, while its boards are still on the bench and the test's
        // folder still exists; only then are both dropped.
        pavo_stop_measuring_fast();
        pavo_deinit();
        pavo_DSK_DisconnectAndClose();
        pavo_DSK_Deinit();
        boardsim::Bench::instance().clear();
        ui::Responder::Reset();
        tmp_.reset();
    }

    // The main program's start-up sequence, then a device discovery on the given boards.
    int32_t startSdk(const std::vector<boardsim::BoardConfig>& boards, double speed = 1.0,
                     bool quiet = true) {
        if (quiet) pavo_DSK_SetLoggingCallback(nullptr);
        boardsim::Bench::instance().configure(boards);
        boardsim::Bench::instance().setSpeed(speed);
        pavo_DSK_Mute(1);
        // EXPECT_EQ records a failure but does not stop the sequence, and the caller gets only the
        // result of the scan.
        EXPECT_EQ(pavo_DSK_Init(), 0);
        pavo_DSK_SetStmFirmwareIdent(5);
        pavo_DSK_SetWatchDogAvailable(1);
        pavo_DSK_SetUsbRawDataSize(2000, 2000, 0, 512);
        pavo_DSK_SetUsbTimeoutMilliSec(2000);
        pavo_DSK_DisconnectAndClose();
        return pavo_DSK_ScanAndConnect();
    }

    std::vector<std::string> shownTexts() const {
        std::vector<std::string> v;
        for (const auto& r : ui::Responder::Shown())
            v.push_back(r.request.caption + "|" + r.request.text);
        return v;
    }

    fs::path file(const std::string& name) const { return dir_ / name; }
    std::optional<mvtest::TempDir> tmp_;
    fs::path dir_;
};

}  // namespace pavotest
