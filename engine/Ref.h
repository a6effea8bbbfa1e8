#pragma once
// Weak handle of an engine object (scene object or component). A Ref reads as empty
// (null) once the object it names has been destroyed, so a stored Ref never dangles.
// Main thread only, like every engine object.
#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

class Object;

namespace detail {
// Shared by an object and every Ref to it; `object` is cleared when the object dies.
struct ObjectHandle {
    Object* object = nullptr;
};
const std::shared_ptr<ObjectHandle>& HandleOf(const Object* object);
}  // namespace detail

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : ptr_(object) {
        if (object) handle_ = detail::HandleOf(object);
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : handle_(other.handle_), ptr_(other.ptr_) {}

    // The object, or null once it has been destroyed (or when the Ref is empty).
    T* get() const { return handle_ && handle_->object ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    operator T*() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

    void Reset() {
        handle_.reset();
        ptr_ = nullptr;
    }

    template <typename U>
    bool operator==(const Ref<U>& other) const {
        return get() == other.get();
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* other) const { return get() == other; }

private:
    template <typename U>
    friend class Ref;
    template <typename To, typename From>
    friend Ref<To> RefCast(const Ref<From>& from);

    std::shared_ptr<detail::ObjectHandle> handle_;
    T* ptr_ = nullptr;
};

// Checked down-cast: empty when `from` is empty or names an object of another type.
template <typename To, typename From>
Ref<To> RefCast(const Ref<From>& from) {
    return Ref<To>(dynamic_cast<To*>(from.get()));
}

}  // namespace engine
