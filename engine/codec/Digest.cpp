/*
 * Computes MD5, SHA-1 and SHA-256 digests through OpenSSL, HMAC-SHA256, the CRC-32 of zlib, and
 * hexadecimal text in both directions. Buffers and files share one path: NewCtx prepares a
 * context, updates feed it and Finish takes the result. Stream keeps such a context between calls,
 * so its caller feeds pieces in order with Update and then calls Final once. The byte-returning
 * functions report a failure as an empty buffer, which no real digest is.
 */
#include "engine/codec/Digest.h"

#include "engine/FileIO.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/crypto.h>
#include <zlib.h>

#include <memory>

namespace engine::Digest {
namespace {

using Ctx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// Null when either the allocation or the initialisation fails, so callers need only one test.
Ctx NewCtx(const EVP_MD* md) {
    Ctx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (ctx && EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) ctx.reset();
    return ctx;
}

// OpenSSL sets len to the algorithm's own size (16 bytes for MD5, 20 for SHA-1, 32 for SHA-256),
// so only that part of the buffer is copied.
Bytes Finish(EVP_MD_CTX* ctx) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx, out, &len) != 1) return {};
    return Bytes(out, out + len);
}

Bytes Of(const EVP_MD* md, ByteView bytes) {
    Ctx ctx = NewCtx(md);
    if (!ctx || EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1) return {};
    return Finish(ctx.get());
}

std::optional<std::string> OfFile(const EVP_MD* md, const std::filesystem::path& file) {
    Ctx ctx = NewCtx(md);
    if (!ctx) return std::nullopt;
    // Read through the file helpers, so a link out of the package or data folder is refused.
    bool ok = ReadFileInChunks(file, [&](ByteView piece) {
        return EVP_DigestUpdate(ctx.get(), piece.data(), piece.size()) == 1;
    });
    if (!ok) return std::nullopt;
    return ToHex(Finish(ctx.get()));
}

}  // namespace

Bytes Md5(ByteView bytes) { return Of(EVP_md5(), bytes); }
Bytes Sha1(ByteView bytes) { return Of(EVP_sha1(), bytes); }
Bytes Sha256(ByteView bytes) { return Of(EVP_sha256(), bytes); }
std::string Sha256Hex(ByteView bytes) { return ToHex(Sha256(bytes)); }

// Failure is recorded in failed_ rather than thrown; Update and Final then refuse. A kind other
// than Md5 or Sha1 selects SHA-256.
Stream::Stream(Kind kind) {
    const EVP_MD* md = kind == Kind::Md5 ? EVP_md5() : kind == Kind::Sha1 ? EVP_sha1() : EVP_sha256();
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (ctx && EVP_DigestInit_ex(ctx, md, nullptr) != 1) {
        EVP_MD_CTX_free(ctx);
        ctx = nullptr;
    }
    ctx_ = ctx;
    failed_ = ctx == nullptr;
}

// ctx_ may be null here, after a failed construction or a move; OpenSSL's free accepts that.
Stream::~Stream() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_)); }

// Takes over the context and marks the source failed, so that the context is freed once and the
// source gives no digest.
Stream::Stream(Stream&& other) noexcept : ctx_(other.ctx_), failed_(other.failed_) {
    other.ctx_ = nullptr;
    other.failed_ = true;
}

Stream& Stream::operator=(Stream&& other) noexcept {
    // Without this test a self-move would free the context and leave the stream failed.
    if (this != &other) {
        EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_));
        ctx_ = other.ctx_;
        failed_ = other.failed_;
        other.ctx_ = nullptr;
        other.failed_ = true;
    }
    return *this;
}

bool Stream::Update(ByteView bytes) {
    if (failed_ || !ctx_) return false;
    // An empty piece succeeds without reaching OpenSSL. A failed update is remembered, so a digest
    // with a gap never comes out of Final.
    if (!bytes.empty() && EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx_), bytes.data(), bytes.size()) != 1)
        failed_ = true;
    return !failed_;
}

Bytes Stream::Final() {
    if (failed_ || !ctx_) return {};
    Bytes out = Finish(static_cast<EVP_MD_CTX*>(ctx_));
    failed_ = true;  // spent
    return out;
}
std::string Md5Hex(ByteView bytes) { return ToHex(Md5(bytes)); }
std::string Sha1Hex(ByteView bytes) { return ToHex(Sha1(bytes)); }
std::optional<std::string> Md5HexOfFile(const std::filesystem::path& file) { return OfFile(EVP_md5(), file); }
std::optional<std::string> Sha1HexOfFile(const std::filesystem::path& file) { return OfFile(EVP_sha1(), file); }

Bytes HmacSha256(ByteView key, ByteView data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // An empty view may hold a null pointer, so this byte's address stands in for it; the length
    // passed stays 0 and the byte is not read.
    static const unsigned char kEmpty = 0;
    if (!HMAC(EVP_sha256(), key.empty() ? &kEmpty : key.data(), static_cast<int>(key.size()),
              data.empty() ? &kEmpty : data.data(), data.size(), out, &len))
        return {};
    return Bytes(out, out + len);
}

std::string HmacSha256Hex(ByteView key, ByteView data) { return ToHex(HmacSha256(key, data)); }

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    // Texts of unequal length return at once; only the comparison of equally long texts takes a
    // time independent of content.
    if (a.size() != b.size()) return false;
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Passing an earlier result as crc continues it: Crc32(b, Crc32(a)) equals the CRC of a followed
// by b.
std::uint32_t Crc32(ByteView bytes, std::uint32_t crc) {
    // zlib takes at most uInt bytes per call.
    size_t done = 0;
    uLong c = crc;
    while (done < bytes.size()) {
        // An input of 2.5 GiB takes three rounds here, of 1, 1 and 0.5 GiB.
        uInt n = static_cast<uInt>(std::min<size_t>(bytes.size() - done, 1u << 30));
        c = crc32(c, bytes.data() + done, n);
        done += n;
    }
    return static_cast<std::uint32_t>(c);
}

std::string ToHex(ByteView bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// "1F" gives 1 * 16 + 15 = 31. Empty text is valid and gives an empty buffer, distinct from
// nothing.
std::optional<Bytes> FromHex(std::string_view hex) {
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0) return std::nullopt;
    Bytes out(hex.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        int hi = digit(hex[2 * i]), lo = digit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return out;
}

}  // namespace engine::Digest
