#pragma once
// The resource pack ("KRPK"): a big-endian header with a gzip-compressed file table, then one
// entry per file (a compression byte and the content). The header alone, without entries,
// is also the record of installed files (a head file).
#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/OrderedMap.h"
#include "engine/codec/Bytes.h"
#include "engine/codec/Digest.h"

namespace KStore::RPK {

using engine::ByteView;
using engine::Bytes;

enum class HashMethod : std::uint8_t { MD5 = 0, SHA1 = 1, GitHash = 2 };

const char* HashMethodName(HashMethod method);

namespace HashUtils {
// 16 for MD5, 20 for SHA1 and GitHash; nothing for any other value.
std::optional<int> GetHashLength(HashMethod method);
// Two hashes are equal when they have the same length and the same bytes.
bool Validate(ByteView hash1, ByteView hash2);
std::string BytesToHexString(ByteView bytes);
// Nothing (and the reason in `error`) for an odd length ("参数长度不正确") or a pair that
// is not hexadecimal.
std::optional<Bytes> HexStringToBytes(std::string_view text, std::string* error = nullptr);
// The hash of a whole byte string; empty for an unknown method.
Bytes ComputeHash(HashMethod method, ByteView bytes);
// The hash of a stream from its current position to its end (GitHash, which needs the
// length up front: of the whole stream, from its start); empty for an unknown method or a
// stream that cannot be read or is cut short.
Bytes ComputeHash(HashMethod method, std::istream& stream);
// Hashes the stream, hands the hash out and tells whether it equals `hash`.
bool Validate(HashMethod hashMethod, std::istream& stream, ByteView hash, Bytes& newHash);
// The hash of a file, read in pieces; nothing when it cannot be read or the method is unknown.
std::optional<Bytes> ComputeHashOfFile(HashMethod method, const std::filesystem::path& file);
Bytes ComputeGitHash(ByteView bytes);
Bytes ComputeGitHash(std::istream& stream);
Bytes ComputeSHA1(std::istream& stream);
Bytes ComputeSha1(ByteView bytes);
}  // namespace HashUtils

// A hash fed piece by piece. The blob-identifier hash needs the content's whole length up
// front (it hashes "blob <length>\0" before the content).
class Hasher {
public:
    // `contentLength` is only read for GitHash. Unknown methods make a hasher that fails.
    Hasher(HashMethod method, std::uint64_t contentLength);
    bool Update(ByteView bytes);
    // Empty when the hasher failed or the method is unknown.
    Bytes Final();
    bool ok() const { return ok_; }

private:
    std::optional<engine::Digest::Stream> stream_;
    bool ok_ = false;
};

namespace MD5Tool {
std::string GetMD5(ByteView bytes);
Bytes GetMD5Bytes(ByteView bytes);
// From the stream's current position to its end. A stream that cannot be read logs
// "GetMD5() fail, error:" and its reason and gives empty text (GetMD5Bytes: empty bytes).
std::string GetMD5(std::istream& stream);
Bytes GetMD5Bytes(std::istream& stream);
std::string BytesToHexString(ByteView bytes);
}  // namespace MD5Tool

class RPKHeader {
public:
    static constexpr std::string_view HEADER = "KRPK";
    // The fixed fields of a version-2 header (magic, version, hash method, header length,
    // file count); a version-1 header lacks the hash-method byte.
    static constexpr int kFixedLengthV2 = 17;
    static constexpr int kFixedLengthV1 = 16;
    // The largest header, inflated table and file count any reader accepts: far above the
    // packs the game publishes (tens of files, a few KiB of header), low enough that a
    // forged header cannot take the memory of a phone.
    static constexpr std::int64_t kMaxHeaderLength = std::int64_t{4} << 20;
    static constexpr std::size_t kMaxTableBytes = std::size_t{32} << 20;
    static constexpr std::int32_t kMaxFileCount = 100000;

    std::int32_t version = 2;
    HashMethod hashMethod = HashMethod::MD5;
    std::int32_t headerLength = 0;
    std::int32_t fileCount = 0;
    std::vector<std::string> files;
    Bytes hashes;
    std::vector<std::int64_t> offsets;  // start of file i at 2i, end at 2i + 1

    // 0 for an unknown method.
    int HashLength() const;

    // Reads a header from the first bytes of a pack or a head file. Everything is checked
    // against the bytes given: the magic, a header length that covers the fixed fields and
    // lies within the data, a file count the table can hold, each path within the table, the
    // hashes read in full, each 0 <= start <= end, exactly one gzip member inflating to a
    // bounded table that is used up exactly, the caps above, and no path holding a control
    // character. Nothing (and the reason in `error`) otherwise.
    static std::optional<RPKHeader> Read(ByteView data, std::string* error = nullptr);
    // Reads the header at the start of a file (only its first headerLength bytes).
    static std::optional<RPKHeader> ReadFile(const std::filesystem::path& file, std::string* error = nullptr);
    // The header length from the fixed fields only (magic checked); nothing when the bytes
    // are too few or wrong.
    static std::optional<std::int32_t> ReadHeaderLength(ByteView data, std::string* error = nullptr);
    // The header's bytes; sets headerLength. Paths, hashes and offsets are written as held
    // and fileCount as it stands; callers keep them consistent.
    Bytes Write();
};

class RPKFileInfo {
public:
    explicit RPKFileInfo(HashMethod method = HashMethod::MD5) : hashMethod(method) {}
    std::string file;
    Bytes hash;
    std::int64_t start = 0;
    std::int64_t end = 0;
    HashMethod hashMethod;

    // Hashes the stream (current position to end) with the entry's method, hands the hash
    // out and tells whether it is the entry's.
    bool Validate(std::istream& stream, Bytes& newHash) const;
    // "[hash][start:end]path"
    std::string ToString() const;
};

class RPKDict {
public:
    explicit RPKDict(HashMethod method = HashMethod::MD5) : hashMethod(method) {}
    // One entry per table row, in table order; a repeated path keeps the first entry and logs.
    explicit RPKDict(const RPKHeader& header);
    HashMethod hashMethod;
    engine::OrderedMap<std::string, RPKFileInfo>& Dict() { return dict_; }
    const engine::OrderedMap<std::string, RPKFileInfo>& Dict() const { return dict_; }
    // Stores the entry under its path, replacing one with the same path.
    void Add(RPKFileInfo info);
    RPKHeader ToRPKHeader() const;
    std::string ToString() const;

private:
    engine::OrderedMap<std::string, RPKFileInfo> dict_;
};

// One HTTP byte range of a pack (absolute, inclusive) and the entries it covers, whose
// start and end are relative to the block's first byte.
struct BlockRange {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::vector<RPKFileInfo> files;
    std::int64_t Length() const { return end - start + 1; }
    std::int32_t MegaSize() const { return static_cast<std::int32_t>(Length() / 1048576); }
    // "bytes=start-end", the value of a Range header.
    std::string ToString() const;
};

struct Diff {
    std::vector<RPKFileInfo> files;
};

// True for a pack path that may be written below an install folder: relative, "/"
// separators only (no backslash, no drive letter), no empty, "." or ".." component, and no
// control character (a line break would split the lines of the records that name files).
bool IsSafePackPath(std::string_view path);
// True when the text holds a control character (below 0x20, or 0x7F).
bool HasControlCharacter(std::string_view text);

}  // namespace KStore::RPK
