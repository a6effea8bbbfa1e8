#pragma once
// The PVP result screens. Victory gives back the charging props the fight took, pops its
// title, shows and stores the trophy change and pays the match gold with the prop bonuses,
// plainly or tripled after a rewarded video. Failure (and draw) counts the day's defeat and
// shows the trophy change from the robot formula or the server. Both show the two players'
// cards and the prop-use summary, and lead back to the PVP entry screen.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "pvp/PvpScreenKit.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
class Image;
class SceneObject;
class Text;
}  // namespace engine
class PVPSystem;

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
    // Both cards as the records stand (DoStart: what a screen opened outside a duel shows).
    void ShowDefaults();
    // The buttons both screens share: again and return (to the entry screen), the two shares.
    void ListenCommon(const std::function<void(ButtonRef&, std::function<void()>)>& listen);
    // The cards from the duel's records; what a record lacks (a screen opened outside a
    // duel) shows the card's defaults: "未知" for the region, "玩家名字" for the name, the
    // player's own or built-in portrait 1, no prop icon.
    void SetMyCard();
    // Shows one summary card (a copy of the template) popping in; the copy, or none.
    ObjRef ShowCard(const std::string& text);
    void Blink(float dt);
    static std::string Change(int change) { return (change >= 0 ? "+" : "") + std::to_string(change); }
};

class UIMatchPVPVictory : public SingletonUI<UIMatchPVPVictory>, public PvpResultBase {
public:
    UIMatchPVPVictory();
    ~UIMatchPVPVictory() override;
    ButtonRef Multiple3GetBtn, GetBtn;
    TextRef GoldCoinsNum, GetGoldNum, myTrophyNum, GetText;
    ImageRef middleCoinImage, upCoinImage, trophyImage, middleTrophyImage;
    ObjRef GetBtnPanel, BtnPanel, victoryBGRoot, FX_liHua, coinVfxRoot, coinObj, trophyObj;
    int curCoin = 0;
    bool isGetCoin = false;
    bool claimsOpen = false;

    // A flying coin or trophy, kept by the screen until it closes; a landed one (isDisplay
    // false) is taken again by a later flight.
    struct pvpVictoryFlyObj {
        ObjRef obj;
        bool isDisplay = true;
    };
    using pvpVictoryCoinObj = pvpVictoryFlyObj;
    using pvpVictoryTrophyObj = pvpVictoryFlyObj;
    using FlyList = std::vector<std::shared_ptr<pvpVictoryFlyObj>>;
    FlyList coinMovelist, trophyMovelist, coinList, trophyList;
    int cacheCoin = 0;
    float endTime = 1;
    float move2Time = 0.4f;
    engine::Vector3 upPos{108, 9, 0}, GoldPos{108, 0, 0};
    std::shared_ptr<engine::tween::Tween> upCoinTween, upTrophyTween, middleCoinTween;

    void SetMyData();
    engine::Routine ShowPropUseInfo(int resisted, int intercepted, int ganrao, int zhuxiao);
    void GetBtnClick();
    void Multiple3GetBtnClick();
    // The tripled claim's reward, once the video has paid.
    void TripledReward();

    // One coin flight: `coinNum` coins from `startPos` to `endPos` (world), 0.1 s apart; a
    // non-zero `addScoreNum` counts the reward amount up by it in `endTime` seconds.
    engine::Routine GetFlyCoin(int coinNum, int addScoreNum, ObjRef parent, ObjRef targetObj, bool startShow,
                               std::function<void(engine::SceneObject*)> perCallBack,
                               std::function<void()> middleCallBack, engine::Vector3 startPos,
                               engine::Vector3 endPos, float moveTime, float startScale,
                               std::function<void()> flyUpCoinCallback, std::function<void()> openBtnCallBack,
                               std::function<void()> endCoinCallBack);
    engine::Routine GetFlyTrophy(int trophyNum, ObjRef parent, ObjRef targetObj, bool startShow,
                                 std::function<void(engine::SceneObject*)> callBack, std::function<void()> middleCallBack,
                                 std::function<void()> endCallback, engine::Vector3 startPos, engine::Vector3 endPos,
                                 float moveTime, float startScale, std::function<void()> openBtnCallBack);
    // The trophy change the screen shows and stores.
    static int VictoryGain(const PVPSystem& s);
    // The change and the counter as the server booked the robot duel (the exit's reply).
    void ShowBookedTrophies();
    // The trophy gain: ten trophies fly to the counter while it counts to the new score.
    engine::Routine AddTrophy();

    void DoStart() override;
    void OnEventListen() override;
    void DoUpdate(int) override;
    void DoClose() override;
    void ForceClose() override;

private:
    // Ends the screen's routines, tweens and handed-out callbacks (closing, forced or not).
    void EndFlights();
    struct Flight {
        int count = 0;
        int addScoreNum = 0;
        ObjRef parent, look;
        bool startShow = false;
        engine::Vector3 from, to;
        float moveTime = 0, startScale = 1;
        std::function<void(engine::SceneObject*)> landed;
        std::function<void()> middle, lastScaled, openBtn;
    };
    engine::Routine Fly(bool coins, Flight f);
    std::shared_ptr<pvpVictoryFlyObj> Take(bool coins, const ObjRef& parent, const ObjRef& look, engine::Vector3 at,
                                           float startScale, bool show);
    engine::Routine PayOut(int fromGold);
    engine::Routine TripledShow(int end, int fromGold);
    // The counter icon's bump when a coin or trophy lands.
    void Pulse(engine::Transform* icon, std::shared_ptr<engine::tween::Tween>& slot);
    void Bounce(const TextRef& text);
    void MoveBtn();
    void EnableClaims(bool on);
    PvpScreenKit::Life life_;
    bool trophyCounted_ = false;  // the counter has begun counting to the new score
};

class UIMatchPVPFailure : public SingletonUI<UIMatchPVPFailure>, public PvpResultBase {
public:
    UIMatchPVPFailure();
    ImageRef useProp1, useProp2, TitleImage;
    ObjRef jiangbei;
    bool isScoreDraw = false;

    void SetMyData();
    // The change as the server booked the robot duel (the exit's reply).
    void ShowBookedTrophies();
    void ScoreDrawInfo();
    // The icons of the player's two chosen props.
    void ShowUseProp();
    engine::Routine ShowPropUseInfo(int resisted, int intercepted, int ganrao, int zhuxiao);

    void DoStart() override;
    void OnEventListen() override;
    void DoUpdate(int) override;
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
    void DoUpdate(int) override;
    void DoClose() override;
};

namespace PvpResults {
// Opens the screen of an outcome (1 win, 0 loss, 2 draw, 3 lost by time-out: the notice's
// game-over form) and fills it from the live match.
void Open(int outcome);
// The failure screen filled from the live match (`draw` for its draw form). Its prop-use
// summary runs on the match controller, or on the shared runner when the poor-network
// notice opened it.
void OpenFailure(bool draw, bool fromNotice = false);
// The waiting tip of a report without answer (nothing when the notice is open), and its
// closing on a good reply.
void PoorNetworkWait();
void PoorNetworkClose();
bool PoorNetworkOpen();
}
