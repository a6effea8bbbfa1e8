#pragma once
// Zip archives over libzip: reading from a file or from memory, writing to a file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/codec/Bytes.h"

struct zip;

namespace engine {

// What an archive may inflate to. An entry larger than maxEntryBytes is never read, and
// an archive whose entries together claim more than maxTotalBytes is not opened; every
// read checks the bytes actually inflated against the size the entry claims, so an
// entry cannot inflate past its cap either.
struct ZipLimits {
    std::uint64_t maxEntryBytes = std::uint64_t{64} << 20;
    std::uint64_t maxTotalBytes = std::uint64_t{256} << 20;
};

class ZipArchive {
public:
    static std::unique_ptr<ZipArchive> Open(const std::filesystem::path& file, std::string* error = nullptr,
                                            ZipLimits limits = {});
    static std::unique_ptr<ZipArchive> OpenBytes(Bytes data, std::string* error = nullptr, ZipLimits limits = {});
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Entry names in archive order (folders, which end in "/", included).
    const std::vector<std::string>& EntryNames() const { return names_; }
    bool Contains(const std::string& name) const;
    std::optional<std::uint64_t> EntrySize(const std::string& name) const;
    // Nothing (and the reason in `error`) for a missing entry, a damaged one, one that
    // claims more than maxSize or the entry cap, or one that inflates to another size
    // than it claims. Memory grows with the bytes inflated, not with the claim.
    std::optional<Bytes> Read(const std::string& name, std::string* error = nullptr) const;
    std::optional<Bytes> Read(const std::string& name, std::uint64_t maxSize, std::string* error = nullptr) const;
    // The same, telling `inflated` the bytes inflated so far after every chunk.
    std::optional<Bytes> Read(const std::string& name, std::uint64_t maxSize,
                              const std::function<void(std::uint64_t)>& inflated, std::string* error) const;
    // The bytes the entry takes in the archive (compressed).
    std::optional<std::uint64_t> EntryCompressedSize(const std::string& name) const;

    // Writes every file entry below `folder`. Entries whose name is absolute or climbs
    // out of the folder ("..") are refused and fail the whole extraction before anything
    // is written; nothing is written through a link that leads out of the folder.
    bool ExtractAll(const std::filesystem::path& folder, std::string* error = nullptr) const;

private:
    ZipArchive(zip* archive, std::unique_ptr<Bytes> data, ZipLimits limits);
    static std::unique_ptr<ZipArchive> Checked(zip* archive, std::unique_ptr<Bytes> data, ZipLimits limits,
                                               std::string* error);
    zip* archive_;
    ZipLimits limits_;
    std::unique_ptr<Bytes> data_;  // backing store of an archive opened from memory
    std::vector<std::string> names_;
    mutable std::mutex mutex_;
};

// Collects entries and writes the archive in Commit (to a temporary file, then renamed).
class ZipWriter {
public:
    explicit ZipWriter(std::filesystem::path file = {}) : file_(std::move(file)) {}
    void Add(std::string name, Bytes data, bool compress = true);
    bool Commit(std::string* error = nullptr);
    // The archive in memory instead of a file (the writer's file is not used).
    std::optional<Bytes> CommitToBytes(std::string* error = nullptr);

private:
    bool AddEntries(zip* archive, std::string* error) const;
    struct Entry {
        std::string name;
        Bytes data;
        bool compress;
    };
    std::filesystem::path file_;
    std::vector<Entry> entries_;
};

// True when `name` is a relative entry path that stays inside its folder.
bool IsSafeEntryName(const std::string& name);

}  // namespace engine
