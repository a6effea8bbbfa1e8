/*
 * Runs the life of one screen, from binding it to its root object to taking it down again.
 * BindToRoot copies the settings found on the root, starts loading the mask, calls the subclass
 * hooks and then hides the screens beneath a full-screen one. Close runs this backward: hooks and
 * listeners go first, then the manager entry, then the covered screens return, and DoDestroy ends
 * it at once or after the closing animation. Screens must be owned by a shared_ptr, since Close
 * takes a strong reference to itself and the callbacks hold weak ones.
 */
#include "ui/UIBase.h"

#include <exception>

#include "core/AssetLoading.h"
#include "core/Util.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "ui/UISorting.h"
#include "ui/UIConfig.h"
#include "ui/UIManager.h"

ENGINE_REGISTER_COMPONENT(UIConfig);

void UIConfig::VisitFields(engine::FieldVisitor& v) {
    v.Field("appear_type", appear_type);
    v.Field("isMain", isMain);
    v.Field("dontDestroy", dontDestroy);
    v.Field("clearAsset", clearAsset);
    v.Field("needMask", needMask);
    v.Field("noNeedCache", noNeedCache);
    v.Field("needMaskClose", needMaskClose);
    v.Field("animationRoot", animationRoot);
    v.Field("openAnimated", openAnimated);
    v.Field("closeAnimated", closeAnimated);
    v.Field("ignoreStack", ignoreStack);
    v.Field("hideOther", hideOther);
    v.Field("needDirectionalLight", needDirectionalLight);
    v.Field("fullFillScreen", fullFillScreen);
    v.Field("enableCameraRayCheck", enableCameraRayCheck);
    v.Field("needShowLoading", needShowLoading);
}

UIBase::~UIBase() = default;

// Logs whatever a hook throws and returns normally, so one failing hook cannot stop the rest of
// the teardown in Close.
void UIBase::Guard(const char* step, const std::function<void()>& hook) {
    try {
        hook();
    } catch (const std::exception& e) {
        engine::Log::Error(ClassName() + "." + step + ": " + e.what());
    } catch (...) {
        engine::Log::Error(ClassName() + "." + step + " failed");
    }
}

// Looks only at the root's own active flag, so a screen under an inactive parent still counts as
// visible. It turns false as soon as Close begins, even while the closing animation is showing.
bool UIBase::Visible() const { return created && root && root->activeSelf(); }

engine::Canvas* UIBase::canvas() const { return ui_binds ? ui_binds->GetComponent<engine::Canvas>() : nullptr; }

void UIBase::BindToRoot(engine::SceneObject* go) {
    root = go;
    Init();
}

// The settings must be read first, because the mask and light steps depend on them. The
// full-screen and light checks come after DoBaseStart, so a value a subclass sets there still
// counts, while the mask has been decided by then.
void UIBase::Init() {
    created = true;
    SetUIConfig();
    InitMaskEffect();
    DoBaseStart();
    OnEventListen();
    InitFullScreenProcess();
    if (needDirectionalLight) UIManager::Instance()->OpenDirectionalLight(light_intensity);
}

void UIBase::SetUIConfig() {
    config = root ? root->GetComponent<UIConfig>() : nullptr;
    // Without the component, the values set by the class itself stay in force.
    if (!config) return;
    appear_type = config->appear_type;
    isMain = config->isMain;
    dontDestroy = config->dontDestroy;
    clearAsset = config->clearAsset;
    needMask = config->needMask;
    noNeedCache = config->noNeedCache;
    needMaskClose = config->needMaskClose;
    openAnimated = config->openAnimated;
    closeAnimated = config->closeAnimated;
    ignoreStack = config->ignoreStack;
    hideOther = config->hideOther;
    needDirectionalLight = config->needDirectionalLight;
    fullFillScreen = config->fullFillScreen;
    needShowLoading = config->needShowLoading;
}

