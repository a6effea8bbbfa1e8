#pragma once
// The trail of a flying screen effect: the listed children stay behind on the path their
// object flew, the first where it was `spacing` seconds ago, each further one `spacing`
// seconds older, so the effect draws a tail whichever way it flies. Each showing starts
// with the tail gathered on the object.
#include <deque>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"

namespace engine {
class Transform;
}  // namespace engine

class UITrail : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::Transform>> points;
    float spacing = 0.04f;  // s

    void OnEnable() override;
    void LateUpdate() override;
    void VisitFields(engine::FieldVisitor& visitor) override;

private:
    // Where the object was, newest last, as (time, world position).
    std::deque<std::pair<float, engine::Vector3>> passed_;
    // Where the object stood at `time`: between the two passed places around it, the oldest
    // before them.
    engine::Vector3 PlaceAt(float time) const;
};
