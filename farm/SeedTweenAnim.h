#pragma once
// The farm's canned animations: a planted seed settling into its cell, two produce
// images flying from a harvested plant or the henhouse to the money badge, the money
// badge pulsing while the money text counts up, and a bouncing scale-in. Every call
// builds a new sequence and returns at once; a sequence whose images or text were
// destroyed meanwhile (a scene change) ends without touching them.
#include <functional>

#include "core/Singleton.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/tween/Tween.h"

namespace engine {
class Image;
class RectTransform;
class SpriteRenderer;
class Text;
}  // namespace engine

namespace Game::Animation {

class SeedTweenAnim : public KStore::Singleton<SeedTweenAnim> {
public:
    engine::tween::SequencePtr SeedAnim(engine::Component* seed);
    engine::tween::SequencePtr UICollectPlantAnim(engine::Vector2 startPos, engine::Vector3 endPos, engine::SceneObject* go);
    engine::tween::SequencePtr UICollectEggAnim(engine::Vector2 startPos, engine::Vector3 endPos);
    // Banks the pending income into the player's money at once and counts the text up to
    // it; the running sequence (may be none) is stopped; the new one is handed back.
    engine::tween::SequencePtr UIMoneyChangeAnim(const engine::tween::SequencePtr& running, engine::Image* imgMoney,
                                                 engine::Text* txtMoneyNum);
    engine::tween::TweenPtr PlayScaleAnim(engine::RectTransform* rect, engine::Vector3 start, engine::Vector3 end,
                                          float duration, std::function<void()> callback);

private:
    friend class KStore::Singleton<SeedTweenAnim>;
    SeedTweenAnim() = default;
    engine::tween::SequencePtr FlyTwo(int kind, engine::Vector2 startPos, engine::Vector3 endPos, const char* folder,
                                      float trail, std::function<void()> landed);
};

}  // namespace Game::Animation
