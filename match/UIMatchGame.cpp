/*
 * Runs the match HUD. DoStart binds the template's widgets and finds the controller, and
 * OnEventListen wires the buttons bound there. DoOpen puts a ScreenSeam into the shared match
 * services, so the controller's HUD calls reach this screen through it; DoClose puts the former
 * seam back. DoUpdate copies the clock from the controller and watches for the first touch.
 * Animations and waits may outlast the screen, so their callbacks mostly hold Refs or weak
 * pointers and test them before use.
 */
#include "match/UIMatchGame.h"

#include <cctype>

#include <cmath>

#include "core/AppManager.h"
#include "core/AssetManager.h"
#include "core/RoutineRunner.h"
#include "core/Util.h"
#include "engine/Format.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/Time.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "match/BezierTool.h"
#include "match/MatchGameController.h"
#include "match/MatchPopups.h"
#include "match/Split.h"
#include "match/Wipe.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "sdk/SDKManager.h"
#include "sdk/VeskSDKBase.h"
#include "tables/CSVTables.h"
#include "ui/LanguageManager.h"
#include "ui/TweenHelpers.h"
#include "ui/UIManager.h"

using engine::Log;
using engine::Vector3;
namespace tw = engine::tween;

namespace {
// A reset puts the duel's hook back to its unconnected default.
const bool kHudHooksReset = (engine::Runtime::AddResetHook([] {
                                 // TipTextRoutine calls this static hook when it ends, so a hook
                                 // set for one duel would otherwise still be called after a reset.
                                 UIMatchGame::hideOpponentExpression =
                                     links::Missing<void()>("UIMatchGame.hideOpponentExpression");
                             }),
                             true);
}  // namespace

namespace {

// Null is accepted, so callers can pass widgets that the template did not bind.
void Show(engine::Component* c, bool on) {
    if (c) c->sceneObject()->SetActive(on);
}
void Show(engine::SceneObject* o, bool on) {
    if (o) o->SetActive(on);
}
// The scene object that holds a widget (its panel), or none.
engine::SceneObject* ParentOf(engine::Component* c) {
    engine::Transform* p = c ? c->transform()->parent() : nullptr;
    return p ? p->sceneObject() : nullptr;
}
engine::SceneObject* ChildOf(engine::Component* c, int index) {
    engine::Transform* t = c ? c->transform()->GetChild(index) : nullptr;
    return t ? t->sceneObject() : nullptr;
}
template <typename T>
T* ChildComponent(engine::SceneObject* o, int index) {
    engine::Transform* t = o ? o->transform()->GetChild(index) : nullptr;
    return t ? t->sceneObject()->GetComponent<T>() : nullptr;
}
const char* ModeName(GameType t) {
    // The enum's number is the index, so the names must stay in GameType's order. A value outside
    // the table gives "None".
    static const char* kNames[] = {"None",       "Main",      "TodayTopic", "HellMode",     "UnlimitedTime",
                                   "FruitsMode", "PVPMode",   "ShoesMode",  "LipstickMode", "WFoodMode"};
    const int i = static_cast<int>(t);
    return i >= 0 && i < 10 ? kNames[i] : "None";
}

// The float's shortest general text (300, 12.5).
std::string General(float v) { return engine::Format("{0}", v); }

// Uniform scale pop: to 2 in `half` seconds, back to 1 in as many.
void Pop(engine::Transform* t, float half = 0.2f) {
    if (!t) return;
    auto seq = tw::Tweens::NewSequence();
    seq->Append(tw::Scale(t, 2.0f, half));
    seq->Append(tw::Scale(t, 1.0f, half));
}

// The controller's HUD seam answered by the open screen; once the screen is gone it keeps
// the plain seam's behaviour, so a match outliving its HUD still plays.
class ScreenSeam : public MatchHud {
public:
    // The screen owns this seam through seam_, so the pointer back is weak; two shared pointers
    // would keep each other alive.
    explicit ScreenSeam(std::weak_ptr<UIMatchGame> ui) : ui_(std::move(ui)) {}

