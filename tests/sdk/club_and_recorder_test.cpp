// The game-club button and the user-info component, and the recorder facade with the match's
// recorder and analytics links as the client's composition connects them.
#include "core/AssetPathDefine.h"
#include "engine/ui/Selectable.h"
#include "match/MatchServices.h"
#include "match/MatchStateLinks.h"
#include "platform/Device.h"
#include "sdk/GameClub.h"
#include "sdk/GameRecorderManager.h"
#include "tests/sdk/SdkFixture.h"

namespace sdktest {
namespace {

// Checks the game-club button, the user-info component and the recorder facade through what they
// leave behind: opened addresses, callbacks and recorded calls. Components are added to an
// inactive object that is activated only after their fields are set, so activation finds them
// complete. Clicks are made by invoking the button's event directly. The recorder test first uses
// the back end that is there by default, then puts in a recording one and reaches it through the
// match's service links.
class ClubTest : public SdkTest {
protected:
    // A club button whose page component is `page` (none: no component), set before creation.
    GameClub* Club(const std::string& address, bool withComponent) {
        engine::SceneObject* go = engine::SceneObject::Create("ClubBtn");
        // Activating the object only at the end keeps start-up from seeing a club without its
        // address or page component.
        go->SetActive(false);
        button = go->AddComponent<engine::Button>();
        auto* club = go->AddComponent<GameClub>();
        club->_Page = address;
        if (withComponent) club->Component = go->AddComponent<BaseGameClub>();
        go->SetActive(true);
        return club;
    }
    // Set by Club and null before it. The button belongs to its scene object and is not freed
    // here.
    engine::Button* button = nullptr;
};

TEST_F(ClubTest, AClubWithoutAPageComponentHidesAndNeverOpens) {
    GameClub* club = Club("https://club.example.com", false);
    // Club ends by activating the object, so being inactive here means the component hid itself.
    EXPECT_FALSE(club->sceneObject()->activeSelf());
    button->onClick.Invoke();
    EXPECT_TRUE(platform::Device().openedAddresses.empty());
}

TEST_F(ClubTest, AClickTellsTheListenerThenOpensThePageSetLast) {
    GameClub* club = Club("https://club.example.com/a", true);
    EXPECT_TRUE(club->sceneObject()->activeSelf());
    std::vector<std::string> order;
    club->onOpenPage.Add([&](const std::string& page) {
        // The number of addresses opened so far is part of the entry. The ":0" expected below
        // proves that the listener runs before the page opens.
        order.push_back("listener:" + page + ":" + std::to_string(platform::Device().openedAddresses.size()));
    });
    club->SetPage("https://club.example.com/b");
    button->onClick.Invoke();
    EXPECT_EQ(order, std::vector<std::string>{"listener:https://club.example.com/b:0"});
    EXPECT_EQ(platform::Device().openedAddresses, std::vector<std::string>{"https://club.example.com/b"});
    // App links open like web addresses; an empty text, a script or a local file never does.
    club->SetPage("gameclub://club/42");
    button->onClick.Invoke();
    EXPECT_EQ(platform::Device().openedAddresses.back(), "gameclub://club/42");
    // Blank text counts as empty, and a leading space or different letter case does not get a
    // script address through. The count stays at 2, the web page and the app link opened above.
    for (const char* refused : {"", "  ", "javascript:alert(1)", " JavaScript:x", "vbscript:x", "data:text/html,x",
                                "file:///data/save.bin"}) {
        club->SetPage(refused);
        button->onClick.Invoke();
        EXPECT_EQ(platform::Device().openedAddresses.size(), 2u) << refused;
    }
}

TEST_F(ClubTest, TheBaseUserInfoProviderAnswersNothingBeforeReturning) {
    engine::SceneObject* go = engine::SceneObject::Create("RankBtn");
    go->SetActive(false);
    auto* info = go->AddComponent<GetUserInfoComponent>();
    info->_UILimit = EUIType::UIMatchVictory;
    go->SetActive(true);
    // No component was assigned, so GetUserInfoComponent has made its own and passed its limit on
    // to it. A GameClub in the same position hides instead.
    ASSERT_NE(info->Component.get(), nullptr);
    EXPECT_EQ(info->Component->UILimint, EUIType::UIMatchVictory);
    int answers = 0;
    info->GetUserInfo([&](const std::optional<BaseUserInfoComponent::UserInfo>& user) {
        EXPECT_FALSE(user);
        ++answers;
    });
    // No frame is stepped, so the one answer, an empty user, must have come before GetUserInfo
    // returned.
    EXPECT_EQ(answers, 1);
}

// Writes each call as text into a list owned by the test, with a clip as "start-end". Stop leaves
// its callback uncalled.
struct RecordingBackEnd : GameRecorderSDK {
    std::vector<std::string>* calls;
    explicit RecordingBackEnd(std::vector<std::string>* c) : calls(c) {}
    void Start() override { calls->push_back("start"); }
    void Stop(const std::vector<TimeRange>& clips, std::function<void(int, const std::string&)>) override {
        std::string s = "stop";
        for (const auto& c : clips) s += " " + std::to_string(c.start) + "-" + std::to_string(c.end);
        calls->push_back(s);
    }
};

TEST_F(ClubTest, TheRecorderForwardsToItsBackEndAndTheNullOneNeverCallsBack) {
    GameRecorderManager& rec = GameRecorderManager::Instance();
    bool called = false;
    rec.Start();
    rec.Start();
    rec.Stop({}, [&](int, const std::string&) { called = true; });
    rec.Share([&](bool) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_EQ(rec.Duration(), 0);
    EXPECT_FALSE(rec.CanShare());

    // The client's composition points the match's recorder and analytics at the SDK.
    std::vector<std::string> calls;
    rec.CurSDK = std::make_unique<RecordingBackEnd>(&calls);
    MatchStateLinks::Install();
    MatchServices& s = MatchServices::Instance();
    s.recorderStart();
    // The match passes two plain numbers, which reach the back end as a single clip, "1000-21000".
    s.recorderStop(1000, 21000);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "stop 1000-21000"}));
    // Events may already have been recorded, so the checks index from this count.
    const size_t before = platform::PublisherHistory().events.size();
    s.sendAnalytics("WFood_condition", 1);
    s.sendAnalytics("No_ad_pass", 4);
    const auto& events = platform::PublisherHistory().events;
    ASSERT_EQ(events.size(), before + 2);
    // The match's names are translated on the way out, and the number becomes the value:
    // "WFood_condition" with 1 turns into this key with 1.
    EXPECT_EQ(events[before].second, R"({"Rough_condition_enter_or_pass":1})");
    EXPECT_EQ(events[before + 1].second, R"({"No_ad_pass_num":4})");
}

}  // namespace
}  // namespace sdktest

namespace sdktest {
namespace {

TEST_F(ClubTest, TheVariantsHaveNoGameClubDataAndShareImagesByAddress) {
    VeskNoneSDK none;
    EXPECT_FALSE(none.CanGetGameClubData());
    std::vector<std::string> fails;
    bool succeeded = false;
    none.GetGameClubData(GameClubDataType::LIKE_COUNT, [&](std::optional<GameClubData>) { succeeded = true; },
                         [&](const std::string& why) { fails.push_back(why); });
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(fails, std::vector<std::string>{"不支持 GetGameClubData"});
    // A full address is kept with its space escaped, an empty one stays empty, and a bare file
    // name gets the share path in front.
    EXPECT_EQ(VeskSDKBase::ConvertShareImgUrl("https://cdn.example.com/a b.png"), "https://cdn.example.com/a%20b.png");
    EXPECT_EQ(VeskSDKBase::ConvertShareImgUrl(""), "");
    EXPECT_EQ(VeskSDKBase::ConvertShareImgUrl("share1.png"), KStore::AssetPathDefine::sharePath() + "share1.png");
}

}  // namespace
}  // namespace sdktest
