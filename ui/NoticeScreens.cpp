/*
 * Runs the notice screens: it fills their widgets, times them and reports their end.
 * MessageManager starts the toast, message box and confirm with Start, and each of these calls a
 * Notify method when it is over, which frees its queue for the next notice. Overlay toasts take a
 * second path: TipsManager spaces them out in its own queue, and UIOverlayTips shows several at
 * once on recycled items and reports when the last is gone. The network-waiting screen and the
 * fade are driven by DoUpdate, while ErrorTips is a scene component that takes its callbacks
 * directly from the caller.
 */
#include "ui/NoticeScreens.h"

#include "core/AssetManager.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "ui/UIManager.h"

ENGINE_REGISTER_COMPONENT(UITipsBinds);
ENGINE_REGISTER_COMPONENT(UIMessageBoxBinds);
ENGINE_REGISTER_COMPONENT(UINetworkWaitingBinds);
ENGINE_REGISTER_COMPONENT(TipBind);
ENGINE_REGISTER_COMPONENT(TipsManager);
ENGINE_REGISTER_COMPONENT(ErrorTips);

namespace {

void Trigger(const engine::Ref<engine::Animator>& animator, const char* name) {
    if (animator) animator->SetTrigger(name);
}

void SetStopPanel(UIBase& ui) {
    if (UIWidgetBinds* b = ui.GetWidgetBinds())
        if (auto* c = b->GetComponent<engine::Canvas>()) c->SetSortingLayerName("StopPanel");
}

void SetAlpha(engine::Image* image, float a) {
    if (!image) return;
    engine::Color c = image->color();
    c.a = a;
    image->SetColor(c);
}

void VisitBG(engine::FieldVisitor& v, const std::string& name, UITipsBinds::BG& bg) {
    v.Field(name + ".root", bg.root);
    v.Field(name + ".image_for_color", bg.image_for_color);
    v.Field(name + ".text_color", bg.text_color);
}

}  // namespace

// ---- binds -----------------------------------------------------------------------------

void UITipsBinds::VisitFields(engine::FieldVisitor& v) {
    UIWidgetBinds::VisitFields(v);
    v.Field("change_aplha_time", change_aplha_time);
    v.Field("canvas_group", canvas_group);
    v.Field("panel_tips", panel_tips);
    VisitBG(v, "tips_bg_1", tips_bg_1);
    VisitBG(v, "tips_bg_2", tips_bg_2);
    v.Field("TextTips", TextTips);
    v.Field("tips_Anim", tips_Anim);
}

void UIMessageBoxBinds::VisitFields(engine::FieldVisitor& v) {
    UIWidgetBinds::VisitFields(v);
    v.Field("button_confirm", button_confirm);
    v.Field("TextContent", TextContent);
    v.Field("ButtonText", ButtonText);
}

void UINetworkWaitingBinds::VisitFields(engine::FieldVisitor& v) {
    UIWidgetBinds::VisitFields(v);
    v.Field("TextTips", TextTips);
    v.Field("img_circle", img_circle);
    v.Field("mask", mask);
    v.Field("btn_cancel", btn_cancel);
}

void TipBind::VisitFields(engine::FieldVisitor& v) {
    v.Field("TipText", TipText);
    v.Field("tipTitle", tipTitle);
    v.Field("canvas_group", canvas_group);
    v.Field("panel_tips", panel_tips);
    v.Field("tips_Anim", tips_Anim);
}

// ---- toast -----------------------------------------------------------------------------

UITips::UITips() {
    type = EUIType::Tips;
    asset_name = "UI_Tips";
    layer_order = UILayerOrder::Notice;
    dontDestroy = true;
    ignoreStack = false;
}

void UITips::DoStart() {
    if (!binds()) engine::Log::Error("");
}

void UITips::DoOpen(const UIArgs& args) {
    SetStopPanel(*this);
    // Takes the argument only when it is the sole one and holds a std::string. The pointer form of
    // any_cast gives null for another type, so a const char* is ignored instead of throwing.
    if (args.size() == 1 && binds() && binds()->TextTips)
        if (const std::string* text = std::any_cast<std::string>(&args[0])) binds()->TextTips->SetText(*text);
}