    bool IsOpen() const override { return static_cast<bool>(Ui()); }
    void RefreshLevel(int stage) override {
        if (auto ui = Ui()) ui->RefreshLevel(stage);
    }
    void RefreshAllPropNum() override {
        if (auto ui = Ui()) ui->RefreshAllPropNum();
    }
    void RefreshUpUIByUnlimitedTime() override {
        if (auto ui = Ui()) ui->RefreshUpUIByUnlimitedTime();
    }
    void SetTimeText(const std::string& text) override {
        // The text is stored even when no screen is open, and the label is changed only if there
        // is one.
        timeText = text;
        if (auto ui = Ui(); ui && ui->timeText) ui->timeText->SetText(text);
    }
    // The alarm clock's pulse: the time text's panel scales to `scale` in `duration`.
    void ScaleTimeText(float scale, float duration) override {
        auto ui = Ui();
        if (!ui) return MatchHud::ScaleTimeText(scale, duration);
        if (engine::SceneObject* panel = ParentOf(ui->timeText.get())) tw::Scale(panel->transform(), scale, duration);
    }
    void OpenGift(int kind) override { OpenGiftPopup(kind); }
    void SetComboText(const std::string& text) override {
        comboText = text;
        // comboText is already stored at this point, so it stays current without a screen.
        auto ui = Ui();
        if (!ui || !ui->lianJiText) return;
        ui->lianJiText->SetText(text);
        // Each combo's "xN" pops; the cleared text does not.
        if (!text.empty()) Pop(ui->lianJiText->transform(), 0.1f);
    }
    void SetJinDuTiao(float fraction) override {
        comboBar = fraction;
        if (auto ui = Ui()) ui->SetJinDuTiao(fraction);
    }
    void GetGoldShow(int n) override {
        if (auto ui = Ui()) {
            ui->GetGoldShow(n);
            // The screen keeps the running total; copying it back lets readers of the seam see the
            // same figure.
            localGoldNum = ui->localGoldNum;
        } else {
            MatchHud::GetGoldShow(n);
        }
    }
    void DianZan(int combo) override {
        auto ui = Ui();
        MatchGameController* game = ui ? ui->game.get() : nullptr;
        // The routine is started on the controller, so without one there is no praise icon.
        if (game) game->StartRoutine(ui->DianZan(combo));
    }
    void ShowTextBubble(const std::string& text, engine::Vector2 size) override {
        bubbleText = text;
        bubbleSize = size;
        auto ui = Ui();
        if (!ui) return;
        // The size is set before ShowTextBubble switches the bubble on.
        if (auto* rt = ui->textBubble ? dynamic_cast<engine::RectTransform*>(ui->textBubble->transform()) : nullptr)
            rt->SetSizeDelta(size);
        ui->ShowTextBubble(text);
    }
    void ShowComboTip(const std::string& value) override {
        if (auto ui = Ui()) ui->ShowComboTip(value);
    }
    void SetUnlimitedScore(const std::string& text) override {
        unlimitedScore = text;
        if (auto ui = Ui(); ui && ui->unlimitedScore) ui->unlimitedScore->SetText(text);
    }
    bool IsShaking() const override {
        auto ui = Ui();
        return ui && ui->shake.isShaking;
    }
    void Shake(double x, double y, double z) override {
        if (auto ui = Ui()) ui->shake.Shake(x, y, z);
    }
    bool SeenTouch() const override {
        auto ui = Ui();
        // Either flag counts: the one on the seam itself or the one DoUpdate latches on the
        // screen.
        return dianji || (ui && ui->dianji);
    }
    void GuideFingerPass(engine::Vector3 from, engine::Vector3 to) override {
        auto ui = Ui();
        if (!ui) return MatchHud::GuideFingerPass(from, to);
        ++guidePasses;
        ui->GuideFingerPass(from, to);
    }
    void GetPropTipShow(const std::string& text, int grant, std::function<void()> done) override {
        auto ui = Ui();
        if (!ui) {
            MatchHud::GetPropTipShow(text, grant, std::move(done));
            return;
        }
        // The tip's effect flies to the button of the granted prop. A number outside 1 to 5 gives
        // an empty target.
        auto btn = ui->PropButton(grant);
        ui->GetPropTipShow(text, UIMatchGame::AnchorRef(btn ? btn->transform() : nullptr), grant, std::move(done));
    }
    engine::Routine GetPropUseTip() override {
        auto ui = Ui();
        return ui ? ui->GetPropUseTip() : MatchHud::GetPropUseTip();
    }
    engine::Routine TipTextShow(const std::string& text, float extraSeconds, std::function<void()> action) override {
        auto ui = Ui();
        if (!ui) return MatchHud::TipTextShow(text, extraSeconds, std::move(action));
        tipTexts.push_back(text);
        return ui->TipTextShow(text, extraSeconds, std::move(action));
    }
    void ShowStageBanner(bool shown) override {
        if (auto ui = Ui()) ui->ShowZhuanChang(shown);
    }
    bool isPlayByGM() const override {
        auto ui = Ui();
        return ui && ui->isPlayByGM;
    }
    void SetRemoveBaoZhuNum(int n) override {
        if (auto ui = Ui()) ui->SetRemoveBaoZhuNum(n);
    }
    void BaoZhuTimeRemaining(float fraction) override {
        baoZhuBar = fraction;
        if (auto ui = Ui(); ui && ui->BaoZhuTimeRemaining) ui->BaoZhuTimeRemaining->SetFillAmount(fraction);
    }
    void BaoZhuImageBGXiaoShi() override {
        // -1 lies outside the 0 to 1 range of a fill, so it marks the bar as gone.
        baoZhuBar = -1;
        if (auto ui = Ui()) ui->BaoZhuImageBGXiaoShi();
    }
    void ShowPropTip(const std::string& marker, int button, const std::string& routine) override {
        auto ui = Ui();
        if (!ui) return MatchHud::ShowPropTip(marker, button, routine);
        // The call is logged as marker:button:routine, for example "useFrozenPropTip:1:" followed
        // by the routine's name. An unknown marker is logged too, but its null bubble makes
        // ShowHint return without showing anything.
        propTips.push_back(marker + ":" + std::to_string(button) + ":" + routine);
        engine::Image* bubble = marker == "useFrozenPropTip"     ? ui->useFrozenPropTip.get()
                                : marker == "useAutoFlyPropTip"  ? ui->useAutoFlyPropTip.get()
                                : marker == "xiaoChuTip30s"      ? ui->xiaoChuTip30s.get()
                                : marker == "useJumpGlowPropTip" ? ui->useJumpGlowPropTip.get()
                                                                 : nullptr;
        // Beside its button: left of the jump and glow buttons, right of the others.
        auto btn = ui->PropButton(button);
        if (bubble && btn) {
            const engine::Vector3 side = button == 2 || button == 4 ? engine::Vector3{-0.5f, 1, 0}
                                                                    : engine::Vector3{0.5f, 1, 0};
            bubble->transform()->SetPosition(btn->transform()->position() + side);
        }
        ui->ShowHint(bubble, 10, button);
    }
    void UsePropNoviceGuide() override {
        auto ui = Ui();
        if (!ui) return MatchHud::UsePropNoviceGuide();
        ++propGuides;
        // Shows the hint for 5 s and points the finger at button 4, the glow prop.
        ui->ShowHint(ui->usePropTip.get(), 5, 4);
    }
    // The props' calls: bound widgets by name, the prop buttons and the canvas point.
    void ShowWidget(const std::string& name, bool shown) override {
        // The requested state is recorded before the lookup, so it is kept even when the widget is
        // not found.
        widgets[name] = shown;
        if (engine::SceneObject* go = Widget(name)) go->SetActive(shown);
    }
    void NightFalls(bool on) override {
        auto ui = Ui();
        if (!ui) return MatchHud::NightFalls(on);
        // The screen switches the moon and the panel directly and not through ShowWidget, so their
        // requested states are recorded here.
        widgets["yueliang"] = on;
        widgets["BaoZhuPanel"] = on;
        ui->NightFalls(on);
    }
    void ZhuXiaoShiXiao() override {
        auto ui = Ui();
        if (!ui) return MatchHud::ZhuXiaoShiXiao();
        ++cracks;
        ui->ZhuXiaoShiXiao();
    }
    void WipeInit() override {
        ++wipeInits;
        engine::SceneObject* go = Widget("frostFlakes");
        if (Wipe* wipe = go ? go->GetComponent<Wipe>() : nullptr) wipe->WipeInit();
    }
    void PlayWidgetClip(const std::string& name, const std::string& clip) override {
        clips.push_back(name + ":" + clip);
        engine::SceneObject* go = Widget(name);
        auto* animation = go ? go->GetComponent<engine::Animation>() : nullptr;
        if (animation) animation->Play(clip);
        else if (Ui()) Log::Warning(engine::Format("HUD widget {0} has no clip {1}", name, clip));
    }
    // A flash's lightning (the controller's VF_Flash) over the HUD at a canvas point, gone
    // after 1 s.
    void FlashAt(engine::Vector3 hudPoint) override {
        auto ui = Ui();
        MatchGameController* game = ui ? ui->game.get() : nullptr;
        if (!game) return MatchHud::FlashAt(hudPoint);
        if (!game->VF_Flash || !ui->Root()) return;
        if (auto* made = engine::Instantiate(game->VF_Flash.get(), ui->Root()->transform())) {
            // The copy is placed while its own activation is still to come, so SetActive runs with
            // the effect already in position.
            made->transform()->SetLocalRotation(engine::Quaternion::identity());
            made->transform()->SetLocalPosition(hudPoint);
            made->SetActive(true);
            game->SelfDestruction(made);
        }
    }
    // A tornado pair's praise icon: it rises from the pair's canvas point 250 to the left and
    // 300 up.
    void DianZan2At(engine::Vector3 hudPoint) override {
        auto ui = Ui();
        MatchGameController* game = ui ? ui->game.get() : nullptr;
        if (!game) return MatchHud::DianZan2At(hudPoint);
        if (ui->AppearPos2) ui->AppearPos2->SetLocalPosition(hudPoint);
        if (ui->AppearPos2 && ui->DisappearPos2) {
            // The end anchor is first moved onto the start anchor in world space and then shifted
            // in its own local space, which works even if the two have different parents. With a
            // shared parent and hudPoint (100, 50), the end is at (-150, 350).
            ui->DisappearPos2->SetPosition(ui->AppearPos2->position());
            ui->DisappearPos2->SetLocalPosition(ui->DisappearPos2->localPosition() + Vector3(-250, 300, 0));
        }
        game->StartRoutine(ui->DianZan2(1));
    }
    void ScaleWidget(const std::string& name, float scale, float duration) override {
        scaledWidgets.push_back(name);
        if (engine::SceneObject* go = Widget(name)) tw::Scale(go->transform(), scale, duration);
    }
    void PlaceWidget(const std::string& name, engine::Vector3 localPosition) override {
        if (engine::SceneObject* go = Widget(name)) go->transform()->SetLocalPosition(localPosition);
    }
    void RefreshPropButton(int grant) override {
        refreshedButtons.push_back(grant);
        auto ui = Ui();
        if (!ui) return;
        switch (grant) {
            case 1: ui->RefreshFrozenProp(); break;
            case 2: ui->RefreshJumpProp(); break;
            case 3: ui->RefreshAutoFlyProp(); break;
            case 4: ui->RefreshGlowProp(); break;
            case 5: ui->RefreshHenshinProp(); break;
            // A number that names no single prop refreshes all the buttons.
            default: ui->RefreshAllPropNum(); break;
        }
    }
    engine::Vector3 WorldPointToUILocalPoint(engine::Vector3 point) override {
        auto ui = Ui();
        // Without a screen the world point is returned unchanged.
        return ui ? ui->WorldPointToUILocalPoint(point) : point;
    }
    engine::Vector3 PropButtonPosition(int grant) override {
        auto ui = Ui();
        auto btn = ui ? ui->PropButton(grant) : UIMatchGame::ButtonRef();
        // This is a world position; with no button it is the default vector.
        return btn ? btn->transform()->position() : engine::Vector3();
    }
    engine::Vector2 PropButtonSize(int grant) override {
        auto ui = Ui();
        auto btn = ui ? ui->PropButton(grant) : UIMatchGame::ButtonRef();
        auto* rect = btn ? engine::RectTransform::Of(btn->transform()) : nullptr;
        return rect ? rect->rect().size() : MatchHud::PropButtonSize(grant);
    }
    // As a real click would: through the button's click event and its listeners.
    void ClickPropButton(int grant) override {
        auto ui = Ui();
        auto btn = ui ? ui->PropButton(grant) : UIMatchGame::ButtonRef();
        if (btn) btn->onClick.Invoke();
        else MatchHud::ClickPropButton(grant);
    }

private:
    engine::SceneObject* Widget(const std::string& name) const {
        auto ui = Ui();
        UIWidgetBinds* binds = ui ? ui->GetWidgetBinds() : nullptr;
        if (!binds || name.empty()) return nullptr;
        // The props name a widget by the HUD's field (fingerDianJi); the template binds it under
        // its widget name (FingerDianJi).
        auto find = [binds](const std::string& n) -> engine::SceneObject* {
            // A name can be bound to a component or directly to a scene object, so both kinds are
            // tried.
            if (auto* c = binds->Widget<engine::Component>(n)) return c->sceneObject();
            return binds->Widget<engine::SceneObject>(n);
        };
        if (auto* go = find(name)) return go;
        std::string widgetName = name;
        // toupper is undefined for negative char values, hence the cast to unsigned char first.
        // The empty name was turned away above, so index 0 exists.
        widgetName[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(widgetName[0])));
        return find(widgetName);
    }
    // A closed screen counts as gone even while something still holds it. Callers keep the
    // returned shared pointer for the length of their call, so the screen cannot be destroyed in
    // the middle of it.
    std::shared_ptr<UIMatchGame> Ui() const {
        auto ui = ui_.lock();
        return ui && !ui->is_close ? ui : nullptr;
    }
    std::weak_ptr<UIMatchGame> ui_;
};

}  // namespace

