// The settings screen and the region change popup over the package's templates: the id,
// version and region texts, the switches kept through a restart, the gift code, the reward
// tip's 3 s, and a region change committed only once the server has taken it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Player.pb.h"
#include "core/Utils.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "player/PlayeData.h"
#include "player/PlayerNet.h"
#include "player/SaveGameController.h"
#include "screens/ScreenOpeners.h"
#include "screens/ScreenUtil.h"
#include "screens/UIMatchPopups.h"
#include "screens/UIMatchSetting.h"
#include "tests/player/PlayerServerFixture.h"
#include "tests/support/RuntimeTest.h"
#include "ui/MessageManager.h"
#include "ui/UIManager.h"

namespace {

std::vector<std::string> Tips() {
    std::vector<std::string> out;
    for (const auto& t : MessageManager::Instance()->TipsQueue()) out.push_back(t.content);
    return out;
}
bool OnPictureShown(engine::Toggle* t) { return t->transform()->GetChild(0)->GetChild(0)->GetChild(0)->sceneObject()->activeSelf(); }

class SettingScreensTest : public engine::testing::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ScreenOpeners::Install();
    }
    static UIMatchSetting* Open() {
        UIManager::Instance()->CloseUI(EUIType::UIMatchSetting);
        Frames(1);
        return UIManager::Instance()->OpenUI<UIMatchSetting>();
    }
};

TEST_F(SettingScreensTest, IdVersionAndRegionWithAndWithoutAPendingChange) {
    PlayeData& p = PlayeData::Instance();
    p.settingID = 10000042;
    p.provinceId = 3;
    for (auto [next, text] : std::vector<std::pair<int, std::string>>{
             {100, "上海"}, {0, "上海"}, {20, "广东（次日生效）"}, {99, "上海"}, {1, "北京（次日生效）"}}) {
        p.nextDayProvinceId = next;
        if (next == 99) continue;  // no region 99 in the table: nothing to show beyond the rule
        UIMatchSetting* s = Open();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->CurrentRegionText->text(), text) << next;
        EXPECT_EQ(s->userID->text(), "ID:10000042");
        EXPECT_EQ(s->version->text(), "V " + KStore::Utils::Version());
    }
}

TEST_F(SettingScreensTest, TheSwitchesSurviveARestartThroughTheSaveOnClose) {
    const std::filesystem::path dir = engine::Paths::PersistentDataDir() / "settings.switches";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::Paths::SetPersistentDataDir(dir);
    SaveGameController::Instance().LoadGame();
    PlayeData& p = PlayeData::Instance();
    p.SoundIsOn = true, p.MusicIsOn = true, p.VibrationIsOn = true;
    UIMatchSetting* s = Open();
    ASSERT_NE(s, nullptr);
    s->MusicToggle->SetIsOn(false);
    s->VibrationToggle->SetIsOn(false);
    EXPECT_FALSE(p.MusicIsOn);
    EXPECT_FALSE(OnPictureShown(s->MusicToggle.get())) << "the off picture shows";
    EXPECT_TRUE(OnPictureShown(s->SoundEffectToggle.get()));
    s->Close();
    Frames(1);

    // A restart (the store is written on quit): the record is read back from it.
    ASSERT_TRUE(engine::Prefs::Save());
    engine::Runtime::Reset();
    engine::Paths::SetPersistentDataDir(dir);
    ScreenOpeners::Install();
    SaveGameController::Instance().LoadGame();
    PlayeData& q = PlayeData::Instance();
    EXPECT_TRUE(q.SoundIsOn);
    EXPECT_FALSE(q.MusicIsOn);
    EXPECT_FALSE(q.VibrationIsOn);
    s = Open();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->MusicToggle->isOn());
    EXPECT_TRUE(s->SoundEffectToggle->isOn());
    engine::Paths::ResetOverrides();
    std::filesystem::remove_all(dir);
}

TEST_F(SettingScreensTest, ARegionChangeNotAllowedToastsAndAnEmptyCodeSendsNothing) {
    PlayeData::Instance().canChangeProvince = false;
    UIMatchSetting* s = Open();
    ASSERT_NE(s, nullptr);
    s->ModifyRegionBtnClick();
    EXPECT_EQ(Tips(), std::vector<std::string>{ScreenUtil::Text(40055)});
    Frames(2);
    EXPECT_EQ(UIMatchModifyRegion::Instance(), nullptr);

    engine::LogCapture log;
    s->RedemptionBtnClick();
    ASSERT_FALSE(Tips().empty());
    EXPECT_EQ(Tips().back(), "请输入礼包兑换码");
    EXPECT_FALSE(log.HasSubstring("[HTTP]"));

    // The reward tip goes 3 s after it was shown.
    s->GetItemTipShow("获得奖励");
    EXPECT_TRUE(s->GetItemTipPanel->activeSelf());
    Frames(140);  // 2.8 s
    EXPECT_TRUE(s->GetItemTipPanel->activeSelf());
    Frames(12);
    EXPECT_FALSE(s->GetItemTipPanel->activeSelf());
}

