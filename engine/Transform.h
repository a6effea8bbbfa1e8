#pragma once
// Position, rotation and scale of a scene object, relative to its parent, and the
// object's place among its siblings. Every scene object has exactly one Transform (or a
// type derived from it), always its first component.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/Object.h"

namespace engine {

enum class Space { World, Self };

namespace detail {
// Counts transform changes (pose, parent) over the whole process; each transform keeps
// the count of its last change, so a cache of world-space values made after every
// ancestor's last change is still right.
inline uint64_t g_transformClock = 0;
}  // namespace detail

class Transform : public Component {
public:
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) { Set(localPosition_, p); }
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q) { Set(localRotation_, q.normalized()); }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { Set(localRotation_, Quaternion::Euler(e)); }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) { Set(localScale_, s); }

    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    // World scale, as the product of the scales up the hierarchy.
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
    Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }
    Vector3 InverseTransformVector(Vector3 v) const { return worldToLocalMatrix().MultiplyVector(v); }

    void Translate(Vector3 delta, Space relativeTo = Space::Self);
    void Rotate(Vector3 eulerDegrees, Space relativeTo = Space::Self);
    void LookAt(Vector3 target, Vector3 worldUp = Vector3::up());

    // Hierarchy.
    Transform* parent() const;
    // Null makes it a root of its scene. With worldPositionStays the world position,
    // rotation and scale are kept; otherwise the local ones. Refused (with an error)
    // when `parent` is this transform or one of its children, or lies on the other side
    // of the template/scene divide.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const;
    Transform* GetChild(int index) const;  // null when out of range
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);  // clamped to the sibling range
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* ancestor) const;  // true for itself as well
    // A child by relative path ("Panel/Button"), inactive ones included; null when absent.
    Transform* Find(std::string_view path) const;
    // Room reserved for transforms of this hierarchy (itself included); never less than it holds.
    int hierarchyCapacity() const;
    int hierarchyCount() const;
    void SetHierarchyCapacity(int capacity);

    void VisitFields(FieldVisitor& visitor) override;

protected:
    void Changed() { changed_ = ++detail::g_transformClock; }

private:
    // Writes a pose value; only a different one (exactly) counts as a change.
    template <typename T>
    void Set(T& field, const T& value) {
        const bool same = std::memcmp(&field, &value, sizeof(T)) == 0;
        field = value;
        if (!same) Changed();
    }

private:
    friend class RectTransform;  // its caches read the ancestors' change counts

    uint64_t changed_ = ++detail::g_transformClock;  // the clock at the last change
    // The world matrix as last built, kept until this transform or an ancestor changes,
    // or it moves under another parent.
    mutable uint64_t worldMade_ = 0;     // the clock when `world_` was built; 0: never
    mutable uint64_t worldChecked_ = 0;  // the clock when it was last found current
    mutable const Transform* worldParent_ = nullptr;
    mutable Matrix4x4 world_;
    bool isRect_ = false;
    int hierarchyCapacity_ = 0;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_{1, 1, 1};
};

}  // namespace engine
