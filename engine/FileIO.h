#pragma once
// Whole-file reads and crash-safe writes.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/codec/Bytes.h"

namespace engine {

// The whole file, or none when it cannot be opened or read.
std::optional<Bytes> ReadFileBytes(const std::filesystem::path& file);
std::optional<std::string> ReadFileText(const std::filesystem::path& file);

// Replaces a file so that a crash leaves either the old or the new content, never a mix:
// the data goes to "<file>.tmp", is flushed to disk, renamed over the file, and the folder
// is flushed so the rename itself survives a power cut. The folder must exist. False with
// the reason in `why` (the temporary file is removed) when any step fails.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view data, std::string& why);

}  // namespace engine
