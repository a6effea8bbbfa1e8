#pragma once
// Component registry and field visitor.
//
// A component type lists its serialised fields in VisitFields:
//   void VisitFields(engine::FieldVisitor& v) override {
//       v.Field("speed", speed);        // int, float, bool, std::string, enums,
//       v.Field("target", target);      // Vector2/3/4, Quaternion, Color, Ref<T>,
//       v.Field("points", points);      // std::vector of any of these
//       v.Field("sprite", sprite);      // std::shared_ptr<T> of an asset type T
//   }
// and registers its name once, so templates and scenes can name it:
//   ENGINE_REGISTER_COMPONENT(Spinner)            // in Spinner.cpp, at namespace scope
//   ENGINE_REGISTER_COMPONENT_AS(KStore::Foo, "KStore.Foo")
// The macro registers while the program starts. The engine and game libraries are
// static, so the programs link them whole (see cmake/Pairtable.cmake and app/), and a
// registration in any of their source files is always present. Registering from code
// (ComponentRegistry::Register<T>(name)) works as well.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

// A reference field seen without its type.
class RefSlot {
public:
    virtual ~RefSlot() = default;
    virtual Object* Get() const = 0;
    // False (and the field unchanged) when `object` does not fit the field's type; a
    // scene object given to a component field stands for its first component of that type.
    virtual bool Set(Object* object) = 0;
    virtual const char* TypeName() const = 0;
};

class Asset;

// An asset field (std::shared_ptr<T>, T an asset type) seen without its type. Templates
// name the asset by its packaged-resource path; copies share the asset itself.
class AssetSlot {
public:
    virtual ~AssetSlot() = default;
    virtual std::shared_ptr<Asset> Get() const = 0;
    // False (and the field unchanged) when `asset` is not of the field's type; null empties it.
    virtual bool Set(const std::shared_ptr<Asset>& asset) = 0;
    virtual std::type_index Type() const = 0;
};

// A list field seen without its element type.
class ListSlot {
public:
    virtual ~ListSlot() = default;
    virtual size_t Size() const = 0;
    virtual void Resize(size_t size) = 0;
    // Visits element `index` under the name `name`.
    virtual void VisitElement(size_t index, std::string_view name, FieldVisitor& visitor) = 0;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void Visit(std::string_view name, int& value) = 0;
    virtual void Visit(std::string_view name, float& value) = 0;
    virtual void Visit(std::string_view name, bool& value) = 0;
    virtual void Visit(std::string_view name, std::string& value) = 0;
    virtual void Visit(std::string_view name, Vector2& value) = 0;
    virtual void Visit(std::string_view name, Vector3& value) = 0;
    virtual void Visit(std::string_view name, Vector4& value) = 0;
    virtual void Visit(std::string_view name, Quaternion& value) = 0;
    virtual void Visit(std::string_view name, Color& value) = 0;
    virtual void VisitRef(std::string_view name, RefSlot& slot) = 0;
    virtual void VisitAsset(std::string_view name, AssetSlot& slot) = 0;
    virtual void VisitList(std::string_view name, ListSlot& list) = 0;

    template <typename T>
    void Field(std::string_view name, T& value);
};

