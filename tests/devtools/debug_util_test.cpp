/*
 * Checks which log calls get through the on/off switch and the channel mask, and what tags and
 * time stamps the lines carry. The switch and the mask are static, so the fixture opens both again
 * after each test. Stamp and Body take a line apart so that tests can compare its text without
 * knowing the time.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <stdexcept>

#include "devtools/DebugUtil.h"
#include "engine/Log.h"

using QLUtils::DebugUtil;
using QLUtils::LogMask;

namespace {

class DebugUtilTest : public ::testing::Test {
protected:
    void TearDown() override {
        DebugUtil::isLog = true;
        // -1 has every bit set, so it opens all channels.
        DebugUtil::showMask = -1;
    }
    // "HH:mm:ss.fff" at the start of `s`.
    static bool Stamp(const std::string& s) {
        // A 'd' stands for a digit; other characters must match as they are.
        static const char shape[] = "dd:dd:dd.ddd";
        if (s.size() < 12) return false;
        for (int i = 0; i < 12; ++i)
            if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(s[static_cast<size_t>(i)])) : s[static_cast<size_t>(i)] != shape[i])
                return false;
        return true;
    }
    // The text of a line "<HH:mm:ss.fff>text\n".
    static std::string Body(const std::string& line) {
        // The shortest valid line is 15 characters: '<', 12 for the stamp, '>' and the line break.
        // "<12:00:00.000>hi\n" has 17, which leaves 2 for the text. A malformed line comes back
        // marked, so the failed comparison shows it.
        if (line.size() < 15 || line[0] != '<' || !Stamp(line.substr(1)) || line[13] != '>' || line.back() != '\n')
            return "(unstamped) " + line;
        return line.substr(14, line.size() - 15);
    }
};

TEST_F(DebugUtilTest, ChannelMaskTagsAndStamps) {
    // Each channel answers to its own bit: mask 2 lets NETWORK through and holds COMMON back, and
    // 1 << 7 opens FARM.
    struct Case {
        int mask;
        LogMask channel;
        bool writes;
    } cases[] = {{2, LogMask::COMMON, false}, {2, LogMask::NETWORK, true}, {-1, LogMask::COMMON, true},
                 {-1, LogMask::FARM, true},  {0, LogMask::COMMON, false}, {1 << 7, LogMask::FARM, true}};
    for (const Case& c : cases) {
        engine::LogCapture log;
        DebugUtil::showMask = c.mask;
        DebugUtil::Log(c.channel, "hello");
        EXPECT_EQ(log.Lines(engine::LogLevel::Info).size(), c.writes ? 1u : 0u) << c.mask;
    }
    DebugUtil::showMask = -1;
    engine::LogCapture log;
    // Without arguments the text is not treated as a format, so its braces stay.
    DebugUtil::Log("keeps {0} braces");
    const engine::FormatArg args[] = {42};
    DebugUtil::LogWithTag(LogMask::NETWORK, "net", "got {0}", args);
    DebugUtil::LogWarning(LogMask::COMMON, "careful");
    auto info = log.Lines(engine::LogLevel::Info);
    ASSERT_EQ(info.size(), 3u);
    EXPECT_EQ(Body(info[0]), "keeps {0} braces");
    EXPECT_EQ(Body(info[1]), "[net]got 42");
    EXPECT_EQ(Body(info[2]), "[警告]careful") << "a warning is an info line with its tag";
    EXPECT_TRUE(log.Lines(engine::LogLevel::Warning).empty());
}

TEST_F(DebugUtilTest, ErrorsPassEverySwitchAndAssertsThrowWithTheirText) {
    // With both filters shut, information and warnings disappear while the error below still comes
    // out.
    DebugUtil::isLog = false;
    DebugUtil::showMask = 0;
    engine::LogCapture log;
    DebugUtil::Log(LogMask::COMMON, "no");
    DebugUtil::LogWarning(LogMask::COMMON, "no");
    const engine::FormatArg args[] = {"x"};
    DebugUtil::LogError("bad {0}", args);
    EXPECT_TRUE(log.Lines(engine::LogLevel::Info).empty());
    auto errors = log.Lines(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(Body(errors[0]), "bad x");

    EXPECT_NO_THROW(DebugUtil::Assert(true, "fine"));
    // Caught by hand because the text of the exception is checked, not just its type.
    try {
        const engine::FormatArg n[] = {3};
        DebugUtil::Assert(false, "count {0}", n);
        FAIL() << "no throw";
    } catch (const std::runtime_error& e) {
        std::string what = e.what();
        // The prefix takes 9 characters and the stamp 12, so the message begins at index 21.
        EXPECT_EQ(what.rfind("<Assert :", 0), 0u) << what;
        EXPECT_TRUE(Stamp(what.substr(9))) << what;
        EXPECT_EQ(what.substr(21), ">count 3");
    }
    EXPECT_THROW(DebugUtil::Assert(false), std::runtime_error);
}

}  // namespace
