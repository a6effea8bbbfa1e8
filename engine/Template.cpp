/*
 * Turns JSON text into object trees and copies existing trees for Instantiate. Both jobs take two
 * passes: the first makes the objects and components and records them in a map (file id to object,
 * or original to copy), the second fills component fields through FieldVisitor, so a reference
 * resolves whichever order the objects came in. One BuildContext serves a load, and a failure
 * noted in it discards all that was built. Load caches by file path, and fields that name further
 * templates lead back into it through Template::Resolve unless a resolver is set.
 */
#include "engine/Template.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>
#include <variant>

#include "engine/FileIO.h"
#include "engine/codec/Json.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/assets/AssetLayout.h"
#include "engine/assets/Resources.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace engine {
namespace {

using json = nlohmann::json;

// ---- reading fields from JSON ------------------------------------------------------

struct BuildContext {
    explicit BuildContext(std::string sourceName) : source(std::move(sourceName)) {}
    std::string source;
    // Once false it stays false. Building often carries on after an error so that one load can log
    // several, and the callers test this before they keep anything.
    bool ok = true;
    // Objects, transforms and components share one id space. For a scene file it spans all the
    // roots, so a field under one root can refer to something under another.
    std::unordered_map<std::int64_t, Object*> ids;  // null: a left-out component

    void Fail(const std::string& where, const std::string& what) {
        Log::Error(source + ": " + where + ": " + what);
        ok = false;
    }
};

// A number that fits a float (a double beyond its range would not convert).
bool ReadFloat(const json& v, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    // The JSON value is held as a double: 1e39 is finite there but lies above the float limit of
    // about 3.4e38, so it is turned down.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

// Wants exactly count entries. It stops at the first bad one with the earlier ones already written
// to out, so a caller must treat false as a failed read and not use out.
bool ReadFloats(const json& v, float* out, size_t count) {
    if (!v.is_array() || v.size() != count) return false;
    for (size_t i = 0; i < count; ++i)
        if (!ReadFloat(v[i], out[i])) return false;
    return true;
}

// A whole number within [lo, hi].
bool ReadInt(const json& v, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    // The parser stores non-negative integers as unsigned. Comparing before the signed conversion
    // keeps a value such as 2^63 from turning negative and passing as small. The cast needs hi to
    // be zero or more, as it is for each caller here. A number written 3.0 is a float and is
    // refused.
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(hi)) return false;
    } else if (!v.is_number_integer()) {
        return false;
    }
    const std::int64_t n = v.get<std::int64_t>();
    if (n < lo || n > hi) return false;
    out = n;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ReadColor(const json& v, Color& out) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        std::uint8_t b[4] = {0, 0, 0, 255};
        // Each step reads the two digits after position i: i = 0, 2, 4 fill bytes 0, 1, 2, and a
        // string of 9 characters adds i = 6 for alpha. "#FF8000" gives 255, 128, 0 and leaves
        // alpha at 255.
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
            if (hi < 0 || lo < 0) return false;
            b[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
        }
        out = Color::FromBytes(b[0], b[1], b[2], b[3]);
        return true;
    }
    // An array holds the channel values themselves, not bytes from 0 to 255, and they are taken
    // without a range check. Three entries get alpha 1.
    float f[4] = {0, 0, 0, 1};
    if (v.is_array() && v.size() == 3 && ReadFloats(v, f, 3)) {
        out = {f[0], f[1], f[2], 1};
        return true;
    }
    if (ReadFloats(v, f, 4)) {
        out = {f[0], f[1], f[2], f[3]};
        return true;
    }
    return false;
}

// Writes JSON values into the fields a component announces from VisitFields. A field absent from
// the file is not touched and keeps its present value; a value of the wrong kind fails the load.
// Each component needs a reader of its own, because seen_ gathers the names asked for and
// WarnUnknown, called after the visit, reports the keys left over.
class JsonFieldReader final : public FieldVisitor {
public:
    JsonFieldReader(BuildContext& ctx, const json& fields, std::string where)
        : ctx_(ctx), fields_(fields), where_(std::move(where)) {}

