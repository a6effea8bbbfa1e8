#pragma once
// Multicast event: listeners are added with Add (which returns a handle) and removed by
// that handle. Invoke calls the listeners in the order they were added, over a snapshot
// taken when the invoke starts:
//   - a listener added while an invoke runs is first called by the next invoke;
//   - a listener removed while an invoke runs is not called later in that invoke;
//   - a listener may remove itself, or destroy the object that owns the event.
// Events belong to one thread (the main thread); they are not locked.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// Handle of one listener; 0 is never handed out and names no listener.
using EventHandle = std::uint64_t;

template <typename... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    Event(Event&& other) noexcept
        : entries_(std::move(other.entries_)), lastHandle_(other.lastHandle_), self_(std::move(other.self_)) {
        if (self_) *self_ = this;
    }
    Event& operator=(Event&& other) noexcept {
        if (this != &other) {
            Forget();
            entries_ = std::move(other.entries_);
            lastHandle_ = other.lastHandle_;
            self_ = std::move(other.self_);
            if (self_) *self_ = this;
        }
        return *this;
    }
    ~Event() { Forget(); }

    // A weak handle of this event: it names the event while it lives (and follows it when
    // it is moved) and reads empty once it is destroyed, so an undo kept past the life of
    // the event's owner (a widget) does nothing.
    using WeakHandle = std::weak_ptr<Event*>;
    WeakHandle Weak() {
        if (!self_) self_ = std::make_shared<Event*>(this);
        return self_;
    }

    // An empty listener is not added; the answer is then 0.
    EventHandle Add(Listener listener) {
        if (!listener) return 0;
        auto entry = std::make_shared<Entry>();
        entry->handle = ++lastHandle_;
        entry->listener = std::move(listener);
        entries_.push_back(entry);
        return entry->handle;
    }

    // True when the handle named a listener of this event.
    bool Remove(EventHandle handle) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->handle == handle) {
                (*it)->removed = true;
                entries_.erase(it);
                return true;
            }
        }
        return false;
    }

    void Clear() {
        for (auto& entry : entries_) entry->removed = true;
        entries_.clear();
    }

    bool Contains(EventHandle handle) const {
        for (const auto& entry : entries_)
            if (entry->handle == handle) return true;
        return false;
    }

    std::size_t Count() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }

    void Invoke(Args... args) const {
        if (entries_.empty()) return;
        // The snapshot keeps every entry alive, so nothing here touches the event itself
        // once the first listener runs.
        const std::vector<std::shared_ptr<Entry>> snapshot = entries_;
        for (const auto& entry : snapshot) {
            if (!entry->removed) entry->listener(args...);
        }
    }

private:
    struct Entry {
        EventHandle handle = 0;
        bool removed = false;
        Listener listener;
    };

    void Forget() {
        if (self_) *self_ = nullptr;
        self_.reset();
    }

    std::vector<std::shared_ptr<Entry>> entries_;
    EventHandle lastHandle_ = 0;
    std::shared_ptr<Event*> self_;  // made by the first Weak()
};

}  // namespace engine
