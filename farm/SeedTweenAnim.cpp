/*
 * Builds tweens for planting, harvesting and banking money, and changes game state at the points
 * where they land. Both produce flights go through FlyTwo, which borrows two images from
 * ImgObjManager, returns them to the pool and then runs the caller's landing step. Money works the
 * other way round: the player's balance is updated first and the tween merely shows it. Completion
 * callbacks that touch objects hold engine::Ref handles and test them, since a sequence outlives
 * the call that built it.
 */
#include "farm/SeedTweenAnim.h"

#include <cmath>
#include <string>

#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Texture.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "farm/FarmData.h"
#include "farm/FarmScreens.h"
#include "farm/GameManager.h"
#include "farm/ImgObjManager.h"
#include "ui/UIManager.h"

namespace Game::Animation {

namespace tw = engine::tween;
using engine::Vector2;
using engine::Vector3;

tw::SequencePtr SeedTweenAnim::SeedAnim(engine::Component* seed) {
    if (!seed) return nullptr;
    engine::Transform* t = seed->transform();
    seed->sceneObject()->SetActive(true);
    t->SetLocalPosition({0, 0.2f, t->localPosition().z});
    t->SetLocalScale({0.8f, 0.8f, 0.8f});
    engine::Ref<engine::Transform> keep(t);
    auto seq = tw::Tweens::NewSequence();
    seq->Append(tw::LocalMoveY(t, 0, 0.6f));
    seq->Insert(0, tw::Scale(t, Vector3{0.45f, 0.45f, 0.45f}, 0.5f));
    // The landing pose is written outright: scale goes back from 0.45 to 0.8, and z, which was
    // kept during the drop, becomes 0.
    seq->OnComplete([keep] {
        if (engine::Transform* tr = keep.get()) {
            tr->SetLocalPosition({0, 0, 0});
            tr->SetLocalScale({0.8f, 0.8f, 0.8f});
        }
    });
    return seq;
}

tw::SequencePtr SeedTweenAnim::FlyTwo(int kindValue, Vector2 startPos, Vector3 endPos, const char* folder, float trail,
                                      std::function<void()> landed) {
    auto kind = static_cast<Const::CollectionType>(kindValue);
    ImgObjManager* pool = ImgObjManager::Instance();
    if (!pool) {
        engine::Log::Error("SeedTweenAnim: the scene has no collection pool");
        if (landed) landed();
        return nullptr;
    }
    engine::Ref<ImgObjManager> poolRef(pool);
    engine::Ref<engine::Image> one(pool->GetItem(kind));
    engine::Ref<engine::Image> two(pool->GetItem(kind));
    auto sprite = engine::Resources::Load<engine::Sprite>(std::string(folder) + Const::Name(kind));
    auto seq = tw::Tweens::NewSequence();
    float at = 0;
    for (const auto& img : {one, two}) {
        if (engine::Image* i = img.get()) {
            if (auto* r = engine::RectTransform::Of(i->transform())) r->SetAnchoredPosition(startPos);
            i->transform()->SetLocalScale({1, 1, 1});
            i->SetSprite(sprite);
            auto move = tw::LocalMove(i->transform(), endPos, 0.7f);
            if (at == 0) seq->Append(move);
            else seq->Insert(at, move);
            seq->Insert(at, tw::Scale(i->transform(), Vector3{1, 1, 1} / 1.8f, 0.7f));
        }
        at = trail;
    }
    // Images go back to the pool before `landed` runs, because the plant landing reads the pool's
    // active count.
    seq->OnComplete([poolRef, one, two, kind, landed] {
        // The pool and its images went with their scene: the flight stops there.
        ImgObjManager* p = poolRef.get();
        if (!p) return;
        for (const auto& img : {one, two})
            if (engine::Image* i = img.get()) p->PushItem(kind, i);
        if (landed) landed();
    });
    return seq;
}

tw::SequencePtr SeedTweenAnim::UICollectPlantAnim(Vector2 startPos, Vector3 endPos, engine::SceneObject* go) {
    // The kind is looked up before take-off, since the landing step removes the plant from the
    // model.
    Const::CollectionType kind = Model::LandPlantModel::Instance().GetCollectionType(go);
    engine::Ref<engine::SceneObject> cell(go);
    return FlyTwo(static_cast<int>(kind), startPos, endPos, Const::ResPath::BACKPACK_SPRITE_PATH, 0.2f, [cell] {
        if (engine::SceneObject* c = cell.get()) Model::LandPlantModel::Instance().RemovePlant(c);
        ImgObjManager* pool = ImgObjManager::Instance();
        // With several harvests in the air, the tip waits until the pool reports no active items.
        if (!pool || pool->GetActiveItemCount() == 0) UIManager::Instance()->OpenUIAsync<UICollectionTip>();
    });
}

tw::SequencePtr SeedTweenAnim::UICollectEggAnim(Vector2 startPos, Vector3 endPos) {
    return FlyTwo(static_cast<int>(Const::CollectionType::EGG), startPos, endPos, Const::ResPath::ANIM_SPRITER, 0.1f,
                  [] { UIManager::Instance()->OpenUIAsync<UICollectionTip>(); });
}

tw::SequencePtr SeedTweenAnim::UIMoneyChangeAnim(const tw::SequencePtr& running, engine::Image* imgMoney,
                                                 engine::Text* txtMoneyNum) {
    Manager::GameManager* gm = Manager::GameManager::Instance();
    if (!gm || !gm->playerManager) {
        engine::Log::Error("SeedTweenAnim: no farm player to bank the income for");
        return running;
    }
    Game::Data::PlayerData& player = gm->playerManager->playerData();
    int start = player.GetMoney();
    ImgObjManager* pool = ImgObjManager::Instance();
    int income = pool ? pool->GetAndResetIncome() : 0;
    // GetAndResetIncome empties the pending sum, so it has to be banked here. With 100 in hand and
    // 30 pending the balance is 130 immediately, while the text climbs from 100; killing the
    // sequence later loses no money.
    player.SetMoney(start + income);
    if (running) running->Kill();
    auto seq = tw::Tweens::NewSequence();
    // Six yoyo legs of 1.8/7 s take about 1.54 s, and the even number brings the badge back to the
    // scale it started from.
    if (imgMoney)
        seq->Append(tw::Scale(imgMoney->transform(), Vector3{1.3f, 1.3f, 0}, 1.8f / 7)->SetLoops(6, tw::LoopType::Yoyo));
    engine::Ref<engine::Text> text(txtMoneyNum);
    auto value = std::make_shared<float>(static_cast<float>(start));
    seq->Insert(0, tw::Tweens::To<float>(
                       [value] { return *value; },
                       [value, text](float v) {
                           *value = v;
                           if (engine::Text* t = text.get()) t->SetText(std::to_string(static_cast<int>(std::floor(v))));
                       },
                       static_cast<float>(start + income), 1.8f));
    return seq;
}

// A null rect returns null without running `callback`; a caller that relies on it has to handle
// that case itself.
tw::TweenPtr SeedTweenAnim::PlayScaleAnim(engine::RectTransform* rect, Vector3 start, Vector3 end, float duration,
                                          std::function<void()> callback) {
    if (!rect) return nullptr;
    rect->SetLocalScale(start);
    return tw::Scale(rect, end, duration)->SetEase(engine::tween::Ease::OutBounce)->OnComplete(std::move(callback));
}

}  // namespace Game::Animation
