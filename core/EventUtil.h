#pragma once
// Subscription helpers: each returns an action that undoes exactly that subscription, so an
// owner (a screen) can collect them and undo them together.
#include <any>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/EventManager.h"
#include "engine/Event.h"
#include "engine/Log.h"

namespace engine {
class SceneObject;
class PointerEventData;
}  // namespace engine

class EventUtil {
public:
    enum class PointerEvent {
        PointerEnter = 0,
        PointerExit = 1,
        PointerDown = 2,
        PointerUp = 3,
        PointerClick = 4,
        Drag = 5,
        Drop = 6,
        Scroll = 7,
        InitializePotentialDrag = 8,
        BeginDrag = 9,
        EndDrag = 10,
        Cancel = 11,
    };

    // A widget event of the UI toolkit (a button's click, a toggle's change). The undo
    // removes only this subscription's wrapper. It holds the event by a weak handle, so
    // undoing after the widget (and its event) is gone does nothing.
    static std::function<void()> ListenWidgetEvent(engine::Event<>& e, std::function<void()> fun) {
        engine::EventHandle handle = e.Add([fun = std::move(fun)]() {
            if (fun) fun();
        });
        return UndoOf(e, handle);
    }

    template <typename T>
    static std::function<void()> ListenWidgetEvent(engine::Event<T>& e, std::type_identity_t<std::function<void(T)>> fun) {
        engine::EventHandle handle = e.Add([fun = std::move(fun)](T v) {
            if (fun) fun(v);
        });
        return UndoOf(e, handle);
    }

    // Appends del2 to the listeners of del; there is no undo.
    template <typename... Args>
    static void ListenDelegate(engine::Event<Args...>& del, typename engine::Event<Args...>::Listener del2) {
        del.Add(std::move(del2));
    }

    // Puts the callback into the slot of the kind on the object's pointer listener (added
    // when missing) and returns the undo; Drop, Cancel and unknown kinds subscribe nothing
    // and give an empty undo (the listener is still added).
    using PointerCallback = std::function<void(engine::SceneObject*, engine::PointerEventData&)>;
    static std::function<void()> ListenPointerEvent(engine::SceneObject* go, PointerEvent eventType,
                                                    PointerCallback callback);

    // Typed message-bus listeners: entry i of the argument list becomes parameter i. An
    // empty entry gives the parameter's default value; a list that is too short or holds a
    // value of another type is logged and the listener is not called.
    template <typename T1>
    static std::function<void()> ListenMessage(int _event_id, std::function<void(T1)> _func) {
        return Listen<T1>(_event_id, std::move(_func));
    }
    template <typename T1, typename T2>
    static std::function<void()> ListenMessage(int _event_id, std::function<void(T1, T2)> _func) {
        return Listen<T1, T2>(_event_id, std::move(_func));
    }
    template <typename T1, typename T2, typename T3>
    static std::function<void()> ListenMessage(int _event_id, std::function<void(T1, T2, T3)> _func) {
        return Listen<T1, T2, T3>(_event_id, std::move(_func));
    }

private:
    template <typename... Args>
    static std::function<void()> UndoOf(engine::Event<Args...>& e, engine::EventHandle handle) {
        return [weak = e.Weak(), handle] {
            if (auto self = weak.lock(); self && *self) (*self)->Remove(handle);
        };
    }

    template <typename T>
    static std::optional<T> ArgAt(const KStore::ObjectArray& args, std::size_t i) {
        const std::any& a = args[i];
        if (!a.has_value()) return T{};
        if (const T* v = std::any_cast<T>(&a)) return *v;
        return std::nullopt;
    }

    template <typename... Ts, typename F, std::size_t... I>
    static void Call(int id, const F& f, const KStore::ObjectArray* args, std::index_sequence<I...>) {
        if (!args || args->size() < sizeof...(Ts)) {
            engine::Log::Error("ListenMessage eventId=" + std::to_string(id) + ": expected " +
                               std::to_string(sizeof...(Ts)) + " arguments, got " +
                               std::to_string(args ? args->size() : 0));
            return;
        }
        std::tuple<std::optional<Ts>...> values{ArgAt<Ts>(*args, I)...};
        if (!(std::get<I>(values).has_value() && ...)) {
            engine::Log::Error("ListenMessage eventId=" + std::to_string(id) + ": argument of another type");
            return;
        }
        f(std::move(*std::get<I>(values))...);
    }

    template <typename... Ts, typename F>
    static std::function<void()> Listen(int id, F func) {
        KStore::EventManager::EventDelegate adapter([id, func = std::move(func)](const KStore::ObjectArray* args) {
            if (func) Call<Ts...>(id, func, args, std::index_sequence_for<Ts...>{});
        });
        KStore::EventManager::Instance().AddEventListener(id, adapter);
        return [id, adapter] {
            if (KStore::EventManager::HasInstance()) KStore::EventManager::Instance().RemoveEventListener(id, adapter);
        };
    }
};
