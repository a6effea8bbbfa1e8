/*
 * Drives the recall chooser and two mini-game levels, whose screens and controllers talk through
 * EventManager instead of calling each other. In the explore level, puzzle pieces go into
 * puzzlesManager; its completion callback sends OnIgniteBtnActive, which unlocks the ignite
 * button, and the click sends PlayBakedCornAnim back to the level. In the fun level, taps fill a
 * bar and the full bar sends PlayMFWEndAnim. Both levels then count one item, play a closing
 * animation and open UICollectionTip from a timer. Event listeners are removed with the same
 * object and method they were added with, so each pair must be changed together.
 */
#include "farm/StoryScenes.h"

#include <algorithm>
#include <limits>

#include "core/EventDefine.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Texture.h"
#include "engine/render/Animator.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "farm/FarmData.h"
#include "farm/FarmScreens.h"
#include "farm/GameInputManager.h"
#include "farm/GameManager.h"
#include "farm/ImgObjManager.h"
#include "farm/Interaction.h"
#include "farm/SeedTweenAnim.h"
#include "farm/TimmerManager.h"
#include "ui/UIManager.h"

ENGINE_REGISTER_COMPONENT(puzzlesManager);
ENGINE_REGISTER_COMPONENT(LevelControlExplore);
ENGINE_REGISTER_COMPONENT(LevelControlFun);

namespace tw = engine::tween;
using engine::Vector2;
using engine::Vector3;

namespace {
// Marks a touch position as void: no finite touch point compares equal to it.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Without a farm root or a timer, `done` is dropped and null comes back, so the screen it would
// have opened stays closed.
Module::Timer::ITimer* OneShot(const std::string& id, float seconds, std::function<void()> done) {
    Manager::GameManager* gm = Manager::GameManager::Instance();
    if (!gm || !gm->timerManager) {
        engine::Log::Error("timer " + id + ": no farm root");
        return nullptr;
    }
    Module::Timer::ITimer* t = gm->timerManager->CreateOrRestartTimer(id, seconds, false);
    if (t) t->AddCompleteListener(std::move(done));
    return t;
}

// Counts one item of the kind without showing anything.
void CountOne(Const::CollectionType kind) {
    ImgObjManager* pool = ImgObjManager::Instance();
    if (!pool) {
        engine::Log::Error("the scene has no collection pool");
        return;
    }
    if (engine::Image* img = pool->GetItem(kind)) pool->PushItem(kind, img);
}
}  // namespace

// ---- puzzle registry -------------------------------------------------------------------

void puzzlesManager::AddPuzzles(PuzzuleType type, Game::Interaction::ObjectInteractionBase* obj) {
    // Keyed by instance ID, so adding a piece twice still counts it once.
    if (obj) puzzleObjs[type][obj->GetInstanceID()] = obj;
}

// An unknown type is logged, but a piece absent from a known type is ignored. Removal does not
// test for completion; CheckOnComplete has to be called for that.
void puzzlesManager::RemovePuzzles(PuzzuleType type, Game::Interaction::ObjectInteractionBase* obj) {
    auto it = puzzleObjs.find(type);
    if (it == puzzleObjs.end()) {
        engine::Log::Error("字典puzzleObjs中不存在该键值");
        return;
    }
    if (obj) it->second.erase(obj->GetInstanceID());
}

// Entries whose object has been destroyed stay in the map but are not counted, so a destroyed
// piece cannot block completion.
int puzzlesManager::GetPuzzlesNum(PuzzuleType type) const {
    auto it = puzzleObjs.find(type);
    if (it == puzzleObjs.end()) return 0;
    return static_cast<int>(std::count_if(it->second.begin(), it->second.end(), [](auto& e) { return e.second.get() != nullptr; }));
}

// With two pieces registered, a call after the first removal returns false; after the second it
// runs `onComplete` if `isComplete` is set, and returns true. A type that was never filled also
// counts as finished. The callback is kept, so a repeated call runs it again.
bool puzzlesManager::CheckOnComplete(PuzzuleType type, bool isComplete) {
    if (GetPuzzlesNum(type) > 0) return false;
    if (onComplete && isComplete) onComplete();
    return true;
}

