#pragma once
// A runtime test that records the log lines each test writes.
#include <optional>
#include <string>

#include "engine/Log.h"
#include "tests/support/RuntimeTest.h"

namespace engine::testing {

class LogTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        log.emplace();
    }
    void TearDown() override {
        log.reset();
        RuntimeTest::TearDown();
    }
    bool Logged(const std::string& part) const { return log->HasSubstring(part); }
    // Lines that contain `part`.
    int Count(const std::string& part) const {
        int n = 0;
        for (const auto& e : log->Entries()) n += e.text.find(part) != std::string::npos;
        return n;
    }
    std::optional<engine::LogCapture> log;
};

}  // namespace engine::testing