void UITips::ResetUI() {
    UITipsBinds* b = binds();
    if (!b) return;
    if (b->panel_tips) b->panel_tips->transform()->SetLocalPosition({0, 0, 0});
    if (b->canvas_group) b->canvas_group->SetAlpha(0);
}

// Dropping the timeline also drops its waiting callbacks, so an earlier toast cannot trigger Hide
// or report an end while a later one is on show.
void UITips::EndTimeline() {
    if (timeline_) timeline_->Kill(false);
    timeline_.reset();
}

void UITips::SetActive(bool value) {
    // No change means the timeline is left alone; Start therefore ends the old one itself when it
    // reuses a toast that is already active.
    if (value == IsActive()) return;
    // Reset while hiding, so the next toast is centred and invisible until Start places it and
    // sets alpha to 1.
    if (!value) ResetUI();
    EndTimeline();
    UIBase::SetActive(value);
}

void UITips::Start(const MessageManager::TipsData& tip) {
    UITipsBinds* b = binds();
    if (tip.content.empty() || !b) {
        // Nothing to show: the toast ends at once so the queue moves on.
        if (MessageManager* m = MessageManager::Instance()) m->NotifyTipOver();
        return;
    }
    if (b->TextTips) b->TextTips->SetText(tip.content);
    // Picks the background by type. Type2, for example, switches tips_bg_1 off and tips_bg_2 on,
    // tints it with bg_color and takes its text colour; Type3 to Type5 leave chosen null, so both
    // go off and the text stays white.
    UITipsBinds::BG* chosen = tip.bg_type == MessageManager::TipsBG::Type1   ? &b->tips_bg_1
                              : tip.bg_type == MessageManager::TipsBG::Type2 ? &b->tips_bg_2
                                                                             : nullptr;
    for (UITipsBinds::BG* bg : {&b->tips_bg_1, &b->tips_bg_2})
        if (bg->root) bg->root->SetActive(bg == chosen);
    engine::Color textColor = engine::Color::white();
    if (chosen && chosen->root) {
        if (chosen->image_for_color) chosen->image_for_color->SetColor(tip.bg_color);
        textColor = chosen->text_color;
    }
    if (b->TextTips) b->TextTips->SetColor(textColor);
    if (b->panel_tips) b->panel_tips->transform()->SetLocalPosition({tip.offset.x, tip.offset.y, 0});
    if (b->canvas_group) b->canvas_group->SetAlpha(1);
    b->transform()->SetAsLastSibling();
    if (b->panel_tips) b->panel_tips->SetActive(true);
    Trigger(b->tips_Anim, "Show");
    EndTimeline();
    engine::Ref<UITipsBinds> ref(b);
    timeline_ = engine::tween::Tweens::NewSequence();
    // With change_aplha_time at 2, Hide is triggered after 2 seconds and the end is reported at
    // 2.3, which leaves 0.3 seconds for the Hide animation. NotifyTipOver leads back to
    // SetActive(false), which kills this timeline from inside its own last callback.
    timeline_->AppendInterval(b->change_aplha_time)
        ->AppendCallback([ref] {
            if (ref) Trigger(ref->tips_Anim, "Hide");
        })
        ->AppendInterval(0.3f)
        ->AppendCallback([] {
            if (MessageManager* m = MessageManager::Instance()) m->NotifyTipOver();
        });
    timeline_->SetUpdate(true);
}

// ---- message box -----------------------------------------------------------------------

UIMessageBox::UIMessageBox() {
    type = EUIType::MessageBox;
    asset_name = "UI_MessageBox";
    layer_order = UILayerOrder::Message;
    dontDestroy = true;
    // Start and ClickCenterButton call PlayUIAniEffect themselves, so the open and close
    // animations are off here.
    appear_type = EUIOpenType::None;
    openAnimated = false;
    closeAnimated = false;
}

void UIMessageBox::OnEventListen() {
    if (UIMessageBoxBinds* b = binds(); b && b->button_confirm)
        ListenWidgetEvent(b->button_confirm->onClick, [this] { ClickCenterButton(); });
}

