#include <gtest/gtest.h>

#include <thread>

#include "engine/Log.h"

TEST(Log, CaptureKeepsExactLinesWithTheirLevels) {
    engine::LogCapture capture;
    engine::Log::Info("<color=#00FF00>[Server]</color> ok");
    engine::Log::Error("数据读取出错了");
    EXPECT_TRUE(capture.Has("<color=#00FF00>[Server]</color> ok"));
    EXPECT_EQ(capture.Lines(engine::LogLevel::Error), std::vector<std::string>{"数据读取出错了"});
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
