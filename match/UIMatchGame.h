#pragma once
// The in-match HUD: the screen over the table for the whole match. A thin view of the match
// controller: it binds its widgets by name, wires its buttons to the controller, mirrors the
// clock, switches its layout for the PVP and unlimited-time modes, and runs the short
// presentation pieces (stage banner, gold labels, praise flights, text bubble, firecracker
// panel). While it is open it stands in for the controller's HUD seam (MatchServices::hud).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/tween/Tween.h"
#include "match/MatchServices.h"
#include "match/PhoneShake.h"
#include "ui/UIBase.h"

namespace engine {
class Animator;
class Button;
class Image;
class Text;
class Transform;
}  // namespace engine
class MatchGameController;
class PVPUICtr;

class UIMatchGame : public SingletonUI<UIMatchGame> {
public:
    using ObjRef = engine::Ref<engine::SceneObject>;
    using ImageRef = engine::Ref<engine::Image>;
    using TextRef = engine::Ref<engine::Text>;
    using ButtonRef = engine::Ref<engine::Button>;
    using AnchorRef = engine::Ref<engine::Transform>;

    UIMatchGame();
    ~UIMatchGame() override;

    // ---- widgets (bound in DoStart by template name) ----------------------------------------
    ButtonRef stopBtn, pvpStopBtn;
    ImageRef level1, level2;
    ButtonRef frozenPropBtn, jumpPropBtn, autoFlyInPropBtn, glowPropBtn, henshinPropBtn;
    TextRef timeText;
    TextRef frozenPropNum, jumpPropNum, autoFlyPropNum, glowPropNum, HenshinPropNum;
    ImageRef frozenAdd, jumpAdd, autoFlyAdd, glowAdd, HenshinAdd;
    TextRef lianJiText;
    ImageRef jinDuTiao;
    TextRef goldNum, goldCoinsNum;
    ImageRef finger;
    ObjRef FX_bing, FX_xiaoshi, FX_xingxingtuowei, FX_xuanwo;
    AnchorRef VFXPos, AppearPos, DisappearPos, AppearPos2, DisappearPos2, GoldShowParent;
    ImageRef stateImage;
    ImageRef usePropTip, getPropTipQiPao, useJumpGlowPropTip, useFrozenPropTip, useAutoFlyPropTip, xiaoChuTip30s;
    ImageRef fingerDianJi;
    engine::Ref<engine::Animator> fingerDianJiAni;
    AnchorRef FingerStartPos;
    ImageRef autoFlyInTip, hellMode;
    ObjRef textBubble, zhuanChang;
    ObjRef BaoZhuPanel, BaoZhuShow;
    TextRef RemoveBaoZhuNum;
    ImageRef BaoZhuTimeRemaining, BaoZhuImageBG;
    ImageRef GetPropTip;
    ImageRef yueliang;
    AnchorRef suipianparent;
    ObjRef liekaipropIcon;
    ImageRef pvpRightPropImage;
    ImageRef player1IconProp, player2IconProp;
    AnchorRef lianJiTipsRoot;
    ObjRef lianjiTipsObj, lianjiTipsObj2, lianjiTipsObj3;
    TextRef unlimitedScore, unlimitTarget;
    ObjRef PVPCtrRoot, player1wifi, player2wifi;
    // The PVP part on "PVPCtrRoot", kept once found.
    engine::Ref<PVPUICtr> curPVPUICtr;
    ObjRef frostFlakes;

    // ---- state -----------------------------------------------------------------------------
    engine::Ref<MatchGameController> game;
    int localGoldNum = 0;
    engine::Vector3 GetPropTipPos;
    bool dianji = false;
    bool isFindGame = false, isNewPlayer = false;
    float prop1ShowTime = 1, prop2ShowTime = 1;
    int startHouTai = 0, houTaiTime = 0;
    bool isPlayByGM = false;
    bool isShareFromMatchGetProp1 = false, isShareFromMatchGetProp2 = false;
    bool isShareFromMatchGetProp3 = false, isShareFromMatchGetProp4 = false;
    engine::Vector3 fingerEndPos{25, -45, 0};
    engine::Vector3 getPropTipQiPaoUp{0, 1, 0};
    engine::Color hui{0.65882355f, 0.65882355f, 0.65882355f, 1};
    bool usePropNoviceGuideing = false;
    engine::RoutineHandle fingerCor;
    engine::tween::TweenPtr fingerTween;  // the finger's running slide
    std::vector<engine::Vector3> pathPoint;
    std::vector<engine::Vector3> movingTrack = std::vector<engine::Vector3>(10);
    engine::Vector3 goldStartPos{50, 0, 0};
    engine::Vector3 goldMoveUp{0, 100, 0};
    // The shake prop's readings and tuning while this HUD is open.
    PhoneShake shake;
    // The prop buttons' operations on the controller, by prop (1 freeze, 2 jump, 3 auto
    // fly-in, 4 glow, 5 henshin); the props fill it.
    static inline std::function<void(MatchGameController&, int prop)> propClick;
    // Hides the expression bubble of the duel opponent's info panel; the duel's links connect
    // it (a runtime reset puts the unconnected default back).
    static inline std::function<void()> hideOpponentExpression =
        links::Missing<void()>("UIMatchGame.hideOpponentExpression");

