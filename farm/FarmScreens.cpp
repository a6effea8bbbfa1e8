/*
 * Runs the farm's windows: the menu bar, the henhouse button, the seed backpack, the collection
 * popup and the random event. DoStart looks up the widgets and starts the opening tweens, and
 * OnEventListen then wires handlers, in several windows through references DoStart stored, so
 * DoStart has to come first. The windows meet through shared objects: the backpack fills the seed
 * and plant models, and the popup raises OnAddMoney, which the menu bar answers by animating the
 * money. Callbacks that may outlive a window hold it weakly and check is_close before touching it.
 */
#include "farm/FarmScreens.h"

#include <cmath>

#include "core/EventDefine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TemplateAsset.h"
#include "engine/assets/Texture.h"
#include "engine/physics/Physics2D.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "farm/FarmData.h"
#include "farm/GameManager.h"
#include "farm/ImgObjManager.h"
#include "farm/MapMaker.h"
#include "farm/SeedTweenAnim.h"
#include "farm/StoryScenes.h"
#include "farm/TimmerManager.h"
#include "ui/UIManager.h"

namespace tw = engine::tween;
using engine::tween::Ease;
using engine::Vector2;
using engine::Vector3;

namespace {

engine::RectTransform* RectOf(engine::Component* c) { return c ? engine::RectTransform::Of(c->transform()) : nullptr; }

void SetAnchored(engine::RectTransform* r, Vector2 p) {
    if (r) r->SetAnchoredPosition(p);
}

// The bar, the badges and the panels slide by their anchored position: their anchors sit
// on the screen edge they slide from, so the positions read as offsets from that edge.
tw::TweenPtr LocalY(engine::RectTransform* r, float y, float seconds) { return tw::AnchorPosY(r, y, seconds); }
tw::TweenPtr LocalX(engine::RectTransform* r, float x, float seconds) { return tw::AnchorPosX(r, x, seconds); }

}  // namespace

// ---- menu bar --------------------------------------------------------------------------

UIMenu::UIMenu() {
    type = EUIType::UIMenu;
    asset_name = "UI_Menu";
}

void UIMenu::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    bottomBtn = b->Widget<engine::RectTransform>("BottomBtn");
    imgMoneyRectTrans = b->Widget<engine::RectTransform>("Img_MoneyRectTrans");
    imgTimeOnly = b->Widget<engine::RectTransform>("Img_TimeOnly");
    _imgMoney = b->Widget<engine::Image>("Img_Money");
    _txtMoneyNum = b->Widget<engine::Text>("Txt_MoneyNum");
    FlushMoneyText();  // the money the player has now, on every opening
    if (auto* r = bottomBtn.get()) {
        // The start position is set before the tween so the bar slides in from -75 to 76 on each
        // opening, wherever the template left it; x is kept. The two blocks below do the same from
        // above, with negative end positions.
        r->SetAnchoredPosition({r->anchoredPosition().x, -75});
        LocalY(r, 76, 0.5f);
    }
    if (auto* r = imgTimeOnly.get()) {
        r->SetAnchoredPosition({r->anchoredPosition().x, 150});
        LocalY(r, -46.5f, 0.5f);
    }
    if (auto* r = imgMoneyRectTrans.get()) {
        r->SetAnchoredPosition({r->anchoredPosition().x, 100});
        LocalY(r, -40, 1.0f)->SetEase(Ease::OutBounce);
    }
}

void UIMenu::OnEventListen() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    // Looks the button up by name and binds it to a member function; a name the template lacks is
    // skipped, so the other buttons still work.
    auto wire = [&](const char* name, void (UIMenu::*handler)()) {
        if (auto* btn = b->Widget<engine::Button>(name)) ListenWidgetEvent(btn->onClick, [this, handler] { (this->*handler)(); });
    };
    wire("Btn_Achievement", &UIMenu::AchievementEvent);
    wire("Btn_Build", &UIMenu::BuildEvent);
    wire("Btn_Explore", &UIMenu::ExploreEvent);
    wire("Btn_Task", &UIMenu::TaskEvent);
    wire("Btn_Recall", &UIMenu::RecallEvent);
    // This listener is registered with the event manager directly, not through ListenWidgetEvent,
    // so DoClose has to remove it with the same object and method. Left in place, it would stay
    // bound to a window that has closed.
    KStore::EventManager::Instance().AddEventListener(EventDefine::OnAddMoney,
                                                      KStore::EventManager::EventDelegate(this, &UIMenu::OnPlayerMoneyChange));
}

