#pragma once
// Dictionary that enumerates its entries in insertion order. A new key goes to the end;
// assigning to an existing key keeps its place; erasing closes the gap. Entries are
// reached by key (hashed) or by position. Entries keep their address while they live,
// so pointers from Find stay valid until that entry is erased.
//
// Each entry is one allocation; the key index is a flat open-addressed table of positions
// beside the list of entries, and Reserve sizes both ahead of a known count.
//
// Iteration yields std::pair<const K, V>&, as the standard maps do:
//     for (auto& [key, value] : map) ...
// Inserting or erasing while iterating invalidates the iterators.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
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
        if (Contains(key)) return false;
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
        const std::size_t pos = PositionOf(key);
        return pos == kNone ? nullptr : &slots_[pos]->second;
    }
    const V* Find(const K& key) const {
        const std::size_t pos = PositionOf(key);
        return pos == kNone ? nullptr : &slots_[pos]->second;
    }
    bool Contains(const K& key) const { return PositionOf(key) != kNone; }

    // Position of the key in insertion order.
    std::optional<std::size_t> IndexOf(const K& key) const {
        const std::size_t pos = PositionOf(key);
        if (pos == kNone) return std::nullopt;
        return pos;
    }

    // Makes room for `count` entries without growing again.
    void Reserve(std::size_t count) {
        slots_.reserve(count);
        if (TableSizeFor(count) > index_.size()) Rebuild(TableSizeFor(count));
    }

    // The entry at a position, 0 <= index < Size().
    value_type& At(std::size_t index) { return *slots_.at(index); }
    const value_type& At(std::size_t index) const { return *slots_.at(index); }

    bool Erase(const K& key) {
        const std::size_t pos = PositionOf(key);
        if (pos == kNone) return false;
        slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(pos));
        Rebuild(index_.size());  // the later entries moved up one place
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
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Index buckets hold position + 1; 0 is a free bucket. The table is a power of two at
    // least twice the entry count, so a probe always ends at a free bucket.
    static std::size_t TableSizeFor(std::size_t count) {
        return count == 0 ? 0 : std::bit_ceil(std::max<std::size_t>(8, count * 2));
    }

    // The first bucket to probe: the hash spread over the whole word (identity hashes of
    // keys packed into high bits would otherwise crowd the low buckets).
    std::size_t Home(const K& key) const {
        const std::uint64_t h = static_cast<std::uint64_t>(Hash{}(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> 32) & (index_.size() - 1);
    }

    // The bucket holding the key, or the free bucket where it would go.
    std::size_t BucketOf(const K& key) const {
        const std::size_t mask = index_.size() - 1;
        std::size_t b = Home(key);
        while (index_[b] != 0 && !KeyEqual{}(slots_[index_[b] - 1]->first, key)) b = (b + 1) & mask;
        return b;
    }

    std::size_t PositionOf(const K& key) const {
        if (index_.empty()) return kNone;
        const std::size_t slot = index_[BucketOf(key)];
        return slot == 0 ? kNone : slot - 1;
    }

    // Re-enters every entry into a table of `size` buckets.
    void Rebuild(std::size_t size) {
        index_.assign(size, 0);
        for (std::size_t pos = 0; pos < slots_.size(); ++pos) index_[BucketOf(slots_[pos]->first)] = pos + 1;
    }

    // Adds an entry whose key is absent.
    value_type* Append(const K& key, V value) {
        if (TableSizeFor(slots_.size() + 1) > index_.size()) Rebuild(TableSizeFor(slots_.size() + 1));
        const std::size_t bucket = BucketOf(key);
        slots_.push_back(std::make_unique<value_type>(key, std::move(value)));
        index_[bucket] = slots_.size();
        return slots_.back().get();
    }

    void CopyFrom(const OrderedMap& other) {
        slots_.reserve(other.slots_.size());
        for (const auto& slot : other.slots_) slots_.push_back(std::make_unique<value_type>(*slot));
        index_ = other.index_;  // the same keys at the same positions
    }

    Slots slots_;
    std::vector<std::size_t> index_;
};

}  // namespace engine
