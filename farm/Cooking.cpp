/*
 * Moves the player between the cooking main screen and an exit screen that names the finished
 * dish. The root component loads the main scene, opens the main screen when that scene arrives and
 * ticks the shared services. Dish buttons either hide the main screen, which a polling component
 * answers by opening the exit screen, or close it and load another scene. Leaving the exit screen
 * shows the hidden main screen again or opens a new one. The last part edits the shared daily task
 * list by id.
 */
#include "farm/Cooking.h"

#include <algorithm>

#include "core/StateManager.h"
#include "engine/Application.h"
#include "engine/Dispatcher.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "farm/GameInputManager.h"
#include "match/MatchPopups.h"
#include "sdk/AntiAddiction.h"
#include "sdk/KeltoPentaroChina.h"
#include "ui/UIManager.h"

ENGINE_REGISTER_COMPONENT(DeliciousFoodManager);
ENGINE_REGISTER_COMPONENT(FoodStartManager);
ENGINE_REGISTER_COMPONENT(LuoshifenOpener);
ENGINE_REGISTER_COMPONENT(DishScreenStandIn);

// ---- the cooking root ------------------------------------------------------------------

void DeliciousFoodManager::Start() {
    engine::SceneManager::LoadScene("BCMain");
    // The subscription outlives this object (the load replaces its scene): it stays for
    // the life of the process, and holds nothing of the object.
    engine::SceneManager::sceneLoadedWithMode().Add(&DeliciousFoodManager::OnSceneLoaded);
}

// Runs for scene loads in general, so the name check keeps the dish scenes from opening the main
// screen.
void DeliciousFoodManager::OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode) {
    if (scene.name() == "BCMain") UIManager::Instance()->OpenUIAsync<UIMain>();
}

void DeliciousFoodManager::Update() {
    GameInputManager::Instance().DoUpdate();
    UIManager::Instance()->Update();
    // The cast drops the fraction: a frame of 0.0167 s passes 16, and one shorter than a
    // millisecond passes 0.
    KStore::StateManager::Instance().Update(FrameMilliseconds(engine::Time::deltaTime()));
}

namespace {
// Opens the exit screen naming `dish`.
void OpenExitScreen(const std::string& dish) {
    // The name is captured by copy because the callback may run after the caller's string is gone.
    UIManager::Instance()->OpenUIAsync<UIluoshifen>([dish](UIluoshifen* exit) {
        if (exit) exit->ShowDish(dish);
    });
}
}  // namespace

void LuoshifenOpener::Start() { OpenExitScreen(dish); }

void LuoshifenOpener::VisitFields(engine::FieldVisitor& v) { v.Field("dish", dish); }

void DishScreenStandIn::Update() {
    UIMain* main = UIMain::Instance();
    // Hidden means the screen exists with an inactive root. A closed screen has no instance and
    // does not count, so main is non-null wherever hidden is true.
    const bool hidden = main && main->Root() && !main->Root()->activeSelf();
    if (!hidden) {
        // Seeing the main screen shown or gone rearms the component for the next time it is
        // hidden.
        opened_ = false;
        return;
    }
    // The flag limits this to one request per hiding, covering the frames before the
    // asynchronously opened screen has an instance. The instance check avoids a second exit screen
    // when something else opened one.
    if (opened_ || UIluoshifen::Instance()) return;
    opened_ = true;
    OpenExitScreen(main->hiddenFor());
}

// ---- the cooking main screen -----------------------------------------------------------

namespace {
// Real-name results of the publisher SDK, handed to the compliance service on the main
// thread.
class RealNameReceiver : public IKeltoRealNameVerifiedCallback {
public:
    void OnFail(int errorCode, const std::string& errorMsg) override {
        // Captures copies, since errorMsg is a reference and the posted work runs after this call
        // may have returned.
        engine::Dispatcher::Post([errorCode, errorMsg] { AntiAddiction::Instance().RealNameVerified_OnFail(errorCode, errorMsg); });
    }
    void OnSuc(bool isAdult, const std::string&) override {
        engine::Dispatcher::Post([isAdult] { AntiAddiction::Instance().RealNameVerified_OnSuc(isAdult); });
    }
};
}  // namespace

UIMain::UIMain() {
    type = EUIType::Main;
    asset_name = "UI_Main";
}

void UIMain::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    UICreateDishBtn = b->Widget<engine::Button>("UICreateDishBtn");
    UIRoastDuck = b->Widget<engine::Button>("RoastDuck");
    UISkewer = b->Widget<engine::Button>("Skewer");
    luoshifenBtn = b->Widget<engine::Button>("luoshifenBtn");
    AllBtn = b->Widget<engine::Button>("AllBtn");
    niupaiBtn = b->Widget<engine::Button>("niupaiBtn");
    kaoyaBtn = b->Widget<engine::Button>("kaoyaBtn");
    TestRealNameBtn = b->Widget<engine::Button>("TestRealNameBtn");
    TestRealNameBtn2 = b->Widget<engine::Button>("TestRealNameBtn2");
    AgeAppropriateTipsBtn = b->Widget<engine::Button>("AgeAppropriateTipsBtn");
    SLTipsConfireBtn = b->Widget<engine::Button>("SLTipsConfireBtn");
    SLPanel = b->Widget<engine::Image>("SLPanel");
    BG = b->Widget<engine::Button>("BG");
    if (AgeAppropriateTipsBtn) AgeAppropriateTipsBtn->sceneObject()->SetActive(false);
}

// Keeps the screen alive so the exit screen can show it again. The name is stored before the root
// goes inactive, because DishScreenStandIn reads it once it sees the root inactive.
void UIMain::HideSelf(std::string dish) {
    hiddenFor_ = std::move(dish);
    if (Root()) Root()->SetActive(false);
    if (AllBtn) AllBtn->sceneObject()->SetActive(false);
}

