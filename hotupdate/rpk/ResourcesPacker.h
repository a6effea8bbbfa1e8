#pragma once
// Packs a folder into a resource pack, unpacks a whole pack with hash checks, lists a
// pack's table; and the single-entry extractor the update uses on downloaded blocks.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hotupdate/rpk/RPK.h"

namespace engine::Gzip {
struct MemberBuffer;
class MemberReader;
}

namespace KStore::RPK {

class FixGZipOutputStream;

// The writer of one entry's content: a gzip member over the base (finished by `Flush`), or
// the base itself for content stored raw.
class CompressStream {
public:
    using Base = std::function<bool(ByteView)>;
    CompressStream(Base base, bool gzip, int bufferSize);
    CompressStream(CompressStream&&) noexcept;
    ~CompressStream();
    bool Write(ByteView bytes);
    bool Flush();
    std::string error() const;

private:
    Base base_;
    std::unique_ptr<FixGZipOutputStream> gzip_;
};

// The reader of one entry's content: compressed bytes fed in, the content handed to the
// sink (through one gzip member, or as they are for content stored raw).
class DecompressStream {
public:
    using Sink = std::function<bool(ByteView)>;
    // `checkTrailer` false skips the gzip member's CRC-32 (for content checked by its hash).
    DecompressStream(Sink sink, bool gzip, bool checkTrailer);
    DecompressStream(DecompressStream&&) noexcept;
    ~DecompressStream();
    // False on damaged data or when the sink answers false.
    bool Feed(ByteView bytes);
    // True when a gzip member was read to its trailer (always for raw content).
    bool Done() const;

private:
    Sink sink_;
    std::unique_ptr<engine::Gzip::MemberReader> member_;
};

class ResourcesPacker {
public:
    static constexpr std::uint8_t COMPRESS_TYPE_UNCOMPRESS = 0;
    static constexpr std::uint8_t COMPRESS_TYPE_GZIP = 1;
    using Progress = std::function<void(std::int64_t done, std::int64_t total)>;
    // Receives the bytes of one extracted entry; false stops the extraction.
    using Sink = std::function<bool(ByteView)>;

    explicit ResourcesPacker(std::uint8_t compressType) : m_CompressType(compressType) {}
    // A packer that gzips what may be compressed.
    static ResourcesPacker& Default();

    // The entry codec: for type 1 a gzip member over `stream`, otherwise the stream itself.
    static CompressStream GetCompressStream(CompressStream::Base stream, std::uint8_t compressType,
                                            int bufferSize = 64 * 1024);
    static DecompressStream GetDecompressStream(DecompressStream::Sink stream, std::uint8_t compressType,
                                                bool checkTrailer = true);

    // Packs every eligible file below srcDirectory (sorted by pack path, so a pack is the same
    // on every machine). With isWritFiles false only the header is written (hashes filled,
    // offsets 0). False with the reason in `error`.
    bool Pack(const std::filesystem::path& srcDirectory, const std::filesystem::path& distFile, bool isWritFiles,
              HashMethod method, const Progress& progress, std::string* error) const;
    bool Pack(const std::vector<std::filesystem::path>& srcPaths, const std::vector<std::string>& packedPaths,
              const std::filesystem::path& distFile, bool isWritFiles, HashMethod method, const Progress& progress,
              std::string* error) const;
    // The eligible files and their pack paths ("/" separators, relative to the folder).
    static void GetPackFiles(const std::filesystem::path& srcDirectory, std::vector<std::filesystem::path>& outSrcPaths,
                             std::vector<std::string>& outPackedPaths);
    // A full path containing "/." (hidden) or ending in exactly ".meta" is not packed.
    static bool CheckNeedPack(const std::string& file);
    // ".zip", ".bnk", ".mp4" and ".wem" (any letter case) are stored raw.
    static bool CheckNeedCompress(const std::string& file);

    // Installs every file of the pack below distDirectory, each through "<target>.tmp" and a
    // rename; with `validate` each file's hash is checked first, and a mismatch stops the
    // unpacking. Pack paths that are absolute, carry a drive letter or backslash, or climb
    // with ".." are refused.
    bool UnPack(const std::filesystem::path& srcFile, const std::filesystem::path& distDirectory, bool validate,
                const Progress& progress, std::string* error) const;
    // Writes the listing of the pack's table ("[hash][start:end]path" per line).
    bool ExtractHeaderInfo(const std::filesystem::path& srcFile, const std::filesystem::path& distFile,
                           std::string* error) const;

    // Extracts one entry whose absolute inclusive positions in `in` are start and end: the
    // type byte, then the content (raw, or exactly one gzip member that must end at `end`).
    // At most `maxOutput` bytes are handed to `sink`. With `contentHashed` the caller checks
    // what it receives against the entry's hash, and the gzip member's CRC-32 is skipped.
    // False with the reason in `error`.
    static bool UnPackEntry(std::FILE* in, std::int64_t start, std::int64_t end, const Sink& sink,
                            std::string* error, bool contentHashed = false,
                            std::uint64_t maxOutput = std::uint64_t{1} << 32);

    // The content length of the entry at start-end, for hashes that need it up front: the
    // raw content's size, or the length a gzip member records in its trailer (the hash then
    // fails for content of 4 GiB or more). Nothing for an entry that cannot be read.
    static std::optional<std::uint64_t> EntryLength(std::FILE* in, std::int64_t start, std::int64_t end);

    // The largest content a gzip entry held in memory is inflated to in one call.
    static constexpr std::uint64_t WholeMemberBytes = std::uint64_t{16} << 20;

    // The same two for an entry held in memory: `entry` is its type byte and its content.
    // Given `wholeBuffer` (kept by the caller from one entry to the next), a gzip member whose
    // trailer states at most `wholeLimit`, `maxOutput` and WholeMemberBytes is inflated in one
    // call and handed to `sink` in one piece; any member that cannot be is extracted piece by
    // piece as without it, with the same outcome.
    static bool UnPackEntry(ByteView entry, const Sink& sink, std::string* error, bool contentHashed = false,
                            std::uint64_t maxOutput = std::uint64_t{1} << 32,
                            engine::Gzip::MemberBuffer* wholeBuffer = nullptr,
                            std::uint64_t wholeLimit = WholeMemberBytes);
    static std::optional<std::uint64_t> EntryLength(ByteView entry);

private:
    std::uint8_t m_CompressType;
};

}  // namespace KStore::RPK