    // Names in the file that the component does not have.
    void WarnUnknown() const {
        for (auto& [key, value] : fields_.items())
            if (!seen_.count(key))
                Log::Warning(ctx_.source + ": " + where_ + "." + key + ": no such field; ignored");
    }

    void Visit(std::string_view name, int& v) override {
        Read(name, "a whole number", [&](const json& j) {
            std::int64_t n = 0;
            if (!ReadInt(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), n)) return false;
            v = static_cast<int>(n);
            return true;
        });
    }
    void Visit(std::string_view name, float& v) override {
        Read(name, "a number", [&](const json& j) { return ReadFloat(j, v); });
    }
    void Visit(std::string_view name, bool& v) override {
        Read(name, "true or false", [&](const json& j) { return j.is_boolean() && ((v = j.get<bool>()), true); });
    }
    void Visit(std::string_view name, std::string& v) override {
        Read(name, "a string", [&](const json& j) { return j.is_string() && ((v = j.get<std::string>()), true); });
    }
    void Visit(std::string_view name, Vector2& v) override {
        // Fills the vector through a pointer to x, which relies on its members lying side by side
        // as floats. The 3 and 4 number versions below do the same.
        Read(name, "2 numbers", [&](const json& j) { return ReadFloats(j, &v.x, 2); });
    }
    void Visit(std::string_view name, Vector3& v) override {
        Read(name, "3 numbers", [&](const json& j) { return ReadFloats(j, &v.x, 3); });
    }
    void Visit(std::string_view name, Vector4& v) override {
        Read(name, "4 numbers", [&](const json& j) { return ReadFloats(j, &v.x, 4); });
    }
    void Visit(std::string_view name, Quaternion& v) override {
        Read(name, "3 Euler angles or 4 numbers", [&](const json& j) {
            float f[4];
            if (j.is_array() && j.size() == 3 && ReadFloats(j, f, 3)) {
                v = Quaternion::Euler(f[0], f[1], f[2]);
                return true;
            }
            if (!ReadFloats(j, f, 4)) return false;
            // Four numbers written by hand need not have length 1, so they are scaled to it: 0, 0,
            // 0, 2 becomes 0, 0, 0, 1.
            v = Quaternion(f[0], f[1], f[2], f[3]).normalized();
            return true;
        });
    }
    void Visit(std::string_view name, Color& v) override {
        Read(name, "a colour", [&](const json& j) { return ReadColor(j, v); });
    }
    // Takes exactly three forms; an extra key beside ref or template is refused. Ids are looked up
    // in the finished map, so this belongs to the second pass. A template reference may load a
    // whole other file in the middle of this one.
    void VisitRef(std::string_view name, RefSlot& slot) override {
        const json* j = Lookup(name);
        if (!j) return;
        std::string where = where_ + "." + std::string(name);
        if (j->is_null()) {
            slot.Set(nullptr);
            return;
        }
        if (j->is_object() && j->size() == 1 && j->contains("ref") && (*j)["ref"].is_number_integer()) {
            auto it = ctx_.ids.find((*j)["ref"].get<std::int64_t>());
            if (it == ctx_.ids.end()) {
                ctx_.Fail(where, "no object or component with id " + (*j)["ref"].dump());
            } else if (!slot.Set(it->second)) {
                ctx_.Fail(where, "id " + (*j)["ref"].dump() + " is not of the field's type");
            }
            return;
        }
        if (j->is_object() && j->size() == 1 && j->contains("template") && (*j)["template"].is_string()) {
            std::string path = (*j)["template"].get<std::string>();
            SceneObject* t = Template::Resolve(path);
            if (!t)
                ctx_.Fail(where, "template '" + path + "' could not be loaded");
            else if (!slot.Set(t))
                ctx_.Fail(where, "template '" + path + "' is not of the field's type");
            return;
        }
        ctx_.Fail(where, "expected null, {\"ref\": id} or {\"template\": path}");
    }
    void VisitAsset(std::string_view name, AssetSlot& slot) override {
        const json* j = Lookup(name);
        if (!j) return;
        std::string where = where_ + "." + std::string(name);
        if (!j->is_null() && !j->is_string()) {
            ctx_.Fail(where, "expected an asset path or null");
            return;
        }
        // null and "" name no asset.
        const std::string path = j->is_string() ? j->get<std::string>() : std::string();
        if (path.empty()) {
            slot.Set(nullptr);
            return;
        }
        // Not fatal: the object is kept, the field left empty.
        for (const auto& asset : Resources::LoadOfType(path, slot.Type()))
            if (slot.Set(asset)) return;
        Log::Error(ctx_.source + ": " + where + ": no asset of the field's type at '" + path + "'; left empty");
    }
    void VisitList(std::string_view name, ListSlot& list) override {
        const json* j = Lookup(name);
        if (!j) return;
        if (!j->is_array()) {
            ctx_.Fail(where_ + "." + std::string(name), "expected a list");
            return;
        }
        // The file's length replaces the list's own, so an empty array empties the list.
        list.Resize(j->size());
        for (size_t i = 0; i < j->size(); ++i) {
            // The element is handed over by pointer because its name, such as points[2], is no key
            // of the fields object. That name serves only the messages.
            element_ = &(*j)[i];
            list.VisitElement(i, std::string(name) + "[" + std::to_string(i) + "]", *this);
            // If the visit asked for no value, a pointer left here would be taken for the next
            // named field.
            element_ = nullptr;
        }
    }