void UIMessageBox::Start(const Message& m) {
    message = m;
    UIMessageBoxBinds* b = binds();
    if (!b) return;
    if (b->TextContent) b->TextContent->SetText(m.content);
    if (b->ButtonText) b->ButtonText->SetText(m.config);
    if (Root()) Root()->transform()->SetAsLastSibling();
    UIManager::Instance()->AdjustAllUI(false);
    PlayUIAniEffect(true, nullptr);
}

void UIMessageBox::ClickCenterButton() {
    // Taken out of the message and cleared before it runs, so a second click during the closing
    // effect finds no handler. The explicit nullptr matters, since a moved-from std::function has
    // an unspecified state.
    auto handle = std::move(message.center_handle);
    message.center_handle = nullptr;
    if (handle) handle();
    PlayUIAniEffect(false, [this] { CloseUI(); });
}

void UIMessageBox::CloseUI() {
    // Puts the panel back on its anchor before NotifyMessageBoxOver makes the box inactive, as the
    // same box serves the next message.
    if (auto* rt = binds() ? engine::RectTransform::Of(binds()->transform()) : nullptr) rt->SetAnchoredPosition({0, 0});
    if (MessageManager* m = MessageManager::Instance()) m->NotifyMessageBoxOver();
}

// ---- two-button confirm ----------------------------------------------------------------

UITwiceConfirm::UITwiceConfirm() {
    type = EUIType::TwiceConfirm;
    asset_name = "UI_TwiceConfirm";
    layer_order = UILayerOrder::Message;
    appear_type = EUIOpenType::None;
}

engine::Text* UITwiceConfirm::Label(const char* name) {
    UIWidgetBinds* b = GetWidgetBinds();
    return b ? b->Widget<engine::Text>(name) : nullptr;
}

void UITwiceConfirm::DoStart() {
    if (UIWidgetBinds* b = GetWidgetBinds()) {
        window_Trans = b->Widget<engine::Transform>("window_Trans");
        closeBtn = b->Widget<engine::Button>("close_btn");
        useItem = b->Widget<engine::Transform>("useItem");
        if (useItem) {
            if (engine::Transform* t = useItem->Find("Text")) _useText = t->GetComponent<engine::Text>();
            if (engine::Transform* t = useItem->Find("Icon")) useIcon = t->GetComponent<engine::Image>();
        }
    }
    // Default button texts; Start replaces them when the confirm brings its own, and an empty text
    // leaves them.
    if (engine::Text* t = Label("text_confirm")) t->SetText("确定");
    if (engine::Text* t = Label("text_cancel")) t->SetText("取消");
}

void UITwiceConfirm::DoOpen(const UIArgs&) { SetStopPanel(*this); }

void UITwiceConfirm::OnEventListen() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    // button_confirm answers with the right-hand handlers of ConfirmInfo and button_cancel with
    // the left-hand ones.
    if (auto* btn = b->Widget<engine::Button>("button_confirm")) ListenWidgetEvent(btn->onClick, [this] { ClickRightButton(); });
    if (auto* btn = b->Widget<engine::Button>("button_cancel")) ListenWidgetEvent(btn->onClick, [this] { ClickLeftButton(); });
    // Closes without an answer: no handler runs and no closing effect plays.
    if (closeBtn) ListenWidgetEvent(closeBtn->onClick, [this] { CloseUI(); });
}

void UITwiceConfirm::Start(const ConfirmInfo& info, bool showCloseBtn) {
    // A copy, because Answer empties its handler slots. Clearing answered_ and enabling both
    // buttons undoes what TakeClick did for an earlier confirm.
    confirm_info = info;
    answered_ = false;
    for (const char* name : {"button_confirm", "button_cancel"})
        if (auto* btn = GetWidgetBinds() ? GetWidgetBinds()->Widget<engine::Button>(name) : nullptr)
            btn->SetInteractable(true);
    if (engine::Text* t = Label("TextContent")) t->SetText(info.content);
    if (!info.confirm_text.empty())
        if (engine::Text* t = Label("text_confirm")) t->SetText(info.confirm_text);
    if (!info.cancel_text.empty())
        if (engine::Text* t = Label("text_cancel")) t->SetText(info.cancel_text);
    if (!info.title.empty())
        if (engine::Text* t = Label("title_Text")) t->SetText(info.title);
    if (useItem) {
        useItem->sceneObject()->SetActive(info.itemID != 0);
        if (info.itemID != 0 && _useText) _useText->SetText(std::to_string(info.itemValue));
    }
    if (Root()) Root()->transform()->SetAsLastSibling();
    UIManager::Instance()->AdjustAllUI(false);
    PlayUIAniEffect(true, nullptr);
    if (closeBtn) closeBtn->sceneObject()->SetActive(showCloseBtn);
}

