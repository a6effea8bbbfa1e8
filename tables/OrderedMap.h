#pragma once
// A map that enumerates its entries in the order they were first added. The table files
// and the row caches rely on this: walking a table gives its rows in file order.
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

template <typename K, typename V>
class CSVOrderedMap {
public:
    using value_type = std::pair<K, V>;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    // Adds the pair; false (and nothing changed) when the key is present already.
    bool TryAdd(const K& key, V value) {
        auto [it, added] = index_.try_emplace(key, entries_.size());
        if (!added) return false;
        entries_.emplace_back(key, std::move(value));
        return true;
    }

    const V* Find(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    bool Contains(const K& key) const { return index_.count(key) != 0; }

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() {
        entries_.clear();
        index_.clear();
    }
    void reserve(size_t n) {
        entries_.reserve(n);
        index_.reserve(n);
    }

    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

private:
    std::vector<value_type> entries_;
    std::unordered_map<K, size_t> index_;
};
