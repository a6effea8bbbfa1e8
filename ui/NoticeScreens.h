/*
 * Declares singleton screens that share the SimpleScreen base and override just the hooks they
 * need, such as DoOpen, OnEventListen, DoUpdate or DoClose. Content arrives through separate calls
 * like Start, Refresh and AddTip, which take a struct or a text, so opening a screen and filling
 * it are distinct steps. Some screens name a binds class for their object references, while others
 * fall back on UIWidgetBinds and hold references as members. Overlay toasts have a path of their
 * own: TipsManager keeps a queue of OverlayTipsData, and UIOverlayTips accepts the same struct in
 * AddTip.
 */
#pragma once
// The common notice screens: the toast, the two-button confirm, the message box, the
// network-waiting screen, the overlay toasts, the black fade, and the small notice, reward
// and loading screens.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Links.h"
#include "core/Singleton.h"
#include "engine/Math.h"
#include "engine/tween/Tween.h"
#include "ui/MessageManager.h"
#include "ui/UIBase.h"

namespace engine {
// Forward declarations are enough here because these types appear only inside Ref or behind a
// pointer. A source file that calls their methods needs the full definitions.
class Animator;
class Button;
class CanvasGroup;
class Image;
class Text;
}  // namespace engine

class UITipsBinds : public UIWidgetBinds {
public:
    // Groups a background object with its image and its text colour, so the two variants below can
    // differ in all of them. The text colour starts out white.
    struct BG {
        engine::Ref<engine::SceneObject> root;
        engine::Ref<engine::Image> image_for_color;
        engine::Color text_color = engine::Color::white();
    };
    float change_aplha_time = 2.0f;
    engine::Ref<engine::CanvasGroup> canvas_group;
    engine::Ref<engine::SceneObject> panel_tips;
    BG tips_bg_1;
    BG tips_bg_2;
    engine::Ref<engine::Text> TextTips;
    engine::Ref<engine::Animator> tips_Anim;
    // The override passes fields to the visitor by name, in the way UIUsertTextBase::VisitFields
    // does in ui/TextComponents.cpp. A new field needs its own entry there, or the override will
    // not visit it.
    void VisitFields(engine::FieldVisitor& v) override;
};

class UIMessageBoxBinds : public UIWidgetBinds {
public:
    engine::Ref<engine::Button> button_confirm;
    engine::Ref<engine::Text> TextContent;
    engine::Ref<engine::Text> ButtonText;
    void VisitFields(engine::FieldVisitor& v) override;
};

class UINetworkWaitingBinds : public UIWidgetBinds {
public:
    engine::Ref<engine::Text> TextTips;
    engine::Ref<engine::Image> img_circle;
    engine::Ref<engine::Image> mask;
    engine::Ref<engine::Button> btn_cancel;
    void VisitFields(engine::FieldVisitor& v) override;
};

// A screen whose hooks other than the ones it overrides do nothing.
template <typename T, typename T2 = UIWidgetBinds>
class SimpleScreen : public SingletonUI<T, T2> {
public:
    // The empty body lets screens without start-up work, such as UIMessageBox and UILoading, leave
    // DoStart out; UITips and others override it again.
    void DoStart() override {}
};

class UITips : public SimpleScreen<UITips, UITipsBinds> {
public:
    UITips();
    void DoStart() override;
    void DoOpen(const UIArgs& args) override;
    void Start(const MessageManager::TipsData& tip);
    void ResetUI();
    void SetActive(bool value) override;

private:
    void EndTimeline();
    // Held across calls, so a sequence begun in one method can still be reached from another.
    engine::tween::SequencePtr timeline_;
};

class UIMessageBox : public SimpleScreen<UIMessageBox, UIMessageBoxBinds> {
public:
    UIMessageBox();
    void OnEventListen() override;
    void Start(const Message& message);
    void ClickCenterButton();
    void CloseUI();
    // Sends a Close made through the base class into CloseUI, so closing work placed there runs on
    // both routes.
    void Close() override { CloseUI(); }

private:
    // Held by value, so its lifetime follows the screen and not the object that the caller passed
    // to Start.
    Message message;
};

