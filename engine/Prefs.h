#pragma once
// Preference store: int, float and string values by string key, kept across runs in
// "prefs.json" in the persistent data folder.
//
// The file is read at the first use. Set*, DeleteKey and DeleteAll change the values in
// memory; Save() writes them (the game calls it to flush; the Application should call it
// on pause and quit). A save writes a temporary file next to the store, flushes it to
// disk and renames it over the store, so the store on disk is always either the previous
// or the new one, whole. A leftover temporary file of an interrupted save is never read.
// A store that cannot be read as written is moved aside to "prefs.json.damaged" with an
// error line, and the preferences start empty; so is one that is no regular file (a FIFO, a
// device) or larger than kMaxFileBytes, which is never waited on or read whole.
//
// A Get* of a key that holds another type answers the default. A runtime reset forgets
// the values in memory (unsaved changes are lost, as in a crash); the next use reads the
// file again. Safe to call from any thread.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class Prefs {
public:
    static void SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes the store when something changed since the last save; false (with an error
    // line) when the file could not be written, in which case the values stay in memory.
    static bool Save();

    static constexpr const char* kFileName = "prefs.json";
    // A larger store, or one that is no regular file (a FIFO, a device), is damaged.
    static constexpr std::size_t kMaxFileBytes = 16u << 20;
};

}  // namespace engine