// Lets one answer through per Start. The flag stops a second click, even one on the other button,
// and the buttons are disabled to match.
bool UITwiceConfirm::TakeClick() {
    if (answered_) return false;
    answered_ = true;
    for (const char* name : {"button_confirm", "button_cancel"})
        if (auto* btn = GetWidgetBinds() ? GetWidgetBinds()->Widget<engine::Button>(name) : nullptr)
            btn->SetInteractable(false);
    return true;
}

void UITwiceConfirm::ClickRightButton() { Answer(true); }

void UITwiceConfirm::ClickLeftButton() { Answer(false); }

void UITwiceConfirm::Answer(bool right) {
    if (!TakeClick()) return;
    auto& handlerSlot = right ? confirm_info.right_handler : confirm_info.left_handler;
    auto& paramSlot = right ? confirm_info.right_param_handler : confirm_info.left_param_handler;
    auto handler = std::move(handlerSlot);
    handlerSlot = nullptr;
    auto param = std::move(paramSlot);
    paramSlot = nullptr;
    // The plain handler goes first; the one with a parameter runs when there is no plain one, as
    // for the AddTwiceConfirm overload that takes std::any values. The busy bit is still set here,
    // so a confirm queued by the handler waits until this one closes.
    if (handler)
        handler();
    else if (param)
        param(right ? confirm_info.right_param : confirm_info.left_param);
    PlayUIAniEffect(false, [this] { CloseUI(); });
}

void UITwiceConfirm::CloseUI() {
    // The close button and the end of Answer's effect can both get here; the flag lets the first
    // through, so NotifyConfirmOver is called once.
    if (closing_) return;
    closing_ = true;
    // NotifyConfirmOver has UIManager close this screen, which may release the last owner; keep
    // holds the object until the function returns.
    auto keep = shared_from_this();
    if (Root()) Root()->transform()->SetAsFirstSibling();
    if (auto* rt = GetWidgetBinds() ? engine::RectTransform::Of(GetWidgetBinds()->transform()) : nullptr)
        rt->SetAnchoredPosition({0, 0});
    UIManager::Instance()->AdjustAllUI(false);
    if (MessageManager* m = MessageManager::Instance()) m->NotifyConfirmOver();
}

void UITwiceConfirm::DoClose() {
    // Closed by a scene unload or the manager: the next confirm may show.
    if (MessageManager* m = MessageManager::Instance()) m->ConfirmScreenClosed();
}

// ---- network waiting -------------------------------------------------------------------

UINetworkWaiting::UINetworkWaiting() {
    type = EUIType::NetworkWaiting;
    asset_name = "UI_NetworkWaiting";
    layer_order = UILayerOrder::Notice;
    dontDestroy = true;
    isMain = false;
    needMask = true;
    SetMaskAlpha(0);
}

void UINetworkWaiting::DoStart() {
    if (binds()) Init();
}

void UINetworkWaiting::Init() {
    UINetworkWaitingBinds* b = binds();
    if (b->TextTips) {
        b->TextTips->SetText("连接中");
        b->TextTips->SetEnabled(false);
    }
    // A negative time means that timer is off. Refresh sets both.
    show_tips_time = -1;
    show_time_out_time = -1;
    if (b->img_circle) b->img_circle->SetEnabled(false);
    if (b->btn_cancel) b->btn_cancel->sceneObject()->SetActive(false);
}