// ---- chooser ---------------------------------------------------------------------------

UIRecall::UIRecall() {
    type = EUIType::UIRecall;
    asset_name = "UI_Recall";
}

void UIRecall::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    _btnFun = b->Widget<engine::Button>("Btn_Fun");
    _btnExplore = b->Widget<engine::Button>("Btn_Explore");
    _btnFarming = b->Widget<engine::Button>("Btn_Farming");
    _btnReturn = b->Widget<engine::Button>("Btn_Return");
    _imgBGRectTrans = b->Widget<engine::RectTransform>("RectTrans_BG");
    _imgBlackRectTrans = b->Widget<engine::RectTransform>("RectTrans_BlackBG");
    _funRectTrans = b->Widget<engine::RectTransform>("RectTrans_Fun");
    _exploreRectTrans = b->Widget<engine::RectTransform>("RectTrans_Explore");
    _farmingRectTrans = b->Widget<engine::RectTransform>("RectTrans_Farming");
    OpenAnim();
}

namespace {
// Half of both widths puts a centred board just past the right edge of the backdrop: 1920 and 1000
// give 960 + 500 = 1460. A missing backdrop counts as 0; `board` must not be null.
float OffRight(engine::RectTransform* board, engine::RectTransform* backdrop) {
    float black = backdrop ? backdrop->rect().width : 0;
    return 0.5f * black + 0.5f * board->sizeDelta().x;
}
}  // namespace

void UIRecall::OpenAnim() {
    engine::RectTransform* bg = _imgBGRectTrans.get();
    if (!bg) return;
    bg->SetAnchoredPosition({OffRight(bg, _imgBlackRectTrans.get()), bg->anchoredPosition().y});
    tw::AnchorPosX(bg, 0, 0.78f)->SetEase(engine::tween::Ease::OutBounce);
}

void UIRecall::CloseAnim() {
    engine::RectTransform* bg = _imgBGRectTrans.get();
    // The screen may be closed or freed during the 0.7 s slide; the weak pointer and is_close keep
    // Close from running on a dead screen or twice.
    std::weak_ptr<UIBase> weak = shared_from_this();
    auto close = [weak] {
        if (auto self = weak.lock(); self && !self->is_close) self->Close();
    };
    if (!bg) return close();
    tw::AnchorPosX(bg, OffRight(bg, _imgBlackRectTrans.get()), 0.7f)->SetEase(engine::tween::Ease::OutQuart)->OnComplete(close);
}

// Zooms by moving and scaling the board, not the picture. A point at `a` on the board lands at `a`
// times scale, so moving the board by the negative of that centres it: a picture at (100, 50)
// gives a = (100, 70), and scale 2 sends the board to (-200, -140). If either rect is missing,
// `onComplete` runs at once, so the button still leads on.
void UIRecall::RecallEventAnim(engine::RectTransform* picture, float scale, float time, std::function<void()> onComplete) {
    engine::RectTransform* bg = _imgBGRectTrans.get();
    if (!bg || !picture) {
        if (onComplete) onComplete();
        return;
    }
    Vector2 a = picture->anchoredPosition() + Vector2{0, 20};
    auto seq = tw::Tweens::NewSequence();
    seq->Append(tw::LocalMove(bg, Vector3{-a.x * scale, -a.y * scale, 0}, time));
    seq->Insert(0, tw::Scale(bg, Vector3{scale, scale, 0}, time));
    seq->OnComplete(std::move(onComplete));
}

void UIRecall::OnEventListen() {
    if (_btnReturn) ListenWidgetEvent(_btnReturn->onClick, [this] { CloseAnim(); });
    if (_btnExplore)
        ListenWidgetEvent(_btnExplore->onClick, [this] {
            RecallEventAnim(_exploreRectTrans.get(), _scale, _time, [] { engine::SceneManager::LoadScene("Recall01"); });
        });
    if (_btnFun)
        ListenWidgetEvent(_btnFun->onClick, [this] {
            RecallEventAnim(_funRectTrans.get(), _scale, _time, [] { engine::SceneManager::LoadScene("Recall02"); });
        });
    if (_btnFarming)
        ListenWidgetEvent(_btnFarming->onClick, [this] {
            // Unlike the two scene loads, this step touches the screen after the zoom, hence the
            // weak pointer.
            std::weak_ptr<UIBase> weak = shared_from_this();
            RecallEventAnim(_farmingRectTrans.get(), _scale, _time, [weak] {
                if (auto self = weak.lock(); self && !self->is_close) self->Close();
            });
        });
}

