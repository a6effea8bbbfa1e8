// The gift effects of a match: the alarm clock, the tornado, the firecracker mode and the
// flashes. Each holds the match under its own reason while it runs and releases only that
// reason at its end, so a gift ending behind an open popup leaves the popup's hold in place.
#include <algorithm>
#include <string>

#include "core/RoutineRunner.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/Animator.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TransformTweens.h"
#include "match/BezierTool.h"
#include "match/MatchGameController.h"
#include "match/MatchServices.h"
#include "match/SelectObject.h"
#include "tables/CSVTables.h"

using engine::Log;
using engine::Vector3;
using ObjRef = MatchGameController::ObjRef;

namespace {

// Plays the gift effects by pairing a match hold with coroutines and tweens that release it when
// the effect has run. The tornado takes its hold, has longJuanItems filled, flies in, lets
// ItemLongJuan remove the pairs and then flies out. The firecracker mode hides the objects in
// activeObjectsList and the gifts in liBaoObjectsList behind replacements kept in baoZhuObjs, and
// ModelRestore later undoes that from the same lists. The flash takes its targets out of
// activeObjectsList before it animates them. Tween and delay callbacks that need the controller
// hold it through an engine Ref and test it first, since they can fire after it is gone.
MatchServices& Services() { return MatchServices::Instance(); }

bool IsOneOf(GameType t, std::initializer_list<GameType> modes) {
    return std::find(modes.begin(), modes.end(), t) != modes.end();
}

// The alarm clock's seconds in the running mode (none in unlimited time and duels).
int AlarmSeconds() {
    // Zero is the "add nothing" answer: a missing config row, or a mode named in neither test
    // below, gives 0, and AlarmClock then skips its count-up but keeps the rest of the show.
    auto config = CSVGame_config::GetGame_config(1);
    if (!config) return 0;
    const GameType t = MatchGameController::gameType;
    if (IsOneOf(t, {GameType::Main, GameType::TodayTopic, GameType::FruitsMode, GameType::ShoesMode,
                    GameType::LipstickMode, GameType::WFoodMode}))
        return config->common_gift_time();
    if (t == GameType::HellMode) return config->hellmode_gift_time();
    return 0;
}

void SetAnimatorEnabled(engine::SceneObject* o, bool on) {
    if (auto* a = o ? o->GetComponent<engine::Animator>() : nullptr) a->SetEnabled(on);
}

// The alarm clock's flight, its count-up of the clock and its return, 3.9 s in all.
engine::Routine AlarmClock(MatchGameController* g) {
    ObjRef clock = g->naoZhong;
    if (clock) engine::tween::LocalMoveZ(clock->transform(), 1.34f, 0.6f);
    co_await engine::WaitForSeconds{0.6f};
    SetAnimatorEnabled(clock.get(), true);
    if (clock) engine::tween::Scale(clock->transform(), 1.0f, 0.3f);
    co_await engine::WaitForSeconds{0.3f};
    const int seconds = AlarmSeconds();
    if (seconds != 0) {
        // An integer count-up over 3 s.
        const int from = g->currentTime;
        // The tween rewrites currentTime on each step, so another writer during these 3 s would be
        // overwritten; the "alarm" hold is kept until after it. With 42 s left and a gift of 30 s
        // the target is 72, and a step at 50.9 is cut to 50.
        engine::Ref<MatchGameController> self = g;
        engine::tween::Tweens::To<float>(
            [self, from] { return self ? static_cast<float>(self->currentTime) : static_cast<float>(from); },
            [self](float v) {
                if (self) self->currentTime = static_cast<int>(v);
            },
            static_cast<float>(from + seconds), 3.0f);
    }
    MatchGameController::Hud().ScaleTimeText(1.2f, 0.15f);
    Services().playSoundEffectLoop(21);
    co_await engine::WaitForSeconds{3.0f};
    MatchGameController::Hud().ScaleTimeText(1.0f, 0.15f);
    // Puts the clock and its first child back in their starting pose and turns the animator off,
    // so that the next use flies in from the same place and does not animate before its 0.6 s
    // approach is over.
    if (clock) {
        clock->transform()->SetLocalPosition(Vector3(0, 12, 6));
        clock->SetActive(false);
        if (auto* body = clock->transform()->GetChild(0))
            body->SetLocalEulerAngles(Vector3(-90, 0, 7.059f));
        SetAnimatorEnabled(clock.get(), false);
    }
    Services().stopSoundEffectLoop();
    g->ReleaseMatch("alarm");
}

// The callable is taken by value on purpose: the coroutine frame then owns it through the wait,
// whereas a reference to a caller's temporary lambda would dangle by the time it is called.
engine::Routine After(float seconds, std::function<void()> then) {
    co_await engine::WaitForSeconds{seconds};
    then();
}

std::vector<Vector3> Curve(Vector3 a, Vector3 b, Vector3 c) { return BezierTool::Instance().GetBeizerList({a, b, c}, 10); }

// Rigid body and colliders off, so a struck or swept object is out of the physics and the touches.
void Unphysics(engine::SceneObject* o, bool destroy) {
    if (!o) return;
    if (destroy) {
        // Removal has to be immediate here. The loop below asks for a collider again after each
        // removal, so with a deferred destroy it would keep finding the same one and not end.
        if (auto* body = o->GetComponent<engine::RigidBody>()) engine::DestroyImmediate(body);
        while (auto* c = o->GetComponent<engine::Collider>()) engine::DestroyImmediate(c);
    } else if (auto* c = o->GetComponent<engine::Collider>()) {
        c->SetEnabled(false);
    }
}

}  // namespace