UIMatchGame::UIMatchGame() {
    type = EUIType::UIMatchGame;
    asset_name = "UI_MatchGame";
}

UIMatchGame::~UIMatchGame() = default;

// Made on first use because shared_from_this does not work inside the constructor. The same seam
// is returned afterwards, which DoOpen and DoClose rely on when they compare pointers.
std::shared_ptr<MatchHud> UIMatchGame::Seam() {
    if (!seam_) seam_ = std::make_shared<ScreenSeam>(std::static_pointer_cast<UIMatchGame>(shared_from_this()));
    return seam_;
}

// ---- lifecycle -------------------------------------------------------------------------------

void UIMatchGame::DoStart() {
    // Without binds the widget references stay empty, and the methods below test them before use.
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    auto text = [b](const char* n) { return TextRef(b->Widget<engine::Text>(n)); };
    auto image = [b](const char* n) { return ImageRef(b->Widget<engine::Image>(n)); };
    auto button = [b](const char* n) { return ButtonRef(b->Widget<engine::Button>(n)); };
    auto object = [b](const char* n) { return ObjRef(b->Widget<engine::SceneObject>(n)); };
    auto anchor = [b](const char* n) { return AnchorRef(b->Widget<engine::Transform>(n)); };

    stopBtn = button("StopBtn");
    pvpStopBtn = button("pvpStopBtn");
    level1 = image("Level1");
    level2 = image("Level2");
    frozenPropBtn = button("frozenPropBtn");
    jumpPropBtn = button("jumpPropBtn");
    autoFlyInPropBtn = button("autoFlyInPropBtn");
    glowPropBtn = button("glowPropBtn");
    henshinPropBtn = button("henshinPropBtn");
    // Each prop button carries its prop's name, the one every screen gives it.
    int grant = 1;
    for (engine::Button* btn : {frozenPropBtn.get(), jumpPropBtn.get(), autoFlyInPropBtn.get(), glowPropBtn.get(),
                                henshinPropBtn.get()}) {
        engine::Transform* label = btn ? btn->transform()->Find("Name") : nullptr;
        if (auto* t = label ? label->sceneObject()->GetComponent<engine::Text>() : nullptr)
            t->SetText(LanguageManager::GetTextById(MatchGameController::PropNameText(grant)));
        // Counted outside the label test, so a missing button does not shift the names of the ones
        // after it.
        ++grant;
    }
    timeText = text("TimeText");
    frozenPropNum = text("FrozenPropNum");
    jumpPropNum = text("JumpPropNum");
    autoFlyPropNum = text("AutoFlyPropNum");
    glowPropNum = text("GlowPropNum");
    HenshinPropNum = text("HenshinPropNum");
    frozenAdd = image("FrozenAdd");
    jumpAdd = image("JumpAdd");
    autoFlyAdd = image("AutoFlyAdd");
    glowAdd = image("GlowAdd");
    HenshinAdd = image("HenshinAdd");
    lianJiText = text("LianJiText");
    jinDuTiao = image("JinDuTiao");
    goldNum = text("GoldNum");
    goldCoinsNum = text("GoldCoinsNum");
    finger = image("Finger");
    FX_bing = object("FX_bing");
    FX_xiaoshi = object("FX_xiaoshi");
    FX_xingxingtuowei = object("FX_xingxingtuowei");
    FX_xuanwo = object("FX_xuanwo");
    VFXPos = anchor("VFXPos");
    AppearPos = anchor("AppearPos");
    DisappearPos = anchor("DisappearPos");
    AppearPos2 = anchor("AppearPos2");
    DisappearPos2 = anchor("DisappearPos2");
    GoldShowParent = anchor("GoldShowParent");
    stateImage = image("StateImage");
    usePropTip = image("UsePropTip");
    getPropTipQiPao = image("GetPropTipQiPao");
    useJumpGlowPropTip = image("UseJumpGlowPropTip");
    useFrozenPropTip = image("UseFrozenPropTip");
    useAutoFlyPropTip = image("UseAutoFlyPropTip");
    xiaoChuTip30s = image("XiaoChuTip30s");
    fingerDianJi = image("FingerDianJi");
    if (fingerDianJi) fingerDianJiAni = fingerDianJi->sceneObject()->GetComponent<engine::Animator>();
    FingerStartPos = anchor("FingerStartPos");
    autoFlyInTip = image("AutoFlyInTip");
    hellMode = image("HellMode");
    textBubble = object("TextBubble");
    zhuanChang = object("ZhuanChang");
    BaoZhuPanel = object("BaoZhuPanel");
    BaoZhuShow = object("BaoZhuShow");
    RemoveBaoZhuNum = text("RemoveBaoZhuNum");
    BaoZhuTimeRemaining = image("BaoZhuTimeRemaining");
    BaoZhuImageBG = image("BaoZhuImageBG");
    GetPropTip = image("GetPropTip");
    yueliang = image("yueliang");
    suipianparent = anchor("suipianparent");
    liekaipropIcon = object("liekaipropIcon");
    pvpRightPropImage = image("pvpRightPropImage");
    player1IconProp = image("player1IconProp");
    player2IconProp = image("player2IconProp");
    lianJiTipsRoot = anchor("lianJiTipsRoot");
    lianjiTipsObj = object("lianjiTipsObj");
    lianjiTipsObj2 = object("lianjiTipsObj2");
    lianjiTipsObj3 = object("lianjiTipsObj3");
    unlimitedScore = text("unlimitedScore");
    unlimitTarget = text("unlimitTarget");
    PVPCtrRoot = object("PVPCtrRoot");
    player1wifi = object("player1wifi");
    player2wifi = object("player2wifi");
    frostFlakes = object("frostFlakes");

    game = MatchGameController::FindInScene();
    // The tip's resting place is saved before any tween moves it; the tip routines put it back
    // here each time.
    if (GetPropTip) GetPropTipPos = GetPropTip->transform()->localPosition();
    CheckPVPMode();
}

void UIMatchGame::OnEventListen() {
    if (stopBtn) ListenWidgetEvent(stopBtn->onClick, [this] { StopBtnClick(); });
    if (pvpStopBtn) ListenWidgetEvent(pvpStopBtn->onClick, [this] { OnPVPStopClick(); });
    // The numbers are those of PropButton. The lambda copies t, since the loop variable is gone by
    // the time of a click.
    for (int t = 1; t <= 5; ++t) {
        ButtonRef btn = PropButton(t);
        if (!btn) continue;
        ListenWidgetEvent(btn->onClick, [this, t] {
            MatchGameController* g = game.get();
            if (!g) return;
            // The props' own use flow unless a caller set its own.
            if (propClick)
                propClick(*g, t);
            else
                MatchHud::UseProp(t);
        });
    }
}

