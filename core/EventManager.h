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

class EventManager : public Singleton<EventManager> {
public:
    // A listener with an identity: two delegates are equal when they call the same function
    // on the same target (a free function: the same function). A delegate made from a
    // callable object is equal only to its own copies.
    class EventDelegate {
    public:
        using Fn = std::function<void(const ObjectArray*)>;

        EventDelegate() = default;
        EventDelegate(std::nullptr_t) {}
        EventDelegate(void (*f)(const ObjectArray*)) : fn_(f) {
            if (f) SetKey(nullptr, f);
        }
        template <typename T>
        EventDelegate(T* target, void (T::*method)(const ObjectArray*))
            : fn_([target, method](const ObjectArray* args) { (target->*method)(args); }) {
            SetKey(target, method);
        }
        template <typename F, typename = std::enable_if_t<
                                  !std::is_convertible_v<F, void (*)(const ObjectArray*)> &&
                                  !std::is_same_v<std::decay_t<F>, EventDelegate> &&
                                  std::is_invocable_v<F&, const ObjectArray*>>>
        EventDelegate(F f) : fn_(std::move(f)) {
            key_.serial = NextSerial();
        }

        explicit operator bool() const { return static_cast<bool>(fn_); }
        void operator()(const ObjectArray* args) const { fn_(args); }
        bool operator==(const EventDelegate& o) const;
        std::size_t GetHashCode() const;
        std::string ToString() const { return "EventDelegate"; }

    private:
        struct Key {
            const void* target = nullptr;
            std::array<unsigned char, 32> fn{};
            std::uint64_t serial = 0;
        };
        static std::uint64_t NextSerial();
        template <typename M>
        void SetKey(const void* target, M m) {
            static_assert(sizeof(M) <= sizeof(Key::fn));
            key_.target = target;
            std::memcpy(key_.fn.data(), &m, sizeof(M));
        }
        Fn fn_;
        Key key_;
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