class UITwiceConfirm : public SimpleScreen<UITwiceConfirm> {
public:
    UITwiceConfirm();
    void DoStart() override;
    void DoOpen(const UIArgs& args) override;
    void OnEventListen() override;
    void DoClose() override;
    void Start(const ConfirmInfo& info, bool showCloseBtn);
    void ClickRightButton();
    void ClickLeftButton();
    void CloseUI();

private:
    // The first click decides: both buttons stop answering.
    bool TakeClick();
    // Runs the right or left handler once, then closes.
    void Answer(bool right);
    engine::Text* Label(const char* name);

    ConfirmInfo confirm_info;
    engine::Ref<engine::Transform> window_Trans;
    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::Transform> useItem;
    engine::Ref<engine::Text> _useText;
    engine::Ref<engine::Image> useIcon;
    // Separate from closing_ because CloseUI is public: the window can be told to close without
    // either button having been answered.
    bool answered_ = false;
    bool closing_ = false;
};

class UINetworkWaiting : public SimpleScreen<UINetworkWaiting, UINetworkWaitingBinds> {
public:
    // Smaller than the time-out delay below, which puts the tip first. Counted from the same
    // start, 0.5 against 10 leaves 9.5 between the two.
    static constexpr float SHOW_TIPS_AFTER_START = 0.5f;
    static constexpr float SHOW_TIME_OUT_AFTER_START = 10.0f;
    UINetworkWaiting();
    void DoStart() override;
    void OnEventListen() override;
    void DoUpdate(int ms) override;
    void DoClose() override;
    void Init();
    void Refresh(const std::string& tip, float _moreTime);
    void OnTimeOut();

    // Both times start at -1, which no real point in time takes, so "not set" stays distinct from
    // 0.
    float show_tips_time = -1;
    float show_time_out_time = -1;
    float rotateSpeed = 0.09f;
    float z_axis_rotate = 0;
};

class UILoading : public SimpleScreen<UILoading> {
public:
    UILoading();
    void DoOpen(const UIArgs& args) override;
};

// ActionIn and ActionOut take no callback, so a caller that must wait for a fade polls IsOver.
class UITransitionsFade : public SimpleScreen<UITransitionsFade> {
public:
    enum class FadeType { None = 0, In = 1, Out = 2 };
    UITransitionsFade();
    void DoStart() override;
    void DoUpdate(int ms) override;
    void ActionIn();
    void ActionOut();
    bool IsOver() const { return over; }

private:
    FadeType fade_type = FadeType::None;
    float time = 0;
    int speed = 3;
    engine::Color start_color, end_color;
    // Starts true, so a screen on which no fade has begun already reads as finished and does not
    // hold up code that waits on IsOver.
    bool over = true;
};

class UINotice : public SimpleScreen<UINotice> {
public:
    UINotice();
    void DoStart() override;
    void OnEventListen() override;

private:
    void CloseAnimated();
    engine::Ref<engine::RectTransform> PopUpWnd;
    engine::Ref<engine::Button> btnReturnl, btnConfirm;
};

class UIReward : public SimpleScreen<UIReward> {
public:
    UIReward();
    void DoStart() override;
    void OnEventListen() override;
    // Opens the stamina-for-video screen with its argument; the client connects it (a
    // runtime reset puts the unconnected default back).
    static inline std::function<void(int)> openAdvTv = links::Missing<void(int)>("UIReward.openAdvTv");
    // Appends the names of this screen's hooks still at their unconnected default.
    static void UnconnectedLinks(std::vector<std::string>& out);

    // Chinese for "reward obtained". It ends in a full-width colon, so text can follow without a
    // space.
    std::string rewardInfoPrefix = "获得奖励：";
    int energyDeduction = 1;
    float tempEnergy = 10.0f;

private:
    void Again();
    engine::Ref<engine::Button> againBtn, closeBtn;
    engine::Ref<engine::Text> rewardInfo;
};