void UIMenu::DoClose() {
    KStore::EventManager::Instance().RemoveEventListener(EventDefine::OnAddMoney,
                                                         KStore::EventManager::EventDelegate(this, &UIMenu::OnPlayerMoneyChange));
    // Kill stops the running money animation, which works on this window's image and text;
    // resetting the pointer alone would only let go of the handle.
    if (sequence) sequence->Kill();
    sequence.reset();
}

// Achievement, build, explore and task open the same notice window; recall has one of its own.
void UIMenu::AchievementEvent() { UIManager::Instance()->OpenUIAsync<UINotice>(); }
void UIMenu::BuildEvent() { UIManager::Instance()->OpenUIAsync<UINotice>(); }
void UIMenu::ExploreEvent() { UIManager::Instance()->OpenUIAsync<UINotice>(); }
void UIMenu::TaskEvent() { UIManager::Instance()->OpenUIAsync<UINotice>(); }
void UIMenu::RecallEvent() { UIManager::Instance()->OpenUIAsync<UIRecall>(); }

void UIMenu::OnPlayerMoneyChange(const KStore::ObjectArray*) {
    // The previous sequence is handed in and replaced by the one returned, so the member refers to
    // the latest animation and DoClose can kill it. The event's arguments are not read.
    sequence = Game::Animation::SeedTweenAnim::Instance().UIMoneyChangeAnim(sequence, _imgMoney.get(), _txtMoneyNum.get());
}

void UIMenu::FlushMoneyText() {
    Manager::GameManager* gm = Manager::GameManager::Instance();
    if (_txtMoneyNum && gm && gm->playerManager)
        _txtMoneyNum->SetText(std::to_string(gm->playerManager->playerData().GetMoney()));
}

// ---- farm overlay ----------------------------------------------------------------------

UIFarm::UIFarm() {
    type = EUIType::UIFarm;
    asset_name = "UI_Farm";
}

void UIFarm::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    btnHouse = b->Widget<engine::Button>("Btn_House");
    engine::SceneObject* jiwo = engine::SceneObject::Find("JiWo");
    jiwoTrans = jiwo ? jiwo->transform() : nullptr;
    uiFarm = b->Widget<engine::SceneObject>("UI_Farm");
    btnHouseRect = b->Widget<engine::RectTransform>("RectTrans_House");
    if (jiwoTrans) {
        auto& cc = Conmmon::CoordinateCommon::Instance();
        // The henhouse lies in the world and the button on the canvas, so its position goes from
        // world to screen to canvas. Both calls below read henhouseUIPos, so it has to be set
        // before them.
        Vector2 ui = cc.UIPos(cc.WorldToScreenPos(jiwoTrans->position()));
        henhouseUIPos = {ui.x, ui.y, 0};
    } else {
        engine::Log::Error("UIFarm: the scene has no henhouse \"JiWo\"");
    }
    PivotHolderAtHenhouse();
    PlayFlyAnim();
}

void UIFarm::OnEventListen() {
    if (btnHouse) ListenWidgetEvent(btnHouse->onClick, [this] { HouseClick(); });
}

// The button's holder covers the screen with its pivot on the henhouse: the button's
// anchored position is measured from the screen's centre and its local one from the
// henhouse.
void UIFarm::PivotHolderAtHenhouse() {
    engine::RectTransform* holder = btnHouseRect ? RectOf(btnHouseRect->parent()) : nullptr;
    engine::RectTransform* area = holder ? RectOf(holder->parent()) : nullptr;
    if (!area) return;
    const engine::Rect rect = area->rect();
    // The next line divides by both sizes, so an area that has no extent yet leaves the holder as
    // it is.
    if (rect.width <= 0 || rect.height <= 0) return;
    // A pivot is a fraction of the rect counted from its lower left corner. In an area with x
    // -960, y -540, width 1920 and height 1080, a henhouse at (480, -270) gives (480 + 960) / 1920
    // = 0.75 and (-270 + 540) / 1080 = 0.25.
    holder->SetPivot({(henhouseUIPos.x - rect.x) / rect.width, (henhouseUIPos.y - rect.y) / rect.height});
    holder->SetAnchoredPosition({0, 0});
}