// ---- poke screen -----------------------------------------------------------------------

UIMaFengWoPoke::UIMaFengWoPoke() : TouchPos{kInf, kInf} {
    type = EUIType::UIPokeMFWProgress;
    asset_name = "UI_PokeMFWProgress";
}

void UIMaFengWoPoke::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    goHint = b->Widget<engine::SceneObject>("GO_Hint");
    imgProgress = b->Widget<engine::Image>("Img_Progress");
    rectTransSuccess = b->Widget<engine::RectTransform>("RectTrans_Success");
    txtExplain = b->Widget<engine::Text>("Txt_Explain");
    // These handlers capture `this`, so their tokens are kept for Unsubscribe to remove before the
    // screen goes away.
    auto& input = GameInputManager::Instance();
    down_ = input.OnTouchDown.Add([this](int f, Vector2 p) { TouchDown(f, p); });
    pressed_ = input.OnTouchPressed.Add([this](int f, Vector2 p) { TouchPress(f, p); });
    up_ = input.OnTouchUp.Add([this](int f, Vector2 p) { TouchUp(f, p); });
    subscribed_ = true;
}

// Called when the bar fills and again on close, so the flag makes the second call do nothing.
// HasInstance comes first to avoid asking for an input manager that is already gone.
void UIMaFengWoPoke::Unsubscribe() {
    if (!subscribed_ || !GameInputManager::HasInstance()) return;
    auto& input = GameInputManager::Instance();
    input.OnTouchDown.Remove(down_);
    input.OnTouchPressed.Remove(pressed_);
    input.OnTouchUp.Remove(up_);
    subscribed_ = false;
}

void UIMaFengWoPoke::DoClose() { Unsubscribe(); }

void UIMaFengWoPoke::TouchDown(int, Vector2 point) {
    TouchPos = point;
    CurrentTime = engine::Time::time();
}

void UIMaFengWoPoke::TouchPress(int, Vector2 point) {
    // The slightest movement voids the tap until the next touch down, even if the finger comes
    // back.
    if (point.x != TouchPos.x || point.y != TouchPos.y) TouchPos = {kInf, kInf};
}

// A release counts as a tap only if it comes within TimeOff of the touch down, at exactly the same
// point. The first release swaps the hint for the explanation text whether it counts or not.
void UIMaFengWoPoke::TouchUp(int, Vector2 point) {
    if (isFirstClick) {
        if (goHint) goHint->SetActive(false);
        if (txtExplain) txtExplain->sceneObject()->SetActive(true);
        isFirstClick = false;
    }
    engine::Image* bar = imgProgress.get();
    if (bar && engine::Time::time() - CurrentTime < TimeOff && point.x == TouchPos.x && point.y == TouchPos.y) {
        // Seven taps fill an undrained bar: six give 0.9 and the seventh is clamped to 1. The text
        // is chosen from the new value, so going from 0.4 to 0.55 changes it.
        bar->SetFillAmount(std::clamp(bar->fillAmount() + 0.15f, 0.0f, 1.0f));
        if (txtExplain) txtExplain->SetText(bar->fillAmount() < 0.5f ? "加油！！！" : "快成功啦！");
    }
    if (bar && bar->fillAmount() >= 1) {
        // Unsubscribing first keeps a later release from finishing the game a second time.
        Unsubscribe();
        if (rectTransSuccess) rectTransSuccess->sceneObject()->SetActive(true);
        if (engine::Transform* parent = bar->transform()->parent()) parent->sceneObject()->SetActive(false);
        std::weak_ptr<UIBase> weak = shared_from_this();
        // The level is notified even when the screen has already gone; only Close depends on it
        // being alive.
        auto done = [weak] {
            KStore::EventManager::Instance().NotifyEvent(EventDefine::PlayMFWEndAnim, KStore::ObjectArray{});
            if (auto self = weak.lock(); self && !self->is_close) self->Close();
        };
        // PlayScaleAnim does not run its callback for a null rect, so that case has to call `done`
        // directly.
        if (rectTransSuccess)
            Game::Animation::SeedTweenAnim::Instance().PlayScaleAnim(rectTransSuccess.get(), {0, 0, 0}, {1, 1, 1}, 1.2f, done);
        else
            done();
    }
    CurrentTime = 0;
    TouchPos = {kInf, kInf};
}

