#pragma once
// The PVP result screens. Victory gives back the charging props the fight took, pops its
// title, shows and stores the trophy change and pays the match gold with the prop bonuses,
// plainly or tripled after a rewarded video. Failure (and draw) counts the day's defeat and
// shows the trophy change from the robot formula or the server. Both show the two players'
// cards and the prop-use summary, and lead back to the PVP entry screen.
#include <functional>
#include <string>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
class Image;
class SceneObject;
class Text;
}  // namespace engine

// What both screens share: the cards, the summary's cards and the way back.
class PvpResultBase {
public:
    using ButtonRef = engine::Ref<engine::Button>;
    using TextRef = engine::Ref<engine::Text>;
    using ImageRef = engine::Ref<engine::Image>;
    using ObjRef = engine::Ref<engine::SceneObject>;
    virtual ~PvpResultBase() = default;

    TextRef player1Province, player1Name, player2Province, player2Name, trophyChangeNum, player1UsePropInfo;
    ImageRef player1Icon, player1Prop1, player1Prop2, player2Icon, player2Prop1, player2Prop2;
    ObjRef player1DialogBox, player2DialogBox;
    ButtonRef OnceAgainBtn, ReturnBtn, FenXiangBtn, ShareBtn;
    float time = 3;
    // The summary's cards shown, in order (their texts).
    std::vector<std::string> shownCards;

    void SetPlayer2Data();
    // The summary card texts and counts, in the fixed order: resisted, intercepted,
    // interference used, assist used.
    struct Card {
        int count;
        std::string text;
    };
    static std::vector<Card> Cards(int resisted, int intercepted, int ganrao, int zhuxiao);
    // Back to the PVP entry screen (GAMEOUT_STATE); background music 0 there.
    static void ReturnMore();
    // The two share buttons: the recorded fight's video, and the share screen.
    static void FenXiangBtnClick();
    static void OnShareBtnClick();

protected:
    void BindCommon(class UIWidgetBinds& b);
    // The share screen's button is shown when the SDK's variant can share messages.
    void ShowShareIfPossible();
    // The buttons both screens share: again and return (to the entry screen), the two shares.
    void ListenCommon(const std::function<void(ButtonRef&, std::function<void()>)>& listen);
    void SetMyCard();
    void ShowCard(const std::string& text);
    void Blink(float dt);
    static std::string Change(int change) { return (change >= 0 ? "+" : "") + std::to_string(change); }
};

class UIMatchPVPVictory : public SingletonUI<UIMatchPVPVictory>, public PvpResultBase {
public:
    UIMatchPVPVictory();
    ButtonRef Multiple3GetBtn, GetBtn;
    TextRef GoldCoinsNum, GetGoldNum, myTrophyNum, GetText;
    ImageRef middleCoinImage, upCoinImage, trophyImage, middleTrophyImage;
    ObjRef GetBtnPanel, BtnPanel, victoryBGRoot, FX_liHua;
    int curCoin = 0;
    bool isGetCoin = false;
    bool claimsOpen = false;

    void SetMyData();
    engine::Routine ShowPropUseInfo(int resisted, int intercepted, int ganrao, int zhuxiao);
    void GetBtnClick();
    void Multiple3GetBtnClick();
    // The tripled claim's reward, once the video has paid.
    void TripledReward();

    void DoStart() override;
    void OnEventListen() override;
    void DoOpen(const UIArgs&) override {}
    void DoUpdate(int) override;
    void DoLateUpdate() override {}
    void DoClose() override {}

private:
    void Claim(int amount);
    void MoveBtn();
    void EnableClaims(bool on);
};

class UIMatchPVPFailure : public SingletonUI<UIMatchPVPFailure>, public PvpResultBase {
public:
    UIMatchPVPFailure();
    ImageRef useProp1, useProp2, TitleImage;
    ObjRef jiangbei;
    bool isScoreDraw = false;

    void SetMyData();
    void ScoreDrawInfo();
    engine::Routine ShowPropUseInfo(int resisted, int intercepted, int ganrao, int zhuxiao);

    void DoStart() override;
    void OnEventListen() override;
    void DoOpen(const UIArgs&) override {}
    void DoUpdate(int) override;
    void DoLateUpdate() override {}
    void DoClose() override {}
};

// The notice of a duel whose reports get no answer: a waiting tip counting the seconds while
// the match waits, and the game-over form of a duel lost by the broken connection, whose
// confirm leads to the failure screen.
class UIMatchPoorNetwork : public SingletonUI<UIMatchPoorNetwork> {
public:
    UIMatchPoorNetwork();
    engine::Ref<engine::Button> ComfromBtn;
    engine::Ref<engine::Text> Title, Tips, Tips2;
    engine::Ref<engine::Image> PoorNetworkImage;
    int poorNetworkTime = 2;
    float time = 0;
    bool isPoorNetworkTip = false;
    bool isOpenJieSuan = false;

    void ShowPoorNerworkTip();
    void ShowPoorNerworkGameOver();
    void ComfromBtnClick();

    void DoStart() override;
    void OnEventListen() override;
    void DoOpen(const UIArgs&) override {}
    void DoUpdate(int) override;
    void DoLateUpdate() override {}
    void DoClose() override;
};

namespace PvpResults {
// Opens the screen of an outcome (1 win, 0 loss, 2 draw, 3 lost by time-out: the notice's
// game-over form) and fills it from the live match.
void Open(int outcome);
// The failure screen filled from the live match (`draw` for its draw form).
void OpenFailure(bool draw, std::function<void()> opened = nullptr);
// The waiting tip of a report without answer (nothing when the notice is open), and its
// closing on a good reply.
void PoorNetworkWait();
void PoorNetworkClose();
bool PoorNetworkOpen();
}
