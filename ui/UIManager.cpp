/*
 * Creates screens from templates under a shared UI root and keeps them in draw order until they
 * are removed. A request gets its template from the cache or the asset loader, CreateFromTemplate
 * instantiates and checks it, and Insert files the screen in ui_list and in the list of its layer.
 * Each change to those lists then renumbers the canvases, hides or resumes other screens and
 * chooses the one screen that shows the dim mask. ui_list is kept in sibling order by MaskUI, and
 * the searches for the top screen read it from the back. Hooks called on the way may open or close
 * screens, so many loops work on copies or hold shared pointers.
 */
#include "ui/UIManager.h"

#include <algorithm>

#include "core/AssetLoading.h"
#include "core/LayerDefine.h"
#include "core/MainLoading.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "ui/UIBindEffect.h"
#include "ui/UIExt.h"
#include "ui/UISorting.h"

ENGINE_REGISTER_COMPONENT(UIRoot);
ENGINE_REGISTER_COMPONENT(UIManager);

namespace {

constexpr const char* kRootName = "[UIRoot]";
// Canvases with an order above this value are left out of the automatic numbering.
constexpr int kKeepOrderAbove = 20000;

std::string MissingTemplate(const UIBase& ui) {
    return "通过id加载失败，新增UI请配置好EUIType作为资源id，请检查：ui=" + ui.ClassName() +
           ",id=" + std::to_string(static_cast<int>(ui.Type()));
}

int SiblingIndexOf(const UIBase& ui) {
    engine::SceneObject* root = ui.Root();
    // A screen without a root gets -1 and so sorts before every screen that has one.
    return root ? root->transform()->GetSiblingIndex() : -1;
}

void SortBySibling(std::vector<std::shared_ptr<UIBase>>& list) {
    // The stable sort keeps the existing order of screens with equal indexes, such as several
    // without a root.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return SiblingIndexOf(*a) < SiblingIndexOf(*b);
    });
}

void Erase(std::vector<std::shared_ptr<UIBase>>& list, UIBase* ui) {
    list.erase(std::remove_if(list.begin(), list.end(), [ui](const auto& p) { return p.get() == ui; }), list.end());
}

bool Contains(const std::vector<std::shared_ptr<UIBase>>& list, const UIBase* ui) {
    return std::any_of(list.begin(), list.end(), [ui](const auto& p) { return p.get() == ui; });
}

}  // namespace

// ---- UIRoot ----------------------------------------------------------------------------

void UIRoot::Awake() { engine::DontDestroyOnLoad(sceneObject()); }

void UIRoot::VisitFields(engine::FieldVisitor& v) {
    v.Field("ui_canvas_main_front", ui_canvas_main_front);
    v.Field("camera_canvas_main_front", camera_canvas_main_front);
    v.Field("canvas_main_front", canvas_main_front);
    v.Field("go_directional_light", go_directional_light);
    v.Field("ui_directional_light", ui_directional_light);
    v.Field("eventSystem", eventSystem);
    v.Field("UICanvas_black_side", UICanvas_black_side);
}

// ---- root ------------------------------------------------------------------------------

UIRoot* UIManager::Root() {
    // The root is made on first use, by look-up and then by creation. Both can fail, so callers
    // must handle null.
    if (!root && !FindUIRoot()) CreateUIRoot();
    return root.get();
}

bool UIManager::FindUIRoot() {
    engine::SceneObject* go = engine::SceneObject::Find(kRootName);
    if (!go) return false;
    root = go->GetComponent<UIRoot>();
    return static_cast<bool>(root);
}

void UIManager::CreateUIRoot() {
    engine::SceneObject* tpl = KStore::AssetLoading::LoadTemplate(kRootAssetId);
    if (!tpl) {
        engine::Log::Error("");
        return;
    }
    engine::SceneObject* go = engine::Instantiate(tpl);
    if (!go) {
        engine::Log::Error("");
        return;
    }
    // Named so that a later look-up finds it instead of making a second root.
    go->SetName(kRootName);
    go->transform()->SetPosition({0, 10000, 0});
    root = go->GetComponent<UIRoot>();
    if (!root) engine::Log::Error("");
}

engine::Camera* UIManager::UICamera_MainFront() {
    UIRoot* r = Root();
    return r ? r->camera_canvas_main_front.get() : nullptr;
}

