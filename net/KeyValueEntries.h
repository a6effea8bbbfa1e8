#pragma once
// Dictionary access to the key-value entry lists of the player messages (keyValueMap). On
// the wire such a list is a protocol map; held as entries it keeps the order in which keys
// were first added. A key appears once: Set replaces its value in place, Add refuses a key
// already present, and a list parsed with a repeated key reads as its last value.
#include <google/protobuf/repeated_ptr_field.h>

#include <string>

namespace KeyValueEntries {

template <typename Entry>
const Entry* FindEntry(const google::protobuf::RepeatedPtrField<Entry>& entries, const std::string& key) {
    for (int i = entries.size() - 1; i >= 0; --i)
        if (entries.Get(i).key() == key) return &entries.Get(i);
    return nullptr;
}

template <typename Entry>
bool Contains(const google::protobuf::RepeatedPtrField<Entry>& entries, const std::string& key) {
    return FindEntry(entries, key) != nullptr;
}

// The value under `key`, or `fallback` when there is none.
template <typename Entry>
std::string Get(const google::protobuf::RepeatedPtrField<Entry>& entries, const std::string& key,
                const std::string& fallback = std::string()) {
    const Entry* e = FindEntry(entries, key);
    return e ? e->value() : fallback;
}

// Adds the key at the end, or replaces the value of the entry that holds it.
template <typename Entry>
void Set(google::protobuf::RepeatedPtrField<Entry>* entries, const std::string& key, const std::string& value) {
    if (auto* e = const_cast<Entry*>(FindEntry(*entries, key))) {
        e->set_value(value);
        return;
    }
    Entry* e = entries->Add();
    e->set_key(key);
    e->set_value(value);
}

// Adds a new key at the end; false (nothing added) when the key is already present.
template <typename Entry>
bool Add(google::protobuf::RepeatedPtrField<Entry>* entries, const std::string& key, const std::string& value) {
    if (Contains(*entries, key)) return false;
    Set(entries, key, value);
    return true;
}

}  // namespace KeyValueEntries