void UIFarm::PlayFlyAnim() {
    engine::RectTransform* r = btnHouseRect.get();
    if (!r) return;
    // The start is an anchored position and the tween's goal a local one, two different origins.
    // With the henhouse at y -270 the button starts at anchored -200, which is local 70, and sinks
    // 60 units to local 10. This relies on PivotHolderAtHenhouse having run.
    r->SetAnchoredPosition({henhouseUIPos.x, henhouseUIPos.y + 70});
    // It floats between 70 and 10 above the henhouse, back and forth.
    tw::LocalMoveY(r, 10, 1.8f)->SetLoops(-1, tw::LoopType::Yoyo);
}

void UIFarm::StopFlyAnim() {
    // The float loops without end and its handle is not kept, so it is stopped through its target.
    // That ends whatever other tweens run on this rect as well.
    if (btnHouseRect) tw::Tweens::Kill(btnHouseRect.get());
}

void UIFarm::PlayCollectionAnim(Vector2 start, Vector3 end, const std::shared_ptr<engine::Sprite>&) {
    Game::Animation::SeedTweenAnim::Instance().UICollectEggAnim(start, end);
}

// Sends the collected egg flying from the henhouse, then hides the overlay until the timer
// completes. The window is hidden but not closed, so is_close stays false and the completion
// listener can show it again and restart the float from its top.
void UIFarm::HouseClick() {
    PlayCollectionAnim({henhouseUIPos.x, henhouseUIPos.y}, {80, 150, 0}, nullptr);
    Manager::GameManager* gm = Manager::GameManager::Instance();
    if (gm && gm->timerManager) {
        timer = gm->timerManager->CreateOrRestartTimer("Fram", 15, false);
        // The timer belongs to the manager and can complete after this window is gone; a weak
        // pointer neither keeps the window alive nor leaves the listener with a dangling one.
        std::weak_ptr<UIBase> weak = shared_from_this();
        timer->AddCompleteListener([weak] {
            auto self = std::static_pointer_cast<UIFarm>(weak.lock());
            if (!self || self->is_close) return;
            if (self->uiFarm) self->uiFarm->SetActive(true);
            self->PlayFlyAnim();
        });
    }
    if (uiFarm) uiFarm->SetActive(false);
    StopFlyAnim();
}

// ---- seed backpack ---------------------------------------------------------------------

UIBackPack::UIBackPack() {
    type = EUIType::UIBackPack;
    asset_name = "UI_BackPack";
}

void UIBackPack::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    backPaRectTrans = b->Widget<engine::RectTransform>("UI_BackPack_RectTans");
    // The panel starts half its width to the right of its resting place: at width 400 it slides
    // from x 200 to 0.
    if (auto* r = backPaRectTrans.get()) r->SetAnchoredPosition({0.5f * r->sizeDelta().x, 0});
    btnReturn = b->Widget<engine::Button>("Btn_Return");
    // Return stays disabled until the opening slide has finished, so a click can't start the
    // closing slide while the opening one still moves the panel.
    if (btnReturn) btnReturn->SetInteractable(false);
    Content = b->Widget<engine::Transform>("Trans_Plant");
    imgPlant = b->Widget<engine::Image>("Img_Plant");
    if (auto* r = backPaRectTrans.get()) {
        // The callback copies the button reference instead of capturing the window, so it can run
        // after the window is gone and just tests whether the button still exists.
        engine::Ref<engine::Button> ret = btnReturn;
        LocalX(r, 0, 0.45f)->OnComplete([ret] {
            if (ret) ret->SetInteractable(true);
        });
    }
}

