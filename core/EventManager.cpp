/*
 * Keeps a list of shared entries for each event id and calls them within the sender's own call.
 * Adding refuses a duplicate, removing flags the entry before dropping it, and NotifyEvent checks
 * that flag while it walks a copy of the list. The lists have no lock, so calls from several
 * threads need outside ordering.
 */
#include "core/EventManager.h"

#include <atomic>
#include <cstdio>

#include "engine/Log.h"

namespace KStore {
namespace {

// A null owner matches entries of any owner; a given owner must be the same pointer.
bool Matches(const EventManager::EventEntity& e, const EventManager::EventDelegate& listener,
             const void* owner) {
    return (owner == nullptr || owner == e.uimanager) && e.eventDelegate == listener;
}

std::string OwnerText(const void* owner) {
    if (!owner) return "";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", owner);
    return buf;
}

}  // namespace

std::uint64_t detail::DelegateKey::NextSerial() {
    static std::atomic<std::uint64_t> serial{0};
    // The first serial is 1, which leaves 0 for delegates keyed by function.
    return ++serial;
}

std::size_t detail::DelegateKey::Hash() const {
    std::size_t h = std::hash<const void*>{}(target) ^ (std::hash<std::uint64_t>{}(serial) << 1);
    for (unsigned char c : fn) h = h * 31 + c;
    return h;
}

void EventManager::AddEventListener(int _event_id, const EventDelegate& _func) {
    AddEventListenerImpl(_event_id, _func, nullptr);
}

void EventManager::RemoveEventListener(int _event_id, const EventDelegate& _func) {
    RemoveEventListenerImpl(_event_id, _func, nullptr);
}

bool EventManager::IsHasEventListener(int _event_id) const { return event_dic.count(_event_id) > 0; }

void EventManager::RemoveAllEventListener(int _event_id) {
    auto it = event_dic.find(_event_id);
    if (it == event_dic.end()) return;
    // A running delivery still holds these entries in its copy, so clearing the list alone would
    // not stop them.
    for (auto& e : it->second) e->removed = true;
    it->second.clear();
}

void EventManager::NotifyEvent(int _event_id, const ObjectArray* _args) {
    auto it = event_dic.find(_event_id);
    if (it != event_dic.end()) {
        // Listeners may add or remove entries while they run, which could invalidate iterators
        // into the live list. The copied shared pointers also keep a removed entry alive until the
        // loop ends.
        EntityList snapshot = it->second;
        for (auto e = snapshot.rbegin(); e != snapshot.rend(); ++e) {
            if (*e && !(*e)->removed && (*e)->eventDelegate) (*e)->eventDelegate(_args);
        }
    }
    // Runs even when the id has no listeners.
    if (eventReceiver) eventReceiver(_event_id, _args);
}

void EventManager::AddEventListenerImpl(int id, const EventDelegate& listener, const void* owner) {
    auto& list = event_dic[id];
    if (IsHasEventDelegate(list, listener, owner)) {
        engine::Log::Error("重复添加事件监听 eventId=" + std::to_string(id) + ",eventFunc=" + listener.ToString() +
                           ",uiHandler=" + OwnerText(owner));
        return;
    }
    // A listener removed and added again gets a new entry, so the old one stays flagged and a
    // running delivery does not call it.
    auto entity = std::make_shared<EventEntity>();
    entity->eventDelegate = listener;
    entity->uimanager = owner;
    list.push_back(std::move(entity));
}

void EventManager::RemoveEventListenerImpl(int id, const EventDelegate& listener, const void* owner) {
    auto it = event_dic.find(id);
    if (it == event_dic.end()) return;
    RemoveEventDelegate(id, it->second, listener, owner);
}

bool EventManager::IsHasEventDelegate(const EntityList& list, const EventDelegate& listener, const void* owner) {
    for (const auto& e : list) {
        if (e && Matches(*e, listener, owner)) return true;
    }
    return false;
}

bool EventManager::RemoveEventDelegate(int id, EntityList& list, const EventDelegate& listener, const void* owner) {
    // Testing i before lowering it ends the loop after index 0 without wrapping the unsigned
    // value, and an empty list is never indexed.
    for (auto i = list.size(); i-- > 0;) {
        if (list[i] && Matches(*list[i], listener, owner)) {
            // Flagged before the erase, which may release the last reference to the entry.
            list[i]->removed = true;
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    engine::Log::Info("<color=yellow>要删除的事件监听不存在eventId= " + std::to_string(id) + ",eventFunc=" +
                      (listener ? std::to_string(listener.GetHashCode()) : std::string("null")) +
                      ",_eventlist.count=" + std::to_string(list.size()) + ",uiHandler=" + OwnerText(owner) +
                      "</color>");
    return false;
}

}  // namespace KStore