// ---- alarm clock ---------------------------------------------------------------------------

void MatchGameController::NaoZhongPropClick() {
    Log::Info("闹钟道具生效");
    if (naoZhong) naoZhong->SetActive(true);
    // Held until the last statement of AlarmClock, so a new early exit in that coroutine must
    // release "alarm" as well.
    HoldMatch("alarm");
    StartRoutine(AlarmClock(this));
}

// ---- tornado -------------------------------------------------------------------------------

namespace {
// Common start of both tornado calls. The pair count is added to remainningLongJuanNum before
// GetLongJuanObj runs, and ItemLongJuan sets it back to 0 at the end. With 0 pairs, as when the
// config row is missing, the hold and the flight still take place, and the release still comes
// through ItemLongJuan.
void StartTornado(MatchGameController& g, int pairs) {
    g.HoldMatch("tornado");
    g.longJuanPropNum = pairs;
    g.remainningLongJuanNum += pairs;
    g.GetLongJuanObj();
    if (g.FX_longJuan) g.FX_longJuan->SetActive(true);
    g.LongJuanShow();
}
}  // namespace

void MatchGameController::LongJuanPropClick() {
    auto config = CSVGame_config::GetGame_config(1);
    StartTornado(*this, config ? config->tornado_num() : 0);
}

// Asks for a fixed 110 pairs instead of reading the config row; otherwise the course is that of
// LongJuanPropClick.
void MatchGameController::GMLongJuanPropClick() { StartTornado(*this, 110); }

// Flies the tornado to its resting point and starts ItemLongJuan on arrival. That coroutine is
// what releases the "tornado" hold, so each way out of this method has to lead to it.
void MatchGameController::LongJuanShow() {
    engine::Ref<MatchGameController> self = this;
    auto arrived = [self] {
        if (!self) return;
        Log::Info("龙卷道具生效");
        self->StartRoutine(self->ItemLongJuan());
    };
    // Without the effect or one of its two markers there is nothing to fly, but the removal still
    // has to run; it starts after 2 s, the same time the flight takes.
    if (!FX_longJuan || !longJuanShow || !longJuanTingliu) {
        StartRoutine(After(2, arrived));
        return;
    }
    const Vector3 from = longJuanShow->transform()->position();
    const Vector3 stay = longJuanTingliu->transform()->position();
    FX_longJuan->transform()->SetPosition(from);
    if (auto* child = FX_longJuan->transform()->GetChild(0))
        if (auto* a = child->sceneObject()->GetComponent<engine::Animation>()) a->Play();
    // The middle point bends the route: 3 to the left of the resting point and 3 below the halfway
    // z. Flying from z 0 to a rest at x 1, z 4 puts it at x -2, z -1.
    auto path = Curve(from, Vector3(stay.x - 3, stay.y, (stay.z + from.z) / 2 - 3), stay);
    engine::tween::Path(FX_longJuan->transform(), path, 2)->OnComplete(arrived);
}

