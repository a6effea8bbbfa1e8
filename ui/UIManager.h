#pragma once
// The screen manager: opens, layers, updates and closes every screen. Each open screen
// belongs to one of four layers and owns a band of 100 canvas sorting orders in it; a
// hide-other screen hides the screens behind it; the frontmost visible screen that wants a
// dim mask shows it; templates are kept in a 5-entry cache (least recently used out).
#include <functional>
#include <memory>
#include <set>
#include <type_traits>
#include <vector>

#include "core/SingletonComponent.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "ui/UIBase.h"

namespace engine {
class Camera;
class Canvas;
class EventSystem;
class Light;
}  // namespace engine

class UIRoot : public engine::Behaviour {
public:
    engine::Ref<engine::SceneObject> ui_canvas_main_front;
    engine::Ref<engine::Camera> camera_canvas_main_front;
    engine::Ref<engine::Canvas> canvas_main_front;
    engine::Ref<engine::SceneObject> go_directional_light;
    engine::Ref<engine::Light> ui_directional_light;
    engine::Ref<engine::EventSystem> eventSystem;
    engine::Ref<engine::SceneObject> UICanvas_black_side;

    engine::SceneObject* GetCanvas() const { return ui_canvas_main_front.get(); }
    engine::Canvas* GetCanvasComponent() const { return canvas_main_front.get(); }
    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class UIManager : public SingletonComponent<UIManager> {
public:
    enum class UICloseType { Normal = 0, StateTransform = 1, ForceClose = 2 };
    using UILayerOrder = UIBase::UILayerOrder;
    static constexpr int CACHE_UI_COUNT = 5;
    static constexpr int kRootAssetId = 101;
    static constexpr int kMaskAssetId = 102;

    struct CacheEntry {
        engine::Ref<engine::SceneObject> asset;
        int assetId = -1;
        float lastUseTime = 0;
    };

    // ---- opening ----------------------------------------------------------------------
    // The callback receives the open screen, or none when it could not be created. A second
    // open of a class whose template is still loading is delivered when the first completes.
    template <typename T1, typename T2 = UIWidgetBinds>
    void OpenUIAsync(std::function<void(T1*)> callback = nullptr, UIArgs args = {});
    // The open screen, or none (missing template, failed creation, or still loading).
    template <typename T1, typename T2 = UIWidgetBinds>
    T1* OpenUI(UIArgs args = {});
    template <typename T1, typename T2 = UIWidgetBinds>
    T1* InstanceUI();
    template <typename T1, typename T2 = UIWidgetBinds>
    void InstanceUIAsync(std::function<void(T1*)> callback);
    template <typename T1, typename T2 = UIWidgetBinds>
    void* AsyncCreateUI(const std::string& /*subType*/) {
        return nullptr;
    }
    template <typename T>
    void PreloadUI();
    void PreloadUIBundle(EUIType type);

    // ---- templates --------------------------------------------------------------------
    engine::SceneObject* GetUITemplate(UIBase* ui);
    void GetUITemplateAsync(const std::shared_ptr<UIBase>& ui, std::function<void(engine::SceneObject*)> callback);
    engine::SceneObject* GetCacheUI(const std::string& name);
    // `assetId` keys a screen without a template name (loaded by its screen id).
    void AddCacheUI(engine::SceneObject* asset, int assetId = -1);
    void CheckCacheUI();
    void CloseCacheUI() { ui_cache_list.clear(); }
    const std::vector<CacheEntry>& CacheList() const { return ui_cache_list; }

    // ---- lists, bands, masks ----------------------------------------------------------
    void Insert(UIBase* ui);
    void Remove(UIBase* ui);
    void RemoveUIFromLayer(UIBase* ui);
    void HideOtherUI(UIBase* ui);
    void ResumeAllUI();
    void MaskUI();
    void ResetCanvasOrder(std::vector<std::shared_ptr<UIBase>>* list, UILayerOrder layer);
    void AdjustUIByCanvasOrder(UILayerOrder layer);
    void AdjustAllUI(bool is_add_remove_ui);
    std::vector<std::shared_ptr<UIBase>>* GetLayerUIList(UILayerOrder layer);
    const std::vector<std::shared_ptr<UIBase>>& UIList() const { return ui_list; }
    const std::vector<std::shared_ptr<UIBase>>& StackList() const { return stack_ui_list; }

    // ---- closing and queries ----------------------------------------------------------
    void CloseUI(EUIType type);
    void CloseTopUI();
    void CloseAllUI(UICloseType type, const std::vector<EUIType>* ex_list = nullptr);
    UIBase* GetUIByType(EUIType type) const;
    bool IsHasUI(EUIType type) const { return GetUIByType(type) != nullptr; }
    UIBase* GetTopUI() const;
    UIBase* GetTopUIActived() const;
    UIBase* GetTopUIActivedWithDefault() const;

    UIRoot* Root();
    engine::Camera* UICamera_MainFront();
    engine::Light* UIDirectionalLight();
    engine::Canvas* GetCanvasByDepth();
    engine::Light* OpenDirectionalLight(float intensity);
    void CloseDirectionalLight();
    void ChangeLayerAndParent(engine::SceneObject* go);
    void SetLayer(engine::SceneObject* go);
    bool IsPause() const { return isPause_; }
    void SetPause(bool isPause) { isPause_ = isPause; }
    bool FindUIRoot();
    void CreateUIRoot();

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    using BindsFn = std::function<UIWidgetBinds*(engine::SceneObject*)>;
    template <typename T2>
    static BindsFn BindsOf() {
        return [](engine::SceneObject* go) -> UIWidgetBinds* {
            if (auto* b = go->GetComponent<T2>()) return b;
            return go->AddComponent<T2>();
        };
    }
    // Steps of the creation from a template; false (logged, the orphan object destroyed)
    // on failure.
    bool CreateFromTemplate(const std::shared_ptr<UIBase>& ui, engine::SceneObject* tpl, const BindsFn& binds);
    // The asynchronous creation: `done` is told whether the screen was created; requests
    // queued on the screen meanwhile are answered after it.
    void InitUIAsyncBase(const std::shared_ptr<UIBase>& ui, BindsFn binds, std::function<void(bool)> done);
    // A failed creation: the class instance is forgotten.
    static void Abandon(const std::shared_ptr<UIBase>& ui);
    static void Reopen(UIBase* ui, const UIArgs& args) {
        ui->SetActive(true);
        ui->DoBaseOpen(args);
        ui->OnOpen();
    }
    std::shared_ptr<UIBase> Shared(UIBase* ui) const;

    engine::Ref<UIRoot> root;
    std::vector<std::shared_ptr<UIBase>> ui_list;
    std::vector<std::shared_ptr<UIBase>> stack_ui_list;
    std::vector<std::shared_ptr<UIBase>> ex_stack_ui_list;
    std::vector<std::shared_ptr<UIBase>> ui_bottom_list, ui_default_list, ui_message_list, ui_notice_list;
    std::vector<CacheEntry> ui_cache_list;
    // The cached template of a screen: by its template name, or by its id when it has none.
    engine::SceneObject* CachedTemplate(const UIBase& ui);
    static int CacheKeyId(const UIBase& ui);
    int directional_light_ref = 0;
    std::set<UIBase*> loading_list;
    bool isPause_ = false;
    engine::EventHandle sceneUnloaded_{};
    bool subscribed_ = false;
};

// ---- templates -------------------------------------------------------------------------

template <typename T1, typename T2>
void UIManager::OpenUIAsync(std::function<void(T1*)> callback, UIArgs args) {
    static_assert(std::is_base_of_v<SingletonUI<T1, T2>, T1>, "a screen class derives from SingletonUI<T1, T2>");
    if (auto inst = SingletonUI<T1, T2>::SharedInstance()) {
        if (inst->loading) {
            std::weak_ptr<T1> weak = inst;
            inst->pendingOpens.push_back([weak, callback, args](bool created) {
                auto ui = weak.lock();
                if (created && ui && !ui->is_close) {
                    Reopen(ui.get(), args);
                    if (callback) callback(ui.get());
                } else if (callback) {
                    callback(nullptr);
                }
            });
            return;
        }
        Reopen(inst.get(), args);
        if (callback) callback(inst.get());
        return;
    }
    std::shared_ptr<T1> ui = SingletonUI<T1, T2>::Construct();
    InitUIAsyncBase(ui, BindsOf<T2>(), [ui, callback, args](bool created) {
        if (!created) {
            if (callback) callback(nullptr);
            return;
        }
        Reopen(ui.get(), args);
        if (callback) callback(ui.get());
    });
}

template <typename T1, typename T2>
T1* UIManager::OpenUI(UIArgs args) {
    if (auto inst = SingletonUI<T1, T2>::SharedInstance()) {
        if (inst->loading) {
            engine::Log::Warning(inst->ClassName() + " is still loading; the synchronous open is ignored");
            return nullptr;
        }
        Reopen(inst.get(), args);
        return inst.get();
    }
    T1* ui = InstanceUI<T1, T2>();
    if (!ui) return nullptr;
    Reopen(ui, args);
    return ui;
}

template <typename T1, typename T2>
T1* UIManager::InstanceUI() {
    static_assert(std::is_base_of_v<SingletonUI<T1, T2>, T1>, "a screen class derives from SingletonUI<T1, T2>");
    std::shared_ptr<T1> ui = SingletonUI<T1, T2>::Construct();
    engine::SceneObject* tpl = GetUITemplate(ui.get());
    if (!CreateFromTemplate(ui, tpl, BindsOf<T2>())) {
        Abandon(ui);
        return nullptr;
    }
    return ui.get();
}

template <typename T1, typename T2>
void UIManager::InstanceUIAsync(std::function<void(T1*)> callback) {
    std::shared_ptr<T1> ui = SingletonUI<T1, T2>::Construct();
    InitUIAsyncBase(ui, BindsOf<T2>(), [ui, callback](bool created) {
        if (callback) callback(created ? ui.get() : nullptr);
    });
}

template <typename T>
void UIManager::PreloadUI() {
    if (SingletonUI<T, UIWidgetBinds>::SharedInstance()) return;
    InstanceUIAsync<T, UIWidgetBinds>([](T* ui) {
        if (ui) ui->SetActive(false);
    });
}