private:
    const json* Lookup(std::string_view name) {
        if (element_) {
            const json* e = element_;
            // Cleared as it is handed out, so each element is used once. A list inside a list can
            // then set it for its own elements, and the outer loop sets it again for its next one.
            element_ = nullptr;
            return e;
        }
        std::string key(name);
        seen_.insert(key);
        auto it = fields_.find(key);
        return it == fields_.end() ? nullptr : &*it;
    }

    template <typename Fn>
    void Read(std::string_view name, const char* expected, Fn&& read) {
        const json* j = Lookup(name);
        if (j && !read(*j)) ctx_.Fail(where_ + "." + std::string(name), std::string("expected ") + expected);
    }

    BuildContext& ctx_;
    const json& fields_;
    std::string where_;
    const json* element_ = nullptr;
    std::set<std::string> seen_;
};

// ---- building object trees ---------------------------------------------------------

struct PendingFields {
    Ref<Component> component;
    // Points into the parsed document, which must stay alive and unchanged until ReadFields has
    // run.
    const json* fields;
    std::string where;
};

// Makes the objects of one file. Build creates objects and components and only queues their
// fields; ReadFields fills them after the last Build, and only if nothing has failed. When either
// pass fails, the caller must call Discard.
class TreeBuilder {
public:
    explicit TreeBuilder(BuildContext& ctx) : ctx_(ctx) {}