void UIMatchGame::DoOpen(const UIArgs&) {
    if (UIRoot* r = UIManager::Instance()->Root()) Show(r->UICanvas_black_side.get(), false);
    // The controller now talks to this screen.
    auto& services = MatchServices::Instance();
    auto mine = Seam();
    // Opening again while the seam is already installed must not store it as its own predecessor.
    if (services.hud != mine) {
        previousSeam_ = services.hud;
        services.hud = mine;
    }
    // The shake prop, switched on for this match by the level start; never in hell or PVP.
    const GameType mode = AppManager::curGameType;
    if (AppManager::isOpenSkahe && mode != GameType::HellMode && mode != GameType::PVPMode) {
        if (engine::Camera* cam = engine::Camera::main()) ComponentHostExtendtions::GetOrAddComponent<GSensorCtr>(cam);
    }
}

void UIMatchGame::DoUpdate(int) {
    if (MatchGameController* g = game.get()) {
        // Once per HUD: a new player arms the controller's strong-guide watch.
        if (!isFindGame) {
            auto& services = MatchServices::Instance();
            isNewPlayer = services.checkIsNewPlayer();
            if (isNewPlayer) {
                g->isOpenCountTime = true;
                PlayeData::Instance().isSpecialNewPlayer = 1;
                services.savePlayerData("isSpecialNewPlayer", "1");
            }
            isFindGame = true;
        }
        // Endless play has no clock, so its label is not overwritten with the controller's text.
        if (MatchGameController::gameType != GameType::UnlimitedTime && timeText) timeText->SetText(g->timeText);
        BlinkEffectIcons();
    }
    if (engine::Input::TouchCount() > 0 || engine::Input::GetMouseButton(0) || engine::Input::GetMouseButton(1))
        dianji = true;
    // `dianji` latches: once a touch, mouse button or key has set it, this loop no longer runs.
    // Until then the keys are polled up to the first one held.
    for (int k = 1; !dianji && k < static_cast<int>(engine::KeyCode::Count); ++k)
        dianji = engine::Input::GetKey(static_cast<engine::KeyCode>(k));
}

void UIMatchGame::DoClose() {
    if (UIManager* m = UIManager::Instance(); m && m->Root()) Show(m->Root()->UICanvas_black_side.get(), true);
    SDKManager::Instance().CurrentVeskSDK().StopAccelerometer();
    AppManager::isOpenSkahe = false;
    auto& services = MatchServices::Instance();
    // The seam is taken out only if it is still the installed one, so a seam set by someone else
    // since then survives. With no predecessor a NoHud goes in, which keeps services.hud from
    // being null.
    if (seam_ && services.hud == seam_) services.hud = previousSeam_ ? previousSeam_ : std::make_shared<NoHud>();
    previousSeam_.reset();
}

// ---- layouts and marks ---------------------------------------------------------------------------

void UIMatchGame::CheckPVPMode() {
    // Leaves every mode except the duel with the normal layout.
    if (MatchGameController::gameType != GameType::PVPMode) return;
    Show(ParentOf(timeText.get()), false);
    // A duel is one stage: no stage counter over the players' cards.
    Show(ParentOf(level1.get()), false);
    Show(ParentOf(goldCoinsNum.get()), false);
    Show(PVPCtrRoot.get(), true);
    for (auto* btn : {frozenPropBtn.get(), jumpPropBtn.get(), autoFlyInPropBtn.get(), glowPropBtn.get(),
                      henshinPropBtn.get()})
        Show(btn, false);
    if (auto* rt = pvpStopBtn ? dynamic_cast<engine::RectTransform*>(pvpStopBtn->transform()) : nullptr) {
        Vector3 p = rt->anchoredPosition3D();
        // Only the height changes; x and z keep the template's values.
        rt->SetAnchoredPosition3D({p.x, -175, p.z});
    }
    Show(stopBtn.get(), false);
    Show(pvpStopBtn.get(), true);
}

// The first mark is shown for every stage and the second for any stage except 1.
void UIMatchGame::RefreshLevel(int num) {
    Show(level1.get(), true);
    Show(level2.get(), num != 1);
}

void UIMatchGame::SetJinDuTiao(float num) {
    if (jinDuTiao) jinDuTiao->SetFillAmount(num);
}

void UIMatchGame::RefreshUpUIByUnlimitedTime() {
    // Both the app's mode and the controller's mode exist. This call checks the first and then
    // sets the second to match, so calling it in another mode is refused with an error.
    if (AppManager::curGameType != GameType::UnlimitedTime) {
        Log::Error(engine::Format("模式出错 : AppManager.curGameType:{0}", ModeName(AppManager::curGameType)));
        return;
    }
    // The endless mode has no clock: its panel goes with the figure.
    Show(ParentOf(timeText.get()), false);
    Show(ParentOf(level1.get()), false);
    Show(ParentOf(goldCoinsNum.get()), false);
    MatchGameController::gameType = GameType::UnlimitedTime;
    MatchGameController* g = game.get();
    if (!g) return;
    // The table's score has to be stored before the server is asked, because the answer falls back
    // to it.
    if (auto config = CSVGame_config::GetGame_config(1))
        g->UnlimitTimeTarget_ExcelScore = static_cast<int>(config->UnlimitedTimeScore());
    // The player's target from the server (the table's score when it has none); the
    // controller and the label take it when the answer arrives.
    PlayerSystem::Instance().GetUnLimitTargetScore(
        [weak = Weak(), gameRef = game](bool positive) {
            MatchGameController* at = gameRef.get();
            if (!at) return;
            // When the answer is not positive, the target becomes the table's score: a table value
            // of 300 shows as 300 under the heading.
            at->UnlimitTimeTargetScore = positive ? PlayeData::Instance().UnlimitedTimeTargetScore
                                                  : static_cast<float>(at->UnlimitTimeTarget_ExcelScore);
            auto ui = weak.lock();
            if (ui && ui->unlimitTarget) ui->unlimitTarget->SetText("目标\r\n" + General(at->UnlimitTimeTargetScore));
        });
    Show(ParentOf(unlimitedScore.get()), true);
    if (unlimitedScore) unlimitedScore->SetText(General(g->unlimitedTimeTotalScore));
    // The endless mode offers the henshin button in place of the frozen one.
    Show(frozenPropBtn.get(), false);
    Show(henshinPropBtn.get(), true);
}

void UIMatchGame::ShowZhuanChang(bool shown) {
    engine::SceneObject* banner = zhuanChang.get();
    if (!banner) return;
    if (!shown) {
        banner->SetActive(false);
        return;
    }
    banner->SetActive(true);
    engine::Transform* t = banner->transform();
    auto seq = tw::Tweens::NewSequence();
    seq->Append(tw::Scale(t, 1.2f, 0.2f));
    seq->Append(tw::Scale(t, 1.0f, 0.1f));
    // A tween from 1 to 1 that serves as a pause. The whole sequence lasts 0.2 + 0.1 + 1.3 + 0.2 =
    // 1.8 s, and the banner then stays active at 0.7 until it is called with false.
    seq->Append(tw::Scale(t, 1.0f, 1.3f));
    seq->Append(tw::Scale(t, 0.7f, 0.2f));
}

void UIMatchGame::StopBtnClick() {
    auto& services = MatchServices::Instance();
    services.playSoundEffect(3);
    if (MatchGameController* g = game.get()) {
        // Both flags are raised before the pause screen opens, so the controller is already
        // stopped when it appears.
        g->isStop = true;
        g->isStopcaroming = true;
    }
    services.openUI("UIMatchPause");
}

void UIMatchGame::OnPVPStopClick() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    // The tip opens asynchronously and may fail to arrive, hence the null test in the callback.
    ui->OpenUIAsync<UIMatchResurrectionTip>([](UIMatchResurrectionTip* tip) {
        if (!tip) return;
        tip->SetMiddleTips(LanguageManager::GetTextById(40100), true, "放弃比赛", "继续游戏", [] {
            // Counted once the server has answered the send-prop read (or failed to).
            PlayerSystem::Instance().GetPVPDefeatSendProp([] {
                PlayeData& p = PlayeData::Instance();
                // The count is raised in memory first, and that new value is the one saved.
                ++p.pvpDefeatEveryDay;
                PlayerSystem::Instance().Save(PlayerSystem::pvpDefeatEveryDay_Name, std::to_string(p.pvpDefeatEveryDay));
            });
        });
    });
}

