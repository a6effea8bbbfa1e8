#pragma once
// Gzip streams (RFC 1952) over zlib, in whole buffers.
#include <cstddef>
#include <optional>

#include "engine/codec/Bytes.h"

namespace engine::Gzip {

// level: 0 (store) to 9 (smallest); -1 is zlib's default.
Bytes Compress(ByteView bytes, int level = -1);

// Nothing for data that is not a complete gzip stream (bad header, corrupt data,
// truncated input, checksum mismatch) or that would inflate beyond maxOutput bytes.
// Several members one after another decode to their concatenation.
std::optional<Bytes> Decompress(ByteView bytes, std::size_t maxOutput = std::size_t{1} << 30);

}  // namespace engine::Gzip
