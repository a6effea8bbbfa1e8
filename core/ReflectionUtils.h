/*
 * Looks up values by name and hands back copies, for instance fields and for registered static
 * fields. For an instance, GetPrivateField sends a Reader through the component's VisitFields, and
 * the Reader notes separately whether the name turned up and whether its type fitted. Static
 * fields come from a shared table keyed by type and field name, which must be filled before it is
 * read.
 */
#pragma once
// Reads a component's field by name through the engine's field visitor (every field the
// type lists, whatever its access). A missing field or one of another type logs and gives none.
// Asset fields read as std::shared_ptr of their asset type (or of a base of it).
// Static fields have no visitor: a class lists those that may be read by name with
// RegisterStaticField (type name, field name, its address), and GetPrivateStaticField reads them.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <type_traits>

#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/assets/Asset.h"

namespace KStore {

class ReflectionUtils {
public:
    // The type must match exactly, with no conversion: asking for float on an int field sets found
    // but leaves value empty, which gives the second message. An unknown name leaves both unset
    // and gives the first.
    template <typename T>
    static std::optional<T> GetPrivateField(engine::Component& obj, std::string_view name) {
        Reader<T> reader(name);
        obj.VisitFields(reader);
        if (!reader.found) engine::Log::Error("ReflectionUtils: no field " + std::string(name));
        else if (!reader.value) engine::Log::Error("ReflectionUtils: field " + std::string(name) + " is of another type");
        return reader.value;
    }
    template <typename T>
    static std::optional<T> GetPrivateProperty(engine::Component& obj, std::string_view name) {
        return GetPrivateField<T>(obj, name);
    }

    // The address is kept, not the value, so the field must outlive its entry. Registering the
    // same names again replaces the entry.
    template <typename T>
    static void RegisterStaticField(std::string_view type, std::string_view name, T* field) {
        StaticFields().insert_or_assign(Key(type, name), StaticField{typeid(T), field});
    }
    template <typename T>
    static std::optional<T> GetPrivateStaticField(std::string_view type, std::string_view name) {
        auto it = StaticFields().find(Key(type, name));
        if (it == StaticFields().end()) {
            engine::Log::Error("ReflectionUtils: no static field " + Key(type, name));
            return std::nullopt;
        }
        // The address is stored without its type, so this comparison is what makes the cast below
        // valid.
        if (it->second.type != typeid(T)) {
            engine::Log::Error("ReflectionUtils: static field " + Key(type, name) + " is of another type");
            return std::nullopt;
        }
        return *static_cast<const T*>(it->second.address);
    }

private:
    struct StaticField {
        std::type_index type;
        const void* address;
    };
    // A local static is built on first use, so a registration during static initialisation in
    // another source file already finds the map.
    static std::unordered_map<std::string, StaticField>& StaticFields() {
        static std::unordered_map<std::string, StaticField> fields;
        return fields;
    }
    static std::string Key(std::string_view type, std::string_view name) {
        return std::string(type) + "." + std::string(name);
    }

    // True for a shared_ptr to Asset or a class derived from it. It keeps VisitAsset from naming
    // element_type on a T such as int, which has none.
    template <typename T>
    struct IsAssetPointer : std::false_type {};
    template <typename A>
    struct IsAssetPointer<std::shared_ptr<A>> : std::is_base_of<engine::Asset, A> {};

    template <typename T>
    class Reader final : public engine::FieldVisitor {
    public:
        explicit Reader(std::string_view wanted) : wanted_(wanted) {}
        void Visit(std::string_view n, int& v) override { Take(n, v); }
        void Visit(std::string_view n, float& v) override { Take(n, v); }
        void Visit(std::string_view n, bool& v) override { Take(n, v); }
        void Visit(std::string_view n, std::string& v) override { Take(n, v); }
        void Visit(std::string_view n, engine::Vector2& v) override { Take(n, v); }
        void Visit(std::string_view n, engine::Vector3& v) override { Take(n, v); }
        void Visit(std::string_view n, engine::Vector4& v) override { Take(n, v); }
        void Visit(std::string_view n, engine::Quaternion& v) override { Take(n, v); }
        void Visit(std::string_view n, engine::Color& v) override { Take(n, v); }
        // A reference is offered as engine::Object*, so T must be exactly that; a pointer to a
        // derived class counts as another type. An empty reference still gives a value, the null
        // pointer.
        void VisitRef(std::string_view n, engine::RefSlot& slot) override {
            engine::Object* o = slot.Get();
            Take(n, o);
        }
        void VisitAsset(std::string_view n, engine::AssetSlot& slot) override {
            if (n != wanted_ || found) return;
            found = true;
            if constexpr (IsAssetPointer<T>::value) {
                auto asset = slot.Get();
                auto typed = std::dynamic_pointer_cast<typename T::element_type>(asset);
                // An empty slot reads as a null pointer that is present. A loaded asset that does
                // not cast to T leaves value empty, so the caller logs a type mismatch.
                if (typed || !asset) value = std::move(typed);
            }
        }
        // Lists cannot be read; marking the name as found makes the log speak of the type, not of
        // a missing field.
        void VisitList(std::string_view n, engine::ListSlot&) override {
            if (n == wanted_) found = true;
        }

        bool found = false;
        std::optional<T> value;

    private:
        template <typename V>
        void Take(std::string_view n, const V& v) {
            // The first field with the name wins; a later one of the same name is ignored.
            if (n != wanted_ || found) return;
            found = true;
            // Decided at compile time, since an assignment between unrelated types would not
            // compile.
            if constexpr (std::is_same_v<T, V>) value = v;
        }
        std::string_view wanted_;
    };
};

}  // namespace KStore
