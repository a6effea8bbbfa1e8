#pragma once
// Dictionary that enumerates its entries in insertion order. A new key goes to the end;
// assigning to an existing key keeps its place; erasing closes the gap. Entries are
// reached by key (hashed) or by position. Entries keep their address while they live,
// so pointers from Find stay valid until that entry is erased.
//
// Iteration yields std::pair<const K, V>&, as the standard maps do:
//     for (auto& [key, value] : map) ...
// Inserting or erasing while iterating invalidates the iterators.
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

template <typename K, typename V, typename Hash = std::hash<K>, typename KeyEqual = std::equal_to<K>>
class OrderedMap {
public:
    using key_type = K;
    using mapped_type = V;
    using value_type = std::pair<const K, V>;

private:
    using Slots = std::vector<std::unique_ptr<value_type>>;

    template <bool Const>
    class Iter {
        using Base = std::conditional_t<Const, typename Slots::const_iterator, typename Slots::iterator>;

    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = OrderedMap::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const, const value_type&, value_type&>;
        using pointer = std::conditional_t<Const, const value_type*, value_type*>;

        Iter() = default;
        explicit Iter(Base it) : it_(it) {}
        template <bool C = Const, typename = std::enable_if_t<C>>
        Iter(const Iter<false>& other) : it_(other.it_) {}

        reference operator*() const { return **it_; }
        pointer operator->() const { return it_->get(); }
        Iter& operator++() { ++it_; return *this; }
        Iter operator++(int) { Iter t = *this; ++it_; return t; }
        Iter& operator--() { --it_; return *this; }
        Iter operator--(int) { Iter t = *this; --it_; return t; }
        friend bool operator==(const Iter& a, const Iter& b) { return a.it_ == b.it_; }

    private:
        friend class OrderedMap;
        template <bool>
        friend class Iter;
        Base it_{};
    };

public:
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<std::pair<K, V>> init) {
        for (const auto& [k, v] : init) Insert(k, v);
    }
    OrderedMap(const OrderedMap& other) { CopyFrom(other); }
    OrderedMap& operator=(const OrderedMap& other) {
        if (this != &other) {
            Clear();
            CopyFrom(other);
        }
        return *this;
    }
    OrderedMap(OrderedMap&&) noexcept = default;
    OrderedMap& operator=(OrderedMap&&) noexcept = default;

    // Adds the entry at the end when the key is absent; an existing entry is left as it
    // was and the answer is false.
    bool Insert(const K& key, V value) {
        if (index_.count(key)) return false;
        Append(key, std::move(value));
        return true;
    }

    // Adds at the end, or replaces the value of an existing key in its place.
    void Set(const K& key, V value) {
        if (V* found = Find(key)) {
            *found = std::move(value);
            return;
        }
        Append(key, std::move(value));
    }

    // The value of the key, added at the end as V() when absent.
    V& operator[](const K& key) {
        if (V* found = Find(key)) return *found;
        return Append(key, V())->second;
    }

    V* Find(const K& key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &slots_[it->second]->second;
    }
    const V* Find(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &slots_[it->second]->second;
    }
    bool Contains(const K& key) const { return index_.count(key) != 0; }

    // Position of the key in insertion order.
    std::optional<std::size_t> IndexOf(const K& key) const {
        auto it = index_.find(key);
        if (it == index_.end()) return std::nullopt;
        return it->second;
    }

    // The entry at a position, 0 <= index < Size().
    value_type& At(std::size_t index) { return *slots_.at(index); }
    const value_type& At(std::size_t index) const { return *slots_.at(index); }

    bool Erase(const K& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        const std::size_t pos = it->second;
        index_.erase(it);
        slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(pos));
        for (std::size_t i = pos; i < slots_.size(); ++i) index_[slots_[i]->first] = i;
        return true;
    }

    void Clear() {
        slots_.clear();
        index_.clear();
    }

    std::size_t Size() const { return slots_.size(); }
    bool Empty() const { return slots_.empty(); }

    iterator begin() { return iterator(slots_.begin()); }
    iterator end() { return iterator(slots_.end()); }
    const_iterator begin() const { return const_iterator(slots_.begin()); }
    const_iterator end() const { return const_iterator(slots_.end()); }

private:
    value_type* Append(const K& key, V value) {
        slots_.push_back(std::make_unique<value_type>(key, std::move(value)));
        index_.emplace(key, slots_.size() - 1);
        return slots_.back().get();
    }

    void CopyFrom(const OrderedMap& other) {
        slots_.reserve(other.slots_.size());
        for (const auto& slot : other.slots_) Append(slot->first, slot->second);
    }

    Slots slots_;
    std::unordered_map<K, std::size_t, Hash, KeyEqual> index_;
};

}  // namespace engine