void UINetworkWaiting::OnEventListen() {
    if (UINetworkWaitingBinds* b = binds(); b && b->btn_cancel)
        ListenWidgetEvent(b->btn_cancel->onClick, [this] { Close(); });
}

void UINetworkWaiting::Refresh(const std::string& tip, float moreTime) {
    UINetworkWaitingBinds* b = binds();
    if (!IsActive()) {
        if (b)
            if (auto* c = b->GetComponent<engine::Canvas>()) c->SetEnabled(true);
        SetActive(true);
    }
    if (Root()) Root()->transform()->SetAsLastSibling();
    float now = engine::Time::realtimeSinceStartup();
    // Both are absolute times on the clock DoUpdate reads. With now at 100 and moreTime at 5, the
    // time-out falls at 105 plus SHOW_TIME_OUT_AFTER_START.
    show_tips_time = now + SHOW_TIPS_AFTER_START;
    show_time_out_time = now + SHOW_TIME_OUT_AFTER_START + moreTime;
    if (b && b->TextTips) b->TextTips->SetText(tip);
    // The mask starts clear; DoUpdate darkens it once the tip time has passed, so short waits do
    // not flash.
    if (b) SetAlpha(b->mask.get(), 0);
}

void UINetworkWaiting::OnTimeOut() {
    // A time-out does not end the wait; it offers the cancel button, which closes the screen.
    if (UINetworkWaitingBinds* b = binds(); b && b->btn_cancel) b->btn_cancel->sceneObject()->SetActive(true);
}

void UINetworkWaiting::DoUpdate(int ms) {
    UINetworkWaitingBinds* b = binds();
    if (!b) return;
    float now = engine::Time::realtimeSinceStartup();
    // Fires once: the time goes back to -1, and the test for >= 0 skips it from then on until
    // Refresh sets it again.
    if (show_time_out_time >= 0 && now > show_time_out_time) {
        OnTimeOut();
        show_time_out_time = -1;
    }
    if (show_tips_time >= 0 && now > show_tips_time) {
        show_tips_time = -1;
        if (b->TextTips) b->TextTips->SetEnabled(true);
        if (b->img_circle) b->img_circle->SetEnabled(true);
        SetAlpha(b->mask.get(), 168.0f / 255.0f);
    }
    // True once the tip time has passed, and also before the first Refresh. The angle follows
    // elapsed milliseconds: a 16 ms step turns the circle by 16 times rotateSpeed, whatever the
    // frame rate.
    if (show_tips_time < 0) {
        z_axis_rotate -= rotateSpeed * static_cast<float>(ms);
        if (b->img_circle) b->img_circle->transform()->SetLocalEulerAngles({0, 0, z_axis_rotate});
    }
}

void UINetworkWaiting::DoClose() { engine::Log::Info("<color=blue>网络等待ui关闭. </color>"); }

// ---- loading, fade, notice, reward -----------------------------------------------------

UILoading::UILoading() {
    type = EUIType::Loading;
    asset_name = "UI_Loading";
}

void UILoading::DoOpen(const UIArgs&) { engine::Log::Error("UILoading has nothing to show"); }

UITransitionsFade::UITransitionsFade() {
    type = EUIType::TransitionsFade;
    asset_name = "UI_Transitions_Fade";
    dontDestroy = true;
}

void UITransitionsFade::DoStart() {
    // Idle until ActionIn or ActionOut; without this DoUpdate would start fading at once.
    over = true;
    start_color = engine::Color(0, 0, 0, 0);
    end_color = engine::Color(0, 0, 0, 1);
    speed = 3;
}

void UITransitionsFade::ActionIn() {
    // In goes from clear to opaque black and so covers the picture; Out goes back. Each starts
    // from its own first colour, even when called in the middle of a fade.
    fade_type = FadeType::In;
    time = 0;
    over = false;
}

void UITransitionsFade::ActionOut() {
    fade_type = FadeType::Out;
    time = 0;
    over = false;
}

