/*
 * Packs and unpacks gzip data in three ways. Compress and the Inflate loop behind Decompress and
 * DecompressOne handle whole buffers with zlib, growing the output by what actually inflates.
 * InflateWholeMember trusts the length in the trailer only as the size of its output room and lets
 * libdeflate do the work in one call. MemberReader keeps a zlib stream between Feed calls and
 * hands each inflated piece to a sink instead of storing it.
 */
#include "engine/codec/Gzip.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>

namespace engine::Gzip {
namespace {
constexpr int kGzipWindow = 15 + 16;  // 15-bit window, gzip wrapper
constexpr size_t kChunk = 64 * 1024;
}  // namespace

Bytes Compress(ByteView bytes, int level) {
    z_stream zs{};
    if (deflateInit2(&zs, level, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH has room to
    // end the stream. Any other outcome gives an empty buffer.
    Bytes out(deflateBound(&zs, static_cast<uLong>(bytes.size())) + 32);
    zs.next_in = const_cast<Bytef*>(bytes.data());
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return rc == Z_STREAM_END ? out : Bytes{};
}

namespace {
// Inflates through a fixed chunk until a member ends exactly where the input ends; nothing else
// counts as success. Empty input is refused up front.
std::optional<Bytes> Inflate(ByteView bytes, std::size_t maxOutput, bool oneMember) {
    if (bytes.empty()) return std::nullopt;
    z_stream zs{};
    if (inflateInit2(&zs, kGzipWindow) != Z_OK) return std::nullopt;
    Bytes out;
    zs.next_in = const_cast<Bytef*>(bytes.data());
    zs.avail_in = static_cast<uInt>(bytes.size());
    uint8_t chunk[kChunk];
    bool ok = false;
    for (;;) {
        zs.next_out = chunk;
        zs.avail_out = kChunk;
        int rc = inflate(&zs, Z_NO_FLUSH);
        size_t produced = kChunk - zs.avail_out;
        // Tested before appending, so the output never grows past maxOutput; content of exactly
        // maxOutput bytes is accepted.
        if (out.size() + produced > maxOutput) break;
        out.insert(out.end(), chunk, chunk + produced);
        if (rc == Z_STREAM_END) {
            if (zs.avail_in == 0) {
                ok = true;
                break;
            }
            if (oneMember) break;  // trailing bytes or a second member
            // The reset keeps the input position, so the next round starts at the byte after the
            // finished member's trailer.
            if (inflateReset(&zs) != Z_OK) break;  // next member
            continue;
        }
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;  // truncated
        if (rc != Z_OK && rc != Z_BUF_ERROR) break;
    }
    inflateEnd(&zs);
    if (!ok) return std::nullopt;
    return out;
}
}  // namespace

std::optional<Bytes> Decompress(ByteView bytes, std::size_t maxOutput) { return Inflate(bytes, maxOutput, false); }

std::optional<Bytes> DecompressOne(ByteView bytes, std::size_t maxOutput) { return Inflate(bytes, maxOutput, true); }

namespace {
// The smallest gzip member: a 10-byte header, an empty deflate block and the 8-byte trailer.
constexpr std::size_t kSmallestMember = 18;

struct FreeDecompressor {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
}  // namespace

std::optional<ByteView> InflateWholeMember(ByteView member, std::size_t cap, MemberBuffer& buffer) {
    if (member.size() < kSmallestMember) return std::nullopt;
    // The trailer's last four bytes: the content's length modulo 2^32.
    const std::uint8_t* t = member.data() + member.size() - 4;
    // Little-endian: trailing bytes 10 27 00 00 (hexadecimal) state 0x2710, which is 10000 bytes.
    const std::size_t stated = std::size_t{t[0]} | std::size_t{t[1]} << 8 | std::size_t{t[2]} << 16 |
                               std::size_t{t[3]} << 24;
    // The claim is held against cap before any memory is allocated. Members with empty content
    // also end here and are left to the caller's other path.
    if (stated == 0 || stated > cap) return std::nullopt;
    // A few KiB of tables, kept by the thread.
    thread_local std::unique_ptr<libdeflate_decompressor, FreeDecompressor> inflater;
    if (!inflater) inflater.reset(libdeflate_alloc_decompressor());
    if (!inflater) return std::nullopt;
    if (buffer.capacity < stated) {
        // Doubles to save later allocations, but stays within cap: with a capacity of 100000, a
        // stated 120000 and a cap of 150000, the new capacity is 150000.
        const std::size_t grown = std::max(stated, std::min(cap, buffer.capacity * 2));
        // The old content is dropped, not copied, so a view returned earlier dies here. The new
        // memory is left uninitialised because decompression writes it.
        buffer.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(grown);
        buffer.capacity = grown;
    }
    std::size_t in = 0, out = 0;
    // The output room is exactly the stated length: content that runs longer fails for want
    // of room, content that stops short fails the length check.
    const libdeflate_result rc = libdeflate_gzip_decompress_ex(inflater.get(), member.data(), member.size(),
                                                               buffer.bytes.get(), stated, &in, &out);
    // libdeflate stops after one member, so a consumed count below the input's size reveals
    // trailing bytes or a second member.
    if (rc != LIBDEFLATE_SUCCESS || in != member.size() || out != stated) return std::nullopt;
    return ByteView(buffer.bytes.get(), stated);
}

MemberReader::MemberReader(bool checkTrailer) {
    auto* zs = new z_stream{};
    // After a failed initialisation the stream holds no state, and inflateEnd merely returns an
    // error; after a failed inflateValidate it releases what was set up.
    if (inflateInit2(zs, kGzipWindow) != Z_OK || (!checkTrailer && inflateValidate(zs, 0) != Z_OK)) {
        inflateEnd(zs);
        delete zs;
        failed_ = true;
        return;
    }
    zs_ = zs;
}

MemberReader::~MemberReader() {
    if (auto* zs = static_cast<z_stream*>(zs_)) {
        inflateEnd(zs);
        delete zs;
    }
}

// Output reaches the sink before the trailer has been checked, so the content counts as verified
// only once Done() is true. An empty piece changes nothing and is accepted even after the end.
bool MemberReader::Feed(ByteView bytes, const std::function<bool(ByteView)>& sink) {
    if (failed_) return false;
    if (bytes.empty()) return true;
    if (done_) {
        failed_ = true;  // bytes after the trailer
        return false;
    }
    auto* zs = static_cast<z_stream*>(zs_);
    zs->next_in = const_cast<Bytef*>(bytes.data());
    zs->avail_in = static_cast<uInt>(bytes.size());
    uint8_t chunk[kChunk];
    // done_ is set only just before a return, so the loop ends through the returns inside it.
    while (zs->avail_in > 0 || !done_) {
        zs->next_out = chunk;
        zs->avail_out = kChunk;
        int rc = inflate(zs, Z_NO_FLUSH);
        size_t produced = kChunk - zs->avail_out;
        if (produced > 0 && !sink(ByteView(chunk, produced))) {
            failed_ = true;
            return false;
        }
        if (rc == Z_STREAM_END) {
            done_ = true;
            if (zs->avail_in != 0) {
                failed_ = true;
                return false;
            }
            return true;
        }
        if (rc == Z_BUF_ERROR && zs->avail_in == 0) return true;  // wants more input
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            failed_ = true;
            return false;
        }
        // Spare room in the chunk shows that zlib has no more output waiting. A full chunk may
        // mean there is more, so the loop goes round again even without input.
        if (zs->avail_in == 0 && zs->avail_out != 0) return true;
    }
    return true;
}

}  // namespace engine::Gzip
