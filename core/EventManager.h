#pragma once
// The message bus: integer event ids, argument lists of any values, listeners called at
// once in the sender's call, newest listener first.
#include <any>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/Singleton.h"

namespace KStore {

// The argument list of one notification. A sender may pass none at all (nullptr).
using ObjectArray = std::vector<std::any>;

namespace detail {
// Who a delegate calls: a target object and member function, a free function, or (for a
// callable object) a serial shared only by copies of one delegate.
struct DelegateKey {
    const void* target = nullptr;
    std::array<unsigned char, 32> fn{};
    std::uint64_t serial = 0;

    bool operator==(const DelegateKey&) const = default;
    std::size_t Hash() const;
    static std::uint64_t NextSerial();
    template <typename M>
    void Set(const void* t, M m) {
        static_assert(sizeof(M) <= sizeof(fn));
        target = t;
        std::memcpy(fn.data(), &m, sizeof(M));
    }
};
}  // namespace detail

// A listener with an identity: two delegates are equal when they call the same function
// on the same target (a free function: the same function). A delegate made from a
// callable object is equal only to its own copies. So a listener can be removed by
// handing the same delegate back.
template <typename Sig>
class Delegate;

template <typename R, typename... Args>
class Delegate<R(Args...)> {
public:
    using Fn = std::function<R(Args...)>;

    Delegate() = default;
    Delegate(std::nullptr_t) {}
    Delegate(R (*f)(Args...)) : fn_(f) {
        if (f) key_.Set(nullptr, f);
    }
    template <typename T>
    Delegate(T* target, R (T::*method)(Args...))
        : fn_([target, method](Args... args) -> R { return (target->*method)(std::forward<Args>(args)...); }) {
        key_.Set(target, method);
    }
    template <typename F, typename = std::enable_if_t<!std::is_convertible_v<F, R (*)(Args...)> &&
                                                      !std::is_base_of_v<Delegate, std::decay_t<F>> &&
                                                      std::is_invocable_v<F&, Args...>>>
    Delegate(F f) : fn_(std::move(f)) {
        key_.serial = detail::DelegateKey::NextSerial();
    }

    explicit operator bool() const { return static_cast<bool>(fn_); }
    R operator()(Args... args) const { return fn_(std::forward<Args>(args)...); }
    bool operator==(const Delegate& o) const {
        if (!fn_ || !o.fn_) return !fn_ && !o.fn_;
        return key_ == o.key_;
    }
    std::size_t GetHashCode() const { return key_.Hash(); }

private:
    Fn fn_;
    detail::DelegateKey key_;
};

class EventManager : public Singleton<EventManager> {
public:
    class EventDelegate : public Delegate<void(const ObjectArray*)> {
    public:
        using Delegate::Delegate;
        std::string ToString() const { return "EventDelegate"; }
    };

    // Called after the listeners of every notification when installed.
    using EventReceiver = std::function<void(int, const ObjectArray*)>;

    struct EventEntity {
        EventDelegate eventDelegate;
        const void* uimanager = nullptr;
        bool removed = false;  // set when taken out of its list, so a running delivery skips it
    };

    void AddEventListener(int _event_id, const EventDelegate& _func);
    void RemoveEventListener(int _event_id, const EventDelegate& _func);
    bool IsHasEventListener(int _event_id) const;
    void RemoveAllEventListener(int _event_id);
    // Delivers to a snapshot of the id's listeners, newest first; entries removed while the
    // delivery runs are skipped and entries added meanwhile wait for the next notification.
    void NotifyEvent(int _event_id, const ObjectArray* _args);
    void NotifyEvent(int _event_id, const ObjectArray& _args) { NotifyEvent(_event_id, &_args); }
    void NotifyEvent(int _event_id) { NotifyEvent(_event_id, nullptr); }

    EventReceiver eventReceiver;

private:
    using EntityList = std::vector<std::shared_ptr<EventEntity>>;
    void AddEventListenerImpl(int id, const EventDelegate& listener, const void* owner);
    void RemoveEventListenerImpl(int id, const EventDelegate& listener, const void* owner);
    static bool IsHasEventDelegate(const EntityList& list, const EventDelegate& listener, const void* owner);
    bool RemoveEventDelegate(int id, EntityList& list, const EventDelegate& listener, const void* owner);

    std::map<int, EntityList> event_dic;
};

}  // namespace KStore