void UITransitionsFade::DoUpdate(int) {
    if (over) return;
    // time is progress from 0 to 1, and speed 3 gives a fade of a third of a second. With steps of
    // 0.1 seconds it reads 0.3, 0.6, 0.9 and then 1.2, which is cut to 1 so that the last colour
    // is exact.
    time += engine::Time::deltaTime() * static_cast<float>(speed);
    if (time > 1) {
        time = 1;
        over = true;
    }
    engine::Image* image = GetWidgetBinds() ? GetWidgetBinds()->Widget<engine::Image>("image") : nullptr;
    if (!image) return;
    image->SetColor(fade_type == FadeType::In ? engine::Color::Lerp(start_color, end_color, time)
                                              : engine::Color::Lerp(end_color, start_color, time));
}

UINotice::UINotice() {
    type = EUIType::UINotice;
    asset_name = "UINotice";
}

void UINotice::DoStart() {
    if (UIWidgetBinds* b = GetWidgetBinds()) {
        PopUpWnd = b->Widget<engine::RectTransform>("Img_BG");
        btnReturnl = b->Widget<engine::Button>("Btn_Return");
        btnConfirm = b->Widget<engine::Button>("Btn_Confirm");
    }
    if (PopUpWnd) {
        PopUpWnd->SetLocalScale({0, 0, 0});
        engine::tween::Scale(PopUpWnd.get(), 1.0f, 0.45f)->SetEase(engine::tween::Ease::OutBounce);
    }
}

void UINotice::OnEventListen() {
    if (btnReturnl) ListenWidgetEvent(btnReturnl->onClick, [this] { CloseAnimated(); });
    if (btnConfirm) ListenWidgetEvent(btnConfirm->onClick, [this] { CloseAnimated(); });
}

void UINotice::CloseAnimated() {
    if (!PopUpWnd) {
        Close();
        return;
    }
    // The screen can go away during the 0.45 seconds, so the callback holds a weak_ptr. Two clicks
    // start two tweens, and is_close keeps the second from closing again.
    std::weak_ptr<UIBase> weak = weak_from_this();
    engine::tween::Scale(PopUpWnd.get(), 0.0f, 0.45f)->SetEase(engine::tween::Ease::InBounce)->OnComplete([weak] {
        if (auto s = weak.lock(); s && !s->is_close) s->Close();
    });
}

UIReward::UIReward() {
    type = EUIType::UIReward;
    asset_name = "UI_Reward";
}

void UIReward::DoStart() {
    if (UIWidgetBinds* b = GetWidgetBinds()) {
        againBtn = b->Widget<engine::Button>("AgainBtn");
        closeBtn = b->Widget<engine::Button>("CloseBtn");
        rewardInfo = b->Widget<engine::Text>("RewardInfo");
    }
}

void UIReward::OnEventListen() {
    if (againBtn) ListenWidgetEvent(againBtn->onClick, [this] { Again(); });
    if (closeBtn) ListenWidgetEvent(closeBtn->onClick, [this] { Close(); });
}

void UIReward::Again() {
    // Pays from tempEnergy while it lasts and keeps the screen open. With a cost of 5 and 12 left,
    // two presses leave 7 and then 2; the third calls openAdvTv and closes.
    if (tempEnergy >= static_cast<float>(energyDeduction)) {
        tempEnergy -= static_cast<float>(energyDeduction);
        return;
    }
    openAdvTv(1);
    Close();
}

void UIReward::UnconnectedLinks(std::vector<std::string>& out) { links::CollectUnconnected(out, openAdvTv); }

namespace {
// Registered during static initialisation: the comma expression adds the hook and then yields true
// for the constant. On a reset openAdvTv gets links::Missing again, so a connection made before
// does not carry over.
const bool kRewardHooksReset = (engine::Runtime::AddResetHook([] {
                                    UIReward::openAdvTv = links::Missing<void(int)>("UIReward.openAdvTv");
                                }),
                                true);
}  // namespace

// ---- overlay toasts --------------------------------------------------------------------

UIOverlayTips::UIOverlayTips() {
    type = EUIType::UI_OverlayTips;
    asset_name = "UI_OverlayTips";
    layer_order = UILayerOrder::Notice;
    dontDestroy = true;
    ignoreStack = false;
}

