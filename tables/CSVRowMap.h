#pragma once
// The map of a table's rows by 64-bit row key, enumerated in insertion order (file order
// for the rows of a table file). A table holds hundreds of rows and is rebuilt whenever it
// is read again, so the entries lie side by side in one array and the key index is a flat
// open-addressed table of positions beside it: filling a table reserved for its row count
// allocates twice, not once per row. A map of a few entries (most tables hold a handful of
// rows) has no index: its keys are compared one by one, and it allocates once.
//
// The interface is that of engine::OrderedMap, with one difference: entries sit in an
// array, so a pointer from Find or a reference from At stays valid only until the next
// insertion or erasure.
//
// Iteration yields std::pair<const uint64_t, V>&:  for (auto& [key, value] : map) ...
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

template <typename V>
class CSVRowMap {
public:
    using key_type = uint64_t;
    using mapped_type = V;
    using value_type = std::pair<const uint64_t, V>;

private:
    using Entries = std::vector<value_type>;

public:
    using iterator = typename Entries::iterator;
    using const_iterator = typename Entries::const_iterator;

    CSVRowMap() = default;
    CSVRowMap(std::initializer_list<std::pair<uint64_t, V>> init) {
        Reserve(init.size());
        for (const auto& [k, v] : init) Insert(k, v);
    }

    // Adds the entry at the end when the key is absent; an existing entry is left as it
    // was and the answer is false.
    bool Insert(uint64_t key, V value) {
        if (index_.empty() && entries_.size() < kLinear) {
            if (LinearPositionOf(key) != kNone) return false;
            entries_.emplace_back(key, std::move(value));
            return true;
        }
        Grow();
        const size_t bucket = BucketOf(key);
        if (index_[bucket] != 0) return false;
        entries_.emplace_back(key, std::move(value));
        index_[bucket] = static_cast<uint32_t>(entries_.size());
        return true;
    }

    // Adds at the end, or replaces the value of an existing key in its place.
    void Set(uint64_t key, V value) {
        if (V* found = Find(key)) {
            *found = std::move(value);
            return;
        }
        Insert(key, std::move(value));
    }

    // The value of the key, added at the end as V() when absent.
    V& operator[](uint64_t key) {
        if (V* found = Find(key)) return *found;
        Insert(key, V());
        return entries_.back().second;
    }

    V* Find(uint64_t key) {
        const size_t pos = PositionOf(key);
        return pos == kNone ? nullptr : &entries_[pos].second;
    }
    const V* Find(uint64_t key) const {
        const size_t pos = PositionOf(key);
        return pos == kNone ? nullptr : &entries_[pos].second;
    }
    bool Contains(uint64_t key) const { return PositionOf(key) != kNone; }

    // Position of the key in insertion order.
    std::optional<size_t> IndexOf(uint64_t key) const {
        const size_t pos = PositionOf(key);
        if (pos == kNone) return std::nullopt;
        return pos;
    }

    // Makes room for `count` entries without growing again.
    void Reserve(size_t count) {
        entries_.reserve(count);
        if (count > kLinear && TableSizeFor(count) > index_.size()) Rebuild(TableSizeFor(count));
    }

    // The entry at a position, 0 <= index < Size().
    value_type& At(size_t index) { return entries_.at(index); }
    const value_type& At(size_t index) const { return entries_.at(index); }

    bool Erase(uint64_t key) {
        const size_t pos = PositionOf(key);
        if (pos == kNone) return false;
        // Keys are const in place: the later entries are rebuilt one place up.
        Entries kept;
        kept.reserve(entries_.capacity());
        for (size_t i = 0; i < entries_.size(); ++i)
            if (i != pos) kept.emplace_back(entries_[i].first, std::move(entries_[i].second));
        entries_ = std::move(kept);
        if (!index_.empty()) Rebuild(index_.size());
        return true;
    }

    void Clear() {
        entries_.clear();
        index_.clear();
    }

    size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    // Up to this many entries the map keeps no index.
    static constexpr size_t kLinear = 8;

    // Index buckets hold position + 1; 0 is a free bucket. The table is a power of two at
    // least twice the entry count, so a probe always ends at a free bucket.
    static size_t TableSizeFor(size_t count) {
        if (count > (size_t{1} << 30)) throw std::length_error("row map: too many rows");
        return count == 0 ? 0 : std::bit_ceil(std::max<size_t>(8, count * 2));
    }

    // The first bucket to probe: the key spread over the whole word (keys packed into high
    // bits would otherwise crowd the low buckets).
    size_t Home(uint64_t key) const {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (index_.size() - 1);
    }

    // The bucket holding the key, or the free bucket where it would go.
    size_t BucketOf(uint64_t key) const {
        const size_t mask = index_.size() - 1;
        size_t b = Home(key);
        while (index_[b] != 0 && entries_[index_[b] - 1].first != key) b = (b + 1) & mask;
        return b;
    }

    size_t PositionOf(uint64_t key) const {
        if (index_.empty()) return LinearPositionOf(key);
        const uint32_t slot = index_[BucketOf(key)];
        return slot == 0 ? kNone : slot - 1;
    }
    size_t LinearPositionOf(uint64_t key) const {
        for (size_t pos = 0; pos < entries_.size(); ++pos)
            if (entries_[pos].first == key) return pos;
        return kNone;
    }

    // Room in the index for one more entry, past the entries kept without one. The index
    // is empty or a power of two, so it is too small exactly when the least size for one
    // more entry is above it.
    void Grow() {
        if (std::max<size_t>(8, 2 * (entries_.size() + 1)) > index_.size()) [[unlikely]]
            Rebuild(TableSizeFor(entries_.size() + 1));
    }

    // Re-enters every entry into a table of `size` buckets.
    void Rebuild(size_t size) {
        index_.assign(size, 0);
        for (size_t pos = 0; pos < entries_.size(); ++pos)
            index_[BucketOf(entries_[pos].first)] = static_cast<uint32_t>(pos + 1);
    }

    Entries entries_;
    std::vector<uint32_t> index_;
};
