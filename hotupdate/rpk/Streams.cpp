/*
 * Wraps byte views, open files and zlib in small streams for reading, compressing and hashing.
 * Reads advance a position by the bytes really delivered, so a short read shows in it. The gzip
 * writer passes input through Deflate, which hands every non-empty output buffer to the sink;
 * Write may be called many times, and Flush has to come last because it ends the member.
 */
#include "hotupdate/rpk/Streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>

namespace KStore::RPK {

// ---- big-endian reader ---------------------------------------------------------------

bool BEBinaryReader::ReadBytes(std::size_t n, ByteView& out) {
    if (Left() < n) return Fail("end of stream");
    // The result is a view into the reader's own data, not a copy, so it is valid only while the
    // bytes given to the constructor live.
    out = data_.subspan(pos_, n);
    pos_ += n;
    return true;
}

std::optional<float> BEBinaryReader::ReadSingle() {
    Fail("not implemented");
    return std::nullopt;
}

std::optional<double> BEBinaryReader::ReadDouble() {
    Fail("not implemented");
    return std::nullopt;
}

// ---- one gzip member -----------------------------------------------------------------

FixGZipOutputStream::FixGZipOutputStream(Bytes& base, int bufferSize)
    : FixGZipOutputStream(
          [&base](ByteView bytes) {
              // The sink holds the byte string by reference, so the string must outlive this
              // stream.
              base.insert(base.end(), bytes.begin(), bytes.end());
              return true;
          },
          bufferSize) {}

// The buffer size is raised to at least 512 before the cast, so zero or a negative size cannot
// become an empty or enormous buffer.
FixGZipOutputStream::FixGZipOutputStream(Base base, int bufferSize)
    : base_(std::move(base)), buffer_(static_cast<std::size_t>(std::max(bufferSize, 512))) {
    // Window bits of 15 plus 16 make zlib write a gzip header and trailer instead of its own
    // wrapper.
    open_ = deflateInit2(&zs_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    if (!open_) error_ = "deflate cannot start";
}

FixGZipOutputStream::~FixGZipOutputStream() {
    if (open_) deflateEnd(&zs_);
}

// Runs zlib until it leaves room in the buffer, which means that all pending input was taken.
// Z_FINISH goes on until Z_STREAM_END, since the trailer may need another round. Z_BUF_ERROR is
// not a failure here: it only says that a further round had nothing to do.
bool FixGZipOutputStream::Deflate(int flush) {
    int rc = Z_OK;
    do {
        zs_.next_out = buffer_.data();
        zs_.avail_out = static_cast<uInt>(buffer_.size());
        rc = deflate(&zs_, flush);
        if (rc == Z_STREAM_ERROR) {
            error_ = "deflate failed";
            return false;
        }
        const std::size_t made = buffer_.size() - zs_.avail_out;
        if (made > 0 && !base_(ByteView(buffer_.data(), made))) {
            error_ = "write failed";
            return false;
        }
    } while (zs_.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    return true;
}

bool FixGZipOutputStream::Write(ByteView bytes) {
    if (!open_ || finished_) {
        error_ = finished_ ? "the member is finished" : error_;
        return false;
    }
    // zlib takes at most 4 GiB a call.
    while (!bytes.empty()) {
        // Input goes in by 1 GiB pieces so that the length fits avail_in: 2.5 GiB takes three
        // rounds of 1, 1 and 0.5 GiB.
        const std::size_t n = std::min<std::size_t>(bytes.size(), 1u << 30);
        zs_.next_in = const_cast<Bytef*>(bytes.data());
        zs_.avail_in = static_cast<uInt>(n);
        if (!Deflate(Z_NO_FLUSH)) return false;
        bytes = bytes.subspan(n);
    }
    return true;
}

bool FixGZipOutputStream::Flush() {
    if (!open_) return false;
    // A repeated call succeeds without running zlib again, so the trailer is written once.
    if (finished_) return true;
    zs_.next_in = nullptr;
    zs_.avail_in = 0;
    if (!Deflate(Z_FINISH)) return false;
    finished_ = true;
    return true;
}

// ---- window over a file --------------------------------------------------------------

std::optional<SubStream> SubStream::Open(std::FILE* base, std::int64_t offset, std::int64_t length,
                                         std::string* error) {
    auto fail = [error](const char* why) -> std::optional<SubStream> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (!base) return fail("the base stream is missing");
    // A stream without a descriptor gives a negative mode; that is not taken as a refusal, only a
    // mode known to be write-only is.
    const int mode = ::fcntl(::fileno(base), F_GETFL);
    if (std::ferror(base) || (mode >= 0 && (mode & O_ACCMODE) == O_WRONLY)) return fail("the base stream cannot be read");
    if (offset < 0) return fail("the offset is negative");
    if (length < 0) return fail("the length is negative");
    // The seek is relative to where the file stands now. A zero offset skips it, so a pipe can be
    // used directly.
    if (offset > 0 && fseeko(base, offset, SEEK_CUR) != 0) {
        // Not seekable: read and drop.
        std::uint8_t drop[512];
        // An offset of 1300 is dropped as 512, 512 and 276 bytes.
        for (std::int64_t left = offset; left > 0;) {
            const std::size_t n = std::fread(drop, 1, static_cast<std::size_t>(std::min<std::int64_t>(left, 512)), base);
            if (n == 0) return fail("the base stream ends before the offset");
            left -= static_cast<std::int64_t>(n);
        }
    }
    return SubStream(base, length);
}

std::size_t SubStream::Read(std::uint8_t* buffer, std::size_t count) {
    if (disposed_) {
        error_ = "the stream is disposed";
        return 0;
    }
    // With 10 bytes left in the window, a request for 64 reads 10, so bytes after the window are
    // never consumed.
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(count), length_ - position_));
    if (want == 0) return 0;
    const std::size_t n = std::fread(buffer, 1, want, base_);
    // A base that merely ends early sets no error; the caller sees it as Position() staying below
    // Length().
    if (n < want && std::ferror(base_)) error_ = std::strerror(errno);
    position_ += static_cast<std::int64_t>(n);
    return n;
}

bool SubStream::Seek(std::int64_t, int) {
    error_ = disposed_ ? "the stream is disposed" : "the stream cannot seek";
    return false;
}

bool SubStream::Write(ByteView) {
    error_ = disposed_ ? "the stream is disposed" : "the stream cannot write";
    return false;
}

void SubStream::Dispose() {
    // The guard keeps a second call from closing the same file twice.
    if (disposed_) return;
    disposed_ = true;
    if (base_) std::fclose(base_);
    base_ = nullptr;
}

// ---- blob header before the content --------------------------------------------------

std::string GitHashStream::Header(std::uint64_t length) {
    std::string header = "blob " + std::to_string(length);
    // The zero byte is part of the header and counts in its size: a length of 12 gives "blob 12"
    // plus the zero, 8 bytes.
    header.push_back('\0');
    return header;
}

GitHashStream::GitHashStream(ByteView base) : header_(Header(base.size())), base_(base) {}

std::size_t GitHashStream::Read(std::uint8_t* buffer, std::size_t count) {
    std::size_t done = 0;
    if (headerServed_ < header_.size()) {
        const std::size_t n = std::min(count, header_.size() - headerServed_);
        std::memcpy(buffer, header_.data() + headerServed_, n);
        headerServed_ += n;
        done = n;
    }
    if (done < count && headerServed_ == header_.size()) {
        const std::size_t n = std::min(count - done, base_.size() - basePosition_);
        // The check avoids a memcpy from the possibly null data pointer of an empty view.
        if (n > 0) std::memcpy(buffer + done, base_.data() + basePosition_, n);
        basePosition_ += n;
        done += n;
    }
    return done;
}

std::int64_t GitHashStream::Length() const { return static_cast<std::int64_t>(header_.size() + base_.size()); }

std::int64_t GitHashStream::Position() const { return static_cast<std::int64_t>(headerServed_ + basePosition_); }

void GitHashStream::SetPosition(std::int64_t position) {
    // Positions outside the stream are clamped, then split over both counters. With an 8-byte
    // header, position 5 becomes 5 and 0, and position 11 becomes 8 and 3. Content is counted only
    // once the header is fully served, so the sum is the position.
    const auto p = static_cast<std::size_t>(std::clamp<std::int64_t>(position, 0, Length()));
    headerServed_ = std::min(p, header_.size());
    basePosition_ = p > header_.size() ? p - header_.size() : 0;
}

std::int64_t GitHashStream::Seek(std::int64_t offset, Origin origin) {
    switch (origin) {
        case Origin::Begin: SetPosition(offset); break;
        case Origin::Current: SetPosition(Position() + offset); break;
        case Origin::End: SetPosition(Length() + offset); break;
    }
    return Position();
}

bool GitHashStream::Write(ByteView) {
    error_ = "not implemented";
    return false;
}

bool GitHashStream::Flush() {
    error_ = "not implemented";
    return false;
}

bool GitHashStream::SetLength(std::int64_t) {
    error_ = "not implemented";
    return false;
}

}  // namespace KStore::RPK