    // Null means no object was made, but a returned object can still belong to a failed load, so
    // callers go by ctx.ok. The root counts as depth 1: an object at kMaxObjectDepth is accepted
    // and its children are refused, which bounds the recursion.
    SceneObject* Build(const json& j, const std::string& where, SceneObject* parent, int depth = 1) {
        if (!j.is_object()) {
            ctx_.Fail(where, "expected an object");
            return nullptr;
        }
        if (depth > Template::kMaxObjectDepth) {
            ctx_.Fail(where, "objects nested deeper than " + std::to_string(Template::kMaxObjectDepth) + " levels");
            return nullptr;
        }
        auto& world = detail::World::Get();
        std::string name = "New Object";
        ReadOptional(j, where, "name", &json::is_string, [&](const json& v) { name = v.get<std::string>(); });
        SceneObject* o = world.NewObject(name, 0);
        // Detach hands over ownership of the new object and AttachChild takes it. A root is not
        // attached here; placing it is left to the caller.
        if (parent) world.AttachChild(parent, world.Detach(o));
        // Recorded before the rest of the entry is read, so that Discard reaches the object
        // whatever fails below.
        made_.emplace_back(o);
        ReadOptional(j, where, "active", &json::is_boolean, [&](const json& v) { o->SetActive(v.get<bool>()); });
        ReadOptional(j, where, "tag", &json::is_string, [&](const json& v) { o->SetTag(v.get<std::string>()); });
        ReadOptional(j, where, "layer", &json::is_number, [&](const json& v) {
            std::int64_t layer = 0;
            // The is_number test above lets 2.5 through, and ReadInt refuses it here.
            if (!ReadInt(v, 0, 31, layer))
                ctx_.Fail(where + ".layer", "expected 0..31");
            else
                o->SetLayer(static_cast<int>(layer));
        });
        Id(j, where, o);

        if (auto t = j.find("transform"); t != j.end()) {
            std::string tw = where + ".transform";
            if (!t->is_object()) {
                ctx_.Fail(tw, "expected an object");
            } else {
                if (auto type = t->find("type"); type != t->end()) {
                    if (!type->is_string()) {
                        ctx_.Fail(tw + ".type", "expected a string");
                    } else if (type->get<std::string>() != "Transform") {
                        // The named type is attached before the id and the fields are handled,
                        // since both bind to what o->transform() returns at that point. A name
                        // that does not give a Transform fails the load, whereas an unknown type
                        // under components is merely left out.
                        auto made = ComponentRegistry::Create(type->get<std::string>());
                        if (!dynamic_cast<Transform*>(made.get()))
                            ctx_.Fail(tw + ".type", "'" + type->get<std::string>() + "' is not a transform type");
                        else
                            world.AttachComponent(o, std::move(made));
                    }
                }
                Id(*t, tw, o->transform());
                Fields(*t, tw, o->transform());
            }
        }

        if (auto list = j.find("components"); list != j.end()) {
            if (!list->is_array()) {
                ctx_.Fail(where + ".components", "expected a list");
            } else {
                for (size_t i = 0; i < list->size(); ++i) AddComponentFrom(o, (*list)[i], where + ".components[" + std::to_string(i) + "]");
            }
        }

        if (auto list = j.find("children"); list != j.end()) {
            if (!list->is_array()) {
                ctx_.Fail(where + ".children", "expected a list");
            } else {
                // Stops once anything in the file has failed, while the component loop above runs
                // to its end and logs each bad entry.
                for (size_t i = 0; i < list->size() && ctx_.ok; ++i)
                    Build((*list)[i], where + ".children[" + std::to_string(i) + "]", o, depth + 1);
            }
        }
        return o;
    }

    // Second pass, once every id of the file is known.
    void ReadFields() {
        for (auto& p : pending_) {
            if (!p.component) continue;
            JsonFieldReader reader(ctx_, *p.fields, p.where);
            p.component->VisitFields(reader);
            reader.WarnUnknown();
        }
    }

    // Frees everything made (nothing of a malformed file is kept).
    void Discard() {
        // Walks backwards, so children come up before their parents and are passed over. Only
        // objects without a parent are destroyed directly, and their trees go with them.
        for (auto it = made_.rbegin(); it != made_.rend(); ++it)
            if (*it && !(*it)->parent()) DestroyImmediate(it->get());
    }

private:
    template <typename Fn>
    void ReadOptional(const json& j, const std::string& where, const char* key, bool (json::*is)() const noexcept,
                      Fn&& apply) {
        auto it = j.find(key);
        if (it == j.end()) return;
        // The is argument points to one of json's type tests, such as is_string. An absent key
        // changes nothing; one of the wrong kind fails the load and apply is not called.
        if (!((*it).*is)())
            ctx_.Fail(where + "." + key, "wrong kind of value");
        else
            apply(*it);
    }

    void Id(const json& j, const std::string& where, Object* object) {
        auto it = j.find("id");
        if (it == j.end()) return;
        if (!it->is_number_integer()) {
            ctx_.Fail(where + ".id", "expected a whole number");
            return;
        }
        // emplace keeps the first holder of an id and reports false for the second. An object and
        // its own transform therefore need different ids too.
        if (!ctx_.ids.emplace(it->get<std::int64_t>(), object).second)
            ctx_.Fail(where + ".id", "id " + it->dump() + " is used twice");
    }

