#pragma once
// The screen base classes. UIBase holds what the screen manager needs of a screen and runs
// the screen's part of the lifecycle (creation from the instantiated template, show and
// hide, dim mask, open and close animation, full-screen handling, the UI light,
// subscriptions undone at close, destruction). UIWidgetsBase<T> adds typed access to the
// binds; SingletonUI<T,T2> keeps one live screen per class and turns the abstract steps
// into the hooks DoStart, DoOpen, DoUpdate, DoLateUpdate and DoClose.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/EventUtil.h"
#include "core/TypeName.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "ui/UIUtility.h"
#include "ui/UIWidgetBinds.h"

namespace engine {
class Canvas;
}
class UIConfig;
class UIManager;

// The screen ids; the same number is the asset id of the screen's template.
enum class EUIType {
    None = 0,
    Login = 100001, Main, Tips, MessageBox, TwiceConfirm, NetworkWaiting, Loading, UI_OverlayTips, UIPausePanel,
    UIStartLoading, TransitionsFade, UIResurrection, UIReward, UIAdvTV, UIMenu, UIBackPack, UIPlant, UIFarm,
    UIColletionTip, UIRandomEvent, UINotice, UILoading, UIRecall, UIPokeMFWProgress, UIIgnite, UICreateDish,
    UIRoastDuck, UISkewer, UI_luoshifen, UIDaJiDian, UIDaJiDian2, UIDaJiDian3, UIMatchGetProp, UIMatchResurrection,
    UIMatchPause, UIMatchFailure, UIMatchVictory, UIMatchMain, UIMatchSetting, UIMatchModifyRegion, UIMatchRanking,
    UIMatchPlay, UIMatchSelectCamp, UIMatchTodayTopicMain, UIMatchTeamAllocation, UIMatchSkin, UIMatchSkinInfo,
    UIMatchGetSkin, UIMatchSelectSkin, UIMatchGame, UIMatchCookBook, UIMatchGM, UIMatchGift, UIMatchResurrectionTip,
    UIMatchHellModePlay,
    UIMatchShare = 100057, UIMatchAppraise, UIMatchPlayADV, UIMatchMoreMode, UIMatchGuide,
    UIMatchUnlimitedTimeRanking, UIMatchPVPPlay, UIMatchGetPVPProp, UIMatchPVPMarry, UIMatchPVPVictory,
    UIMatchPVPFailure, UIMatchGetGift, UIMatchPersonalData, UIMatchPVPSegmentReward, UIMatchGetItem,
    UIMatchAscendingSegment, UIMatchPoorNetwork, UIBottomMenu, UIMatchShop,
};

using UIArgs = std::vector<std::any>;

class UIBase : public std::enable_shared_from_this<UIBase> {
public:
    enum class UILayerOrder { Bottom = 1000, Default = 4000, Message = 8000, Notice = 9000 };

    virtual ~UIBase();

    bool created = false;
    bool isMain = false;
    bool dontDestroy = false;
    bool clearAsset = false;
    bool needMask = false;
    bool noNeedCache = false;
    bool needMaskClose = false;
    bool openAnimated = false;
    bool closeAnimated = false;
    bool ignoreStack = false;
    bool hideOther = false;
    bool needDirectionalLight = false;
    bool fullFillScreen = false;
    bool noneedAutoSorting = false;
    bool needShowLoading = true;
    UILayerOrder layer_order = UILayerOrder::Default;
    bool is_close = false;

    EUIType Type() const { return type; }
    const std::string& AssetName() const { return asset_name; }
    engine::SceneObject* Root() const { return root.get(); }
    engine::Canvas* mCanvas() const { return m_canvas.get(); }
    bool IsActive() const { return is_active; }
    bool IsClose() const { return is_close; }
    bool Visible() const;
    engine::Canvas* canvas() const;
    void SetMaskAlpha(float alpha) { mask_color.a = alpha; }
    void SetLightIntensity(float intensity) { light_intensity = intensity; }
    int LastSortingOrder() const { return lastSortingOrder; }
    // The screen's class name, for log lines.
    virtual std::string ClassName() const = 0;

    // Virtual steps, in the order of the game's screen base.
    virtual void DoBaseStart() = 0;
    virtual void OnEventListen() {}
    virtual void OnRemoveEventListen() {}
    virtual void DoBasePanelAniOver(bool /*_isOpen*/) {}
    virtual void DoBaseUpdate(int _delta_time) = 0;
    virtual void DoBaseLateUpdate() = 0;
    virtual void DoBaseClose() = 0;
    virtual void ForceClose();
    virtual void DoRefreUI() {}
    virtual void Close();
    virtual void SetActive(bool _value);
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void PlayUIAniEffect(bool _open, std::function<void()> _action);
    virtual void DoBaseOpen(const UIArgs& /*args*/) {}
    virtual void OnSortingChange();
    // The public references that the release of a closed `clearAsset` screen empties.
    virtual void ReleaseReferences() {}
    // Forgets the class's instance when it is this screen.
    virtual void ClearInstance() {}

    void BindToRoot(engine::SceneObject* go);
    void Init();
    void SetUIConfig();
    void InitMaskEffect();
    void InitFullScreenProcess();
    void OnOpen();
    void _DoUpdate(int ms);
    void _DoLateUpdate();
    void DoDestroy();
    void SetMaskEffect(bool mask);
    engine::SceneObject* GetMaskObj() const { return lib_mask.get(); }
    void SetParent(engine::Transform* parentNode, bool fullStretch);
    UIWidgetBinds* GetWidgetBinds() const { return ui_binds.get(); }
    template <typename T>
    T* GetWidgetBinds() const;
    void BindWidgets(UIWidgetBinds* binds) { ui_binds = binds; }

