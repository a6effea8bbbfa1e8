#pragma once
// Inside the UI toolkit: the enabled component of a type per scene object, kept by the
// components' OnEnable/OnDisable, so hot paths (raycasts over every widget) find them
// without scanning and casting each object's components.
#include <cstdint>
#include <unordered_map>

#include "engine/Runtime.h"

namespace engine {

class SceneObject;

namespace detail {
// Counts additions and removals over every registry, so that a copy of what they hold
// (RectTransform::Parts) knows when to look again.
inline uint64_t g_registryEpoch = 1;
}  // namespace detail

// `Kind` tells apart registries of one type (1: every awake component, enabled or not).
template <typename T, int Kind = 0>
class EnabledRegistry {
public:
    static T* Find(const SceneObject* o) {
        auto& m = map();
        auto it = m.find(o);
        return it == m.end() ? nullptr : it->second;
    }
    static void Add(const SceneObject* o, T* t) {
        map()[o] = t;
        ++detail::g_registryEpoch;
    }
    static void Remove(const SceneObject* o, T* t) {
        auto& m = map();
        auto it = m.find(o);
        if (it != m.end() && it->second == t) m.erase(it);
        ++detail::g_registryEpoch;
    }

private:
    static std::unordered_map<const SceneObject*, T*>& map() {
        using Map = std::unordered_map<const SceneObject*, T*>;
        static Map* m = [] {
            Runtime::AddResetHook([] {
                m->clear();
                ++detail::g_registryEpoch;
            });
            return new Map();
        }();
        return *m;
    }
};

}  // namespace engine