void UIMatchGame::BackstageTime() {
    // Time in the background counts for at most 30 s: 12 stays 12, 45 becomes 30.
    if (houTaiTime > 30) houTaiTime = 30;
}

// Losing focus stores the time and regaining it stores the difference: away at 100 and back at 160
// gives 60, which BackstageTime cuts to 30. A paused, closed or missing match ignores both events.
void UIMatchGame::OnApplicationFocusChanged(bool focus, int nowSeconds) {
    MatchGameController* g = game.get();
    if (is_close || !g || g->isStop) return;
    if (!focus) {
        startHouTai = nowSeconds;
        return;
    }
    houTaiTime = nowSeconds - startHouTai;
    BackstageTime();
}

// Goes through screen space: the main camera projects the world point to pixels, and the canvas's
// own camera turns those into the front canvas's local coordinates. The result has z = 0; without
// a camera or canvas it is the zero vector.
Vector3 UIMatchGame::WorldPointToUILocalPoint(Vector3 point) const {
    engine::Camera* cam = engine::Camera::main();
    UIRoot* r = UIManager::Instance()->Root();
    engine::Canvas* front = r ? r->canvas_main_front.get() : nullptr;
    auto* rect = front ? dynamic_cast<engine::RectTransform*>(front->transform()) : nullptr;
    if (!cam || !rect) return {};
    const Vector3 screen = cam->WorldToScreenPoint(point);
    engine::Vector2 local;
    engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {screen.x, screen.y},
                                                                     r->camera_canvas_main_front.get(), local);
    return {local.x, local.y, 0};
}

// ---- prop buttons ---------------------------------------------------------------------------------

void UIMatchGame::RefreshProp(engine::Button* btn, engine::Image* add, engine::Text* num, int count, int advCount) {
    // Once a finger hint has run, any refresh of a prop button also takes the hint off the screen.
    if (usePropNoviceGuideing) {
        Show(usePropTip.get(), false);
        Show(fingerDianJi.get(), false);
    }
    if (!btn) return;
    auto* icon = ChildComponent<engine::Image>(btn->sceneObject(), 0);
    // A button has three states. With 3 in stock it shows "3"; with none in stock, a limit of 2
    // and 1 already received, it shows the plus mark; at 2 received it turns gray and stops
    // reacting. A missing config row counts as a limit of 0, so an empty prop goes straight to
    // gray.
    if (count <= 0) {
        auto config = CSVGame_config::GetGame_config(1);
        const int limit = config ? config->adv_getprop_num() : 0;
        if (advCount >= limit) {
            Show(add, false);
            Show(ParentOf(num), false);
            if (icon) icon->SetColor(hui);
            btn->SetInteractable(false);
            return;
        }
        Show(add, true);
        Show(ParentOf(num), false);
    } else {
        Show(add, false);
        Show(ParentOf(num), true);
        if (num) num->SetText(engine::Format("{0}", count));
    }
    // Reached by both usable states, so a button that was gray gets its colour and its clicks
    // back.
    if (icon) icon->SetColor(engine::Color{1, 1, 1, 1});
    btn->SetInteractable(true);
}

// The five refreshes differ in their widgets and counters alone. Without a controller the counts
// read 0, which shows the button as out of stock.
void UIMatchGame::RefreshFrozenProp() {
    MatchGameController* g = game.get();
    RefreshProp(frozenPropBtn.get(), frozenAdd.get(), frozenPropNum.get(), g ? g->frozenItemNum : 0,
                g ? g->isAdvGetFrozenProp : 0);
}
void UIMatchGame::RefreshJumpProp() {
    MatchGameController* g = game.get();
    RefreshProp(jumpPropBtn.get(), jumpAdd.get(), jumpPropNum.get(), g ? g->jumpItemNum : 0,
                g ? g->isAdvGetJumpProp : 0);
}
void UIMatchGame::RefreshAutoFlyProp() {
    MatchGameController* g = game.get();
    RefreshProp(autoFlyInPropBtn.get(), autoFlyAdd.get(), autoFlyPropNum.get(), g ? g->autoFlyInItemNum : 0,
                g ? g->isAdvGetAutoFlyProp : 0);
}
void UIMatchGame::RefreshGlowProp() {
    MatchGameController* g = game.get();
    RefreshProp(glowPropBtn.get(), glowAdd.get(), glowPropNum.get(), g ? g->glowPropItemNum : 0,
                g ? g->isAdvGetGlowProp : 0);
}
void UIMatchGame::RefreshHenshinProp() {
    MatchGameController* g = game.get();
    RefreshProp(henshinPropBtn.get(), HenshinAdd.get(), HenshinPropNum.get(), g ? g->henshinItemNum : 0,
                g ? g->isAdvGetHenshinProp : 0);
}
void UIMatchGame::RefreshAllPropNum() {
    RefreshFrozenProp();
    RefreshJumpProp();
    RefreshAutoFlyProp();
    RefreshGlowProp();
    RefreshHenshinProp();
}

// The numbering shared by the whole HUD: DoStart's name loop, the click wiring and
// RefreshPropButton use the same order, so a change here must be made there too.
UIMatchGame::ButtonRef UIMatchGame::PropButton(int t) const {
    switch (t) {
        case 1: return frozenPropBtn;
        case 2: return jumpPropBtn;
        case 3: return autoFlyInPropBtn;
        case 4: return glowPropBtn;
        case 5: return henshinPropBtn;
        default: return {};
    }
}

// Takes its object by value as a Ref, so after the wait it depends on neither the screen nor the
// object still being there.
engine::Routine UIMatchGame::HideAfter(ObjRef object, float seconds) {
    co_await engine::WaitForSeconds{seconds};
    if (object) object->SetActive(false);
}

// Does nothing without a bubble or a controller. In a duel neither the bubble nor the finger
// appears.
void UIMatchGame::ShowHint(engine::Image* bubble, float seconds, int button) {
    MatchGameController* g = game.get();
    if (!bubble || !g) return;
    if (MatchGameController::gameType != GameType::PVPMode) bubble->sceneObject()->SetActive(true);
    g->StartRoutine(HideAfter(ObjRef(bubble->sceneObject()), seconds));
    if (ButtonRef btn = PropButton(button); btn && MatchGameController::gameType != GameType::PVPMode)
        ShowFingerPoint(btn->transform(), seconds);
}

void UIMatchGame::ShowFingerPoint(engine::Transform* fingerParent, float showTime) {
    // There is one finger for all hints. The earlier routine is stopped, or its pending hide would
    // switch the finger off in the middle of the new hint.
    if (fingerCor) KStore::RoutineRunner::Stop(fingerCor);
    fingerCor = KStore::RoutineRunner::Run(FingerRoutine(AnchorRef(fingerParent), showTime));
}

engine::Routine UIMatchGame::FingerRoutine(AnchorRef parent, float showTime) {
    engine::Ref<engine::Image> f = fingerDianJi;
    if (!f || !parent) co_return;
    // The animator is off while the tween moves the finger and comes back when it arrives, so the
    // two do not both drive it.
    if (auto* ani = fingerDianJiAni.get()) ani->SetEnabled(false);
    usePropNoviceGuideing = true;
    f->sceneObject()->SetActive(true);
    engine::Transform* t = f->transform();
    if (FingerStartPos) t->SetPosition(FingerStartPos->position());
    // The parent changes with the world position kept, so the finger starts from FingerStartPos
    // while fingerEndPos is measured from the button.
    t->SetParent(parent.get(), true);
    // A tween left from an earlier hint would pull the finger along at the same time.
    if (fingerTween) fingerTween->Kill();
    engine::Ref<engine::Animator> ani = fingerDianJiAni;
    fingerTween = tw::LocalMove(t, fingerEndPos, 1);
    fingerTween->OnComplete([ani] {
        if (!ani) return;
        ani->SetEnabled(true);
        if (ani->HasState("fingerDianJi")) ani->Play("fingerDianJi", -1, 0);
    });
    // The wait covers the flight as well: with showTime 10, the finger flies for 1 s and taps for
    // about 9.
    co_await engine::WaitForSeconds{showTime};
    if (f) f->sceneObject()->SetActive(false);
}