    // ---- lifecycle ---------------------------------------------------------------------------
    void DoStart() override;
    void OnEventListen() override;
    void DoOpen(const UIArgs& args) override;
    void DoUpdate(int ms) override;
    void DoClose() override;

    // ---- operations ------------------------------------------------------------------------
    void CheckPVPMode();
    void RefreshLevel(int num);
    void SetJinDuTiao(float num);
    void RefreshUpUIByUnlimitedTime();
    // The stage-change banner: shown with its pop chain, or hidden.
    void ShowZhuanChang(bool shown);
    void StopBtnClick();
    void OnPVPStopClick();
    void BackstageTime();
    // The application's focus handler's part: only while a running match is shown.
    void OnApplicationFocusChanged(bool focus, int nowSeconds);
    engine::Vector3 WorldPointToUILocalPoint(engine::Vector3 point) const;

    // Prop buttons: badges, counts and the locked look, from the controller's counts.
    void RefreshFrozenProp();
    void RefreshJumpProp();
    void RefreshAutoFlyProp();
    void RefreshGlowProp();
    void RefreshHenshinProp();
    void RefreshAllPropNum();
    // A hint bubble shown for `seconds` (not in PVP) with the finger on prop button 1..5.
    void ShowHint(engine::Image* bubble, float seconds, int button);
    void ShowFingerPoint(engine::Transform* fingerParent, float showTime);
    ButtonRef PropButton(int type) const;
    // A gained prop's tip: rises 200 units in 0.5 s from its home, then sends the star trail
    // to `target` (button `num`), hides, runs `action` and refreshes every prop button.
    void GetPropTipShow(const std::string& txt, AnchorRef target, int num, std::function<void()> action);
    // The star trail from `from` to `to` in 0.7 s; on arrival sound 14 and a pop of prop
    // button `button` (1 freeze .. 5 henshin).
    void MoveVFX(engine::Transform* from, engine::Transform* to, int button);
    // A notice in the tip panel for 1.5 s plus `time`; `action` runs before it shows.
    engine::Routine TipTextShow(std::string txt, float time, std::function<void()> action);
    // 10 s after a grant the bubble and the finger point at the unused prop's button for
    // 10 s, once per stage; not in PVP.
    engine::Routine GetPropUseTip();
    // One pass of the first-match guide's finger from `from` to `to` (canvas points).
    void GuideFingerPass(engine::Vector3 from, engine::Vector3 to);
    // The PVP prop image breaks: a copy slides to the crack layer in 1 s and is cut there;
    // the image is hidden while the copy slides.
    void ZhuXiaoShiXiao();
    // The PVP effect icons blink (a toggle a second) while the opponent's booster block
    // and the player's immunity are in force.
    void BlinkEffectIcons();
    // The removal flash: FX_xiaoshi restarts, stays 0.3 s, then goes.
    engine::Routine XiaoShi();
    // The pause button 50 units lower.
    void SpecialModify_KS();
    // Where the SDK can share, in the single-player modes: asks the four share counts of the
    // get-prop popup and marks each prop whose count is above 0 (isShareFromMatchGetProp1..4).
    void GetWXSharePropCount();

    // Fly-ups and the firecracker panel.
    void GetGoldShow(int goldNum);
    void GetGoldPVP(int goldNum) { localGoldNum += goldNum; }
    engine::Routine DianZan(int num);
    engine::Routine DianZan2(int num);
    void ShowTextBubble(const std::string& txt);
    void SetRemoveBaoZhuNum(int removeBaoZhuNum);
    void BaoZhuImageBGXiaoShi();
    // Night falls: the moon fades in or out over 2 s; the countdown panel shows its time bar.
    void NightFalls(bool on);
    void BaoZhuImageBGMove();
    // A combo tip rising from the door, with its value when there is one.
    void ShowComboTip(const std::string& value);
    // In the scored modes: the tip's anchored x by whether its value is a whole number.
    void modifyObjPosX(engine::SceneObject* tip, const std::string& value);
    engine::Vector3 startPos{-32, 0, 0};
    int lianjiPointNum = -32;
    int lianjiNormalNum = -18;
    std::vector<engine::Ref<engine::SceneObject>> lianjiTipsList;

    // The controller's view of this screen (installed in MatchServices while open).
    std::shared_ptr<MatchHud> Seam();

private:
    void SetPathPoint(engine::Transform* from, engine::Transform* to);
    engine::Routine Flights(int num, bool tornado);
    engine::Routine HideAfter(ObjRef object, float seconds);
    engine::Routine FingerRoutine(AnchorRef parent, float showTime);
    std::weak_ptr<UIMatchGame> Weak();
    void RefreshProp(engine::Button* btn, engine::Image* add, engine::Text* num, int count, int advCount);
    void PopCounter();
    std::shared_ptr<MatchHud> seam_;
    std::shared_ptr<MatchHud> previousSeam_;
};