    void Fields(const json& j, const std::string& where, Component* c) {
        auto it = j.find("fields");
        if (it == j.end()) return;
        if (!it->is_object()) {
            ctx_.Fail(where + ".fields", "expected an object");
            return;
        }
        // Queued rather than read, because a field may refer to an id that comes further down the
        // file.
        pending_.push_back({Ref<Component>(c), &*it, where + ".fields"});
    }

    void AddComponentFrom(SceneObject* o, const json& j, const std::string& where) {
        if (!j.is_object()) {
            ctx_.Fail(where, "expected an object");
            return;
        }
        auto type = j.find("type");
        if (type == j.end() || !type->is_string()) {
            ctx_.Fail(where + ".type", "expected a component type name");
            return;
        }
        const std::string& typeName = type->get_ref<const std::string&>();
        auto made = ComponentRegistry::Create(typeName);
        // Transform types are turned down here as well: an object's transform is described under
        // its "transform" key, not in this list.
        if (!made || dynamic_cast<Transform*>(made.get())) {
            // Not fatal: the object is kept without it; references to it read empty.
            Log::Error(ctx_.source + ": " + where + ".type: unknown component type '" + typeName + "'; left out");
            // Records the id with null so that VisitRef finds it. Without the entry, a field that
            // refers to this component would fail the whole file.
            if (auto id = j.find("id"); id != j.end() && id->is_number_integer())
                ctx_.ids.emplace(id->get<std::int64_t>(), nullptr);
            return;
        }
        Component* c = detail::World::Get().AttachComponent(o, std::move(made));
        ReadOptional(j, where, "enabled", &json::is_boolean, [&](const json& v) {
            // The switch exists on a Behaviour. For another component the key is checked to be a
            // boolean and then has no effect.
            if (auto* b = dynamic_cast<Behaviour*>(c)) b->SetEnabled(v.get<bool>());
        });
        Id(j, where, c);
        Fields(j, where, c);
    }

    BuildContext& ctx_;
    std::vector<Ref<SceneObject>> made_;
    std::vector<PendingFields> pending_;
};

// An empty result has already been logged and has failed the context, so callers can simply
// return.
std::optional<json> Parse(std::string_view text, BuildContext& ctx) {
    std::string error;
    auto j = JsonText::Parse(text, &error);
    if (!j) ctx.Fail("(file)", "not valid JSON: " + error);
    return j;
}

// ---- cloning -----------------------------------------------------------------------

using Value = std::variant<int, float, bool, std::string, Vector2, Vector3, Vector4, Quaternion, Color, Object*, size_t,
                           std::shared_ptr<Asset>>;

// Flattens a component's fields into one row of values in visiting order. A list becomes its
// length followed by its elements: an int 7 and a float list of 1.5 and 2.5 give 7, 2, 1.5, 2.5,
// the 2 being a size_t. Names are not kept, so a component must visit its fields in the same order
// when Applier plays the row back.
class Collector final : public FieldVisitor {
public:
    std::vector<Value> values;
    void Visit(std::string_view, int& v) override { values.emplace_back(v); }
    void Visit(std::string_view, float& v) override { values.emplace_back(v); }
    void Visit(std::string_view, bool& v) override { values.emplace_back(v); }
    void Visit(std::string_view, std::string& v) override { values.emplace_back(v); }
    void Visit(std::string_view, Vector2& v) override { values.emplace_back(v); }
    void Visit(std::string_view, Vector3& v) override { values.emplace_back(v); }
    void Visit(std::string_view, Vector4& v) override { values.emplace_back(v); }
    void Visit(std::string_view, Quaternion& v) override { values.emplace_back(v); }
    void Visit(std::string_view, Color& v) override { values.emplace_back(v); }
    void VisitRef(std::string_view, RefSlot& slot) override { values.emplace_back(slot.Get()); }
    void VisitAsset(std::string_view, AssetSlot& slot) override { values.emplace_back(slot.Get()); }
    void VisitList(std::string_view name, ListSlot& list) override {
        values.emplace_back(list.Size());
        for (size_t i = 0; i < list.Size(); ++i) list.VisitElement(i, name, *this);
    }
};