engine::Routine UIMatchGame::XiaoShi() { return MatchGameController::RestartFor(FX_xiaoshi, 0.3f); }

void UIMatchGame::SpecialModify_KS() {
    if (!stopBtn) return;
    engine::Transform* t = stopBtn->transform();
    const Vector3 at = t->localPosition();
    // The shift is relative to the present place, so each call lowers the button by another 50.
    t->SetLocalPosition({at.x, at.y - 50, at.z});
}

void UIMatchGame::GetWXSharePropCount() {
    if (is_close || !SDKManager::Instance().CurrentVeskSDK().CanShareMessage()) return;
    // The share counts are fetched for the stage-based modes listed here; any other mode returns
    // before a request is made.
    switch (MatchGameController::gameType) {
        case GameType::Main:
        case GameType::TodayTopic:
        case GameType::FruitsMode:
        case GameType::ShoesMode:
        case GameType::LipstickMode:
        case GameType::WFoodMode: break;
        default: return;
    }
    PlayerSystem& players = PlayerSystem::Instance();
    // Builds one callback per flag from a pointer to member. It holds the screen weakly, so an
    // answer that arrives after the screen is gone changes nothing.
    auto mark = [weak = Weak()](bool UIMatchGame::*flag) {
        return [weak, flag] {
            if (auto ui = weak.lock()) (*ui).*flag = true;
        };
    };
    players.GetShareveryDayCount(mark(&UIMatchGame::isShareFromMatchGetProp1));
    players.GetShareveryDayCount2(mark(&UIMatchGame::isShareFromMatchGetProp2));
    players.GetShareveryDayCount3(mark(&UIMatchGame::isShareFromMatchGetProp3));
    players.GetShareveryDayCount4(mark(&UIMatchGame::isShareFromMatchGetProp4));
}

std::weak_ptr<UIMatchGame> UIMatchGame::Weak() {
    return std::static_pointer_cast<UIMatchGame>(shared_from_this());
}

namespace {

// The screen while it is open; none once it has closed or gone.
std::shared_ptr<UIMatchGame> Live(const std::weak_ptr<UIMatchGame>& weak) {
    // Unlike a bare lock(), this also turns away a screen that has closed but is still held
    // somewhere.
    auto ui = weak.lock();
    return ui && !ui->is_close ? ui : nullptr;
}

void SetTipText(engine::Image* tip, const std::string& txt) {
    if (auto* text = tip ? ChildComponent<engine::Text>(tip->sceneObject(), 0) : nullptr) text->SetText(txt);
}

// What the tip text routine keeps, so that it never reads the screen after a wait.
engine::Routine TipTextRoutine(UIMatchGame::ImageRef tip, Vector3 home, std::string txt, float time,
                               std::function<void()> action) {
    // The action runs before the first wait and does not depend on the tip widget being there.
    if (action) action();
    if (tip) {
        SetTipText(tip.get(), txt);
        // GetPropTipShow leaves the tip 200 higher than its home, so it is put back before it is
        // shown.
        tip->transform()->SetLocalPosition(home);
        tip->sceneObject()->SetActive(true);
    }
    co_await engine::WaitForSeconds{1.5f};
    // The extra time is added to the basic 1.5 s: a value of 2 keeps the text up for 3.5 s.
    if (time != 0) co_await engine::WaitForSeconds{time};
    if (tip) tip->sceneObject()->SetActive(false);
    // Called whether or not the tip was there, once the waits are over.
    UIMatchGame::hideOpponentExpression();
}

// Moves a widget so that it lies wholly inside the screen's safe area (a bubble over a
// button at the screen's edge would be cut by it).
void KeepInSafeArea(engine::Transform* t) {
    auto* rect = engine::RectTransform::Of(t);
    UIRoot* root = UIManager::Instance()->Root();
    engine::Camera* cam = root ? root->camera_canvas_main_front.get() : nullptr;
    if (!rect) return;
    // Corners 0 and 2 are opposite ends of the rectangle, lower left and upper right, so they are
    // enough to give its extent.
    const auto c = rect->GetWorldCorners();
    auto screen = [cam](Vector3 p) { return cam ? cam->WorldToScreenPoint(p) : p; };
    const Vector3 lo = screen(c[0]), hi = screen(c[2]);
    // A rectangle without width or height on screen would make the divisions below divide by zero.
    if (hi.x - lo.x <= 0 || hi.y - lo.y <= 0) return;
    const engine::Rect safe = engine::Screen::safeArea();
    // Gives the shift in pixels along one axis. With an area of 0 to 1080, a span of -20 to 180
    // needs +20 and a span of 1000 to 1200 needs -120. A span longer than the area is not moved.
    auto shift = [](float from, float to, float min, float max) {
        if (to - from > max - min) return 0.0f;
        return from < min ? min - from : to > max ? max - to : 0.0f;
    };
    const float dx = shift(lo.x, hi.x, safe.x, safe.x + safe.width);
    const float dy = shift(lo.y, hi.y, safe.y, safe.y + safe.height);
    // Pixels are converted back by the widget's own ratio of world size to pixel size: a widget 2
    // units and 200 pixels wide that must move 20 pixels moves 0.2 units.
    t->SetPosition(t->position() +
                   Vector3{dx * (c[2].x - c[0].x) / (hi.x - lo.x), dy * (c[2].y - c[0].y) / (hi.y - lo.y), 0});
}

engine::Routine UseTipRoutine(std::weak_ptr<UIMatchGame> weak) {
    co_await engine::WaitForSeconds{10};
    UIMatchGame::ImageRef bubble;
    {
        auto ui = Live(weak);
        MatchGameController* g = ui ? ui->game.get() : nullptr;
        // The hint is for a player who got a prop and has not been shown this bubble yet;
        // getPropTip is set below so that it does not come again. Duels are left out.
        if (!g || g->getPropTip || !g->getProp || MatchGameController::gameType == GameType::PVPMode) co_return;
        bubble = ui->getPropTipQiPao;
        if (!bubble) co_return;
        if (UIMatchGame::ButtonRef btn = ui->PropButton(g->getPropType)) {
            bubble->transform()->SetPosition(btn->transform()->position() + ui->getPropTipQiPaoUp);
            // Has to follow the placement, because it corrects the position the bubble has now.
            KeepInSafeArea(bubble->transform());
            ui->ShowFingerPoint(btn->transform(), 10);
        }
        bubble->sceneObject()->SetActive(true);
        g->getPropTip = true;
    }
    co_await engine::WaitForSeconds{10};
    if (bubble) bubble->sceneObject()->SetActive(false);
}

}  // namespace

void UIMatchGame::GetPropTipShow(const std::string& txt, AnchorRef target, int num, std::function<void()> action) {
    ImageRef tip = GetPropTip;
    if (!tip) {
        // Without its tip the grant still lands.
        if (action) action();
        RefreshAllPropNum();
        return;
    }
    SetTipText(tip.get(), txt);
    engine::Transform* t = tip->transform();
    t->SetLocalPosition(GetPropTipPos);
    tip->sceneObject()->SetActive(true);
    std::weak_ptr<UIMatchGame> weak = Weak();
    // The tip rises 200 in half a second and then hands over to the trail effect. The action sits
    // outside the screen tests, so the grant is made even if the screen closed during the rise.
    tw::LocalMove(t, GetPropTipPos + Vector3{0, 200, 0}, 0.5f)->OnComplete([weak, tip, target, num, action] {
        auto ui = Live(weak);
        // The trail starts from where the tip has ended up, so the tip's raised position is passed
        // on.
        if (ui && tip) ui->MoveVFX(tip->transform(), target.get(), num);
        if (tip) tip->sceneObject()->SetActive(false);
        if (action) action();
        if (ui) ui->RefreshAllPropNum();
    });
}

