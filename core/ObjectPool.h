#pragma once
// Pools of plain objects that spare allocations: the pool owns every element it made and
// lends them out by Get; Release gives one back.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/Log.h"

namespace KStore::ObjectPool {

class IObjectPool {
public:
    virtual ~IObjectPool() = default;
    virtual int countAll() const = 0;
    virtual int countActive() const = 0;
    virtual int countInactive() const = 0;
};

template <typename T>
class ObjectPool : public IObjectPool {
public:
    using Action = std::function<void(T&)>;

    ObjectPool(Action actionOnGet = nullptr, Action actionOnRelease = nullptr)
        : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease)) {}

    int countAll() const override { return static_cast<int>(m_Owned.size()); }
    int countActive() const override { return countAll() - countInactive(); }
    int countInactive() const override { return static_cast<int>(m_Stack.size()); }

    T* Get() {
        T* element;
        if (!m_Stack.empty()) {
            element = m_Stack.back();
            m_Stack.pop_back();
        } else {
            m_Owned.push_back(std::make_unique<T>());
            element = m_Owned.back().get();
        }
        if (m_ActionOnGet) m_ActionOnGet(*element);
        return element;
    }

    // An element that is already on top of the pool is refused after the log line, so two
    // later Gets never hand out the same object.
    void Release(T* element) {
        if (!element) return;
        if (!m_Stack.empty() && m_Stack.back() == element) {
            engine::Log::Error("Internal error. Trying to destroy object that is already released to pool.");
            return;
        }
        if (m_ActionOnRelease) m_ActionOnRelease(*element);
        m_Stack.push_back(element);
    }

private:
    std::vector<T*> m_Stack;
    std::vector<std::unique_ptr<T>> m_Owned;
    Action m_ActionOnGet;
    Action m_ActionOnRelease;
};

// A process-wide pool of empty containers of one type: released containers are emptied.
template <typename Container>
class ContainerPool {
public:
    static Container* Get() { return Pool().Get(); }
    static void Release(Container* toRelease) { Pool().Release(toRelease); }
    static ObjectPool<Container>& Pool() {
        static ObjectPool<Container> pool{nullptr, [](Container& c) { c.clear(); }};
        return pool;
    }
};

template <typename T>
class ListPool : public ContainerPool<std::vector<T>> {};

template <typename TKey, typename TValue>
class DictionaryPool : public ContainerPool<std::map<TKey, TValue>> {};

template <typename T>
class HashSetPool : public ContainerPool<std::set<T>> {};

}  // namespace KStore::ObjectPool
