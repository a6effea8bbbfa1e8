// The head-portrait cache: shared loads, at most 4 at once, 51 pictures, delayed release.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/assets/Texture.h"
#include "player/AvatarManager.h"
#include "tests/support/RuntimeTest.h"

namespace {

// Replaces both loaders of the avatar cache so that no picture comes from the network or from
// disk. Web loads pile up in a queue and end only when a test calls FinishFirst, which lets it
// look at the cache while loads are open; built-in portraits are answered within the call and only
// their paths are recorded.
class AvatarTest : public engine::testing::RuntimeTest {
protected:
    using SpritePtr = AvatarManager::SpritePtr;
    struct Pending {
        std::string url;
        std::function<void(SpritePtr)> done;
    };
    void SetUp() override {
        RuntimeTest::SetUp();
        // The count of running loads is static, so a value left by another test would use up part
        // of the limit of four.
        AvatarLoader::LoadingNum = 0;
        AvatarManager::webLoader = [this](const std::string& url, std::function<void(SpritePtr)> done) {
            pending.push_back({url, std::move(done)});
        };
        AvatarManager::builtinLoader = [this](const std::string& path, std::function<void(SpritePtr)> done) {
            builtinPaths.push_back(path);
            done(Picture(path));
        };
    }
    void TearDown() override {
        // Both loaders capture this fixture by pointer and must be gone before it is destroyed.
        AvatarManager::webLoader = nullptr;
        AvatarManager::builtinLoader = nullptr;
        RuntimeTest::TearDown();
    }
    static SpritePtr Picture(const std::string& name) {
        return engine::Sprite::Create(std::make_shared<engine::Texture2D>(2, 2), {0, 0, 2, 2}, {0, 0}, 100, name);
    }
    void FinishFirst() {
        // The queue must not be empty. The entry is taken out before its callback runs, because
        // finishing a load can start a waiting one, which appends to the same queue.
        auto p = std::move(pending.front());
        pending.pop_front();
        p.done(Picture(p.url));
    }
    static std::string Url(int i) { return "https://img.example/" + std::to_string(i) + ".png"; }

    std::deque<Pending> pending;
    std::vector<std::string> builtinPaths;
};

// Ten requests for one address must lead to one load whose sprite all ten receive, in the order
// they asked. The second half makes four requests for texts that are not https addresses and
// expects three built-in loads, since the empty text and "1" fall on the same entry.
TEST_F(AvatarTest, OneLoadServesEveryCallerInOrder) {
    auto& avatars = AvatarManager::Instance();
    std::vector<int> order;
    std::vector<SpritePtr> got;
    for (int i = 0; i < 10; ++i)
        avatars.GetAvatar(Url(1), [&, i](SpritePtr s) {
            order.push_back(i);
            got.push_back(s);
        });
    ASSERT_EQ(pending.size(), 1u);
    FinishFirst();
    ASSERT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (auto& s : got) EXPECT_EQ(s, got[0]);

    avatars.GetAvatar("", [](SpritePtr) {});
    avatars.GetAvatar("1", [](SpritePtr) {});
    avatars.GetAvatar("file:///etc/passwd", [](SpritePtr) {});
    avatars.GetAvatar("http://img.example/2.png", [](SpritePtr) {});
    EXPECT_EQ(builtinPaths, (std::vector<std::string>{"UI/Texture/Match/HeadPortrait/ms_touxiang_1",
                                                      "UI/Texture/Match/HeadPortrait/ms_touxiang_1",
                                                      "UI/Texture/Match/HeadPortrait/ms_touxiang_1"}))
        << "empty and \"1\" share one entry; other texts, a plain http address among them, show portrait 1";
    EXPECT_TRUE(pending.empty()) << "nothing fetched but over https";
}

// Of six requests, 0 to 3 start and 4 and 5 wait; each finished load lets the next one in, so the
// queue stays at four until nobody waits. Then 46 more are loaded one by one. That makes 52
// pictures, one above the limit, and number 0 has to go.
TEST_F(AvatarTest, FourLoadsAtOnceAndFiftyOnePictures) {
    auto& avatars = AvatarManager::Instance();
    for (int i = 0; i < 6; ++i) avatars.GetAvatar(Url(i), [](SpritePtr) {});
    EXPECT_EQ(pending.size(), 4u);
    FinishFirst();
    EXPECT_EQ(pending.size(), 4u);
    EXPECT_EQ(pending.back().url, Url(4));
    FinishFirst();
    EXPECT_EQ(pending.back().url, Url(5));
    while (!pending.empty()) FinishFirst();

    for (int i = 6; i < 52; ++i) {
        avatars.GetAvatar(Url(i), [](SpritePtr) {});
        while (!pending.empty()) FinishFirst();
    }
    EXPECT_EQ(avatars.Avatars.size(), 51u);
    EXPECT_EQ(avatars.Avatars.count(Url(0)), 0u) << "the first finished load is evicted";
    EXPECT_EQ(avatars.Avatars.count(Url(51)), 1u);
}

// Destroy is called with one picture finished and held by the test and one load still open. The
// open request is answered at once with a null sprite, so its caller is not left waiting, and the
// late result must neither answer it again nor refill the cache, yet must still give back its
// loading slot.
TEST_F(AvatarTest, ReleaseAnswersDroppedRequestsAndSparesShownPictures) {
    auto& avatars = AvatarManager::Instance();
    SpritePtr shown;
    avatars.GetAvatar(Url(1), [&](SpritePtr s) { shown = s; });
    FinishFirst();
    int answered = 0;
    avatars.GetAvatar(Url(2), [&](SpritePtr s) {
        EXPECT_FALSE(s);
        ++answered;
    });
    avatars.Destroy();
    EXPECT_EQ(answered, 1);
    EXPECT_FALSE(shown->IsDestroyed()) << "still shown by a caller";
    FinishFirst();  // the dropped load ends without effect
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(AvatarLoader::LoadingNum, 0);
    EXPECT_TRUE(avatars.Avatars.empty());
}

TEST_F(AvatarTest, DelayedReleaseWaitsAndARequestCancelsIt) {
    auto& avatars = AvatarManager::Instance();
    avatars.GetAvatar(Url(1), [](SpritePtr) {});
    FinishFirst();
    avatars.Destroy(10);
    // The request comes 250 frames into the delay and 400 more follow. The 650 in total exceed the
    // 550 after which the second half finds the cache empty, so the request must have cancelled
    // the release.
    Frames(250);
    avatars.GetAvatar(Url(1), [](SpritePtr) {});
    Frames(400);
    EXPECT_EQ(avatars.Avatars.size(), 1u) << "a request within the delay keeps the cache";

    avatars.Destroy(10);
    Frames(100);
    avatars.Destroy(3);  // does not shorten the first delay
    Frames(200);
    EXPECT_EQ(avatars.Avatars.size(), 1u);
    Frames(250);
    EXPECT_TRUE(avatars.Avatars.empty());
}

}  // namespace