void UIBase::InitMaskEffect() {
    // Stops a second load from starting while one is pending, which would leave two masks.
    if (!needMask || is_creating_mask) return;
    is_creating_mask = true;
    std::weak_ptr<UIBase> weak = weak_from_this();
    KStore::AssetLoading::LoadTemplateAsync(UIManager::kMaskAssetId, [weak](engine::SceneObject* tpl) {
        auto self = weak.lock();
        if (!self) return;
        // Cleared before the checks that may give up, so a later call can try again after a failed
        // load.
        self->is_creating_mask = false;
        if (!tpl || !self->root) return;
        engine::SceneObject* mask = engine::Instantiate(tpl, self->root->transform(), false);
        if (!mask) return;
        self->lib_mask = mask;
        mask->transform()->SetAsFirstSibling();
        if (auto* rt = engine::RectTransform::Of(mask->transform())) rt->SetSizeDelta({0, 0});
        mask->transform()->SetLocalPosition({0, 0, -2});
        mask->transform()->SetLocalScale({2, 2, 2});
        // Applies the visibility that was requested while the mask was still loading.
        self->SetMaskEffect(self->will_show_mask);
        if (self->needMaskClose) {
            if (auto* button = mask->GetComponent<engine::Button>()) {
                // The handler must not own the screen, or a screen that stores the handler's undo
                // could keep itself alive.
                std::weak_ptr<UIBase> w = self;
                self->ListenWidgetEvent(button->onClick, [w] {
                    if (auto s = w.lock()) s->Close();
                });
            }
        }
    });
}

void UIBase::SetMaskEffect(bool mask) {
    // Until the mask exists the request is only remembered. SetMaskEffect(true) during loading
    // stores true, and the load callback then shows the mask.
    if (!lib_mask) {
        will_show_mask = mask;
        return;
    }
    lib_mask->SetActive(mask);
    if (mask)
        if (auto* image = lib_mask->GetComponent<engine::Image>()) image->SetColor(mask_color);
}

void UIBase::InitFullScreenProcess() {
    if (ui_binds) {
        m_canvas = ComponentHostExtendtions::GetOrAddComponent<engine::Canvas>(ui_binds.get());
        ComponentHostExtendtions::GetOrAddComponent<engine::GraphicRaycaster>(ui_binds.get());
    }
    if (!fullFillScreen) return;
    engine::Log::Error(ClassName());
    for (const auto& other : UIManager::Instance()->UIList()) {
        EUIType t = other->Type();
        if (t == EUIType::Tips || t == EUIType::MessageBox || t == EUIType::TwiceConfirm) continue;
        // Only the canvas is switched off. The root stays active, so Visible() remains true for
        // the covered screen and its OnDisable is not called. Close turns the canvases on again.
        if (engine::Canvas* c = other->canvas(); c && c->enabled()) c->SetEnabled(false);
    }
}

// Sets the root before calling the hook, so OnEnable finds the objects active. The hook runs on
// every call, even if the value has not changed.
void UIBase::SetActive(bool value) {
    if (lib_mask)
        lib_mask->SetActive(value);
    else
        will_show_mask = value;
    is_active = value;
    if (root) root->SetActive(value);
    if (value)
        OnEnable();
    else
        OnDisable();
}

// DoBasePanelAniOver(true) follows only when openAnimated is set. With appear type None there is
// nothing to wait for and it is called immediately.
void UIBase::OnOpen() {
    if (!openAnimated) return;
    std::weak_ptr<UIBase> weak = weak_from_this();
    PlayUIAniEffect(true, [weak] {
        if (auto s = weak.lock()) s->DoBasePanelAniOver(true);
    });
}

void UIBase::PlayUIAniEffect(bool open, std::function<void()> action) {
    if (appear_type == EUIOpenType::None) {
        if (action) action();
        return;
    }
    engine::Transform* t = config && config->animationRoot ? config->animationRoot.get()
                                                           : (root ? root->transform() : nullptr);
    UIUtility::OpenUI(t, appear_type, open, std::move(action), 0.3f, 0.2f, 1);
}

void UIBase::_DoUpdate(int ms) {
    if (root && Visible()) DoBaseUpdate(ms);
}

void UIBase::_DoLateUpdate() {
    if (root && Visible()) DoBaseLateUpdate();
}