// Removes the collected objects pair by pair, two neighbouring live entries forming a pair. Only
// the first of the two scores, advances the combo and plays the effects, so a pair counts once,
// while both are deleted.
engine::Routine MatchGameController::ItemLongJuan() {
    engine::Ref<MatchGameController> self = this;
    int k = 0;
    for (size_t i = 0; i < longJuanItems.size(); ++i) {
        ObjRef entry = longJuanItems[i];
        if (!entry) continue;
        const bool first = k % 2 == 0;
        Unphysics(entry.get(), false);
        // The two stages take 0.5 s and 0.25 s, together the 0.75 s the loop waits after each
        // pair. Change one of these times and the others must follow, or the pairs will overlap or
        // leave gaps.
        engine::tween::LocalMove(entry->transform(), longJuanDown, 0.5f)->OnComplete([self, entry, first] {
            if (!self || !entry) return;
            auto* so = entry->GetComponent<SelectObject>();
            engine::tween::LocalRotate(entry->transform(), so ? so->RestPose() : Vector3::zero(), 0.25f);
            engine::tween::LocalMove(entry->transform(), self->longJuanUp, 0.25f)->OnComplete([self, entry, first] {
                MatchGameController* g = self.get();
                if (!g || !entry) return;
                if (first) {
                    ++g->levelScore;
                    g->LianXiao();
                    Services().playSoundEffect(2);
                    g->Hud().DianZan2At(g->Hud().WorldPointToUILocalPoint(entry->transform()->position()));
                    g->LongJuanXiaoShi();
                }
                // Deletion comes last because the effects above still read the entry's position.
                g->Delete(entry.get());
            });
        });
        ++k;
        // k counts live entries, not list positions, so the wait comes after the second, fourth
        // and so on; four live entries take 1.5 s in all.
        if (k % 2 == 0) {
            co_await engine::WaitForSeconds{0.75f};
            Log::Info("等待1秒再跳起");
        }
    }
    ReleaseMatch("tornado");
    remainningLongJuanNum = 0;
    longJuanItems.clear();
    LongJuanEnd();
}

// Borrows the shared effect object for 0.3 s and returns it to the position noted at the start.
// That is shorter than the 0.75 s between tornado pairs, so the next pair's call notes the resting
// position and not the borrowed one.
void MatchGameController::LongJuanXiaoShi() {
    ObjRef fx = FX_xiaoshi;
    if (!fx) return;
    const Vector3 noted = fx->transform()->position();
    fx->SetActive(false);
    fx->SetActive(true);
    fx->transform()->SetLocalPosition(Vector3(0, 5, 1.5f));
    StartRoutine(After(0.3f, [fx, noted] {
        if (!fx) return;
        fx->SetActive(false);
        fx->transform()->SetPosition(noted);
    }));
}

// Sends the tornado away from its resting point, slowly at first because of the InQuint ease, and
// hides it at the end. If a marker is missing it is hidden at once. The match hold is already
// released by then, so play goes on during the exit.
void MatchGameController::LongJuanEnd() {
    if (!FX_longJuan) return;
    ObjRef fx = FX_longJuan;
    if (!longJuanTingliu || !longJuanEnd) {
        fx->SetActive(false);
        return;
    }
    const Vector3 stay = longJuanTingliu->transform()->position();
    const Vector3 to = longJuanEnd->transform()->position();
    auto path = Curve(stay, Vector3((stay.x + to.x) / 2 + 3, stay.y, (stay.z + to.z) / 2 + 3), to);
    engine::tween::Path(fx->transform(), path, 2)->SetEase(engine::tween::Ease::InQuint)->OnComplete([fx] {
        if (fx) fx->SetActive(false);
    });
}

// ---- firecracker -------------------------------------------------------------------------

void MatchGameController::TriggerBaoZhu() {
    Log::Error("触发爆竹效果");
    // The false leaves the combo window running during the opening show; only the clock and effect
    // timers wait.
    HoldMatch("baozhu", false);
    baoZhuInForce = true;
    for (auto& gift : liBaoObjectsList) {
        if (!gift) continue;
        gift->SetActive(false);
        Log::Error("隐藏礼包");
    }
    removeBaoZhuNum = 0;
    baoZhuTriggered = true;
    MatchHud& hud = Hud();
    hud.SetRemoveBaoZhuNum(0);
    hud.ShowWidget("BaoZhuShow", true);
    InstantiateBaoZhu();
    // The opening show: 1.5 s of growth and a 0.2 s hold, then the mode's timer runs.
    hud.ScaleWidget("BaoZhuShow", 1.5f, 1.5f);
    engine::Ref<MatchGameController> self = this;
    StartRoutine(After(1.7f, [self] {
        MatchGameController* g = self.get();
        if (!g) return;
        // Release and baoZhuTime are set in one callback with no wait between them, so no frame
        // falls between the two. Without a config row the time is 0.
        g->ReleaseMatch("baozhu");
        auto config = CSVGame_config::GetGame_config(1);
        g->baoZhuTime = config ? config->baozhu_time() : 0;
        Hud().ShowWidget("BaoZhuShow", false);
    }));
    hud.BaoZhuTimeRemaining(1);
    hud.ShowWidget("BaoZhuPanel", true);
}

