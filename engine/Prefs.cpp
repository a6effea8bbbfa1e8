/*
 * Keeps typed values in one in-memory map that mirrors a JSON file with one section per type.
 * Public calls go through Loaded, which takes the lock and reads the file if that has not happened
 * since the start or the last reset. Decode turns the text into the map and Encode turns it back.
 * Changes only mark the state dirty, and Save writes when that mark is set.
 */
#include "engine/Prefs.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <variant>

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Runtime.h"
#include "engine/codec/Json.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Value = std::variant<int, float, std::string>;

// `loaded` means that reading was tried, not that it succeeded. `file` is fixed at load, and Save
// writes to that same path. One map serves the three types, so a key holds one type at a time.
struct State {
    std::mutex mutex;
    bool loaded = false;
    bool dirty = false;
    fs::path file;
    // The transparent std::less<> lets find take a string_view without building a string.
    std::map<std::string, Value, std::less<>> values;
};

State& state() {
    static State* s = [] {
        auto* created = new State();
        // Added once, with the state itself, which is never freed, so the pointer the hook keeps
        // stays good. Clearing `loaded` is what makes the next call read the file.
        Runtime::AddResetHook([created] {
            std::lock_guard lock(created->mutex);
            created->loaded = false;
            created->dirty = false;
            created->values.clear();
        });
        return created;
    }();
    return *s;
}

fs::path DamagedPath(const fs::path& file) { return fs::path(file.string() + ".damaged"); }

// Floats that JSON numbers cannot hold are written as text.
Json FloatToJson(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    return v;
}

std::optional<float> FloatFromJson(const Json& j) {
    if (j.is_number()) {
        const double d = j.get<double>();
        // Checked before the cast, because converting a double outside the range of float is
        // undefined. 1e39 is refused here, and Decode then rejects the whole store.
        if (std::fabs(d) > FLT_MAX) return std::nullopt;
        return static_cast<float>(d);
    }
    if (j == "NaN") return NAN;
    if (j == "Infinity") return INFINITY;
    if (j == "-Infinity") return -INFINITY;
    return std::nullopt;
}

// The values of a store text, or nothing when it is not a store as Save writes it.
std::optional<std::map<std::string, Value, std::less<>>> Decode(std::string_view text, std::string& why) {
    auto json = JsonText::Parse(text, &why);
    if (!json) return std::nullopt;
    if (!json->is_object()) {
        why = "not an object";
        return std::nullopt;
    }
    // Filled apart from the live state, so a bad entry halfway through leaves no partial set of
    // preferences behind.
    std::map<std::string, Value, std::less<>> values;
    for (const auto& [section, entries] : json->items()) {
        if (!entries.is_object() || (section != "int" && section != "float" && section != "string")) {
            why = "unexpected section \"" + section + "\"";
            return std::nullopt;
        }
        for (const auto& [key, v] : entries.items()) {
            std::optional<Value> value;
            if (section == "int" && v.is_number_integer()) {
                const auto n = v.get<std::int64_t>();
                // 3000000000 does not fit an int, so `value` stays empty and the check below
                // rejects the store.
                if (n >= INT32_MIN && n <= INT32_MAX) value = static_cast<int>(n);
            } else if (section == "float") {
                if (auto f = FloatFromJson(v)) value = *f;
            } else if (section == "string" && v.is_string()) {
                value = v.get<std::string>();
            }
            // Also refuses a key found in two sections, such as "volume" under both "int" and
            // "float", since the map could keep only one of them.
            if (!value || values.count(key)) {
                why = "bad value for \"" + key + "\"";
                return std::nullopt;
            }
            values.emplace(key, std::move(*value));
        }
    }
    return values;
}

std::string Encode(const std::map<std::string, Value, std::less<>>& values) {
    // The three sections are written even when empty, though Decode does not ask for them: "{}"
    // reads as an empty store.
    Json json = {{"int", Json::object()}, {"float", Json::object()}, {"string", Json::object()}};
    for (const auto& [key, value] : values) {
        if (const int* i = std::get_if<int>(&value)) json["int"][key] = *i;
        else if (const float* f = std::get_if<float>(&value)) json["float"][key] = FloatToJson(*f);
        else json["string"][key] = std::get<std::string>(value);
    }
    return JsonText::Write(json, true) + "\n";
}

