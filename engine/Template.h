#pragma once
// Templates: object trees stored as JSON, loaded as template objects (outside every
// scene, without callbacks) and copied into the scene with Instantiate.
//
// One object of a template or scene file:
//   {
//     "name": "Door", "active": true, "layer": 0, "tag": "Untagged",
//     "id": 1,                                   // optional, for references
//     "transform": {"type": "Transform", "id": 2,
//                   "fields": {"localPosition": [0, 1, 0],
//                              "localRotation": [0, 90, 0],   // Euler degrees, or x, y, z, w
//                              "localScale": [1, 1, 1]}},
//     "components": [{"type": "Spinner", "id": 3, "enabled": true,
//                     "fields": {"speed": 2.5, "target": {"ref": 1},
//                                "model": {"template": "Models/Apple"}}}],
//     "children": [ ...objects... ]
//   }
// Field values: numbers, booleans, strings, arrays of 2/3/4 numbers for vectors, colours
// as [r, g, b(, a)] or "#RRGGBB(AA)", references as null, {"ref": <id in the same file>}
// or {"template": "<path>"}, lists as arrays. A template file holds one object; a scene
// file holds {"buildIndex": n (optional), "objects": [ ... ]}.
//
// A file that cannot be read, is not valid JSON (numbers beyond a double's range and
// nesting deeper than JsonText::kMaxDepth included), nests objects deeper than
// Template::kMaxObjectDepth, or has a field of the wrong kind, an unknown or repeated id,
// is logged as an error naming the file and the field, and nothing of it is made. An unknown component type is logged and left out; the object
// is kept without it.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Template {
public:
    // Objects nested deeper than this ("children" within "children" ...) make the file
    // malformed; real templates nest a few dozen levels at most.
    static constexpr int kMaxObjectDepth = 100;

    // Loads a template file; a file loaded before gives the same template object. Null
    // when the file is missing or malformed, or lies outside the package and data folders
    // (or leads out of them through a link).
    static SceneObject* Load(const std::filesystem::path& file);
    // `sourceName` names the text in error lines. Not cached.
    static SceneObject* LoadFromText(std::string_view json, const std::string& sourceName);

    // How {"template": "<path>"} references find their template. The default loads
    // "<package folder>/<path>.json".
    using Resolver = std::function<SceneObject*(const std::string& path)>;
    static void SetResolver(Resolver resolver);
    static SceneObject* Resolve(const std::string& path);
};

// A copy of `original` (a template object or a scene object) with all its children and
// components; references into the copied tree point into the copy, other references
// are kept. The copy's root is named "<name>(Clone)". With a parent and without
// worldPositionStays the original's local pose is kept under the new parent.
SceneObject* Instantiate(const SceneObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
SceneObject* Instantiate(const SceneObject* original, Vector3 position, Quaternion rotation,
                         Transform* parent = nullptr);
// Copies the component's object; answers the copy's matching component.
template <typename T>
T* Instantiate(const T* component, Transform* parent = nullptr) {
    if (!component) return nullptr;
    const SceneObject* from = component->sceneObject();
    size_t index = 0;
    while (index < from->components().size() && from->components()[index].get() != component) ++index;
    SceneObject* copy = Instantiate(from, parent);
    if (!copy || index >= copy->components().size()) return nullptr;
    return dynamic_cast<T*>(copy->components()[index].get());
}

namespace detail {
// Builds detached object trees from parsed file text (templates and scenes). Errors are
// logged with `sourceName`; on error nothing is kept and the result is empty.
struct BuiltScene {
    bool ok = false;
    int buildIndex = -1;
    std::vector<SceneObject*> roots;  // detached, not yet in a scene
};
BuiltScene BuildSceneFromText(std::string_view json, const std::string& sourceName);
}  // namespace detail

}  // namespace engine
