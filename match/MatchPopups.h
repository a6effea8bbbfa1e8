#pragma once
// The popups over a running match: pause, revive, the give-up confirmation and the
// get-prop offer. Each holds the match under its own reason while it is open.
#include <functional>
#include <string>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/tween/Tween.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
class Image;
class SceneObject;
class Text;
class Toggle;
}  // namespace engine
class MatchGameController;

class UIMatchPause : public SingletonUI<UIMatchPause> {
public:
    UIMatchPause();
    engine::Ref<engine::Button> CloseBtn, GiveUpBtn;
    engine::Ref<engine::Toggle> SoundEffectToggle, MusicToggle, VibrationToggle;

    void CloseBtnClick();
    void GiveUpBtnClick();
    void SoundToggleChild(bool isOn);
    void MusicToggleChild(bool isOn);
    void VibrationToggleChild(bool isOn);

    void DoStart() override;
    void OnEventListen() override;
    void DoOpen(const UIArgs& args) override;
    void DoClose() override;
};

class UIMatchResurrection : public SingletonUI<UIMatchResurrection> {
public:
    UIMatchResurrection();
    engine::Ref<engine::Button> CloseBtn, AdvBtn, CancelBtn;
    engine::Ref<engine::Text> Title, Description, Tips;
    engine::Ref<engine::Image> Icon;

    void RefreshInterface();
    void AdvBtnClick();
    void CancleBtnClick();

    void DoStart() override;
    void OnEventListen() override;
    void DoOpen(const UIArgs& args) override;
};

class UIMatchResurrectionTip : public SingletonUI<UIMatchResurrectionTip> {
public:
    UIMatchResurrectionTip();
    engine::Ref<engine::Button> CloseBtn, GiveUpBtn, TryAgainBtn;
    engine::Ref<engine::Text> Title, Description, giveUpText, tyText;
    engine::Ref<engine::Image> Icon, normalImage, pvpPropIcon1, pvpPropIcon2;
    engine::Ref<engine::SceneObject> PVPImageRoot;
    std::function<void()> callBack;

    void SetMiddleTips(const std::string& info, bool isPvp, const std::string& giveUp, const std::string& goon,
                       std::function<void()> giveUpcallBack);
    void CloseBtnClick();
    void TryAgainBtnClick() { CloseBtnClick(); }
    void GiveUpBtnClick();

    void DoStart() override;
    void OnEventListen() override;
    void DoOpen(const UIArgs& args) override;
};

class UIMatchGetProp : public SingletonUI<UIMatchGetProp> {
public:
    UIMatchGetProp();
    engine::Ref<engine::Button> CloseBtn, AdvBtn, CancelBtn, ShareBtn;
    engine::Ref<engine::Text> PropName, DescriptionOfProp, AdvText, Tips, downTips;
    engine::Ref<engine::Image> FoodIcon, PropIcon;
    int thisPropType = -1;
    float shareTime = 3;

    void RefreshInterface(int propType);
    void AdvBtnClick();
    // A share in place of the video, where the HUD has a share offer open for the prop.
    void OnShareBtnClick();
    void CloseBtnClick();
    void GetReward();
    // The analytics fields of the offered prop.
    void GetPropType();
    // Uses up the share offer of the prop (freeze, jump, auto fly-in, glow).
    void SetProp(int propType);

    void DoStart() override;
    void OnEventListen() override;
    void DoOpen(const UIArgs& args) override;
    void DoClose() override;
};

class UIMatchGift : public SingletonUI<UIMatchGift> {
public:
    UIMatchGift();
    engine::Ref<engine::Button> closeBtn, advBtn, cancelBtn;
    engine::Ref<engine::Text> propName, descriptionOfProp, advText, tips;
    engine::Ref<engine::Image> giftImage;
    int liBaoType = 0;

    void Refresh(int type);
    void AdvBtnClick();
    void CloseBtnClick();

    void DoStart() override;
    void OnEventListen() override;
    void DoOpen(const UIArgs& args) override;
};

// A forced guide: the screen darkened but for a light hole closing in on one target, and
// a guide hand on it.
class UIMatchGuide : public SingletonUI<UIMatchGuide> {
public:
    enum class TipsPosType { FromScene = 0, FromUI = 1 };
    UIMatchGuide();
    engine::Ref<engine::Button> ngLightBtn;
    engine::Ref<engine::SceneObject> clickTipsBtn;
    std::function<void()> btnCallBack;
    engine::tween::TweenPtr ngLightTweener, fingerTweener;
    bool isAutoDelayClose = false;
    float liftTime = 0;
    float LiftMaxTime = 20;

    void UseLightMash(engine::Vector3 targetPos, engine::Vector2 pixelSize, bool useBtn, std::function<void()> btnCallBack,
                      std::function<void()> callBack, engine::Vector3 offset);
    void UseGuideHand(TipsPosType tipsPosType, engine::Vector3 targetPos, engine::Vector3 offset, bool useFingerAni);
    // The hand walks the points (converted by SwitchPos) in `moveDurTime` a pass, on a linear
    // ease, looping without end by `loopType` (0 restart, 1 back and forth).
    void FingerMovePath(TipsPosType tipsPosType, const std::vector<engine::Vector3>& path, float moveDurTime,
                        int loopType);
    engine::Vector3 SwitchPos(TipsPosType tipsPosType, engine::Vector3 targetPos, engine::Vector3 offset) const;
    void OnNgLightClick();

    void DoStart() override;
    void OnEventListen() override;
    void DoUpdate(int ms) override;
    void DoClose() override;
};