namespace {

// PNG bytes of a picture of the size.
engine::Bytes Png(int w, int h) { return engine::Texture2D(w, h).EncodeToPng(); }

// The head of a PNG that claims `w` x `h` pixels, padded to `bytes` with junk.
engine::Bytes ClaimedPng(uint32_t w, uint32_t h, size_t bytes) {
    engine::Bytes b = Png(1, 1);
    // Writes big-endian, as PNG does: 20000 is 0x4E20 and becomes the bytes 00 00 4E 20. Width
    // starts at byte 16, after the 8-byte signature and the length and type of the first chunk.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    put(16, w);  // IHDR width and height
    put(20, h);
    b.resize(bytes, 0x5a);
    return b;
}

// Downloaded pictures: PNG and JPEG only, at most 1024 pixels a side, judged before decoding.
TEST(WebPictureTest, OnlySmallPngAndJpegPicturesAreDecoded) {
    engine::LogCapture capture;
    auto ok = AvatarLoader::DecodeWebPicture("https://img.example/ok.png", Png(64, 32));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->GetTexture()->Width(), 64);
    EXPECT_TRUE(AvatarLoader::DecodeWebPicture("https://img.example/edge.png", Png(1024, 1024)));
    struct Case {
        const char* what;
        engine::Bytes bytes;
    };
    const Case refused[] = {
        // 2 MB that claim 20,000 x 20,000 pixels (1.6 GB decoded): refused by the header.
        {"20000x20000 in 2 MB", ClaimedPng(20000, 20000, 2u << 20)},
        {"1025 wide", Png(1025, 4)},
        {"bitmap", engine::Bytes{'B', 'M', 0x3a, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0}},
        {"gif", engine::Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}},
        {"jpeg head, junk body", engine::Bytes{0xff, 0xd8, 0xff, 0xe0, 0, 0}},
        {"empty", engine::Bytes{}},
    };
    for (const auto& c : refused) EXPECT_FALSE(AvatarLoader::DecodeWebPicture("https://img.example/x", c.bytes)) << c.what;
    // One error for each of the six refused pictures. The capture began before the two accepted
    // ones, so those must have logged none.
    EXPECT_EQ(capture.Lines(engine::LogLevel::Error).size(), std::size(refused));
}

}  // namespace