// The hidden objects stay in activeObjectsList, which is how ModelRestore finds them again. Each
// replacement takes over the position and rotation of the object it stands for.
void MatchGameController::InstantiateBaoZhu() {
    for (auto& ref : activeObjectsList) {
        engine::SceneObject* o = ref.get();
        if (!o) continue;
        o->SetActive(false);
        if (!BaoZhu) continue;
        auto* made = engine::Instantiate(BaoZhu.get(), o->transform()->position(), o->transform()->rotation(),
                                         objectsParent.get());
        baoZhuObjs.emplace_back(made);
    }
    // The door forgets every hidden object it held or was pulling in, so it cannot jam.
    for (SelectObject* held : {selectedObj.get(), selectedObj2.get(), haveobj2.get()})
        if (held) held->isSelected = false;
    selectedObj.Reset();
    selectedObj2.Reset();
    haveobj2.Reset();
}

// Walks the replacements forwards and the table list backwards, one object shown per entry, even
// if the entry's own object is already gone. With 6 entries and a list of 4, positions 3 to 0 are
// shown and the last two entries find j negative and show nothing.
void MatchGameController::ModelRestore() {
    int j = static_cast<int>(activeObjectsList.size()) - 1;
    for (auto& replacement : baoZhuObjs) {
        if (replacement) replacement->SetActive(false);
        if (j >= 0 && activeObjectsList[static_cast<size_t>(j)])
            activeObjectsList[static_cast<size_t>(j)]->SetActive(true);
        --j;
    }
    for (auto& replacement : baoZhuObjs)
        if (replacement) engine::Destroy(replacement.get());
    // Emptied so that the next firecracker mode does not count entries of this one when it
    // restores the table.
    baoZhuObjs.clear();
    for (auto& gift : liBaoObjectsList)
        if (gift) gift->SetActive(true);
    kaishibianxiao = false;
}

void MatchGameController::YanHuaShow() { StartRoutine(YanHua()); }

// Sets off three bursts 0.5 s apart. Each copy gets its local position after it is parented to
// generatorArea, and is passed to SelfDestruction because nothing here keeps a reference to it.
// The sound plays even when there is no effect object.
engine::Routine MatchGameController::YanHua() {
    static const Vector3 points[] = {{-3.5f, 2.16f, -8}, {-2, 2.16f, -6.19f}, {-3.5f, 2.16f, -5.69f}};
    for (const Vector3& at : points) {
        if (auto* fx = VFX_yanhua.get()) {
            auto* made = engine::Instantiate(fx, fx->transform()->position(), fx->transform()->rotation(),
                                             generatorArea.get());
            made->SetActive(true);
            made->transform()->SetLocalPosition(at);
            SelfDestruction(made);
        }
        Services().playSoundEffect(22);
        co_await engine::WaitForSeconds{0.5f};
    }
}

// ---- flashes -------------------------------------------------------------------------------

namespace {

// A struck object: fading material, flat, shrinking and drifting away, then removed.
engine::Routine Strike(MatchGameController* g, ObjRef x, bool scores) {
    co_await engine::WaitForSeconds{0.2f};
    if (!x) co_return;
    if (auto* r = x->GetComponent<engine::MeshRenderer>()) {
        auto current = r->sharedMaterial();
        const bool common1 = current && current->Name().find("Common1") != std::string::npos;
        if (auto fade = common1 ? g->touMingMat1 : g->touMingMat2) {
            r->SetSharedMaterial(fade);
            // material() is read after the shared material was replaced, so the fade works on the
            // transparent one. It lasts 1 s, within the 1.5 s of shrinking and drifting, so the
            // object is invisible before it is deleted.
            g->StartRoutine(g->TouMing(r->material(), 1));
        }
    }
    engine::Transform* t = x->transform();
    Vector3 local = t->localPosition();
    local.y = 0;
    t->SetLocalPosition(local);
    engine::tween::Scale(t, 0.3f, 1.5f);
    engine::Ref<MatchGameController> self = g;
    engine::tween::LocalMoveZ(t, t->position().z + 4, 1.5f)->OnComplete([self, x, scores] {
        MatchGameController* c = self.get();
        if (!c || !x) return;
        c->Delete(x.get());
        if (scores) ++c->levelScore;
    });
}

// Sound and flash come at once, the object's own reaction 0.2 s later in Strike. x must not be
// null, as its transform is read directly; FlashShow passes only objects that Strikable has
// accepted.
void Lightning(MatchGameController* g, const ObjRef& x, bool scores) {
    Services().playSoundEffect(30);
    MatchHud& hud = MatchGameController::Hud();
    hud.FlashAt(hud.WorldPointToUILocalPoint(x->transform()->position()));
    g->StartRoutine(Strike(g, x, scores));
}

// An object the flash may strike: on the table, not in a door slot and not fusing.
bool Strikable(const MatchGameController& g, const ObjRef& ref) {
    auto* so = ref ? ref->GetComponent<SelectObject>() : nullptr;
    if (!so || so->isSelected) return false;
    return so != g.selectedObj.get() && so != g.selectedObj2.get() && so != g.haveobj2.get();
}

}  // namespace