// Plays the row made by Collector back into a second component of the same type, with next_
// marking the value due. Both the values and the map are borrowed and must outlive it.
class Applier final : public FieldVisitor {
public:
    Applier(const std::vector<Value>& values, const std::unordered_map<const Object*, Object*>& map)
        : values_(values), map_(map) {}
    void Visit(std::string_view, int& v) override { Take(v); }
    void Visit(std::string_view, float& v) override { Take(v); }
    void Visit(std::string_view, bool& v) override { Take(v); }
    void Visit(std::string_view, std::string& v) override { Take(v); }
    void Visit(std::string_view, Vector2& v) override { Take(v); }
    void Visit(std::string_view, Vector3& v) override { Take(v); }
    void Visit(std::string_view, Vector4& v) override { Take(v); }
    void Visit(std::string_view, Quaternion& v) override { Take(v); }
    void Visit(std::string_view, Color& v) override { Take(v); }
    void VisitRef(std::string_view, RefSlot& slot) override {
        Object* o = nullptr;
        if (!Take(o)) return;
        // A reference to something inside the cloned tree moves to its copy; one to anything else,
        // null included, stays as it is. A component that pointed at its own root points at the
        // cloned root in the copy, while one that pointed at an object elsewhere still does.
        auto it = map_.find(o);
        slot.Set(it == map_.end() ? o : it->second);
    }
    void VisitAsset(std::string_view, AssetSlot& slot) override {
        std::shared_ptr<Asset> asset;
        if (Take(asset)) slot.Set(asset);
    }
    void VisitList(std::string_view name, ListSlot& list) override {
        size_t n = 0;
        if (!Take(n)) return;
        // The length comes first in the row, so there is a slot for each element before the
        // elements are visited.
        list.Resize(n);
        for (size_t i = 0; i < n; ++i) list.VisitElement(i, name, *this);
    }

private:
    template <typename T>
    bool Take(T& out) {
        if (next_ >= values_.size()) return false;
        // Moves on only when the stored type matches the field's. Otherwise the field is left
        // alone and the same value is offered to the next visit.
        if (auto* v = std::get_if<T>(&values_[next_])) {
            out = *v;
            ++next_;
            return true;
        }
        return false;
    }
    const std::vector<Value>& values_;
    const std::unordered_map<const Object*, Object*>& map_;
    size_t next_ = 0;
};

// Clone builds the whole copy and fills map and pairs. CopyFields must wait until that is
// finished, because a field may point to an object that is copied later.
struct Cloner {
    std::unordered_map<const Object*, Object*> map;
    std::vector<std::pair<Component*, Component*>> pairs;

    SceneObject* Clone(const SceneObject* src, SceneObject* parent) {
        auto& world = detail::World::Get();
        SceneObject* c = world.NewObject(src->name(), 0);
        if (parent) world.AttachChild(parent, world.Detach(c));
        c->SetActive(src->activeSelf());
        c->SetLayer(src->layer());
        c->SetTag(src->tag());
        map[src] = c;
        for (auto& comp : src->components()) {
            Component* copy = nullptr;
            // The new object comes with a Transform of its own, so a plain one is reused. The
            // exact type test sends a derived transform to CreateLike, which keeps its type.
            if (comp.get() == src->transform() && typeid(*comp) == typeid(Transform)) {
                copy = c->transform();
            } else if (auto made = ComponentRegistry::CreateLike(*comp)) {
                copy = world.AttachComponent(c, std::move(made));
            }
            // Only this component is left out. With no entry in pairs, none of its fields are
            // copied.
            if (!copy) {
                Log::Error("Instantiate: a component of '" + src->name() + "' cannot be copied");
                continue;
            }
            // The enabled switch is carried over apart from the visited fields. The static_cast
            // relies on CreateLike giving a component of the original's type, as the field copy
            // does.
            if (auto* b = dynamic_cast<const Behaviour*>(comp.get())) static_cast<Behaviour*>(copy)->SetEnabled(b->enabled());
            map[comp.get()] = copy;
            pairs.emplace_back(comp.get(), copy);
        }
        for (auto& child : src->children()) Clone(child.get(), c);
        return c;
    }