engine::Light* UIManager::UIDirectionalLight() {
    UIRoot* r = Root();
    return r ? r->ui_directional_light.get() : nullptr;
}

engine::Canvas* UIManager::GetCanvasByDepth() {
    UIRoot* r = Root();
    return r ? r->canvas_main_front.get() : nullptr;
}

// ---- component steps -------------------------------------------------------------------

void UIManager::Start() {
    // The look-up runs first even when a root is already known, so a root present in the scene is
    // adopted rather than duplicated.
    if (!FindUIRoot() && !root) CreateUIRoot();
}

// Subscribed on creation, so a scene change before the first frame is not missed.
void UIManager::Awake() {
    if (!subscribed_) {
        sceneUnloaded_ = engine::SceneManager::sceneUnloaded().Add([this](engine::Scene) {
            CloseAllUI(UICloseType::StateTransform, nullptr);
            CloseCacheUI();
        });
        subscribed_ = true;
    }
}

void UIManager::OnDestroy() {
    // The handler captures this manager by raw pointer, so it must not stay subscribed after
    // destruction.
    if (subscribed_) engine::SceneManager::sceneUnloaded().Remove(sceneUnloaded_);
    subscribed_ = false;
}

void UIManager::Update() {
    // Pausing stops only this step; LateUpdate keeps running.
    if (isPause_) return;
    // The fraction is cut off: a frame of 0.0168 seconds is passed on as 16.
    int ms = static_cast<int>(engine::Time::deltaTime() * 1000);
    for (size_t i = 0; i < ui_list.size(); ++i) {
        // The copied pointer keeps the screen alive if its update closes it, and the index with a
        // fresh size check stays valid when the list grows or shrinks.
        std::shared_ptr<UIBase> ui = ui_list[i];
        ui->_DoUpdate(ms);
    }
}

void UIManager::LateUpdate() {
    for (size_t i = 0; i < ui_list.size(); ++i) {
        std::shared_ptr<UIBase> ui = ui_list[i];
        ui->_DoLateUpdate();
    }
}

// ---- templates -------------------------------------------------------------------------

engine::SceneObject* UIManager::GetCacheUI(const std::string& name) {
    for (auto& entry : ui_cache_list) {
        if (entry.asset && entry.asset->name() == name) {
            // A hit counts as use and protects the entry from the next eviction.
            entry.lastUseTime = engine::Time::time();
            return entry.asset.get();
        }
    }
    return nullptr;
}

// A screen without an asset name is cached under its type number, for example 100001 for Login.
// For a named screen -1 tells CachedTemplate to search by name.
int UIManager::CacheKeyId(const UIBase& ui) { return ui.AssetName().empty() ? static_cast<int>(ui.Type()) : -1; }

engine::SceneObject* UIManager::CachedTemplate(const UIBase& ui) {
    const int id = CacheKeyId(ui);
    if (id < 0) return GetCacheUI(ui.AssetName());
    for (auto& entry : ui_cache_list) {
        if (entry.asset && entry.assetId == id) {
            entry.lastUseTime = engine::Time::time();
            return entry.asset.get();
        }
    }
    return nullptr;
}

void UIManager::AddCacheUI(engine::SceneObject* asset, int assetId) {
    ui_cache_list.push_back({asset, assetId, engine::Time::time()});
    CheckCacheUI();
}

void UIManager::CheckCacheUI() {
    // Runs after each addition, so removing the single least recently used entry is enough to make
    // up for it. Among equal times the earliest entry in the list goes.
    if (static_cast<int>(ui_cache_list.size()) <= CACHE_UI_COUNT) return;
    auto oldest = std::min_element(ui_cache_list.begin(), ui_cache_list.end(),
                                   [](const CacheEntry& a, const CacheEntry& b) { return a.lastUseTime < b.lastUseTime; });
    ui_cache_list.erase(oldest);
}

engine::SceneObject* UIManager::GetUITemplate(UIBase* ui) {
    engine::SceneObject* asset = CachedTemplate(*ui);
    if (!asset) {
        // The load uses the type number even when the screen has an asset name; the name matters
        // only for the cache search.
        asset = KStore::AssetLoading::LoadTemplate(static_cast<int>(ui->Type()));
        if (!asset) {
            engine::Log::Error(MissingTemplate(*ui));
            return nullptr;
        }
        if (ui->dontDestroy) KStore::AssetLoading::KeepBundleAcrossScenes(static_cast<int>(ui->Type()));
    }
    if (!ui->noNeedCache) AddCacheUI(asset, CacheKeyId(*ui));
    return asset;
}