void UIBackPack::OnEventListen() {
    if (btnReturn)
        ListenWidgetEvent(btnReturn->onClick, [this] {
            // Disabled at once so a second click can't start another closing slide.
            btnReturn->SetInteractable(false);
            engine::RectTransform* r = backPaRectTrans.get();
            if (!r) {
                Close();
                return;
            }
            std::weak_ptr<UIBase> weak = shared_from_this();
            // Adds the panel's present distance from 0 to half its width. At rest, with width 400,
            // the goal is 200, where the opening slide began; from x -30 it would be 230. The
            // window closes only when the slide completes, unless something else has closed it by
            // then.
            LocalX(r, 0.5f * r->sizeDelta().x + std::fabs(r->anchoredPosition().x), 0.45f)->OnComplete([weak] {
                if (auto self = weak.lock(); self && !self->is_close) self->Close();
            });
        });
    if (!Content) return;
    for (engine::Button* btn : Content->sceneObject()->GetComponentsInChildren<engine::Button>(true)) {
        auto* seed = btn->GetComponent<Const::SeedController>();
        // SeedDown and SeedDrag look the seed up by button, so each button is recorded here before
        // its pointer events are wired. A button without a SeedController is recorded as NONE.
        Model::SeedModel::Instance().AddSeed(btn->sceneObject(), seed ? seed->SeedType : Const::SeedType::NONE);
        RegisterPointEvent(btn->sceneObject());
    }
}

// The callbacks receive the button they fired on, so one set of handlers serves every button in
// the panel. Pointer positions arrive in screen coordinates.
void UIBackPack::RegisterPointEvent(engine::SceneObject* button) {
    using PE = EventUtil::PointerEvent;
    ListenPointerEvent(button, PE::PointerDown,
                       [this](engine::SceneObject* go, engine::PointerEventData& d) { SeedDown(go, d.position); });
    ListenPointerEvent(button, PE::Drag, [this](engine::SceneObject* go, engine::PointerEventData& d) { SeedDrag(go, d.position); });
    ListenPointerEvent(button, PE::PointerUp, [this](engine::SceneObject*, engine::PointerEventData&) { SeedUp(); });
}

void UIBackPack::SeedDown(engine::SceneObject* button, Vector2 pointer) {
    engine::Image* img = imgPlant.get();
    if (!img) return;
    img->sceneObject()->SetActive(true);
    Const::SeedType seed = Model::SeedModel::Instance().GetSeedType(button);
    // The enumerator's name doubles as the file name: TOMATO loads "BackPackSprite/TOMATO".
    // Renaming an entry in the name table therefore means renaming the sprite.
    img->SetSprite(engine::Resources::Load<engine::Sprite>(std::string(Const::ResPath::BACKPACK_SPRITE_PATH) + Const::Name(seed)));
    SetAnchored(RectOf(img), Conmmon::CoordinateCommon::Instance().UIPos({pointer.x, pointer.y, 0}));
}

// Planting happens here, while the pointer passes over the cells, not on release, so one drag can
// sow several of them. The handler runs again for each drag event, even over the same cell.
void UIBackPack::SeedDrag(engine::SceneObject* button, Vector2 pointer) {
    if (engine::Image* img = imgPlant.get())
        SetAnchored(RectOf(img), Conmmon::CoordinateCommon::Instance().UIPos({pointer.x, pointer.y, 0}));
    // The image follows the pointer in canvas coordinates, but the pick goes through the world
    // camera and needs the raw screen point. A collider that isn't a grid cell ends the step, as
    // does empty ground.
    engine::Collider2D* under = Conmmon::CoordinateCommon::Instance().CheckSprite(pointer);
    Game::Map::MapMaker* mm = Game::Map::MapMaker::Instance();
    Game::Map::GridPoint* cell = under && mm ? mm->CheckGrid(under->transform()) : nullptr;
    if (!cell) return;
    cell->PlaySeedAnim();
    Const::SeedType seed = Model::SeedModel::Instance().GetSeedType(button);
    // The crop is passed as text because the two enums number it differently: seed TOMATO is 1,
    // collection TOMATO is 3, and the shared name leads from one to the other. AddPlant keeps the
    // first crop, so dragging another seed over a sown cell plays the animation but doesn't change
    // the record.
    Model::LandPlantModel::Instance().AddPlant(cell->sceneObject(), Const::Name(seed));
}

void UIBackPack::SeedUp() {
    // Only the dragged image is put away; the cells crossed on the way were sown by SeedDrag.
    if (engine::Image* img = imgPlant.get()) {
        img->SetSprite(nullptr);
        img->sceneObject()->SetActive(false);
    }
}

