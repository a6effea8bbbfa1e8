#pragma once
// Gzip streams (RFC 1952) over zlib, in whole buffers; whole members in one call over libdeflate.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "engine/codec/Bytes.h"

namespace engine::Gzip {

// level: 0 (store) to 9 (smallest); -1 is zlib's default.
Bytes Compress(ByteView bytes, int level = -1);

// Nothing for data that is not a complete gzip stream (bad header, corrupt data,
// truncated input, checksum mismatch) or that would inflate beyond maxOutput bytes.
// Several members one after another decode to their concatenation.
std::optional<Bytes> Decompress(ByteView bytes, std::size_t maxOutput = std::size_t{1} << 30);
// Exactly one gzip member: a second member or any byte after the first one's trailer is
// refused like damaged data.
std::optional<Bytes> DecompressOne(ByteView bytes, std::size_t maxOutput = std::size_t{1} << 30);

// Room for the content of one member at a time, kept by the caller from one member to the
// next: it grows to the largest content asked of it and is never shrunk or cleared.
struct MemberBuffer {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t capacity = 0;
};

// The content of `member`, inflated in one call into `buffer`, when `member` is exactly one
// whole gzip member whose trailer states a length of 1 to `cap` bytes and whose content is
// exactly that long and matches its CRC-32. Nothing otherwise, for any reason: the caller
// then inflates it with a MemberReader, which reports what is wrong. The view lies in
// `buffer` and holds until its next use.
std::optional<ByteView> InflateWholeMember(ByteView member, std::size_t cap, MemberBuffer& buffer);

// Inflates one gzip member fed piece by piece (for members too large to hold at once).
class MemberReader {
public:
    // With `checkTrailer` false the member's CRC-32 and length are neither computed nor
    // checked (for a caller that verifies the content with a digest of its own).
    explicit MemberReader(bool checkTrailer = true);
    ~MemberReader();
    MemberReader(const MemberReader&) = delete;
    MemberReader& operator=(const MemberReader&) = delete;
    // Feeds compressed bytes; what they inflate to goes to `sink`. False on damaged data, on
    // any byte after the member's trailer, or when `sink` answers false; the reader is then
    // spent.
    bool Feed(ByteView bytes, const std::function<bool(ByteView)>& sink);
    // True once the member's trailer has been read (and checked, unless told otherwise).
    bool Done() const { return done_; }

private:
    void* zs_ = nullptr;
    bool done_ = false;
    bool failed_ = false;
};

}  // namespace engine::Gzip