    void CopyFields() {
        for (auto& [from, to] : pairs) {
            // Each pair gets a row of its own, so values left over from one component cannot shift
            // those of the next.
            Collector collect;
            from->VisitFields(collect);
            Applier apply(collect.values, map);
            to->VisitFields(apply);
        }
    }
};

// The copy is in no scene yet, and the caller must Place it. Only the root's name gets the suffix:
// Lamp with a child Bulb becomes Lamp(Clone) with a child Bulb. A null original gives null.
SceneObject* CloneDetached(const SceneObject* original) {
    if (!original) return nullptr;
    Cloner cloner;
    SceneObject* copy = cloner.Clone(original, nullptr);
    cloner.CopyFields();
    copy->SetName(original->name() + "(Clone)");
    return copy;
}

// Puts a detached copy into the scene (waking it) under `parent` or as a root.
void Place(SceneObject* copy, Transform* parent) {
    auto& world = detail::World::Get();
    // Ownership passes through this local into the parent's object or the active scene's list of
    // roots.
    auto owned = world.Detach(copy);
    if (parent)
        world.AttachChild(parent->sceneObject(), std::move(owned));
    else
        world.AttachRoot(std::move(owned), world.ActiveScene().handle);
}

// ---- template store ----------------------------------------------------------------

struct Store {
    // Each entry is tested through its Ref before use, so a template that is gone is read from its
    // file again.
    std::map<std::string, Ref<SceneObject>> cache;
    // Keys of the files being built at this moment; Load uses it to notice a cycle.
    std::set<std::string> loading;
    Template::Resolver resolver;
};

Store& store() {
    static Store s;
    return s;
}

}  // namespace

// ---- public ------------------------------------------------------------------------

SceneObject* Template::Load(const std::filesystem::path& file) {
    // Normalised as text, so that ui/../door.json and door.json share one cache entry.
    std::string key = file.lexically_normal().string();
    auto& s = store();
    if (auto it = s.cache.find(key); it != s.cache.end() && it->second) return it->second.get();
    // If A has a field that names B and B one that names A, loading A marks A, then B, and comes
    // back here for A. The null makes the field in B fail, then B, then A, instead of recursing
    // without end.
    if (s.loading.count(key)) {
        Log::Error(key + ": the template refers to itself");
        return nullptr;
    }
    if (!InsideKnownFolders(file)) {
        Log::Error(key + ": refused: templates load only from the package or data folder");
        return nullptr;
    }
    auto text = ReadFileText(file);
    if (!text) {
        Log::Error(key + ": template file cannot be read");
        return nullptr;
    }
    // The mark covers just the build, since that is when references can lead back into Load. A
    // failed template is not cached, so the next call reads the file again.
    s.loading.insert(key);
    SceneObject* t = LoadFromText(*text, key);
    s.loading.erase(key);
    if (t) s.cache[key] = Ref<SceneObject>(t);
    return t;
}

// The root is returned unplaced and uncached. sourceName appears only in messages.
SceneObject* Template::LoadFromText(std::string_view text, const std::string& sourceName) {
    BuildContext ctx(sourceName);
    auto j = Parse(text, ctx);
    if (!j) return nullptr;
    TreeBuilder builder(ctx);
    SceneObject* root = builder.Build(*j, "(root)", nullptr);
    // Fields are read only from a sound tree. Reading them can itself clear ok, hence the second
    // test.
    if (ctx.ok) builder.ReadFields();
    if (!ctx.ok) {
        builder.Discard();
        return nullptr;
    }
    return root;
}

// An empty resolver brings back the lookup in the package folder.
void Template::SetResolver(Resolver resolver) { store().resolver = std::move(resolver); }

