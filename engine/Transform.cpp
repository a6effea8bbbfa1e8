/*
 * Stores each pose relative to the parent and derives world values by walking up the parent chain.
 * World setters convert their argument into the parent's space and write the local field through
 * Set, which advances the shared change clock when the value differs. localToWorldMatrix compares
 * those change counts to decide whether its cached matrix still holds. Hierarchy edits move the
 * owning pointers of scene objects between sibling lists held by the World.
 */
#include "engine/Transform.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/World.h"

namespace engine {
namespace {

Vector3 SafeDivide(Vector3 a, Vector3 b) {
    // A parent flattened to scale 0 on an axis has no inverse there; 0 keeps infinities and NaN
    // out of the local scale.
    auto div = [](float x, float y) { return y == 0.0f ? 0.0f : x / y; };
    return {div(a.x, b.x), div(a.y, b.y), div(a.z, b.z)};
}

}  // namespace

Transform* Transform::parent() const {
    SceneObject* p = sceneObject()->parent();
    return p ? p->transform() : nullptr;
}

Matrix4x4 Transform::localToWorldMatrix() const {
    const uint64_t now = detail::g_transformClock;
    const Transform* p = parent();
    if (worldMade_ != 0 && worldParent_ == p) {
        if (worldChecked_ == now) return world_;  // nothing changed anywhere since
        // Compared with the build count, not the last check. Say the matrix was built at 7 and the
        // clock is now 9: if an unrelated object moved, every count on the chain is at most 7 and
        // the matrix is kept; if an ancestor changed at 9, it is rebuilt.
        bool current = changed_ <= worldMade_;
        for (const Transform* a = p; current && a; a = a->parent()) current = a->changed_ <= worldMade_;
        if (current) {
            worldChecked_ = now;
            return world_;
        }
    }
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    world_ = p ? p->localToWorldMatrix() * local : local;
    worldMade_ = worldChecked_ = now;
    worldParent_ = p;
    return world_;
}

Vector3 Transform::position() const {
    Transform* p = parent();
    return p ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 world) {
    Transform* p = parent();
    Set(localPosition_, p ? p->InverseTransformPoint(world) : world);
}

Quaternion Transform::rotation() const {
    Transform* p = parent();
    // Normalised at each level so rounding does not build up along a deep chain.
    return p ? (p->rotation() * localRotation_).normalized() : localRotation_;
}

void Transform::SetRotation(Quaternion world) {
    Transform* p = parent();
    // World rotation is parent * local, so local is the parent's inverse * world, in that order.
    Set(localRotation_, (p ? Quaternion::Inverse(p->rotation()) * world : world).normalized());
}

Vector3 Transform::lossyScale() const {
    Transform* p = parent();
    return p ? Vector3::Scale(p->lossyScale(), localScale_) : localScale_;
}

void Transform::Translate(Vector3 delta, Space relativeTo) {
    // Only rotation is applied, so a delta of length 1 moves one world unit whatever the scale.
    if (relativeTo == Space::Self) delta = TransformDirection(delta);
    SetPosition(position() + delta);
}

void Transform::Rotate(Vector3 eulerDegrees, Space relativeTo) {
    Quaternion q = Quaternion::Euler(eulerDegrees);
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the object's own axes; on the left, as below, about
        // the world's.
        Set(localRotation_, (localRotation_ * q).normalized());
    } else {
        SetRotation(q * rotation());
    }
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    Vector3 dir = target - position();
    // A target at the object's own position gives no direction, so the rotation is left as it is.
    if (dir.sqrMagnitude() == 0.0f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    SceneObject* self = sceneObject();
    if (newParent == parent() || self->destroying_) return;
    // IsChildOf is also true for the transform itself. A cycle would make every walk up the
    // parents endless.
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("cannot make '" + self->name() + "' a child of itself or of one of its children");
        return;
    }
    if (newParent && newParent->sceneObject()->isTemplate() != self->isTemplate()) {
        Log::Error("cannot move '" + self->name() + "' between a template and a scene; use Instantiate");
        return;
    }
    // The world pose and the scene handle are read while the old parent is still linked, because
    // they depend on it.
    Vector3 pos = position();
    Quaternion rot = rotation();
    Vector3 scale = lossyScale();
    auto& world = detail::World::Get();
    int sceneHandle = self->scene().handle();
    std::unique_ptr<SceneObject> owned = world.Detach(self);
    if (newParent) {
        // Pose first, then attach: Awake/OnEnable already see the final placement.
        if (worldPositionStays) {
            localPosition_ = newParent->InverseTransformPoint(pos);
            localRotation_ = (Quaternion::Inverse(newParent->rotation()) * rot).normalized();
            // Undoes the product in lossyScale: world scale 6 under a parent of scale 2 becomes
            // local 3.
            localScale_ = SafeDivide(scale, newParent->lossyScale());
        }
        world.AttachChild(newParent->sceneObject(), std::move(owned));
    } else {
        if (worldPositionStays) {
            localPosition_ = pos;
            localRotation_ = rot;
            localScale_ = scale;
        }
        world.AttachRoot(std::move(owned), sceneHandle);
    }
    // The pose was written directly, not through Set, so the change is counted here; cached
    // matrices of the descendants then count as out of date too.
    Changed();
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (Transform* p = t->parent()) t = p;
    return const_cast<Transform*>(t);
}

int Transform::hierarchyCount() const {
    int count = 1;
    for (auto& child : sceneObject()->children()) count += child->transform()->hierarchyCount();
    return count;
}

// A reservation of 5 on a hierarchy of 8 answers 8.
int Transform::hierarchyCapacity() const { return std::max(hierarchyCapacity_, hierarchyCount()); }

void Transform::SetHierarchyCapacity(int capacity) { hierarchyCapacity_ = std::max(capacity, 0); }

int Transform::childCount() const { return static_cast<int>(sceneObject()->children().size()); }

Transform* Transform::GetChild(int index) const {
    auto& children = sceneObject()->children();
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return children[index]->transform();
}

int Transform::GetSiblingIndex() const {
    auto& list = detail::World::Get().SiblingsOf(sceneObject());
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == sceneObject()) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    if (sceneObject()->destroying_) return;
    auto& list = detail::World::Get().SiblingsOf(sceneObject());
    int from = GetSiblingIndex();
    // The index is the final place, counted after removal: moving A to 2 in A B C D leaves B C D,
    // then B C A D.
    int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (from == to) return;
    // The pointer is moved out before the erase, which would otherwise destroy the object.
    auto owned = std::move(list[from]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(owned));
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(static_cast<int>(detail::World::Get().SiblingsOf(sceneObject()).size()) - 1);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == ancestor) return true;
    return false;
}

// Takes one name per round, so "Panel/Button" looks for Panel here, then for Button inside it. The
// first child with a matching name is followed and later namesakes are not tried, even if only
// they hold the rest of the path. An empty path gives null.
Transform* Transform::Find(std::string_view path) const {
    const SceneObject* at = sceneObject();
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view head = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (auto& child : at->children())
            if (child->name() == head) {
                next = child.get();
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return at == sceneObject() ? nullptr : at->transform();
}

void Transform::VisitFields(FieldVisitor& v) {
    v.Field("localPosition", localPosition_);
    v.Field("localRotation", localRotation_);
    v.Field("localScale", localScale_);
    // Values a visitor writes bypass Set, so a visit counts as a change even when nothing differs.
    Changed();
}

}  // namespace engine
