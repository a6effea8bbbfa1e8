#pragma once
// A stack with a companion set for constant-time membership tests. Enumeration and CopyTo
// go from the top down.
#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Log.h"

namespace KStore {

template <typename T, typename Hash = std::hash<T>>
class HashStack {
public:
    int Count() const { return static_cast<int>(m_Stack.size()); }
    void Push(const T& t) {
        m_HashSet.insert(t);
        m_Stack.push_back(t);
    }
    // Pop and Peek of an empty stack log an error and give a default value.
    T Pop() {
        if (m_Stack.empty()) return Empty("Pop");
        T t = m_Stack.back();
        m_Stack.pop_back();
        m_HashSet.erase(t);
        return t;
    }
    T Peek() const {
        if (m_Stack.empty()) return Empty("Peek");
        return m_Stack.back();
    }
    bool Contains(const T& t) const { return m_HashSet.count(t) > 0; }
    void CopyTo(T* array, std::size_t index) const {
        for (auto it = m_Stack.rbegin(); it != m_Stack.rend(); ++it) array[index++] = *it;
    }
    auto begin() const { return m_Stack.rbegin(); }
    auto end() const { return m_Stack.rend(); }

private:
    static T Empty(const char* op) {
        engine::Log::Error(std::string("HashStack.") + op + " on an empty stack");
        return T{};
    }
    std::vector<T> m_Stack;
    std::unordered_set<T, Hash> m_HashSet;
};

}  // namespace KStore
