#include "engine/codec/Signature.h"

#include <openssl/evp.h>

#include <memory>

namespace engine::Signature {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Ctx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

Key PrivateKey(ByteView raw) {
    if (raw.size() != kPrivateKeyBytes) return Key(nullptr, &EVP_PKEY_free);
    return Key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, raw.data(), raw.size()), &EVP_PKEY_free);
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
    if (publicKey.size() != kPublicKeyBytes || signature.size() != kSignatureBytes) return false;
    Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()), &EVP_PKEY_free);
    Ctx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

}  // namespace engine::Signature