// The caller holds the mutex. Whatever the outcome, the state is usable afterwards: filled from
// the file, or empty.
void LoadLocked(State& s) {
    if (s.loaded) return;
    // Set before reading, so a failed read is logged once and not repeated by each later call.
    s.loaded = true;
    s.dirty = false;
    s.values.clear();
    // Asking for the folder also creates it, ahead of any Save. A folder set later takes effect
    // only after a reset.
    s.file = Paths::PersistentDataDir() / Prefs::kFileName;

    std::error_code ec;
    ReadFailure failure = ReadFailure::None;
    auto text = ReadFileText(s.file, Prefs::kMaxFileBytes, &failure);
    // No file yet is the normal first run, so nothing is logged.
    if (!text && failure == ReadFailure::Missing) return;
    // A file that could not be read may be intact, so it stays where it is; only refused or
    // undecodable ones are moved aside.
    if (!text && failure != ReadFailure::Refused) {
        Log::Error("Prefs: cannot read " + s.file.string() + "; starting empty");
        return;
    }
    // The reason reported for a refused file. When there is text, Decode puts its own reason here.
    std::string why = "not a regular file of at most " + std::to_string(Prefs::kMaxFileBytes) + " bytes";
    if (text) {
        if (auto values = Decode(*text, why)) {
            s.values = std::move(*values);
            return;
        }
    }
    const fs::path aside = DamagedPath(s.file);
    // Replaces a damaged copy left from an earlier time, so only the latest is kept.
    fs::rename(s.file, aside, ec);
    Log::Error("Prefs: " + s.file.string() + " is damaged (" + why + "); " +
               (ec ? "could not move it aside: " + ec.message() : "moved to " + aside.string()) + "; starting empty");
}

// Hands the lock out through the parameter; the caller must keep it for as long as it uses the
// returned state.
State& Loaded(std::unique_lock<std::mutex>& lock) {
    State& s = state();
    lock = std::unique_lock(s.mutex);
    LoadLocked(s);
    return s;
}

template <typename T>
T Get(std::string_view key, T defaultValue) {
    std::unique_lock<std::mutex> lock;
    State& s = Loaded(lock);
    auto it = s.values.find(key);
    if (it == s.values.end()) return defaultValue;
    // There is no conversion between types: after SetInt("x", 3), GetFloat("x", 0.5f) gives 0.5.
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return defaultValue;
}

void Set(std::string_view key, Value value) {
    std::unique_lock<std::mutex> lock;
    State& s = Loaded(lock);
    auto it = s.values.find(key);
    // An existing key takes the new value's type as well, so a float can replace an int.
    if (it == s.values.end()) s.values.emplace(std::string(key), std::move(value));
    else it->second = std::move(value);
    s.dirty = true;
}

}  // namespace

void Prefs::SetInt(std::string_view key, int value) { Set(key, value); }
int Prefs::GetInt(std::string_view key, int defaultValue) { return Get<int>(key, defaultValue); }
void Prefs::SetFloat(std::string_view key, float value) { Set(key, value); }
float Prefs::GetFloat(std::string_view key, float defaultValue) { return Get<float>(key, defaultValue); }
// Copied into a string because the store outlives the caller's view.
void Prefs::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }
std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Get<std::string>(key, std::string(defaultValue));
}

bool Prefs::HasKey(std::string_view key) {
    std::unique_lock<std::mutex> lock;
    State& s = Loaded(lock);
    return s.values.find(key) != s.values.end();
}

void Prefs::DeleteKey(std::string_view key) {
    std::unique_lock<std::mutex> lock;
    State& s = Loaded(lock);
    auto it = s.values.find(key);
    // Deleting an absent key changes nothing, so it does not cause a write.
    if (it == s.values.end()) return;
    s.values.erase(it);
    s.dirty = true;
}

void Prefs::DeleteAll() {
    std::unique_lock<std::mutex> lock;
    State& s = Loaded(lock);
    if (s.values.empty()) return;
    s.values.clear();
    s.dirty = true;
}

bool Prefs::Save() {
    std::unique_lock<std::mutex> lock;
    State& s = Loaded(lock);
    if (!s.dirty) return true;
    std::string why;
    // The lock is held during the write, so no change can slip in between encoding and clearing
    // `dirty` and then be missed by the next Save.
    if (!WriteFileAtomically(s.file, Encode(s.values), why)) {
        Log::Error("Prefs: cannot write " + s.file.string() + ": " + why);
        // `dirty` stays set, so the next Save tries again.
        return false;
    }
    s.dirty = false;
    return true;
}

}  // namespace engine