void UIMatchGame::MoveVFX(engine::Transform* from, engine::Transform* to, int button) {
    ButtonRef btn = PropButton(button);
    engine::SceneObject* trail =
        FX_xingxingtuowei ? engine::Instantiate(FX_xingxingtuowei.get(), VFXPos.get()) : nullptr;
    // What happens on arrival: a sound, a quick pulse of the button to 1.5 and back, and the
    // removal of the trail. It holds the button as a Ref and needs nothing else from the screen.
    auto arrive = [btn](ObjRef copy) {
        MatchServices::Instance().playSoundEffect(14);
        if (btn) {
            auto seq = tw::Tweens::NewSequence();
            seq->Append(tw::Scale(btn->transform(), 1.5f, 0.1f));
            seq->Append(tw::Scale(btn->transform(), 1.0f, 0.1f));
        }
        if (copy) engine::Destroy(copy.get());
    };
    // Without an effect to fly, the arrival happens at once with an empty reference, so the sound
    // and the pulse are kept.
    if (!trail) {
        arrive({});
        return;
    }
    trail->SetActive(true);
    engine::Transform* t = trail->transform();
    if (from) t->SetPosition(from->position());
    // Without a target the trail stays where it is for the 0.7 s and then arrives there.
    const Vector3 end = to ? to->position() : t->position();
    ObjRef keep(trail);
    tw::Move(t, end, 0.7f)->OnComplete([arrive, keep] { arrive(keep); });
}

engine::Routine UIMatchGame::TipTextShow(std::string txt, float time, std::function<void()> action) {
    // Everything the routine needs is handed over as copies, so it does not use the screen after
    // it has been started.
    return TipTextRoutine(GetPropTip, GetPropTipPos, std::move(txt), time, std::move(action));
}

engine::Routine UIMatchGame::GetPropUseTip() { return UseTipRoutine(Weak()); }

void UIMatchGame::GuideFingerPass(Vector3 from, Vector3 to) {
    if (!finger) return;
    engine::Transform* t = finger->transform();
    // An earlier pass may still be moving the finger, and its tweens would fight the new ones.
    tw::Tweens::Kill(t);
    t->SetLocalPosition(from);
    finger->sceneObject()->SetActive(true);
    ImageRef f = finger;
    // One pass lasts 0.5 + 1.5 + 0.5 = 2.5 s: the finger swells, travels and shrinks, and is then
    // hidden.
    auto seq = tw::Tweens::NewSequence();
    seq->Append(tw::Scale(t, 1.1f, 0.5f));
    seq->Append(tw::LocalMove(t, to, 1.5f));
    seq->Append(tw::Scale(t, 0.9f, 0.5f));
    seq->AppendCallback([f] {
        if (f) f->sceneObject()->SetActive(false);
    });
}

// ---- fly-ups ------------------------------------------------------------------------------------

void UIMatchGame::GetGoldShow(int n) {
    // In a duel the gold is added to the total with no label flying up.
    if (MatchGameController::gameType == GameType::PVPMode) {
        localGoldNum += n;
        return;
    }
    if (!goldNum) return;
    engine::SceneObject* label = engine::Instantiate(goldNum->sceneObject(), GoldShowParent.get());
    if (!label) return;
    label->SetActive(true);
    localGoldNum += n;
    // With a total of 10 and n = 5, the counter changes to 15 while the flying label reads "+5".
    if (goldCoinsNum) goldCoinsNum->SetText(engine::Format("{0}", localGoldNum));
    if (auto* text = label->GetComponent<engine::Text>()) text->SetText(engine::Format("+{0}", n));
    Vector3 door{};
    // The label starts at the door, converted from the world to canvas coordinates. Without a
    // controller or door the start is measured from the canvas origin.
    if (MatchGameController* g = game.get(); g && g->doorPos) door = WorldPointToUILocalPoint(g->doorPos->position());
    engine::Transform* t = label->transform();
    t->SetLocalPosition(door + goldStartPos);
    engine::Ref<engine::SceneObject> keep(label);
    tw::LocalMove(t, t->localPosition() + goldMoveUp, 1)->OnComplete([keep] {
        if (keep) engine::Destroy(keep.get());
    });
}

engine::Routine UIMatchGame::DianZan(int num) { return Flights(num, false); }
engine::Routine UIMatchGame::DianZan2(int num) { return Flights(num, true); }

engine::Routine UIMatchGame::Flights(int num, bool tornado) {
    // Also keeps the division below from dividing by zero.
    if (num <= 0) co_return;
    // The flights share half a second: 4 icons start 0.125 s apart.
    const float interval = 0.5f / static_cast<float>(num);
    for (int i = 0; i < num; ++i) {
        // Tested before each icon because the screen may have closed during the last wait.
        if (is_close) co_return;
        if (tornado) SetPathPoint(AppearPos2.get(), DisappearPos2.get());
        else SetPathPoint(AppearPos.get(), DisappearPos.get());
        co_await engine::WaitForSeconds{interval};
    }
}

void UIMatchGame::SetPathPoint(engine::Transform* from, engine::Transform* to) {
    if (!stateImage || !from || !to) return;
    engine::SceneObject* icon = engine::Instantiate(stateImage->sceneObject(), from);
    if (!icon) return;
    icon->SetActive(true);
    const float r1 = engine::Random::Range(-1.0f, 1.0f);
    const float r2 = engine::Random::Range(-1.0f, 1.0f);
    const Vector3 a = from->position(), d = to->position();
    // The curve first dips 4 below the start, then climbs to the end, with a random sideways
    // spread. For a = (0, 0), d = (4, 6), r1 = 0.5 and r2 = -0.5 the x and y of the control points
    // are (0, 0), (2.5, -4), (2.5, 3), (3.5, 6).
    pathPoint = {a, {(a.x + d.x) / 2 + r1, a.y - 4, 0}, {(a.x + d.x) / 2 + r1, (a.y + d.y) / 2, 0}, d + Vector3{r2, 0, 0}};
    movingTrack = BezierTool::Instance().GetBeizerList(pathPoint, 10);
    engine::Transform* t = icon->transform();
    t->SetPosition(a);
    t->SetLocalScale({0, 0, 0});
    auto* image = icon->GetComponent<engine::Image>();
    if (image) {
        engine::Color c = image->color();
        // The copy starts opaque whatever alpha the template has, so that the fade below is
        // visible.
        c.a = 1;
        image->SetColor(c);
    }
    tw::Path(t, movingTrack, 2);
    engine::Ref<engine::SceneObject> keep(icon);
    engine::Ref<engine::Image> img(image);
    // Growing takes 0.3 s and shrinking 1.7 s, which together match the 2 s of the path. The fade
    // begins with the shrinking and lasts 1.5 s, so the icon is destroyed 1.8 s after its start,
    // near the end of the curve.
    tw::Scale(t, 1.0f, 0.3f)->OnComplete([keep, img] {
        if (!keep) return;
        tw::Scale(keep->transform(), 0.3f, 1.7f);
        // The label is drawn on the picture and fades with it (else the shrunk labels of
        // the fly-ups before stay behind, piled at the end of the path).
        for (engine::Text* label : keep->GetComponentsInChildren<engine::Text>()) TweenExtension::DoTextColor(label, 0, 1.5f);
        if (!img) return;
        TweenExtension::DoAlpha(img.get(), 0, 1.5f)->OnComplete([keep] {
            if (keep) engine::Destroy(keep.get());
        });
    });
}

void UIMatchGame::ShowTextBubble(const std::string& txt) {
    engine::SceneObject* bubble = textBubble.get();
    if (!bubble) return;
    // Switching off and on again puts a bubble that is already showing through its activation once
    // more, now with the new text.
    bubble->SetActive(false);
    if (auto* t = ChildComponent<engine::Text>(bubble, 0)) t->SetText(txt);
    bubble->SetActive(true);
}

