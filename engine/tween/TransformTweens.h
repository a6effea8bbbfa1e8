#pragma once
// Property tweens of transforms: world and local moves (all axes or one), scale, local
// rotation and paths. Each tween's target is the transform, so Tweens::Kill(transform)
// ends them; a tween whose transform is destroyed kills itself at its next update.
#include <memory>
#include <vector>

#include "engine/Transform.h"
#include "engine/tween/Tween.h"

namespace engine::tween {

using Vector3Tween = std::shared_ptr<Tweener<Vector3>>;

Vector3Tween Move(Transform* transform, Vector3 end, float duration, bool snapping = false);
Vector3Tween MoveX(Transform* transform, float end, float duration, bool snapping = false);
Vector3Tween MoveY(Transform* transform, float end, float duration, bool snapping = false);
Vector3Tween MoveZ(Transform* transform, float end, float duration, bool snapping = false);
Vector3Tween LocalMove(Transform* transform, Vector3 end, float duration, bool snapping = false);
Vector3Tween LocalMoveX(Transform* transform, float end, float duration, bool snapping = false);
Vector3Tween LocalMoveY(Transform* transform, float end, float duration, bool snapping = false);
Vector3Tween LocalMoveZ(Transform* transform, float end, float duration, bool snapping = false);
Vector3Tween Scale(Transform* transform, Vector3 end, float duration);
Vector3Tween Scale(Transform* transform, float end, float duration);  // uniform
Vector3Tween ScaleX(Transform* transform, float end, float duration);
Vector3Tween ScaleY(Transform* transform, float end, float duration);
Vector3Tween ScaleZ(Transform* transform, float end, float duration);
// Euler angles in degrees, blended per axis from the present local rotation.
Vector3Tween LocalRotate(Transform* transform, Vector3 endEuler, float duration);

enum class PathType { Linear };
// Through the points along straight pieces at constant speed, from where the transform
// is when the tween starts; world or local positions.
std::shared_ptr<PathTweener> Path(Transform* transform, std::vector<Vector3> points, float duration,
                                  PathType type = PathType::Linear);
std::shared_ptr<PathTweener> LocalPath(Transform* transform, std::vector<Vector3> points, float duration,
                                       PathType type = PathType::Linear);

}  // namespace engine::tween