// Strikes up to num pairs, picking a random free object each round and taking its list neighbour
// along if that one is free too. It stops early when the list is empty or nothing in it may be
// struck.
engine::Routine MatchGameController::FlashShow(int num) {
    HoldMatch("flash");
    for (int i = 0; i < num && !activeObjectsList.empty(); ++i) {
        std::vector<size_t> free;
        for (size_t n = 0; n < activeObjectsList.size(); ++n)
            if (Strikable(*this, activeObjectsList[n])) free.push_back(n);
        if (free.empty()) break;
        const size_t k = free[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(free.size())))];
        // The other position of the pair slot; none past the end of an odd list.
        const size_t other = k % 2 == 0 ? k + 1 : k - 1;
        ObjRef a = activeObjectsList[k];
        ObjRef b;
        if (other < activeObjectsList.size() && Strikable(*this, activeObjectsList[other])) b = activeObjectsList[other];
        // Both leave the list before the first wait, so a later round cannot pick an object whose
        // strike is still playing.
        std::erase_if(activeObjectsList, [&](const ObjRef& r) { return r.get() == a.get() || (b && r.get() == b.get()); });
        Unphysics(a.get(), true);
        Unphysics(b.get(), true);
        // The pair scores once, on its second strike (or on a lone object's only one).
        Lightning(this, a, !b);
        co_await engine::WaitForSeconds{engine::Random::Range(0.0f, 0.375f)};
        if (b) Lightning(this, b, true);
        co_await engine::WaitForSeconds{engine::Random::Range(0.0f, 0.375f)};
    }
    // Comes at most 0.375 s after the last strike begins, while Strike needs 1.7 s to delete and
    // score, so levelScore can still rise after this release.
    ReleaseMatch("flash");
}

// Lowers alpha in step with elapsed time: with time 1, a quarter of a second in, alpha is 0.75.
// The end test follows the colour change, so the last step has already brought alpha to 0 or just
// under it.
engine::Routine MatchGameController::TouMing(std::shared_ptr<engine::Material> mat, float time) {
    float elapsed = 0;
    while (mat) {
        elapsed += engine::Time::deltaTime();
        engine::Color c = mat->color();
        c.a = 1 - elapsed / time;
        mat->SetColor(c);
        if (elapsed > time) co_return;
        co_await engine::NextFrame{};
    }
}

void MatchGameController::CreateShanDianItem() {
    auto config = CSVGame_config::GetGame_config(1);
    if (!config || !generatorArea) return;
    const Vector3 origin = generatorArea->position();
    const Vector3 p(engine::Random::Range(-3.5f, 3.5f), engine::Random::Range(-3.0f, 0.0f),
                    engine::Random::Range(-3.0f, 3.0f));
    auto drop = [&](const ObjRef& gift, Vector3 at) {
        if (!gift) return;
        const Vector3 euler(engine::Random::Range(-180.0f, 180.0f), engine::Random::Range(-180.0f, 180.0f),
                            engine::Random::Range(-180.0f, 180.0f));
        auto* made = engine::Instantiate(gift.get(), at, engine::Quaternion::Euler(euler), objectsParent.get());
        // Entered in the gift list so that the firecracker mode hides and restores these gifts
        // with the others.
        liBaoObjectsList.emplace_back(made);
    };
    // The config gives pairs, hence the doubling: a value of 1 drops two gifts, one 2 to the left
    // and one 2 to the right of the generator's origin.
    for (int n = 0; n < config->LittleFlash_CreateNum() * 2; ++n)
        drop(Flash, n == 0 ? origin + Vector3(-2, 2, 0) : n == 1 ? origin + Vector3(2, 2, 0) : p);
    for (int n = 0; n < config->BigFlash_CreateNum() * 2; ++n)
        drop(bigFlash, origin + (n == 0 ? Vector3(2, 2, 0) : Vector3(-2, 2, 0)));
}