void UIManager::GetUITemplateAsync(const std::shared_ptr<UIBase>& ui,
                                   std::function<void(engine::SceneObject*)> callback) {
    if (engine::SceneObject* asset = CachedTemplate(*ui)) {
        if (!ui->noNeedCache) AddCacheUI(asset, CacheKeyId(*ui));
        // On a cache hit the callback runs before this method returns, so callers must have their
        // state ready before the call.
        callback(asset);
        return;
    }
    // The load may finish after this manager is gone. The callback is still called then, but the
    // cache is left alone; the captured shared pointer keeps the screen alive meanwhile.
    engine::Ref<UIManager> self(this);
    KStore::AssetLoading::LoadTemplateAsync(
        static_cast<int>(ui->Type()), [self, ui, callback = std::move(callback)](engine::SceneObject* asset) {
            if (!asset) {
                engine::Log::Error(MissingTemplate(*ui));
                callback(nullptr);
                return;
            }
            if (ui->dontDestroy) KStore::AssetLoading::KeepBundleAcrossScenes(static_cast<int>(ui->Type()));
            if (self && !ui->noNeedCache) self->AddCacheUI(asset, CacheKeyId(*ui));
            callback(asset);
        });
}

void UIManager::PreloadUIBundle(EUIType type) {
    // The result is not entered in the template cache here; the call only starts the load early.
    KStore::AssetLoading::LoadTemplateAsync(static_cast<int>(type), [](engine::SceneObject*) {});
}

// ---- creation --------------------------------------------------------------------------

std::shared_ptr<UIBase> UIManager::Shared(UIBase* ui) const {
    for (const auto& p : ui_list)
        if (p.get() == ui) return p;
    // A screen not yet listed is found through shared_from_this, which needs it to be owned by a
    // shared pointer already.
    return ui ? ui->shared_from_this() : nullptr;
}

void UIManager::Abandon(const std::shared_ptr<UIBase>& ui) {
    // Dropping the class's instance lets a later request construct a new screen instead of finding
    // the failed one.
    ui->ClearInstance();
    ui->is_close = true;
}

// Returns false at the first step that fails, before the screen has entered any list. The caller
// then has to abandon the screen object.
bool UIManager::CreateFromTemplate(const std::shared_ptr<UIBase>& ui, engine::SceneObject* tpl, const BindsFn& bindsOf) {
    if (!tpl) {
        engine::Log::Error(ui->ClassName() + " 界面模板不存在");
        return false;
    }
    UIRoot* r = Root();
    engine::SceneObject* front = r ? r->ui_canvas_main_front.get() : nullptr;
    if (!front) {
        engine::Log::Error("geSt ui canvas failed");
        return false;
    }
    engine::SceneObject* go = engine::Instantiate(tpl, front->transform(), false);
    if (!go) {
        engine::Log::Error("Instantiate ui failed");
        return false;
    }
    SetLayer(go);
    UIWidgetBinds* binds = bindsOf(go);
    UIUtility::ReferenceUIAndBinds(ui.get(), binds);
    if (!binds || !binds->Check()) {
        engine::Log::Error(go->name() + " - UIBinds检查不合格!");
        // The refused object is not left behind under the front canvas.
        engine::DestroyImmediate(go);
        return false;
    }
    // Taken before Insert, so this finds the previous top screen and not the new one. It only
    // receives the OnDisable hook here; its object is not switched off.
    UIBase* top = GetTopUIActivedWithDefault();
    if (top && ui->layer_order == UILayerOrder::Default) top->OnDisable();
    front->SetActive(true);
    go->transform()->SetParent(front->transform(), false);
    // A screen whose root keeps clear of the notch has anchors off the centre: it is placed
    // by its anchored position, which is its local position on a centred root.
    auto* rt = engine::RectTransform::Of(go->transform());
    if (rt) rt->SetAnchoredPosition3D({0, 0, 0});
    else go->transform()->SetLocalPosition({0, 0, 0});
    go->transform()->SetLocalScale({1, 1, 1});
    if (rt) rt->SetSizeDelta({1, 1});
    // The root must be bound before Insert, because numbering skips screens without a root and the
    // sibling sort would put them first.
    ui->BindToRoot(go);
    Insert(ui.get());
    return true;
}