void UIMain::CloseAndLoad(const char* scene) {
    std::string name = scene;
    // After Close only the local name is used and no member is touched, so the load does not
    // depend on the screen still existing.
    Close();
    engine::SceneManager::LoadScene(name);
}

void UIMain::OnEventListen() {
    // Skips buttons the layout lacks, which is also what happens to all of them when DoStart found
    // no binds.
    auto on = [this](const engine::Ref<engine::Button>& btn, std::function<void()> fn) {
        if (btn) ListenWidgetEvent(btn->onClick, std::move(fn));
    };
    on(UICreateDishBtn, [this] { HideSelf("新菜品"); });
    // The name ends up in the exit title: "烤鸭" goes to hiddenFor_, DishScreenStandIn passes it to
    // ShowDish, and the title reads "烤鸭做好啦".
    on(UIRoastDuck, [this] { HideSelf("烤鸭"); });
    on(UISkewer, [this] { HideSelf("烤串"); });
    on(luoshifenBtn, [this] { CloseAndLoad("pictureScene"); });
    on(niupaiBtn, [this] { CloseAndLoad("NiuPai_Qte_new6.2LastSpineMusic"); });
    on(kaoyaBtn, [this] { CloseAndLoad("KaoYa_DuiHua2.7LastSpine"); });
    on(BG, [this] {
        if (AllBtn) AllBtn->sceneObject()->SetActive(false);
    });
    on(AgeAppropriateTipsBtn, [this] {
        engine::Image* panel = SLPanel.get();
        if (!panel) return;
        panel->sceneObject()->SetActive(true);
        if (engine::Transform* window = panel->transform()->GetChild(0)) {
            // Starting from zero makes the window grow on every opening; otherwise it would still
            // be at full scale from the last one. Only the first child is scaled, not the panel
            // itself.
            window->SetLocalScale({0, 0, 0});
            engine::tween::Scale(window, engine::Vector3{1, 1, 1}, 0.3f);
        }
    });
    on(SLTipsConfireBtn, [this] {
        if (SLPanel) SLPanel->sceneObject()->SetActive(false);
    });
    on(TestRealNameBtn, [] {
        engine::Log::Error("点击实名认证测试按钮");
        if (KeltoPentaroChina* sdk = KeltoPentaroChina::GetInstance())
            sdk->RegisterRealNameVerifiedCallback(std::make_shared<RealNameReceiver>());
    });
    on(TestRealNameBtn2, [] {
        engine::Log::Error("OnTestRealNameBtn2Click");
        AntiAddiction::Instance().RealNameVerified(nullptr);
    });
}

void UIMain::OnActiveBtnClcik() {
    if (AllBtn) AllBtn->sceneObject()->SetActive(true);
}

void UIMain::OpenQteWindow() {
    if (AllBtn) AllBtn->sceneObject()->SetActive(!AllBtn->sceneObject()->activeSelf());
}

void UIMain::onDaJiDianBtnClick() {
    UIManager::Instance()->OpenUIAsync<UIMatchGetProp>();
    // The default empty name overwrites any earlier dish, so an exit screen opened for this hiding
    // keeps its template title.
    HideSelf();
}

void UIMain::AppTest() { engine::Application::Quit(); }

// ---- the noodle scene's exit screen ----------------------------------------------------

UIluoshifen::UIluoshifen() {
    type = EUIType::UI_luoshifen;
    asset_name = "UI_Luoshifen2";
}

void UIluoshifen::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    Btn_Exit = b->Widget<engine::Button>("Btn_Exit");
    DishText = b->Widget<engine::Text>("DishText");
}

void UIluoshifen::ShowDish(const std::string& dish) {
    if (DishText && !dish.empty()) DishText->SetText(dish + "做好啦");
}

void UIluoshifen::OnEventListen() {
    if (Btn_Exit) ListenWidgetEvent(Btn_Exit->onClick, [this] { OnBtn_ExitClick(); });
}

void UIluoshifen::OnBtn_ExitClick() {
    Close();
    // A main screen that was only hidden still has an instance and is shown again; one closed by
    // CloseAndLoad has none and is opened anew.
    if (UIMain* main = UIMain::Instance()) main->SetActive(true);
    else UIManager::Instance()->OpenUIAsync<UIMain>();
}

// ---- daily task list -------------------------------------------------------------------

DataTask* TaskCollectionManager::Find(int taskID) {
    // The result points into the vector, so use it at once: adding or removing tasks can
    // invalidate it. With duplicate ids the first match wins, and an unknown id gives null, which
    // the Refresh methods ignore.
    auto& list = TaskManager::Instance().DailyTaskList;
    auto it = std::find_if(list.begin(), list.end(), [taskID](const DataTask& t) { return t.id == taskID; });
    return it == list.end() ? nullptr : &*it;
}

void TaskCollectionManager::RefreshButon(int taskID, TaskBtnType taskBtnType) {
    if (DataTask* t = Find(taskID)) t->taskBtnType = taskBtnType;
}

void TaskCollectionManager::RefreshStartTime(int taskID, double startTime) {
    if (DataTask* t = Find(taskID)) t->startTime = startTime;
}

void TaskCollectionManager::RemoveTask(int taskID) {
    auto& list = TaskManager::Instance().DailyTaskList;
    // Searches again rather than calling Find because erase needs an iterator. Only the first
    // match goes, and the remaining tasks keep their order.
    auto it = std::find_if(list.begin(), list.end(), [taskID](const DataTask& t) { return t.id == taskID; });
    if (it != list.end()) list.erase(it);
}
