#pragma once
// Ed25519 key pairs and signatures (OpenSSL). Keys travel as their raw bytes: a private key
// is 32 bytes, a public key 32 bytes, a signature 64 bytes.
#include <optional>

#include "engine/codec/Bytes.h"

namespace engine::Signature {

constexpr size_t kPrivateKeyBytes = 32;
constexpr size_t kPublicKeyBytes = 32;
constexpr size_t kSignatureBytes = 64;

// A new private key from the system's random source; none when the library cannot make one.
std::optional<Bytes> NewPrivateKey();
// The public key of a private key; none for a key of the wrong size.
std::optional<Bytes> PublicKeyOf(ByteView privateKey);
// The signature of `message`; none for a key of the wrong size.
std::optional<Bytes> Sign(ByteView privateKey, ByteView message);
// True only when `signature` signs `message` under `publicKey` (any size is checked). A key
// of small order or not in its canonical encoding verifies nothing.
bool Verify(ByteView publicKey, ByteView message, ByteView signature);

}  // namespace engine::Signature
