#pragma once
// Whole-file reads and crash-safe writes.
//
// Reads below the package or the persistent data folder open only regular files: a FIFO, a
// device, a socket or a folder is refused without waiting on it (opened non-blocking), and
// so is a file larger than the read's bound; each refusal is logged at error level, and the
// caller treats the file as damaged.
//
// Files below the package folder or the persistent data folder (which holds the caches)
// are opened through their real path: a path that leads out of its folder through a
// symbolic link, wherever the link sits, is refused with an error log, for reads and for
// writes alike. Links that stay inside the folder are followed. Paths outside both
// folders (tools, tests) are opened as they are.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/codec/Bytes.h"

namespace engine {

// Whole-file reads take at most this much unless the caller bounds them tighter.
constexpr std::size_t kMaxWholeFileBytes = 256u << 20;
// Files read piece by piece (packs, bundles being hashed) may be larger.
constexpr std::uint64_t kMaxChunkedFileBytes = std::uint64_t{4} << 30;

// Why a read gave nothing.
enum class ReadFailure {
    None,
    Missing,  // no such file
    Refused,  // not a regular file, larger than the bound, or a link out of its folder
    Error,    // could not be opened or read for another reason
};

// The whole file, or none when it cannot be opened or read, or is refused.
std::optional<Bytes> ReadFileBytes(const std::filesystem::path& file, std::size_t maxBytes = kMaxWholeFileBytes,
                                   ReadFailure* failure = nullptr);
std::optional<std::string> ReadFileText(const std::filesystem::path& file, std::size_t maxBytes = kMaxWholeFileBytes,
                                        ReadFailure* failure = nullptr);
// Reads a file meant for its owner alone (a key): when others may read or write it, its mode
// is narrowed to the owner's bits through the descriptor that was read, and `*tightened`
// (when given) tells so; the text is returned either way.
std::optional<std::string> ReadOwnerOnlyFileText(const std::filesystem::path& file,
                                                 std::size_t maxBytes = kMaxWholeFileBytes,
                                                 ReadFailure* failure = nullptr, bool* tightened = nullptr);
// Hands the file to `sink` piece by piece (for files too large to hold at once); a sink
// answering false stops the read. False when the file cannot be opened or read, is
// refused, or the sink stopped.
bool ReadFileInChunks(const std::filesystem::path& file, const std::function<bool(ByteView)>& sink,
                      std::uint64_t maxBytes = kMaxChunkedFileBytes, ReadFailure* failure = nullptr);

// Writes a file in place (made when missing, else truncated first). False with the reason
// in `why`.
bool WriteFile(const std::filesystem::path& file, std::string_view data, std::string& why);
// Appends to a file (made when missing). False with the reason in `why`.
bool AppendToFile(const std::filesystem::path& file, std::string_view data, std::string& why);

// Replaces a file so that a crash leaves either the old or the new content, never a mix:
// the data goes to "<file>.tmp", is flushed to disk, renamed over the file, and the folder
// is flushed so the rename itself survives a power cut. The folder must exist. False with
// the reason in `why` (the temporary file is removed) when any step fails.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view data, std::string& why);

// Makes a file that only its owner may read or write (mode 0600) and that must not exist
// yet: the data goes to a temporary file, flushed, then is linked into place, so no reader
// ever sees it half written and of two processes making it at once one wins. False with
// the reason in `why`; `*existed` (when given) tells that the file was there already.
bool CreatePrivateFile(const std::filesystem::path& file, std::string_view data, std::string& why,
                       bool* existed = nullptr);

// Writes `relative` below `root`, making the folders it needs there; nothing is created or
// written through a link that leads out of `root`, and `relative` may not be absolute or
// climb out with "..". False with the reason in `why`.
bool WriteFileBeneath(const std::filesystem::path& root, const std::filesystem::path& relative, std::string_view data,
                      std::string& why);

// Makes the folder `relative` below `root` (and the folders above it there), under the
// same rules.
bool MakeFolderBeneath(const std::filesystem::path& root, const std::filesystem::path& relative, std::string& why);

// Opens `relative` below the folder `dirFd` (an open descriptor of it) without resolving
// anything outside it: a ".." or a link that leads out, or an absolute link, fails with
// EXDEV; links that stay inside are followed. Flags and mode as for openat (O_CLOEXEC is
// added). The descriptor, or -1 with errno set.
int OpenAt(int dirFd, const std::filesystem::path& relative, int flags, unsigned mode = 0);

// True when the path lies (as written) below the package or the persistent data folder.
bool InsideKnownFolders(const std::filesystem::path& file);

}  // namespace engine
