#pragma once
// Shared by the property tweens: the tween reaches its object through a weak handle and
// ends itself once the object is gone; its target is the object, for Tweens::Kill.
#include <functional>
#include <memory>

#include "engine/Ref.h"
#include "engine/tween/Tween.h"

namespace engine::tween::detail {

template <typename T>
struct Guard {
    Ref<T> ref;
    std::shared_ptr<std::weak_ptr<Tween>> self = std::make_shared<std::weak_ptr<Tween>>();

    // Tells whether the object still exists.
    std::function<bool()> Alive() const {
        return [ref = ref] { return ref.get() != nullptr; };
    }

    // The live object, or null once it is gone (the tween is then killed).
    T* operator()() const {
        if (T* t = ref.get()) return t;
        if (auto tween = self->lock()) tween->Kill();
        return nullptr;
    }
};

// A property tween of `object`: Get reads the property, Set writes it.
template <typename V, typename T, typename Get, typename Set>
std::shared_ptr<Tweener<V>> PropertyTween(T* object, Get get, Set set, V end, float duration) {
    Guard<T> g{object};
    auto t = Tweens::To<V>(
        [g, get] {
            T* o = g();
            return o ? get(*o) : V{};
        },
        [g, set](V v) {
            if (T* o = g()) set(*o, v);
        },
        end, duration);
    *g.self = t;
    t->SetTarget(object, g.Alive());
    return t;
}

}  // namespace engine::tween::detail