void UIOverlayTips::DoStart() {
    if (UIWidgetBinds* b = GetWidgetBinds()) TipPrototype = b->Widget<engine::SceneObject>("Tip");
    activeTipsNum = 0;
    tips_recycleList.clear();
}

void UIOverlayTips::AddTip(const OverlayTipsData& data) {
    if (data.text.empty()) return;
    // Holds the newest tip; together with tipBind it tells DoLateUpdate which item follows a
    // target, so older items stop following.
    tipsData = data;
    engine::SceneObject* item = nullptr;
    // A recycled item may have been destroyed in the meantime, leaving an empty Ref; such entries
    // are thrown away until a live one turns up.
    while (!item && !tips_recycleList.empty()) {
        item = tips_recycleList.front().get();
        tips_recycleList.erase(tips_recycleList.begin());
    }
    if (!item && TipPrototype) item = KStore::AssetManager::Instance().Instantiate(TipPrototype.get(), false);
    if (!item) return;
    TipBind* bind = item->GetComponent<TipBind>();
    if (!bind) return;
    tipBind = bind;
    // Counted after the last early return, so that items which never get a timer are not counted.
    ++activeTipsNum;
    UIWidgetBinds* b = GetWidgetBinds();
    if (b) item->transform()->SetParent(b->transform(), false);
    // A recycled item still carries the placement of its last use, so position, scale and size are
    // set afresh.
    item->transform()->SetLocalPosition({0, 0, 0});
    item->transform()->SetLocalScale({1, 1, 1});
    if (auto* rt = engine::RectTransform::Of(item->transform())) rt->SetSizeDelta({0, 0});
    item->SetActive(true);
    if (bind->TipText) {
        bind->TipText->SetText(data.text);
        // The offset goes on the text's parent, the same transform DoLateUpdate moves, so a follow
        // target overrides it.
        if (engine::Transform* p = bind->TipText->transform()->parent())
            p->SetLocalPosition({data.textOffset.x, data.textOffset.y, 0});
    }
    if (bind->canvas_group) bind->canvas_group->SetAlpha(1);
    item->transform()->SetAsLastSibling();
    if (bind->panel_tips) bind->panel_tips->SetActive(true);
    if (bind->tipTitle) {
        // Switched both ways, or a recycled item would keep the title of an earlier tip.
        bind->tipTitle->sceneObject()->SetActive(!data.title.empty());
        if (!data.title.empty()) bind->tipTitle->SetText(data.title);
    }
    Trigger(bind->tips_Anim, "show");
    // The screen or the item may be gone when the time is up; the callback then does nothing. Each
    // tip has its own sequence, so several run side by side.
    std::weak_ptr<UIBase> weak = weak_from_this();
    engine::Ref<engine::SceneObject> ref(item);
    engine::tween::Tweens::NewSequence()
        ->AppendInterval(TipOutDuration)
        ->AppendCallback([weak, ref] {
            auto s = weak.lock();
            if (s && ref) static_cast<UIOverlayTips*>(s.get())->RecycleTip(ref.get());
        })
        ->SetUpdate(true);
}

void UIOverlayTips::RecycleTip(engine::SceneObject* item) {
    item->SetActive(false);
    tips_recycleList.emplace_back(item);
    // Three tips on show count down 2, 1, 0 as they end; the last one has TipsManager hide the
    // whole screen.
    if (--activeTipsNum <= 0) {
        activeTipsNum = 0;
        if (TipsManager* m = TipsManager::Instance()) m->OnTipsOver();
    }
}

void UIOverlayTips::DoLateUpdate() {
    if (!tipsData.followTarget || !tipBind || !tipBind->TipText) return;
    engine::Camera* main = engine::Camera::main();
    engine::Camera* ui = UIManager::Instance()->UICamera_MainFront();
    if (!main || !ui) return;
    // The world position goes to screen coordinates through the main camera and from there into
    // world space through the UI camera, since the target and the toast are seen by different
    // cameras.
    engine::Vector3 screen = main->WorldToScreenPoint(tipsData.followTarget->position());
    if (engine::Transform* p = tipBind->TipText->transform()->parent()) p->SetPosition(ui->ScreenToWorldPoint(screen));
}