// Overlay toasts: free-floating, several at once, each item recycled.
class TipBind : public engine::Behaviour {
public:
    engine::Ref<engine::Text> TipText;
    engine::Ref<engine::Text> tipTitle;
    engine::Ref<engine::CanvasGroup> canvas_group;
    engine::Ref<engine::SceneObject> panel_tips;
    engine::Ref<engine::Animator> tips_Anim;
    void VisitFields(engine::FieldVisitor& v) override;
};

// One toast request. It owns its strings, so it can wait in the TipsManager queue after the
// caller's texts are gone.
struct OverlayTipsData {
    std::string text;
    std::string title;
    engine::Vector2 textOffset;
    // Empty unless a request names a target, and the text-only AddTipsOverlay has no parameter for
    // one. Code that follows the target must allow for there being none.
    engine::Ref<engine::Transform> followTarget;
    // Stays 0 unless set. Only the AddTipsOverlay overload taking the whole struct lets a caller
    // choose it.
    float tipInterval = 0;
};

class UIOverlayTips : public SimpleScreen<UIOverlayTips> {
public:
    UIOverlayTips();
    void DoStart() override;
    // Works in the late step, so a followed object that moved during the ordinary update can be
    // read at its new place.
    void DoLateUpdate() override;
    void DoClose() override;
    void AddTip(const OverlayTipsData& data);
    void RecycleTip(engine::SceneObject* item);
    int ActiveTipsNum() const { return activeTipsNum; }

    float TipOutDuration = 1.2f;

private:
    engine::Ref<engine::SceneObject> TipPrototype;
    std::vector<engine::Ref<engine::SceneObject>> tips_recycleList;
    // Counted apart from tips_recycleList, whose size tells how many items are in the list and not
    // how many are on screen.
    int activeTipsNum = 0;
    // A single slot for the whole screen, although several toasts can be up at once. State that
    // must last for one particular item cannot be kept here or in tipBind.
    OverlayTipsData tipsData;
    engine::Ref<TipBind> tipBind;
};

class TipsManager : public SingletonComponent<TipsManager> {
public:
    void AddTipsOverlay(const std::string& _text);
    void AddTipsOverlay(const std::string& _text, engine::Vector2 _offset, engine::Transform* _followTarget,
                        const std::string& _title);
    // Takes the struct by value, so a caller can move its strings in or keep its own copy
    // unchanged.
    void AddTipsOverlay(OverlayTipsData _tipData);
    void OnTipsOver();
    void Update() override;

private:
    void ShowTipUI(const OverlayTipsData& data);
    float tipTimer = 0;
    // A deque gives cheap removal at the front and insertion at the back, which suits showing tips
    // in order of arrival.
    std::deque<OverlayTipsData> list_tips;
    bool firstTipFlag = false;
};

// A retry / quit window placed in a scene; nothing in the game opens it.
class ErrorTips : public engine::Behaviour {
public:
    engine::Ref<engine::Text> upTips, info;
    engine::Ref<engine::Button> retryBtn, quitBtn;
    engine::Ref<engine::Text> leftBtnText, rightBtnText;
    // Both are empty until assigned. Calling an empty std::function throws std::bad_function_call,
    // so they need a test before the call.
    std::function<void()> retryCallBack, quitCallBack;
    void Awake() override;
    // Four strings in a row, then two handlers, left before right in both groups. Swapped
    // arguments still compile, so check their order at the call.
    void showErrorWin(const std::string& title, const std::string& infoText, const std::string& leftBtName,
                      const std::string& rightBtnName, std::function<void()> leftBtnClick,
                      std::function<void()> rightBtnClick);
    void OnRetryBtnClick();
    void OnQuitBtnClick();
    void VisitFields(engine::FieldVisitor& v) override;
};

// The scene-change transition hook; both steps do nothing.
class TransitionManager : public KStore::Singleton<TransitionManager> {
public:
    void Init() {}
    void Changetransition(engine::Image* /*_image*/) {}
};
