#pragma once
// Base of every plain process-wide service: one T, made at the first use of Instance().
#include <atomic>
#include <mutex>

#include "engine/Runtime.h"

namespace KStore {

template <typename T>
class Singleton {
public:
    static T& Instance() {
        T* p = ms_instance.load(std::memory_order_acquire);
        if (p) return *p;
        std::lock_guard lock(ms_mutex);
        p = ms_instance.load(std::memory_order_relaxed);
        if (!p) {
            p = new T();
            ms_instance.store(p, std::memory_order_release);
            engine::Runtime::RegisterSingleton([] {
                T* old = ms_instance.exchange(nullptr);
                delete old;
            });
        }
        return *p;
    }

    // True once Instance() has made the object (and until a runtime reset).
    static bool HasInstance() { return ms_instance.load(std::memory_order_acquire) != nullptr; }

protected:
    Singleton() = default;
    ~Singleton() = default;

private:
    static inline std::atomic<T*> ms_instance{nullptr};
    static inline std::mutex ms_mutex;
};

}  // namespace KStore