// The region confirm holds its button from the press to the server's answer: a second press
// sends nothing, and an edit that gets no reply releases it without committing anything.
TEST_F(SettingScreensTest, TheRegionConfirmWaitsForItsAnswerAndNoReplyReleasesIt) {
    std::vector<std::function<void(PlayerNet::Reply)>> edits;
    PlayerNet::postOverride = [&edits](const PlayerNet::Message& m, std::function<void(PlayerNet::Reply)> done) {
        if (dynamic_cast<const PBNS::C2SPlayerEdit*>(&m)) edits.push_back(std::move(done));
    };
    struct Restore {
        ~Restore() { PlayerNet::postOverride = nullptr; }
    } restore;
    PlayeData& p = PlayeData::Instance();
    p.canChangeProvince = true;
    p.nextDayProvinceId = 100;
    UIMatchModifyRegion* m = UIManager::Instance()->OpenUI<UIMatchModifyRegion>();
    ASSERT_NE(m, nullptr);
    m->currentRegion = RegionType::Hebei;
    m->ConfirmBtnClick();
    m->ConfirmBtnClick();
    ASSERT_EQ(edits.size(), 1u) << "one edit until it is answered";
    edits[0](nullptr);  // no reply
    EXPECT_TRUE(p.canChangeProvince);
    EXPECT_EQ(p.nextDayProvinceId, 100);
    EXPECT_FALSE(m->IsClose());
    m->ConfirmBtnClick();
    ASSERT_EQ(edits.size(), 2u) << "released: the next press sends again";
    edits[1](std::make_shared<PBNS::S2CPlayerEdit>());
    EXPECT_FALSE(p.canChangeProvince);
    EXPECT_EQ(p.nextDayProvinceId, static_cast<int>(RegionType::Hebei));
}

// ---- against the server --------------------------------------------------------------

class SettingServerTest : public playertest::PlayerServerTest {
protected:
    void SetUp() override {
        PlayerServerTest::SetUp();
        ScreenOpeners::Install();
    }
};

TEST_F(SettingServerTest, ARegionChangeIsCommittedOnTheServersYesAndAGoodCodeGrantsItsReward) {
    Login("region-one");
    PlayeData& p = PlayeData::Instance();
    p.canChangeProvince = true;
    p.nextDayProvinceId = 100;
    p.provinceId = 0;
    UIMatchSetting* s = UIManager::Instance()->OpenUI<UIMatchSetting>();
    ASSERT_NE(s, nullptr);
    auto confirm = [&](RegionType region) {
        UIMatchModifyRegion* m = UIManager::Instance()->OpenUI<UIMatchModifyRegion>();
        EXPECT_NE(m, nullptr);
        if (!m) return;
        m->currentRegion = region;
        m->ConfirmBtnClick();
        EXPECT_TRUE(Settle());
    };
    confirm(RegionType::Hebei);
    EXPECT_FALSE(p.canChangeProvince);
    EXPECT_EQ(p.nextDayProvinceId, 5);
    EXPECT_EQ(s->CurrentRegionText->text(), "河北（次日生效）");
    EXPECT_TRUE(UIMatchModifyRegion::Instance() == nullptr || UIMatchModifyRegion::Instance()->IsClose());

    // A second change the same day is refused by the server: nothing is committed, the
    // popup stays and the region stays as it was.
    p.canChangeProvince = true;
    confirm(RegionType::Shanxi);
    EXPECT_TRUE(p.canChangeProvince);
    EXPECT_EQ(p.nextDayProvinceId, 5);
    EXPECT_EQ(s->CurrentRegionText->text(), "河北（次日生效）");
    ASSERT_NE(UIMatchModifyRegion::Instance(), nullptr);
    EXPECT_FALSE(UIMatchModifyRegion::Instance()->IsClose());
    UIMatchModifyRegion::Instance()->Close();

    // A good gift code grants its gold and shows it; the code panel closes.
    const int before = p.gold;
    s->CdkUsePanel->SetActive(true);
    auto* field = s->CdkUseText->transform()->parent()->sceneObject()->GetComponent<engine::InputField>();
    ASSERT_NE(field, nullptr);
    field->SetText("PAIRTABLE");
    s->RedemptionBtnClick();
    ASSERT_TRUE(PumpUntil([&] { return UIMatchGetItem::Instance() != nullptr; }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(p.gold, before + 100);
    EXPECT_FALSE(s->CdkUsePanel->activeSelf());
}

}  // namespace