void UIMatchGame::ShowComboTip(const std::string& value) {
    const GameType mode = MatchGameController::gameType;
    // In these two modes the tip shows a value; in the others it keeps the text of its template.
    const bool scored = mode == GameType::UnlimitedTime || mode == GameType::PVPMode;
    Vector3 door{};
    if (MatchGameController* g = game.get(); g && g->doorPos) door = WorldPointToUILocalPoint(g->doorPos->position());
    // The pool: a tip that finished its rise is inactive and shown again.
    engine::SceneObject* tip = nullptr;
    // If combos come faster than the 1 s rise, no entry is free and a new tip is made. Once risen,
    // tips are reused, so the list grows no longer than the largest number seen at one time.
    for (auto& t : lianjiTipsList)
        if (t && !t->activeSelf()) {
            tip = t.get();
            break;
        }
    if (!tip) {
        engine::SceneObject* look = mode == GameType::UnlimitedTime ? lianjiTipsObj2.get()
                                    : mode == GameType::PVPMode     ? lianjiTipsObj3.get()
                                                                    : lianjiTipsObj.get();
        if (!look || !lianJiTipsRoot) return;
        if (scored)
            if (auto* text = ChildComponent<engine::Text>(look, 0)) text->SetText(value);
        tip = KStore::AssetManager::Instance().Instantiate(look, lianJiTipsRoot.get());
        if (!tip) return;
        tip->transform()->SetLocalScale({1, 1, 1});
        lianjiTipsList.emplace_back(tip);
    }
    engine::Transform* t = tip->transform();
    // A reused tip still stands at the top of its last rise, so it starts again from the door.
    t->SetLocalPosition(door + startPos);
    if (scored) {
        if (auto* text = ChildComponent<engine::Text>(tip, 0)) text->SetText(value);
        // Must come after SetLocalPosition, which would overwrite the x set here, and before the
        // tween, which reads the position as its starting point.
        modifyObjPosX(tip, value);
    }
    tip->SetActive(true);
    engine::Ref<engine::SceneObject> keep(tip);
    tw::LocalMove(t, t->localPosition() + goldMoveUp, 1)->OnComplete([keep] {
        if (keep) keep->SetActive(false);
    });
}

void UIMatchGame::modifyObjPosX(engine::SceneObject* tip, const std::string& value) {
    auto* rect = tip ? dynamic_cast<engine::RectTransform*>(tip->transform()) : nullptr;
    if (!rect) return;
    // A whole number is narrower than one with a decimal part.
    bool whole = !value.empty() && value.find_first_not_of("-0123456789") == std::string::npos;
    engine::Vector2 p = rect->anchoredPosition();
    rect->SetAnchoredPosition({static_cast<float>(whole ? lianjiNormalNum : lianjiPointNum), p.y});
}

// ---- the firecracker panel ---------------------------------------------------------------------------

void UIMatchGame::PopCounter() {
    if (!RemoveBaoZhuNum) return;
    Pop(RemoveBaoZhuNum->transform());
    engine::SceneObject* panel = ParentOf(RemoveBaoZhuNum.get());
    // The first child of the counter's panel pops together with the number.
    if (engine::SceneObject* icon = panel ? ChildOf(panel->transform(), 0) : nullptr) Pop(icon->transform());
}

void UIMatchGame::SetRemoveBaoZhuNum(int n) {
    if (RemoveBaoZhuNum) RemoveBaoZhuNum->SetText(engine::Format("x{0}", n));
    PopCounter();
}

void UIMatchGame::BaoZhuImageBGXiaoShi() {
    // The fireworks do not depend on the panel's widgets, so they are asked for first.
    if (game) game->YanHuaShow();  // the fireworks of the mode's end
    Show(BaoZhuTimeRemaining.get(), false);
    Show(ChildOf(BaoZhuTimeRemaining ? BaoZhuTimeRemaining->transform()->parent() : nullptr, 1), false);
    if (BaoZhuImageBG) {
        ObjRef panel = BaoZhuPanel;
        // The panel is hidden when the banner has finished its 2 s slide, as hiding it at once
        // would hide the slide as well. Without a banner there is nothing to wait for.
        tw::LocalMoveY(BaoZhuImageBG->transform(), -200, 2)->OnComplete([panel] {
            if (panel) panel->SetActive(false);
        });
    } else {
        Show(BaoZhuPanel.get(), false);
    }
    PopCounter();
}

void UIMatchGame::NightFalls(bool on) {
    if (engine::Image* moon = yueliang.get()) {
        engine::SceneObject* go = moon->sceneObject();
        // A moon that is already active keeps its present alpha, so a night called during a fade
        // continues from there without a jump.
        if (!go->activeSelf()) {
            // A hidden moon comes in from transparent.
            engine::Color c = moon->color();
            c.a = 0;
            moon->SetColor(c);
            go->SetActive(true);
        }
        tw::Tweens::Kill(static_cast<engine::Graphic*>(moon));  // a second night restarts the fade
        // Fading out leaves the moon's object active at alpha 0.
        TweenExtension::DoAlpha(moon, on ? 1.0f : 0.0f, 2);
    }
    engine::SceneObject* panel = BaoZhuPanel.get();
    if (!panel) return;
    panel->SetActive(on);
    if (!on) return;
    engine::Transform* t = panel->transform();
    if (engine::SceneObject* first = ChildOf(t, 0)) first->SetActive(false);
    // The panel is kept between nights, so children 1 and 2 go back to their starting place each
    // time; their z is left alone.
    for (int i : {1, 2})
        if (engine::SceneObject* child = ChildOf(t, i)) {
            const engine::Vector3 at = child->transform()->localPosition();
            child->transform()->SetLocalPosition({-342, 0, at.z});
        }
}

void UIMatchGame::BaoZhuImageBGMove() {
    if (!BaoZhuImageBG) return;
    engine::SceneObject* banner = BaoZhuImageBG->sceneObject();
    banner->SetActive(true);
    // Starts at x = -500 and slides to -310 in half a second, after which the banner is hidden
    // again.
    banner->transform()->SetLocalPosition({-500, -380, 0});
    ObjRef keep(banner);
    tw::LocalMoveX(banner->transform(), -310, 0.5f)->OnComplete([keep] {
        if (keep) keep->SetActive(false);
    });
}

void UIMatchGame::BlinkEffectIcons() {
    MatchGameController* g = game.get();
    if (!g) return;
    // Toggles an icon once per second. With 0.01 s left and a frame of 0.016 s, the timer passes
    // 0, is set back to 1 and the icon changes. A timer that is negative on entry means no
    // blinking, and this code does not restart it.
    auto blink = [](float& timer, engine::Image* icon) {
        if (timer < 0) return;
        timer -= engine::Time::deltaTime();
        if (timer >= 0) return;
        timer = 1;
        if (icon) icon->sceneObject()->SetActive(!icon->sceneObject()->activeSelf());
    };
    // Each timer runs only while its effect is on in the controller, so it pauses, and does not
    // reset, when the effect ends.
    if (g->boosterInvaliding2) blink(prop1ShowTime, player2IconProp.get());
    if (g->ImmuneInterferenceing) blink(prop2ShowTime, player1IconProp.get());
}

void UIMatchGame::ZhuXiaoShiXiao() {
    engine::SceneObject* look = liekaipropIcon.get();
    engine::Image* image = pvpRightPropImage.get();
    // The crack needs its template, the picture to copy and the layer for the pieces; if one is
    // missing, the picture stays untouched.
    if (!look || !image || !suipianparent) return;
    engine::SceneObject* copy = KStore::AssetManager::Instance().Instantiate(look, suipianparent.get());
    if (!copy) return;
    copy->SetActive(true);
    // The copy takes the picture's place before the picture is hidden, so the change is not seen.
    copy->transform()->SetPosition(image->transform()->position());
    image->sceneObject()->SetActive(false);
    // The sprite must be on the renderer before Split's Start runs, because Start reads its pixels
    // from there.
    if (auto* renderer = copy->GetOrAddComponent<engine::SpriteRenderer>()) renderer->SetSprite(image->sprite());
    auto* split = copy->AddComponent<Split>();
    split->piecesParent = suipianparent;
    engine::Ref<Split> cut(split);
    ImageRef shown(image);
    // The flight to the layer's origin takes 1 s, which gives Split's Start time to cache the
    // pixels before the cut.
    tw::LocalMove(copy->transform(), engine::Vector3{}, 1)->OnComplete([cut, shown] {
        // The cut is centred on column 74, row 74. CreateSprites destroys the copy whether or not
        // it could cut, so nothing has to be removed here, and the picture itself is shown again
        // afterwards.
        if (Split* s = cut.get()) s->CreateSprites(74, 74);
        if (engine::Image* i = shown.get()) i->sceneObject()->SetActive(true);
    });
}