namespace detail {

template <typename T>
class TypedRefSlot final : public RefSlot {
public:
    explicit TypedRefSlot(Ref<T>& ref) : ref_(ref) {}
    Object* Get() const override { return ref_.get(); }
    bool Set(Object* object) override {
        if (!object) {
            ref_.Reset();
            return true;
        }
        if (auto* t = dynamic_cast<T*>(object)) {
            ref_ = Ref<T>(t);
            return true;
        }
        if constexpr (std::is_base_of_v<Component, T>) {
            if (auto* so = dynamic_cast<SceneObject*>(object)) {
                if (T* c = so->GetComponent<T>()) {
                    ref_ = Ref<T>(c);
                    return true;
                }
            }
        }
        return false;
    }
    const char* TypeName() const override { return typeid(T).name(); }

private:
    Ref<T>& ref_;
};

template <typename T>
class TypedAssetSlot final : public AssetSlot {
public:
    explicit TypedAssetSlot(std::shared_ptr<T>& asset) : asset_(asset) {}
    std::shared_ptr<Asset> Get() const override { return asset_; }
    bool Set(const std::shared_ptr<Asset>& asset) override {
        if (!asset) {
            asset_.reset();
            return true;
        }
        auto typed = std::dynamic_pointer_cast<T>(asset);
        if (!typed) return false;
        asset_ = std::move(typed);
        return true;
    }
    std::type_index Type() const override { return typeid(T); }

private:
    std::shared_ptr<T>& asset_;
};

template <typename T>
class TypedListSlot final : public ListSlot {
public:
    explicit TypedListSlot(std::vector<T>& list) : list_(list) {}
    size_t Size() const override { return list_.size(); }
    void Resize(size_t size) override { list_.resize(size); }
    void VisitElement(size_t index, std::string_view name, FieldVisitor& visitor) override {
        T value = list_[index];  // a copy: std::vector<bool> has no element references
        visitor.Field(name, value);
        list_[index] = std::move(value);
    }

private:
    std::vector<T>& list_;
};

template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
    using Target = T;
};
template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};

}  // namespace detail

template <typename T>
void FieldVisitor::Field(std::string_view name, T& value) {
    if constexpr (detail::IsRef<T>::value) {
        detail::TypedRefSlot<typename detail::IsRef<T>::Target> slot(value);
        VisitRef(name, slot);
    } else if constexpr (detail::IsSharedPtr<T>::value) {
        using Target = typename detail::IsSharedPtr<T>::Target;
        static_assert(std::is_base_of_v<Asset, Target>, "shared pointer fields hold assets");
        detail::TypedAssetSlot<Target> slot(value);
        VisitAsset(name, slot);
    } else if constexpr (detail::IsVector<T>::value) {
        detail::TypedListSlot<typename T::value_type> slot(value);
        VisitList(name, slot);
    } else if constexpr (std::is_enum_v<T>) {
        int v = static_cast<int>(value);
        Visit(name, v);
        value = static_cast<T>(v);
    } else {
        Visit(name, value);
    }
}

class ComponentRegistry {
public:
    using Factory = std::unique_ptr<Component> (*)();

    template <typename T>
    static void Register(std::string name) {
        static_assert(std::is_base_of_v<Component, T>, "only components can be registered");
        Register(std::move(name), typeid(T), &detail::MakeComponent<T>);
    }
    static void Register(std::string name, const std::type_info& type, Factory factory);

    // A new component of the named type, or null when the name is unknown.
    static std::unique_ptr<Component> Create(std::string_view name);
    // A new component of the same type as `original` (clones), or null.
    static std::unique_ptr<Component> CreateLike(const Component& original);
    static bool IsRegistered(std::string_view name);
    // The registered name of the component's type, or empty.
    static std::string NameOf(const Component& component);
    static std::vector<std::string> Names();
};

namespace detail {
struct ComponentRegistration {
    template <typename T>
    ComponentRegistration(T*, const char* name) {
        ComponentRegistry::Register<T>(name);
    }
};
}  // namespace detail

}  // namespace engine

#define ENGINE_REGISTRATION_CAT2(a, b) a##b
#define ENGINE_REGISTRATION_CAT(a, b) ENGINE_REGISTRATION_CAT2(a, b)
#define ENGINE_REGISTER_COMPONENT_AS(Type, Name)                                                      \
    static const ::engine::detail::ComponentRegistration ENGINE_REGISTRATION_CAT(engine_registration_, \
                                                                                 __LINE__)(           \
        static_cast<Type*>(nullptr), Name)
#define ENGINE_REGISTER_COMPONENT(Type) ENGINE_REGISTER_COMPONENT_AS(Type, #Type)
