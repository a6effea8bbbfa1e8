#pragma once
// The level-start popup: the date, the day's difficulty, what a clear brings and the player's
// skin; players who are not new also get the firecracker and the shake prop, each granted by
// a rewarded video. Its play buttons ask the server for a match and, with a battle id, enter
// the game state with the mode's set-up. One start request is in flight at a time.
#include <string>

#include "core/GameType.h"
#include "engine/DateTime.h"
#include "engine/Ref.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
class Image;
class SceneObject;
class Text;
}  // namespace engine

class UIMatchPlay : public SingletonUI<UIMatchPlay> {
public:
    using ButtonRef = engine::Ref<engine::Button>;
    using TextRef = engine::Ref<engine::Text>;
    using ImageRef = engine::Ref<engine::Image>;
    static constexpr long long SubNum = 28'800'000;
    UIMatchPlay();

    ButtonRef CloseBtn, BaoZhuCloseBtn, PlayBtn, BaoZhuPlayBtn, GetBaoZhuBtn, yaoyiyaoBtn;
    TextRef Title, BaoZhuTitle, TodayDifficultyText, BaoZhuTodayDifficultyText, DescribeText, BaoZhuDescribeText, Tips,
        BaoZhuTips, yaoTimeTips, ShakeTimeTips;
    ImageRef SkinImage, BaoZhuSkinImage, HaveBaoZhu, HaveShake;
    engine::Ref<engine::SceneObject> BG, BGBaoZhu, ShaketimeBG, FX_xingxingtuowei, vfxRoot;

    int playType = 0;
    float curShakeRemaingTime = 0;

    void ShowTxt();
    void RefreshInterface(bool isCheckShake);
    void CheckShakeRefresh();
    void PlayBtnClick();
    void BaoZhuPlayBtnClick();
    void PlayOtherMode(GameType gameType);
    void Play();
    void GetBaoZhuBtnClick();
    void GetShakePropBtnClick();
    void GetBaoZhuBtnRewardClick();
    void GetShakePropBtnRewardClick();
    bool StartInFlight() const { return startInFlight_; }

    // The server's clock on the device-local clock.
    static engine::DateTime GetServerTime(bool forcemodifyStamp);
    // Seconds of shake prop left (0 never bought, negative once run out).
    static float GetshakeRemainingTime();
    static std::string GetTimeNoChinese(float t);
    static std::string GetTimeNoChineseByMinutes(float t);

    void DoStart() override;
    void OnEventListen() override;
    void DoUpdate(int) override;

private:
    // The prop button's marks by child position: 1 offer, 2 owned, 3 hint.
    static void Mark(engine::Button* button, int child, bool on);
    static bool MarkOn(engine::Button* button, int child);
    void SendStart(int type, std::function<void()> onBattle);
    void MoveStar(engine::Button* to, std::function<void()> callBack);
    bool startInFlight_ = false;
};