void UIOverlayTips::DoClose() { tips_recycleList.clear(); }

void TipsManager::AddTipsOverlay(const std::string& text) { AddTipsOverlay(text, {0, 0}, nullptr, ""); }

void TipsManager::AddTipsOverlay(const std::string& text, engine::Vector2 offset, engine::Transform* follow,
                                 const std::string& title) {
    OverlayTipsData d;
    d.text = text;
    d.textOffset = offset;
    d.followTarget = follow;
    d.title = title;
    AddTipsOverlay(std::move(d));
}

void TipsManager::AddTipsOverlay(OverlayTipsData data) {
    if (list_tips.empty()) firstTipFlag = true;
    list_tips.push_back(std::move(data));
}

void TipsManager::Update() {
    if (list_tips.empty()) return;
    // The first tip shows at once and later ones are spaced by their own tipInterval: A, B and C
    // added together with 0.5 seconds each appear at the next Update, then 0.5 and 1.0 seconds
    // later.
    if (firstTipFlag) {
        OverlayTipsData d = std::move(list_tips.front());
        list_tips.pop_front();
        ShowTipUI(d);
        firstTipFlag = false;
        return;
    }
    // Runs while tips wait, and is back at 0 whenever the queue runs empty.
    tipTimer += engine::Time::deltaTime();
    if (tipTimer >= list_tips.front().tipInterval) {
        tipTimer = 0;
        OverlayTipsData d = std::move(list_tips.front());
        list_tips.pop_front();
        ShowTipUI(d);
    }
}

void TipsManager::ShowTipUI(const OverlayTipsData& data) {
    UIOverlayTips* ui = UIOverlayTips::Instance();
    if (!ui) ui = UIManager::Instance()->OpenUI<UIOverlayTips>();
    if (!ui) return;
    ui->SetActive(true);
    ui->AddTip(data);
}

void TipsManager::OnTipsOver() {
    // Hidden, not closed, so its recycled items serve the next tips.
    if (UIOverlayTips* ui = UIOverlayTips::Instance()) ui->SetActive(false);
}

// ---- error window ----------------------------------------------------------------------

void ErrorTips::Awake() {
    engine::DontDestroyOnLoad(sceneObject());
    if (retryBtn) retryBtn->onClick.Add([this] { OnRetryBtnClick(); });
    if (quitBtn) quitBtn->onClick.Add([this] { OnQuitBtnClick(); });
}

void ErrorTips::showErrorWin(const std::string& title, const std::string& infoText, const std::string& leftBtName,
                             const std::string& rightBtnName, std::function<void()> leftBtnClick,
                             std::function<void()> rightBtnClick) {
    retryCallBack = nullptr;
    quitCallBack = nullptr;
    if (upTips) upTips->SetText(title);
    if (info) info->SetText(infoText);
    if (leftBtnText) leftBtnText->SetText(leftBtName);
    if (rightBtnText) rightBtnText->SetText(rightBtnName);
    // Left is retry and right is quit; both are replaced on each call, and an empty one just lets
    // the button close the window.
    retryCallBack = std::move(leftBtnClick);
    quitCallBack = std::move(rightBtnClick);
    // The visible window is child 0, so showing and hiding it leaves this component's own object
    // alone.
    if (transform()->childCount() > 0) transform()->GetChild(0)->sceneObject()->SetActive(true);
}

void ErrorTips::OnRetryBtnClick() {
    if (retryCallBack) retryCallBack();
    if (transform()->childCount() > 0) transform()->GetChild(0)->sceneObject()->SetActive(false);
}

void ErrorTips::OnQuitBtnClick() {
    if (quitCallBack) quitCallBack();
    if (transform()->childCount() > 0) transform()->GetChild(0)->sceneObject()->SetActive(false);
}

void ErrorTips::VisitFields(engine::FieldVisitor& v) {
    v.Field("upTips", upTips);
    v.Field("info", info);
    v.Field("retryBtn", retryBtn);
    v.Field("quitBtn", quitBtn);
    v.Field("leftBtnText", leftBtnText);
    v.Field("rightBtnText", rightBtnText);
}