void UIManager::InitUIAsyncBase(const std::shared_ptr<UIBase>& ui, BindsFn bindsOf, std::function<void(bool)> done) {
    ui->loading = true;
    if (ui->needShowLoading) {
        // Registered before the template is requested, since a cached template completes the
        // request at once and the completion looks for this entry to hide the overlay.
        loading_list.insert(ui.get());
        if (MainLoading* overlay = MainLoading::Instance()) overlay->ShowLoading(ui->AssetName(), "", false);
    }
    engine::Ref<UIManager> self(this);
    GetUITemplateAsync(ui, [self, ui, bindsOf = std::move(bindsOf), done = std::move(done)](engine::SceneObject* tpl) {
        ui->loading = false;
        bool created = false;
        if (self) {
            if (self->loading_list.erase(ui.get()))
                if (MainLoading* overlay = MainLoading::Instance()) overlay->HideLoading(ui->AssetName());
            created = self->CreateFromTemplate(ui, tpl, bindsOf);
        }
        // Done before the callbacks, so they already see a failed screen as closed.
        if (!created) Abandon(ui);
        // The waiting requests are moved out first, so a callback that adds another cannot disturb
        // the loop. The original requester is told first, then the others in order of arrival.
        auto pending = std::move(ui->pendingOpens);
        ui->pendingOpens.clear();
        done(created);
        for (auto& p : pending) p(created);
    });
}

// ---- lists, bands, masks ---------------------------------------------------------------

std::vector<std::shared_ptr<UIBase>>* UIManager::GetLayerUIList(UILayerOrder layer) {
    switch (layer) {
        case UILayerOrder::Bottom: return &ui_bottom_list;
        case UILayerOrder::Default: return &ui_default_list;
        case UILayerOrder::Message: return &ui_message_list;
        case UILayerOrder::Notice: return &ui_notice_list;
    }
    return nullptr;
}

void UIManager::Insert(UIBase* ui) {
    std::shared_ptr<UIBase> p = Shared(ui);
    ui_list.push_back(p);
    if (auto* list = GetLayerUIList(ui->layer_order)) {
        list->push_back(p);
        ResetCanvasOrder(list, ui->layer_order);
    }
    // Hiding comes before the mask choice, because MaskUI considers only visible screens.
    HideOtherUI(ui);
    MaskUI();
}

// Gives each screen of a layer its own block of 100 orders. In the Default layer the first
// screen's canvases with orders 0 and 5 become 4000 and 4005, and the second screen's start at
// 4100. Running it again gives the same result, since 4105 leaves 5 again.
void UIManager::ResetCanvasOrder(std::vector<std::shared_ptr<UIBase>>* list, UILayerOrder layer) {
    if (!list) return;
    int order = static_cast<int>(layer);
    auto copy = *list;  // hooks may open or close screens
    for (const auto& ui : copy) {
        engine::SceneObject* go = ui ? ui->Root() : nullptr;
        // A closing or rootless screen uses up no block, so the screens after it move down.
        if (!go || ui->is_close) continue;
        if (!ui->noneedAutoSorting) {
            for (engine::Canvas* c : go->GetComponentsInChildren<engine::Canvas>(true)) {
                if (c->sortingOrder() > kKeepOrderAbove) continue;
                c->SetOverrideSorting(true);
                // Its offset is its current order's remainder of 100 (toward zero).
                c->SetSortingOrder(order + c->sortingOrder() % 100);
            }
        }
        // Effects and renderers follow after the canvases because their order is derived from the
        // canvas order just set. This also happens for screens that opt out of canvas sorting.
        for (UIEffect* e : go->GetComponentsInChildren<UIEffect>(true))
            if (e->effect_show_type != UIEffect::ShowType::Other && !e->IsInit()) e->SetInit();
        if (engine::Canvas* c = ui->canvas())
            for (UIRendererOrder* r : go->GetComponentsInChildren<UIRendererOrder>(true))
                r->UpdateOrderInLayer(c->sortingOrder());
        for (UIBindEffect* b : go->GetComponentsInChildren<UIBindEffect>(true)) b->ResortOrder();
        ui->OnSortingChange();
        // Opted-out screens take a block too. The Message layer starts at 8000, so its eleventh
        // screen would reach 9000, where Notice begins.
        order = (order / 100) * 100 + 100;
    }
}