UIPlant::UIPlant() {
    type = EUIType::UIPlant;
    asset_name = "UI_Plant";
}

// ---- collection popup ------------------------------------------------------------------

UICollectionTip::UICollectionTip() {
    type = EUIType::UIColletionTip;
    asset_name = "UI_ColletionTip";
}

void UICollectionTip::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    btnReturn = b->Widget<engine::Button>("Btn_Return");
    btnConfirm = b->Widget<engine::Button>("Btn_Confirm");
    Contents = b->Widget<engine::RectTransform>("Content");
    PopUpWnd = b->Widget<engine::RectTransform>("Wnd_PopUp");
    // The order matters: the entries must exist before they can be flattened, and they must be
    // flat before the window's opening tween ends, as its completion makes them grow.
    imgList = CreateBtn();
    SetBtnStartScaleY(imgList);
    OpenWndAnim();
}

void UICollectionTip::OnEventListen() {
    if (btnReturn) ListenWidgetEvent(btnReturn->onClick, [this] { CloseWndAnim(); });
    if (btnConfirm) ListenWidgetEvent(btnConfirm->onClick, [this] { CloseWndAnim(); });
}

// Builds one entry per kind with a count of at least 1 and returns their icons for the later
// animation. It also flushes and resets the pool, so it is meant to run once per opening: a repeat
// call is not a plain read.
std::vector<engine::Ref<engine::Image>> UICollectionTip::CreateBtn() {
    std::vector<engine::Ref<engine::Image>> list;
    ImgObjManager* pool = ImgObjManager::Instance();
    if (!pool) {
        engine::Log::Error("UICollectionTip: the scene has no collection pool");
        return list;
    }
    for (const auto& [kind, count] : pool->GetCollectionsNum()) {
        if (count < 1) continue;
        auto tpl = engine::Resources::Load<engine::TemplateAsset>("Prefab/Btn/Img_Collection");
        if (!tpl || !tpl->Root()) {
            engine::Log::Error("Btn_Collection加载失败");
            continue;
        }
        // Entries go under the content rect, or under the window's root when the template has no
        // such widget.
        engine::SceneObject* entry = engine::Instantiate(tpl->Root(), Contents ? static_cast<engine::Transform*>(Contents.get()) : (Root() ? Root()->transform() : nullptr));
        // The template must have the icon's Image on its first child, with the count's Text
        // somewhere below that icon.
        engine::Transform* first = entry ? entry->transform()->GetChild(0) : nullptr;
        engine::Image* icon = first ? first->sceneObject()->GetComponent<engine::Image>() : nullptr;
        if (!icon) continue;
        auto sprite = engine::Resources::Load<engine::Sprite>(std::string(Const::ResPath::BACKPACK_SPRITE_PATH) + Const::Name(kind));
        // A missing sprite is only logged: the entry keeps the template's picture and still shows
        // its count.
        if (!sprite) engine::Log::Info("Sprite加载失败");
        else icon->SetSprite(sprite);
        // Counts are padded to two digits: 7 reads "07" and 12 reads "12".
        if (auto* text = icon->GetComponentInChildren<engine::Text>(true))
            text->SetText(count < 10 ? "0" + std::to_string(count) : std::to_string(count));
        list.emplace_back(icon);
    }
    // Both calls wait until the loop has copied the counts into the entries, and they run even
    // when no kind had anything to show.
    pool->FlushCurrentIncome();
    pool->ResetColletionNum();
    return list;
}

void UICollectionTip::SetBtnStartScaleY(const std::vector<engine::Ref<engine::Image>>& list) {
    for (const auto& img : list)
        if (img) {
            // Only the height goes to 0, so the icons are invisible yet keep their width, and
            // PlayBtnAnim needs to tween y alone.
            Vector3 s = img->transform()->localScale();
            img->transform()->SetLocalScale({s.x, 0, s.z});
        }
}