SceneObject* Template::Resolve(const std::string& path) {
    // A resolver has the last word: a null from it does not fall back to the package file.
    if (store().resolver) return store().resolver(path);
    if (!IsContainedPath(path)) {
        Log::Error("template path '" + path + "' leaves the package folder");
        return nullptr;
    }
    // The suffix is added here, so a path is given without it.
    return Load(Paths::PackageDir() / (path + AssetLayout::kTemplateSuffix));
}

SceneObject* Instantiate(const SceneObject* original, Transform* parent, bool worldPositionStays) {
    SceneObject* copy = CloneDetached(original);
    if (!copy) return nullptr;
    // The world pose is read from the original and written once the copy has its parent, because
    // the parent takes part in turning it into a local pose. Position and rotation are kept this
    // way, scale is not. Without a parent, worldPositionStays has no effect.
    if (parent && worldPositionStays) {
        Transform* from = original->transform();
        Vector3 pos = from->position();
        Quaternion rot = from->rotation();
        Place(copy, parent);
        copy->transform()->SetPosition(pos);
        copy->transform()->SetRotation(rot);
    } else {
        Place(copy, parent);
    }
    return copy;
}

SceneObject* Instantiate(const SceneObject* original, Vector3 position, Quaternion rotation, Transform* parent) {
    SceneObject* copy = CloneDetached(original);
    if (!copy) return nullptr;
    // Posed before it wakes, so Awake sees where it is.
    Transform* t = copy->transform();
    // The pose asked for is in world space, so it is turned into the parent's. With an unrotated,
    // unscaled parent at (10, 0, 0), the position (12, 0, 0) becomes (2, 0, 0) locally. For the
    // rotation, the parent's times the local one gives back the one asked for.
    if (parent) {
        t->SetLocalPosition(parent->InverseTransformPoint(position));
        t->SetLocalRotation(Quaternion::Inverse(parent->rotation()) * rotation);
    } else {
        t->SetLocalPosition(position);
        t->SetLocalRotation(rotation);
    }
    Place(copy, parent);
    return copy;
}

namespace detail {

// Works like LoadFromText for a list of roots, which are returned unplaced. The caller must test
// ok: when it is false roots is empty, though buildIndex may already be set. An empty objects list
// is a valid scene with no roots.
BuiltScene BuildSceneFromText(std::string_view text, const std::string& sourceName) {
    BuiltScene out;
    BuildContext ctx(sourceName);
    auto j = Parse(text, ctx);
    if (!j) return out;
    if (!j->is_object()) {
        ctx.Fail("(root)", "expected an object with \"objects\"");
        return out;
    }
    if (auto bi = j->find("buildIndex"); bi != j->end()) {
        std::int64_t index = 0;
        if (!ReadInt(*bi, -1, std::numeric_limits<int>::max(), index))
            ctx.Fail("buildIndex", "expected a whole number from -1");
        else
            out.buildIndex = static_cast<int>(index);
    }
    // One builder serves all the roots, so their ids must differ across the whole file and their
    // fields are read after the last root is made.
    TreeBuilder builder(ctx);
    auto list = j->find("objects");
    if (list == j->end() || !list->is_array()) {
        ctx.Fail("objects", "expected a list of objects");
    } else {
        // Goes on to the next root after a failure, so bad entries in several roots are logged in
        // one load.
        for (size_t i = 0; i < list->size(); ++i)
            if (SceneObject* o = builder.Build((*list)[i], "objects[" + std::to_string(i) + "]", nullptr))
                out.roots.push_back(o);
    }
    if (ctx.ok) builder.ReadFields();
    if (!ctx.ok) {
        builder.Discard();
        // Discard has destroyed these objects, so the raw pointers must not reach the caller.
        out.roots.clear();
        return out;
    }
    out.ok = true;
    return out;
}

// Empties the store without destroying the templates here. Later loads read their files again, and
// paths resolve to the package folder until a resolver is set.
void ResetTemplates() {
    store().cache.clear();
    store().loading.clear();
    store().resolver = nullptr;
}

}  // namespace detail
}  // namespace engine
