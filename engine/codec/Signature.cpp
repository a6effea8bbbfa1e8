#include "engine/codec/Signature.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace engine::Signature {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Ctx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

Key PrivateKey(ByteView raw) {
    if (raw.size() != kPrivateKeyBytes) return Key(nullptr, &EVP_PKEY_free);
    return Key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, raw.data(), raw.size()), &EVP_PKEY_free);
}

// The y coordinates (little-endian, sign bit cleared) of the eight points of small order:
// 1 (the neutral point), -1, 0, and the two of order 8. With such a key, R = the key and
// S = 0 sign every message, and the library does not refuse them.
constexpr std::uint8_t kSmallOrderY[][kPublicKeyBytes] = {
    {0x01},
    {0xec, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
    {0x00},
    {0xc7, 0x17, 0x6a, 0x70, 0x3d, 0x4d, 0xd8, 0x4f, 0xba, 0x3c, 0x0b, 0x76, 0x0d, 0x10, 0x67, 0x0f,
     0x2a, 0x20, 0x53, 0xfa, 0x2c, 0x39, 0xcc, 0xc6, 0x4e, 0xc7, 0xfd, 0x77, 0x92, 0xac, 0x03, 0x7a},
    {0x26, 0xe8, 0x95, 0x8f, 0xc2, 0xb2, 0x27, 0xb0, 0x45, 0xc3, 0xf4, 0x89, 0xf2, 0xef, 0x98, 0xf0,
     0xd5, 0xdf, 0xac, 0x05, 0xd3, 0xc6, 0x33, 0x39, 0xb1, 0x38, 0x02, 0x88, 0x6d, 0x53, 0xfc, 0x05},
};

// A public key fit to verify with: y written below the field's prime 2^255 - 19 (each point
// has one encoding), and not a point of small order, whichever sign its x has.
bool SoundPublicKey(ByteView key) {
    std::uint8_t y[kPublicKeyBytes];
    std::copy(key.begin(), key.end(), y);
    y[kPublicKeyBytes - 1] &= 0x7f;
    // y >= p: bytes 1..30 all 0xff, the top byte 0x7f and the lowest at least 0xed.
    if (y[kPublicKeyBytes - 1] == 0x7f && y[0] >= 0xed &&
        std::all_of(y + 1, y + kPublicKeyBytes - 1, [](std::uint8_t b) { return b == 0xff; }))
        return false;
    for (const auto& small : kSmallOrderY)
        if (std::equal(y, y + kPublicKeyBytes, small)) return false;
    return true;
}

}  // namespace

std::optional<Bytes> NewPrivateKey() {
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                     &EVP_PKEY_CTX_free);
    EVP_PKEY* made = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &made) != 1) return std::nullopt;
    Key key(made, &EVP_PKEY_free);
    Bytes raw(kPrivateKeyBytes);
    size_t len = raw.size();
    if (EVP_PKEY_get_raw_private_key(key.get(), raw.data(), &len) != 1 || len != kPrivateKeyBytes) return std::nullopt;
    return raw;
}

std::optional<Bytes> PublicKeyOf(ByteView privateKey) {
    Key key = PrivateKey(privateKey);
    if (!key) return std::nullopt;
    Bytes raw(kPublicKeyBytes);
    size_t len = raw.size();
    if (EVP_PKEY_get_raw_public_key(key.get(), raw.data(), &len) != 1 || len != kPublicKeyBytes) return std::nullopt;
    return raw;
}

std::optional<Bytes> Sign(ByteView privateKey, ByteView message) {
    Key key = PrivateKey(privateKey);
    Ctx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return std::nullopt;
    Bytes sig(kSignatureBytes);
    size_t len = sig.size();
    if (EVP_DigestSign(ctx.get(), sig.data(), &len, message.data(), message.size()) != 1 || len != kSignatureBytes)
        return std::nullopt;
    return sig;
}

bool Verify(ByteView publicKey, ByteView message, ByteView signature) {
    if (publicKey.size() != kPublicKeyBytes || signature.size() != kSignatureBytes || !SoundPublicKey(publicKey))
        return false;
    Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()), &EVP_PKEY_free);
    Ctx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

}  // namespace engine::Signature