    void ListenWidgetEvent(engine::Event<>& e, std::function<void()> action);
    template <typename T1>
    void ListenWidgetEvent(engine::Event<T1>& e, std::function<void(T1)> action) {
        listenHandlers.push_back(EventUtil::ListenWidgetEvent<T1>(e, std::move(action)));
    }
    void ListenPointerEvent(engine::SceneObject* go, EventUtil::PointerEvent kind, EventUtil::PointerCallback action);
    template <typename T1>
    void ListenMessage(int _event_id, std::function<void(T1)> action) {
        listenHandlers.push_back(EventUtil::ListenMessage<T1>(_event_id, std::move(action)));
    }
    template <typename T1, typename T2>
    void ListenMessage(int _event_id, std::function<void(T1, T2)> action) {
        listenHandlers.push_back(EventUtil::ListenMessage<T1, T2>(_event_id, std::move(action)));
    }
    template <typename T1, typename T2, typename T3>
    void ListenMessage(int _event_id, std::function<void(T1, T2, T3)> action) {
        listenHandlers.push_back(EventUtil::ListenMessage<T1, T2, T3>(_event_id, std::move(action)));
    }

    void BaseStart() {
        DoBaseStart();
        OnEventListen();
    }
    void BaseUpdate(int ms) { DoBaseUpdate(ms); }
    void BaseLateUpdate() { DoBaseLateUpdate(); }
    void BasePanelAniOver(bool b) { DoBasePanelAniOver(b); }

    // Creation requests that arrived while the template was still loading (the manager
    // delivers them when the creation completes).
    std::vector<std::function<void(bool created)>> pendingOpens;
    bool loading = false;

protected:
    UIBase() = default;

    EUIType type = EUIType::None;
    std::string asset_name;
    engine::Ref<engine::SceneObject> root;
    engine::Ref<UIWidgetBinds> ui_binds;
    engine::Ref<engine::SceneObject> lib_mask;
    engine::Ref<UIConfig> config;
    EUIOpenType appear_type = EUIOpenType::None;

    // Runs a hook; an exception is logged and ends only that hook.
    void Guard(const char* step, const std::function<void()>& hook);

private:
    int lastSortingOrder = 0;
    engine::Ref<engine::Canvas> m_canvas;
    bool is_active = true;
    engine::Color mask_color{0, 0, 0, 0.92156863f};
    float light_intensity = 0.2f;
    bool is_creating_mask = false;
    bool will_show_mask = false;
    bool destroyed_ = false;
    std::vector<std::function<void()>> listenHandlers;
};

template <typename T>
T* UIBase::GetWidgetBinds() const {
    if (!ui_binds) engine::Log::Error("ui_binds 不能为空。");
    return dynamic_cast<T*>(ui_binds.get());
}

template <typename T>
class UIWidgetsBase : public UIBase {
public:
    T* binds() {
        if (!m_binds) m_binds = GetWidgetBinds<T>();
        return m_binds.get();
    }
    void SetBinds(T* b) { m_binds = b; }

    void DoBaseStart() override { throw std::logic_error("not implemented"); }
    void DoBaseUpdate(int) override { throw std::logic_error("not implemented"); }
    void DoBaseLateUpdate() override { throw std::logic_error("not implemented"); }
    void DoBaseClose() override { throw std::logic_error("not implemented"); }

protected:
    engine::Ref<T> m_binds;
};

// T: the concrete screen class; T2: its binds class. One live T per pair.
template <typename T, typename T2 = UIWidgetBinds>
class SingletonUI : public UIWidgetsBase<T2> {
public:
    static T* Instance() { return ms_instance.get(); }
    static std::shared_ptr<T> SharedInstance() { return ms_instance; }
    // Makes a new screen object the class's instance (the screen manager's constructor step).
    static std::shared_ptr<T> Construct() {
        static const bool once = (engine::Runtime::AddResetHook([] { ms_instance.reset(); }), true);
        (void)once;
        auto ui = std::make_shared<T>();
        ms_instance = ui;
        return ui;
    }
    void ClearInstance() override {
        if (ms_instance.get() == static_cast<T*>(this)) ms_instance.reset();
    }

    std::function<void()> actionClose;

    void DoBaseStart() override { DoStart(); }
    void DoBaseUpdate(int ms) override { DoUpdate(ms); }
    void DoBaseLateUpdate() override { DoLateUpdate(); }
    void DoBaseClose() override {}
    void DoBaseOpen(const UIArgs& args) override { DoOpen(args); }

    void Close() override {
        auto keep = this->shared_from_this();
        // Taken first: the release of a `clearAsset` screen empties the field.
        auto onClose = std::move(actionClose);
        actionClose = nullptr;
        this->Guard("DoClose", [this] { DoClose(); });
        UIBase::Close();
        ClearInstance();
        if (onClose) onClose();
    }
    void ForceClose() override {
        auto keep = this->shared_from_this();
        UIBase::ForceClose();
        ClearInstance();
    }
    void ReleaseReferences() override { actionClose = nullptr; }
    std::string ClassName() const override { return KStore::ShortTypeName<T>(); }

    // Every screen builds its view; the other hooks do nothing unless a screen needs them.
    virtual void DoStart() = 0;
    virtual void DoOpen(const UIArgs& /*args*/) {}
    virtual void DoUpdate(int /*_delta_time*/) {}
    virtual void DoLateUpdate() {}
    virtual void DoClose() {}
    virtual void DoPanelAniOver(bool /*_is_open*/) {}

private:
    static inline std::shared_ptr<T> ms_instance;
};