// Records the canvas's order, then hands each sorter this root before it works out its order anew.
void UIBase::OnSortingChange() {
    if (m_canvas) lastSortingOrder = m_canvas->sortingOrder();
    if (!root) return;
    for (UICanvasSorder* sorter : root->GetComponentsInChildren<UICanvasSorder>(true)) {
        sorter->SetCanvasTransform(root->transform());
        sorter->ChangeSortingOrder();
    }
}

void UIBase::Close() {
    // Removing the screen from the manager may release the last other owner, so this reference
    // keeps the object alive until the function returns.
    auto keep = shared_from_this();
    created = false;
    is_active = false;
    is_close = true;
    UIManager* manager = UIManager::Instance();
    if (!root) {
        // Nothing left to tear down, but the manager must not keep a dead screen listed.
        if (manager) manager->Remove(this);
        return;
    }
    Guard("DoBaseClose", [this] { DoBaseClose(); });
    for (auto& undo : listenHandlers)
        if (undo) Guard("undo", undo);
    Guard("OnRemoveEventListen", [this] { OnRemoveEventListen(); });
    // Done before the walk below, so that the walk does not meet the closing screen itself.
    if (manager) manager->Remove(this);
    if (fullFillScreen && manager) {
        const auto& list = manager->UIList();
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (UIWidgetBinds* b = (*it)->GetWidgetBinds()) {
                if (auto* c = b->GetComponent<engine::Canvas>(); c && !c->enabled()) c->SetEnabled(true);
                if (auto* r = b->GetComponent<engine::GraphicRaycaster>(); r && !r->enabled()) r->SetEnabled(true);
            }
            // Going from the end of the list, screens are shown again up to and including the next
            // full-screen one, which covers the rest. With A, full-screen B and C left in the
            // list, C and B return and A stays hidden.
            if ((*it)->fullFillScreen) break;
        }
    }
    if (lib_mask)
        lib_mask->SetActive(false);
    else
        will_show_mask = false;
    if (needDirectionalLight && manager) manager->CloseDirectionalLight();
    if (closeAnimated) {
        std::weak_ptr<UIBase> weak = keep;
        PlayUIAniEffect(false, [weak] {
            if (auto s = weak.lock()) {
                s->DoBasePanelAniOver(false);
                s->DoDestroy();
            }
        });
    } else {
        DoDestroy();
    }
}

void UIBase::DoDestroy() {
    // The closing animation and ForceClose may both get here, and only the first call does the
    // work.
    if (destroyed_) return;
    destroyed_ = true;
    SetActive(false);
    if (root) engine::Destroy(root.get());
    // The screen now on top gets its OnEnable hook, though its own active state did not change, so
    // it can refresh itself.
    if (UIManager* manager = UIManager::Instance())
        if (UIBase* top = manager->GetTopUIActivedWithDefault()) top->OnEnable();
    if (clearAsset) UIUtility::ReleaseUIResource(this);
}

// Does not wait for a closing animation. If that animation ends later, its DoDestroy call returns
// at once. The reference is needed here as well, because the one inside Close ends with Close.
void UIBase::ForceClose() {
    auto keep = shared_from_this();
    Close();
    DoDestroy();
}

void UIBase::SetParent(engine::Transform* parentNode, bool fullStretch) {
    if (!root) return;
    root->transform()->SetParent(parentNode, false);
    // Zero offsets make the root fill its parent only if its anchors are stretched; the anchors
    // are not changed here.
    if (fullStretch)
        if (auto* rt = engine::RectTransform::Of(root->transform())) {
            rt->SetOffsetMin({0, 0});
            rt->SetOffsetMax({0, 0});
        }
}

// Stores the undo that the subscription returns, and Close runs all of them. A listener added to a
// widget without this or ListenPointerEvent is not removed by Close.
void UIBase::ListenWidgetEvent(engine::Event<>& e, std::function<void()> action) {
    listenHandlers.push_back(EventUtil::ListenWidgetEvent(e, std::move(action)));
}

void UIBase::ListenPointerEvent(engine::SceneObject* go, EventUtil::PointerEvent kind,
                                EventUtil::PointerCallback action) {
    listenHandlers.push_back(EventUtil::ListenPointerEvent(go, kind, std::move(action)));
}