// Each call drains 0.01, so a tap's 0.15 is gone after about 15 calls; with 10 calls between taps
// the net gain is 0.05.
void UIMaFengWoPoke::DoUpdate(int) {
    if (engine::Image* bar = imgProgress.get(); bar && bar->fillAmount() > 0)
        bar->SetFillAmount(std::max(0.0f, bar->fillAmount() - 0.01f));
}

// ---- ignite screen ---------------------------------------------------------------------

UIIgnite::UIIgnite() {
    type = EUIType::UIIgnite;
    asset_name = "UI_GameCollectionTip";
}

void UIIgnite::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    btnIgnite = b->Widget<engine::Button>("Btn_Ignite");
    rectTransIgnite = b->Widget<engine::RectTransform>("RectTrans_Ignite");
    imgIginite = b->Widget<engine::Image>("Img_Ignite");
    txtInstrution = b->Widget<engine::Text>("Txt_Instrution");
    engine::SceneObject* decode = engine::SceneObject::Find("Decode");
    DecodeTrans = decode ? decode->transform() : nullptr;
    if (DecodeTrans && rectTransIgnite) {
        auto& cc = Conmmon::CoordinateCommon::Instance();
        rectTransIgnite->SetAnchoredPosition(cc.UIPos(cc.WorldToScreenPos(DecodeTrans->position())));
    } else if (!DecodeTrans) {
        engine::Log::Error("Decode Transform 获取失败");
    }
    // Added on top of whichever position is set by now: the projected one, or the asset's own when
    // "Decode" was not found.
    if (rectTransIgnite) rectTransIgnite->SetAnchoredPosition(rectTransIgnite->anchoredPosition() + Vector2{170, 0});
    if (btnIgnite) btnIgnite->SetInteractable(false);
    KStore::EventManager::Instance().AddEventListener(EventDefine::OnIgniteBtnActive,
                                                      KStore::EventManager::EventDelegate(this, &UIIgnite::ActiveIgnite));
}

void UIIgnite::OnEventListen() {
    if (btnIgnite)
        ListenWidgetEvent(btnIgnite->onClick, [this] {
            KStore::EventManager::Instance().RemoveEventListener(
                EventDefine::OnIgniteBtnActive, KStore::EventManager::EventDelegate(this, &UIIgnite::ActiveIgnite));
            KStore::EventManager::Instance().NotifyEvent(EventDefine::PlayBakedCornAnim, KStore::ObjectArray{});
            Close();
        });
}

// Covers a screen closed without the button being clicked; the click handler removes the same
// listener itself.
void UIIgnite::DoClose() {
    KStore::EventManager::Instance().RemoveEventListener(EventDefine::OnIgniteBtnActive,
                                                         KStore::EventManager::EventDelegate(this, &UIIgnite::ActiveIgnite));
}

void UIIgnite::ActiveIgnite(const KStore::ObjectArray*) {
    if (imgIginite) imgIginite->SetSprite(engine::Resources::Load<engine::Sprite>("Game/Recall/Explore/IgniteClick"));
    if (btnIgnite) btnIgnite->SetInteractable(true);
    if (txtInstrution) txtInstrution->sceneObject()->SetActive(false);
}

// ---- levels ----------------------------------------------------------------------------

float LevelControlBase::GetAnimLength(const engine::Animator* animator, const std::string& name) {
    // The first clip with that name wins. A null animator or unknown name logs and yields 0, which
    // makes the caller's timer zero seconds long.
    if (animator)
        for (const auto& clip : animator->animationClips())
            if (clip.name == name) return clip.length;
    engine::Log::Error("未找到该动画...");
    return 0;
}

void LevelControlExplore::VisitFields(engine::FieldVisitor& v) { v.Field("exploreAnim", exploreAnim); }