void UIManager::HideOtherUI(UIBase* ui) {
    std::shared_ptr<UIBase> p = Shared(ui);
    // A filled stack means that a screen is currently hiding others. A newcomer that does not
    // ignore the stack is therefore hidden too and waits with them.
    if (!stack_ui_list.empty() && !ui->ignoreStack) {
        ui->SetActive(false);
        stack_ui_list.push_back(p);
    }
    if (!ui->hideOther) return;
    // This second list holds the screens that hide others; they are exempt from being hidden by
    // the loop below.
    if (!Contains(ex_stack_ui_list, ui)) ex_stack_ui_list.push_back(p);
    auto copy = ui_list;
    for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
        UIBase* other = it->get();
        // Screens that are already inactive are not recorded, so this screen's closing does not
        // switch on something that was off for another reason.
        if (other == ui || Contains(ex_stack_ui_list, other) || !other->IsActive()) continue;
        other->SetActive(false);
        stack_ui_list.push_back(*it);
    }
}

void UIManager::ResumeAllUI() {
    // While another hiding screen remains, only the latest of those is brought back, and the
    // ordinary hidden screens keep waiting.
    if (!ex_stack_ui_list.empty()) {
        std::shared_ptr<UIBase> last = ex_stack_ui_list.back();
        if (!last->is_close && !last->IsActive()) last->SetActive(true);
        Erase(ex_stack_ui_list, last.get());
        return;
    }
    // Hiding stacked the screens from top to bottom, so walking backwards restores them from the
    // bottom up. If C hid A and B, the stack is B, A and they return as A, B.
    auto copy = stack_ui_list;
    for (auto it = copy.rbegin(); it != copy.rend(); ++it)
        if (!(*it)->is_close && !(*it)->IsActive()) (*it)->SetActive(true);
    stack_ui_list.clear();
}

void UIManager::MaskUI() {
    // Other methods rely on this sort: after it, the back of ui_list is the screen drawn last
    // among its siblings.
    SortBySibling(ui_list);
    bool shown = false;
    for (auto it = ui_list.rbegin(); it != ui_list.rend(); ++it) {
        UIBase* ui = it->get();
        // Only the topmost visible screen that wants a mask gets it; every other screen is told to
        // drop its own, so masks never add up.
        bool mask = !shown && ui->Visible() && ui->needMask;
        if (mask) shown = true;
        ui->SetMaskEffect(mask);
    }
}

void UIManager::RemoveUIFromLayer(UIBase* ui) {
    auto* own = GetLayerUIList(ui->layer_order);
    if (!own) return;
    if (Contains(*own, ui)) {
        Erase(*own, ui);
        ResetCanvasOrder(own, ui->layer_order);
        return;
    }
    // The layer of a screen is a public field and may have changed since it was inserted, so the
    // other lists are searched when its own does not hold it.
    for (UILayerOrder layer : {UILayerOrder::Bottom, UILayerOrder::Default, UILayerOrder::Message, UILayerOrder::Notice}) {
        auto* list = GetLayerUIList(layer);
        if (Contains(*list, ui)) {
            Erase(*list, ui);
            ResetCanvasOrder(list, layer);
            return;
        }
    }
    ResetCanvasOrder(own, ui->layer_order);
}

void UIManager::Remove(UIBase* ui) {
    // The lists may hold the last references, and the screen is still read after it has been
    // erased from them.
    std::shared_ptr<UIBase> keep = Shared(ui);
    Erase(ui_list, ui);
    RemoveUIFromLayer(ui);
    Erase(stack_ui_list, ui);
    Erase(ex_stack_ui_list, ui);
    // Must follow the erasures, otherwise the removed screen could itself be picked as the one to
    // bring back.
    if (ui->hideOther) ResumeAllUI();
    MaskUI();
}

void UIManager::AdjustUIByCanvasOrder(UILayerOrder layer) {
    auto* list = GetLayerUIList(layer);
    if (!list) return;
    SortBySibling(*list);
    ResetCanvasOrder(list, layer);
}

void UIManager::AdjustAllUI(bool is_add_remove_ui) {
    MaskUI();
    // With the flag set only the mask is updated; otherwise each layer is also sorted by sibling
    // index and renumbered.
    if (is_add_remove_ui) return;
    for (UILayerOrder layer : {UILayerOrder::Bottom, UILayerOrder::Default, UILayerOrder::Message, UILayerOrder::Notice})
        AdjustUIByCanvasOrder(layer);
}

