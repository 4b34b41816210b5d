/*
 * Runs a test inside a fresh temporary folder and answers the dialogs it raises, while the
 * responder keeps a record of them. SetUp installs the answers and enters the folder; TearDown
 * leaves and deletes it. messages() and dialogs() read that record through one shared position,
 * seen_, so whatever one of them has passed over is gone for the other.
 */
#pragma once
// The diagram frames on a form of their own, in the test's own folder (also the current folder,
// so a file written there by mistake is seen), with message boxes answered and recorded.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ui.h"

class FramesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::Application::SetGuiThread();
        ui::Responder::Reset();
        // The handler reads saveAs at the time of the request, so a test sets it just before the
        // click. While it is empty, a save dialog counts as unanswered and throws.
        ui::Responder::SetHandler(
            [this](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
                if (r.kind == ui::DialogKind::Message) return ui::DialogAnswer::Result(ui::mrOk);
                if (r.kind == ui::DialogKind::SaveFile && !saveAs.empty())
                    return ui::DialogAnswer::Value(saveAs);
                return std::nullopt;
            });
        ui::Responder::SetUnanswered(ui::Responder::Unanswered::Throw);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps runs in parallel processes from deleting each other's folder.
        dir_ = (std::filesystem::temp_directory_path() /
                ("plovkit_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                 std::to_string(::getpid())))
                   .string();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        oldCwd_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        ui::Application::ProcessMessages();
        // Leave the folder before it is removed, and give the next test in this process its old
        // current folder back.
        std::filesystem::current_path(oldCwd_);
        ui::Responder::Reset();
        std::filesystem::remove_all(dir_);
    }
    // Texts of the message boxes shown since the last call.
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        auto all = ui::Responder::Shown();
        for (size_t i = seen_; i < all.size(); ++i)
            if (all[i].request.kind == ui::DialogKind::Message) out.push_back(all[i].request.text);
        seen_ = all.size();
        return out;
    }
    std::vector<ui::DialogRecord> dialogs() {
        auto all = ui::Responder::Shown();
        std::vector<ui::DialogRecord> out(all.begin() + static_cast<long>(seen_), all.end());
        seen_ = all.size();
        return out;
    }
    static std::string slurp(const std::string& file) {
        std::ifstream f(file, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    std::string file(const std::string& name) const { return dir_ + "/" + name; }

    std::string dir_;
    std::string saveAs;  // answer of a save dialog
    std::filesystem::path oldCwd_;
    size_t seen_ = 0;
};
