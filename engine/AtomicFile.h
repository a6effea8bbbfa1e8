#pragma once
// Replaces a file so that a crash leaves either the old or the new content, never a mix:
// the data goes to "<file>.tmp", is flushed to disk, renamed over the file, and the folder
// is flushed so the rename itself survives a power cut. The folder must exist.
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// False with the reason in `why` (the temporary file is removed) when any step fails.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view data, std::string& why);

}  // namespace engine