// ---- closing and queries ---------------------------------------------------------------

void UIManager::CloseUI(EUIType type) {
    // The temporary shared pointer keeps the screen alive until its Close has returned.
    if (UIBase* ui = GetUIByType(type)) Shared(ui)->Close();
}

void UIManager::CloseTopUI() {
    // Takes the last screen in the list even if it is inactive, unlike GetTopUI.
    if (!ui_list.empty()) std::shared_ptr<UIBase>(ui_list.back())->Close();
}

void UIManager::CloseAllUI(UICloseType type, const std::vector<EUIType>* ex_list) {
    for (int i = static_cast<int>(ui_list.size()) - 1; i >= 0; --i) {
        // Closing one screen can remove several, so the index is checked against the current size
        // before each access.
        if (i >= static_cast<int>(ui_list.size())) continue;
        std::shared_ptr<UIBase> ui = ui_list[static_cast<size_t>(i)];
        // StateTransform spares the dontDestroy screens, Normal spares the main screens as well,
        // and any other type selects everything. The exception list then takes out further types.
        bool selected = type == UICloseType::StateTransform ? !ui->dontDestroy
                        : type == UICloseType::Normal       ? !ui->isMain && !ui->dontDestroy
                                                            : true;
        if (selected && ex_list && std::find(ex_list->begin(), ex_list->end(), ui->Type()) != ex_list->end())
            selected = false;
        // For a SingletonUI screen the forced close does not call actionClose, which its ordinary
        // Close does.
        if (selected) ui->ForceClose();
    }
}

UIBase* UIManager::GetUIByType(EUIType type) const {
    for (const auto& ui : ui_list)
        if (ui->Type() == type) return ui.get();
    return nullptr;
}

UIBase* UIManager::GetTopUI() const {
    for (auto it = ui_list.rbegin(); it != ui_list.rend(); ++it)
        if ((*it)->IsActive()) return it->get();
    return nullptr;
}

UIBase* UIManager::GetTopUIActived() const {
    for (auto it = ui_list.rbegin(); it != ui_list.rend(); ++it) {
        UIWidgetBinds* b = (*it)->GetWidgetBinds();
        // Judges by the enabled state of the binds component in the scene, whereas GetTopUI reads
        // the screen's own flag.
        if (b && b->isActiveAndEnabled()) return it->get();
    }
    return nullptr;
}

UIBase* UIManager::GetTopUIActivedWithDefault() const {
    for (auto it = ui_list.rbegin(); it != ui_list.rend(); ++it) {
        if ((*it)->layer_order != UILayerOrder::Default) continue;
        UIWidgetBinds* b = (*it)->GetWidgetBinds();
        if (b && b->isActiveAndEnabled()) return it->get();
    }
    return nullptr;
}

engine::Light* UIManager::OpenDirectionalLight(float intensity) {
    UIRoot* r = Root();
    if (r && r->go_directional_light && !r->go_directional_light->activeSelf()) {
        // The intensity is applied only when the light goes on. If a first screen opens it with
        // 0.2 and a second asks for 0.5, it stays at 0.2.
        if (r->ui_directional_light) r->ui_directional_light->SetIntensity(intensity);
        r->go_directional_light->SetActive(true);
    }
    ++directional_light_ref;
    return r ? r->ui_directional_light.get() : nullptr;
}

void UIManager::CloseDirectionalLight() {
    // The light goes off with the last user. The count is reset to 0 below so that a surplus close
    // cannot cancel a later open.
    if (--directional_light_ref > 0) return;
    directional_light_ref = 0;
    UIRoot* r = Root();
    if (r && r->go_directional_light) r->go_directional_light->SetActive(false);
}

void UIManager::ChangeLayerAndParent(engine::SceneObject* go) {
    engine::Camera* camera = UICamera_MainFront();
    if (!go || !camera) return;
    // An object already under the camera is left alone, including its layers.
    if (go->transform()->parent() != camera->transform()) {
        go->transform()->SetParent(camera->transform(), false);
        SetLayer(go);
    }
}

void UIManager::SetLayer(engine::SceneObject* go) {
    UIExt::SetLayerRecursively(go, KStore::LayerDefine::UI_Depth_MainFront, false);
}
