/*
 * Creates components by registered name or by the type of an existing one. One map leads from name
 * to type, the other from type to factory and name. Register fills both, while
 * RememberComponentType fills only the second, so such a type can be made by CreateLike but not by
 * Create.
 */
#include "engine/Reflection.h"

#include <map>
#include <typeindex>
#include <unordered_map>

#include "engine/Log.h"
#include "engine/Transform.h"

namespace engine {
namespace {

struct Entry {
    std::string name;  // empty for types only ever added from code
    ComponentRegistry::Factory factory = nullptr;
};

struct Registry {
    std::map<std::string, std::type_index, std::less<>> byName;
    std::unordered_map<std::type_index, Entry> byType;
};

// Built on first use: registrations run from static initialisers of any file.
Registry& registry() {
    static Registry* r = [] {
        auto* reg = new Registry();
        // Transform is entered by hand in both maps, so it is there before any Register call.
        reg->byName.emplace("Transform", std::type_index(typeid(Transform)));
        reg->byType[std::type_index(typeid(Transform))] = {"Transform", &detail::MakeComponent<Transform>};
        return reg;
    }();
    return *r;
}

}  // namespace

void detail::RememberComponentType(const std::type_info& type, std::unique_ptr<Component> (*make)()) {
    auto& entry = registry().byType[std::type_index(type)];
    // Keeps a factory that is already there, so a registered one is not replaced.
    if (!entry.factory) entry.factory = make;
}

// `factory` must not be null, since Create calls it unchecked. Repeating a name for the same type
// renews the entry; for another type the first registration stays. A type registered as "A" and
// then "B" can be created by both names, but NameOf answers "B".
void ComponentRegistry::Register(std::string name, const std::type_info& type, Factory factory) {
    auto& r = registry();
    auto it = r.byName.find(name);
    if (it != r.byName.end() && it->second != std::type_index(type)) {
        Log::Error("component type name '" + name + "' is registered twice");
        return;
    }
    // Copies the name, so it has to come before the move below.
    r.byName.emplace(name, std::type_index(type));
    auto& entry = r.byType[std::type_index(type)];
    entry.name = std::move(name);
    entry.factory = factory;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    auto& r = registry();
    auto it = r.byName.find(name);
    if (it == r.byName.end()) return nullptr;
    // at() finds an entry because each name is stored together with one for its type.
    return r.byType.at(it->second).factory();
}

std::unique_ptr<Component> ComponentRegistry::CreateLike(const Component& original) {
    auto& r = registry();
    // The match is on the object's exact type; a derived type nobody added gives null, not an
    // instance of its base.
    auto it = r.byType.find(std::type_index(typeid(original)));
    if (it == r.byType.end() || !it->second.factory) return nullptr;
    return it->second.factory();
}

bool ComponentRegistry::IsRegistered(std::string_view name) { return registry().byName.count(name) > 0; }

std::string ComponentRegistry::NameOf(const Component& component) {
    auto& r = registry();
    auto it = r.byType.find(std::type_index(typeid(component)));
    // The name is also empty for a type known only through RememberComponentType.
    return it == r.byType.end() ? std::string() : it->second.name;
}

// The names come out sorted, in the order of the map, not in order of registration.
std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    for (auto& [name, type] : registry().byName) out.push_back(name);
    return out;
}

}  // namespace engine