void UICollectionTip::OpenWndAnim() {
    engine::RectTransform* w = PopUpWnd.get();
    if (!w) return;
    w->SetLocalScale({0, 0, 0});
    std::weak_ptr<UIBase> weak = shared_from_this();
    // The icons start growing when the window has reached full size. By then the popup may have
    // been closed, hence the weak pointer and the is_close test.
    tw::Scale(w, Vector3{1, 1, 1}, 0.45f)->SetEase(Ease::OutBounce)->OnComplete([weak] {
        auto self = std::static_pointer_cast<UICollectionTip>(weak.lock());
        if (self && !self->is_close) self->PlayBtnAnim(self->imgList);
    });
}

void UICollectionTip::PlayBtnAnim(const std::vector<engine::Ref<engine::Image>>& list) {
    for (const auto& img : list)
        if (img) tw::ScaleY(img->transform(), 1, 0.2f)->SetEase(Ease::OutBounce);
}

void UICollectionTip::CloseWndAnim() {
    // Return and confirm both lead here, and the window stays clickable while it shrinks. Without
    // this flag a second click would start another tween, and with it another run of the closing
    // step.
    if (closing_) return;
    closing_ = true;
    std::weak_ptr<UIBase> weak = shared_from_this();
    auto finish = [weak] {
        auto self = weak.lock();
        if (!self || self->is_close) return;
        // In "Main" the menu bar is told to animate the money; from another scene "Main" is loaded
        // instead and no event is sent.
        if (engine::SceneManager::GetActiveScene().name() != "Main") engine::SceneManager::LoadScene("Main");
        else KStore::EventManager::Instance().NotifyEvent(EventDefine::OnAddMoney, KStore::ObjectArray{});
        self->Close();
    };
    engine::RectTransform* w = PopUpWnd.get();
    // With no panel to shrink, the same closing step runs at once, so the scene change or the
    // money event isn't lost.
    if (!w) {
        finish();
        return;
    }
    w->SetLocalScale({1, 1, 1});
    tw::Scale(w, Vector3{0, 0, 0}, 0.45f)->SetEase(Ease::InBounce)->OnComplete(finish);
}

// ---- random event ----------------------------------------------------------------------

UIRandomEvent::UIRandomEvent() {
    type = EUIType::UIRandomEvent;
    asset_name = "UI_RandomEvent";
}

void UIRandomEvent::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    wndRandom = b->Widget<engine::RectTransform>("Wnd_RandomEvent");
    btnJoin = b->Widget<engine::Button>("Btn_Join");
    btnEscape = b->Widget<engine::Button>("Btn_Escape");
    btnReturn = b->Widget<engine::Button>("Btn_BGReturn");
    OpenWndAnim();
}

void UIRandomEvent::OnEventListen() {
    // Joining loads the scene that follows the active one in build order, from index 1 to index 2
    // for example, so this screen must not be used in the last scene. The handler captures
    // nothing, as it needs no part of the window.
    if (btnJoin)
        ListenWidgetEvent(btnJoin->onClick,
                          [] { engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().buildIndex() + 1); });
    if (btnReturn) ListenWidgetEvent(btnReturn->onClick, [this] { CloseWndAnim(); });
    if (btnEscape) ListenWidgetEvent(btnEscape->onClick, [this] { CloseWndAnim(); });
}

void UIRandomEvent::OpenWndAnim() {
    engine::RectTransform* w = wndRandom.get();
    if (!w) return;
    w->SetLocalScale({0, 0, 0});
    // Nothing has to follow this tween, so unlike the collection popup it needs no completion
    // callback.
    tw::Scale(w, Vector3{1, 1, 1}, 0.45f)->SetEase(Ease::OutBounce);
}

void UIRandomEvent::CloseWndAnim() {
    engine::RectTransform* w = wndRandom.get();
    std::weak_ptr<UIBase> weak = shared_from_this();
    // Shared by both ways out: called directly when there is no panel, otherwise when the
    // shrinking ends. There is no closing flag here, so two clicks start two tweens, and the
    // is_close test keeps the later completion from closing the window again.
    auto close = [weak] {
        if (auto self = weak.lock(); self && !self->is_close) self->Close();
    };
    if (!w) return close();
    // Starts the shrinking from full size, even if the click came while the window was still
    // growing.
    w->SetLocalScale({1, 1, 1});
    tw::Scale(w, Vector3{0, 0, 0}, 0.45f)->SetEase(Ease::InBounce)->OnComplete(close);
}
