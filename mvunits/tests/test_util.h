#pragma once
// A private temporary folder per test; a fixture for tests that meet dialogs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dialogs.h"
#include "temp_dir.h"

// A private temporary folder per test.
struct TempDir : mvtest::TempDir {
    TempDir() : mvtest::TempDir("mvunits") {}
};

inline std::string readAll(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeAll(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Every dialog must be answered by the test; the answers are forgotten afterwards.
struct UiTest : ::testing::Test {
    void SetUp() override {
        ui::Responder::Reset();
        ui::Responder::SetUnanswered(ui::Responder::Unanswered::Throw);
    }
    void TearDown() override { ui::Responder::Reset(); }
};
