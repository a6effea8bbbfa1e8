/*
 * Checks that a LogCapture records the lines logged while it exists, with their levels and from
 * several threads, and that ForConsole turns rich-text tags into terminal codes or removes them.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/Log.h"

TEST(Log, CaptureKeepsExactLinesWithTheirLevels) {
    engine::LogCapture capture;
    engine::Log::Info("<color=#00FF00>[Server]</color> ok");
    engine::Log::Error("数据读取出错了");
    EXPECT_TRUE(capture.Has("<color=#00FF00>[Server]</color> ok"));
    EXPECT_EQ(capture.Lines(engine::LogLevel::Error), std::vector<std::string>{"数据读取出错了"});
    // Has compares whole lines, so "ok" does not match a line that merely ends in it; HasSubstring
    // looks inside lines.
    EXPECT_FALSE(capture.Has("ok"));
    EXPECT_TRUE(capture.HasSubstring("[Server]"));
}

TEST(Log, LinesFromOtherThreadsAreAllCaptured) {
    engine::LogCapture capture;
    std::thread a([] { for (int i = 0; i < 100; ++i) engine::Log::Info("a"); });
    std::thread b([] { for (int i = 0; i < 100; ++i) engine::Log::Info("b"); });
    a.join();
    b.join();
    EXPECT_EQ(capture.Count("a"), 100u);
    EXPECT_EQ(capture.Count("b"), 100u);
}

// Rich-text tags in a line: terminal colours on a terminal, gone elsewhere; text that only
// looks like a tag stays.
TEST(LogConsole, RichTextBecomesTerminalColourOrIsStripped) {
    // Each case gives one input and its two outputs. A colour becomes its decimal parts, so
    // #ff00ff gives 255;0;255. An unclosed colour is reset at the end of the line, a size tag
    // vanishes in both outputs, and a closing colour tag is consumed even when its opening tag was
    // not recognised.
    struct Case {
        const char* line;
        const char* plain;
        const char* terminal;
    } cases[] = {
        {" ▼ [HTTP] <color=#ff00ff>login</color> Error", " ▼ [HTTP] login Error",
         " ▼ [HTTP] \x1b[38;2;255;0;255mlogin\x1b[0m Error"},
        {"<color=red>Index:3</color>,<b>x</b>", "Index:3,x", "\x1b[38;2;255;0;0mIndex:3\x1b[0m,\x1b[1mx\x1b[0m"},
        {"<color=yellow>never closed", "never closed", "\x1b[38;2;255;255;0mnever closed\x1b[0m"},
        {"<size=20>big</size>", "big", "big"},
        {"a < b > c, <color=nosuch>x</color>, <unknown>", "a < b > c, <color=nosuch>x, <unknown>",
         "a < b > c, <color=nosuch>x\x1b[0m, <unknown>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::Log::ForConsole(c.line, false), c.plain) << c.line;
        EXPECT_EQ(engine::Log::ForConsole(c.line, true), c.terminal) << c.line;
    }
}
