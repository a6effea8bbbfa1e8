#pragma once
// MD5 and SHA-1 digests (OpenSSL) and the CRC-32 of zlib.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/codec/Bytes.h"

namespace engine::Digest {

Bytes Md5(ByteView bytes);
Bytes Sha1(ByteView bytes);
Bytes Sha256(ByteView bytes);
// Lower-case hexadecimal text of the digest.
std::string Md5Hex(ByteView bytes);
std::string Sha1Hex(ByteView bytes);
std::string Sha256Hex(ByteView bytes);

// A digest fed piece by piece, for data too large to hold at once. Each object has its own
// context, so several may run on different threads at the same time.
class Stream {
public:
    enum class Kind { Md5, Sha1, Sha256 };
    explicit Stream(Kind kind);
    ~Stream();
    Stream(Stream&& other) noexcept;
    Stream& operator=(Stream&& other) noexcept;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    // False when the digest cannot take the bytes (the result is then empty).
    bool Update(ByteView bytes);
    // The digest of everything fed so far; the stream is then spent (empty on a failure).
    Bytes Final();

private:
    void* ctx_ = nullptr;
    bool failed_ = false;
};
// Digest of a whole file, read in blocks; nothing when it cannot be read.
std::optional<std::string> Md5HexOfFile(const std::filesystem::path& file);
std::optional<std::string> Sha1HexOfFile(const std::filesystem::path& file);

// HMAC-SHA256 of data under key, and its lower-case hexadecimal text.
Bytes HmacSha256(ByteView key, ByteView data);
std::string HmacSha256Hex(ByteView key, ByteView data);
// Compares two texts in time that does not depend on where they differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

std::uint32_t Crc32(ByteView bytes, std::uint32_t crc = 0);

std::string ToHex(ByteView bytes);
// The bytes of hex text (either letter case); none when it is not whole bytes of hex.
std::optional<Bytes> FromHex(std::string_view hex);

}  // namespace engine::Digest