void LevelControlExplore::Start() {
    gameManager = Manager::GameManager::Instance();
    UIManager::Instance()->OpenUIAsync<UIIgnite>();
    puzzlesManager* puzzles = puzzlesManager::Instance();
    if (engine::SceneObject* part = engine::SceneObject::Find("part")) {
        for (int i = 0; i < part->transform()->childCount(); ++i) {
            engine::SceneObject* child = part->transform()->GetChild(i)->sceneObject();
            auto* piece = child->GetComponent<Game::Interaction::ObjectInteractionBase>();
            if (!piece) continue;
            if (gameManager && gameManager->objInteractionManager) gameManager->objInteractionManager->AddInteractionObject(piece);
            // Pieces are started by hand here, after being handed to the interaction manager and
            // before they count towards completion.
            piece->DoStart();
            puzzles->AddPuzzles(PuzzuleType::BakedCorn, piece);
        }
    } else {
        engine::Log::Error("LevelControlExplore: the scene has no \"part\"");
    }
    // Runs when CheckOnComplete finds no piece left. Going through an event means the level needs
    // no pointer to the ignite screen, which opens asynchronously.
    puzzles->AddListenComplete(
        [] { KStore::EventManager::Instance().NotifyEvent(EventDefine::OnIgniteBtnActive, KStore::ObjectArray{}); });
    KStore::EventManager::Instance().AddEventListener(
        EventDefine::PlayBakedCornAnim, KStore::EventManager::EventDelegate(this, &LevelControlExplore::PlayBakedCornAnim));
    subscribed_ = true;
}

void LevelControlExplore::OnDestroy() {
    if (subscribed_)
        KStore::EventManager::Instance().RemoveEventListener(
            EventDefine::PlayBakedCornAnim, KStore::EventManager::EventDelegate(this, &LevelControlExplore::PlayBakedCornAnim));
}

void LevelControlExplore::PlayBakedCornAnim(const KStore::ObjectArray*) {
    CountOne(Const::CollectionType::CORN);
    // The wait equals the clip's length, so the tip opens as the animation ends: a 3 s clip gives
    // a 3 s wait.
    timer = OneShot("Recall02_1", GetAnimLength(exploreAnim.get(), "BakedCorn"),
                    [] { UIManager::Instance()->OpenUIAsync<UICollectionTip>(); });
    if (exploreAnim) exploreAnim->Play("BakedCorn", 0, 0);
}

void LevelControlFun::VisitFields(engine::FieldVisitor& v) { v.Field("mfwAnim", mfwAnim); }

void LevelControlFun::Start() {
    if (mfwAnim) mfwAnim->Play("MaFengWo", 0, 0);
    // The poke screen opens after half the length of the "MaFengWoPoke" clip, so a 4 s clip means
    // 2 s after Start.
    timer = OneShot("Recall01_1", 0.5f * GetAnimLength(mfwAnim.get(), "MaFengWoPoke"),
                    [] { UIManager::Instance()->OpenUIAsync<UIMaFengWoPoke>(); });
    KStore::EventManager::Instance().AddEventListener(EventDefine::PlayMFWEndAnim,
                                                      KStore::EventManager::EventDelegate(this, &LevelControlFun::OnPlayMFWAnim));
    subscribed_ = true;
}

void LevelControlFun::OnDestroy() {
    if (subscribed_)
        KStore::EventManager::Instance().RemoveEventListener(
            EventDefine::PlayMFWEndAnim, KStore::EventManager::EventDelegate(this, &LevelControlFun::OnPlayMFWAnim));
}

// Reached through the poke screen's event. The wait is the full "MaFengWoPoke" length, twice the
// one before the poke screen, and starts together with the cross-fade.
void LevelControlFun::OnPlayMFWAnim(const KStore::ObjectArray*) {
    CountOne(Const::CollectionType::HONEY);
    timer = OneShot("Recall01_2", GetAnimLength(mfwAnim.get(), "MaFengWoPoke"),
                    [] { UIManager::Instance()->OpenUIAsync<UICollectionTip>(); });
    if (mfwAnim) mfwAnim->CrossFade("MaFengWoEnd", 0.2f);
}
