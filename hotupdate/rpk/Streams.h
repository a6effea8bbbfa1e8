#pragma once
// The pack format's stream helpers: big-endian fixed-width values over bytes, the one-member
// gzip writer, a read-only window over an open file, and the stream that puts the blob
// header before its content. None throws: a failure is an answer (false or nothing) with
// its reason in `error()`.
#include <zlib.h>

#include <concepts>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "engine/codec/Bytes.h"

namespace KStore::RPK {

using engine::ByteView;
using engine::Bytes;

// Reads big-endian integers, single bytes and byte runs from a byte view; every read checks
// the bytes left and leaves the position unchanged when they are too few.
class BEBinaryReader {
public:
    explicit BEBinaryReader(ByteView data) : data_(data) {}
    std::size_t Left() const { return data_.size() - pos_; }
    std::size_t Position() const { return pos_; }
    const std::string& error() const { return error_; }

    template <std::integral T>
    bool Read(T& out) {
        if (Left() < sizeof(T)) return Fail("end of stream");
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) v = (v << 8) | data_[pos_ + i];
        pos_ += sizeof(T);
        out = static_cast<T>(v);
        return true;
    }
    bool ReadBytes(std::size_t n, ByteView& out);

    std::optional<std::uint8_t> ReadByte() { return Get<std::uint8_t>(); }
    std::optional<std::int16_t> ReadInt16() { return Get<std::int16_t>(); }
    std::optional<std::uint16_t> ReadUInt16() { return Get<std::uint16_t>(); }
    std::optional<std::int32_t> ReadInt32() { return Get<std::int32_t>(); }
    std::optional<std::uint32_t> ReadUInt32() { return Get<std::uint32_t>(); }
    std::optional<std::int64_t> ReadInt64() { return Get<std::int64_t>(); }
    std::optional<std::uint64_t> ReadUInt64() { return Get<std::uint64_t>(); }
    // Floating-point values are not part of the format.
    std::optional<float> ReadSingle();
    std::optional<double> ReadDouble();

private:
    template <std::integral T>
    std::optional<T> Get() {
        T v{};
        if (!Read(v)) return std::nullopt;
        return v;
    }
    bool Fail(std::string why) {
        error_ = std::move(why);
        return false;
    }
    ByteView data_;
    std::size_t pos_ = 0;
    std::string error_;
};

// Appends big-endian integers, single bytes and byte runs to a byte string.
class BEBinaryWriter {
public:
    explicit BEBinaryWriter(Bytes& out) : out_(out) {}
    template <std::integral T>
    void Write(T value) {
        auto v = static_cast<std::uint64_t>(value);
        for (int i = static_cast<int>(sizeof(T)) - 1; i >= 0; --i)
            out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void Write(ByteView bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
    // Floating-point values are not part of the format: nothing is written.
    bool Write(float) { return Fail(); }
    bool Write(double) { return Fail(); }
    std::size_t Position() const { return out_.size(); }
    const std::string& error() const { return error_; }

private:
    bool Fail() {
        error_ = "not implemented";
        return false;
    }
    Bytes& out_;
    std::string error_;
};

// Writes exactly one gzip member to its base (a sink of bytes, or the end of a byte string):
// `Flush` finishes it (the rest of the deflate output and the trailer) and leaves the base
// right after it; nothing more is written after that.
class FixGZipOutputStream {
public:
    using Base = std::function<bool(ByteView)>;
    explicit FixGZipOutputStream(Base base, int bufferSize = 64 * 1024);
    explicit FixGZipOutputStream(Bytes& base, int bufferSize = 64 * 1024);
    ~FixGZipOutputStream();
    FixGZipOutputStream(const FixGZipOutputStream&) = delete;
    FixGZipOutputStream& operator=(const FixGZipOutputStream&) = delete;
    bool Write(ByteView bytes);
    bool Flush();
    const std::string& error() const { return error_; }

private:
    bool Deflate(int flush);
    Base base_;
    z_stream zs_{};
    Bytes buffer_;
    bool open_ = false;
    bool finished_ = false;
    std::string error_;
};

// A read-only window of `length` bytes that starts `offset` bytes after the base file's
// current position (reached by seeking, or by reading and dropping 512 bytes at a time when
// the file cannot seek). It never seeks or writes; `Dispose` closes the base file.
class SubStream {
public:
    // Nothing (and the reason) for a missing base, a base that cannot be read, a negative
    // offset or length, or a base that ends before the offset.
    static std::optional<SubStream> Open(std::FILE* base, std::int64_t offset, std::int64_t length,
                                         std::string* error = nullptr);
    // At most the bytes left in the window; 0 at its end, after `Dispose` and on a read
    // failure (then `error()` says why).
    std::size_t Read(std::uint8_t* buffer, std::size_t count);
    std::int64_t Length() const { return length_; }
    std::int64_t Position() const { return position_; }
    bool CanSeek() const { return false; }
    bool CanWrite() const { return false; }
    bool Seek(std::int64_t, int);
    bool Write(ByteView);
    void Dispose();
    const std::string& error() const { return error_; }

private:
    SubStream(std::FILE* base, std::int64_t length) : base_(base), length_(length) {}
    std::FILE* base_;
    std::int64_t length_;
    std::int64_t position_ = 0;
    bool disposed_ = false;
    std::string error_;
};

// A read-only view of bytes with the blob header ("blob <length>" and a zero byte) before
// them: the blob identifier is the SHA-1 of everything it yields.
class GitHashStream {
public:
    enum class Origin { Begin, Current, End };
    explicit GitHashStream(ByteView base);
    // "blob <length>" and a zero byte.
    static std::string Header(std::uint64_t length);
    // Header bytes first; when fewer are left than asked, the rest of the header and then
    // the content in the same call.
    std::size_t Read(std::uint8_t* buffer, std::size_t count);
    std::int64_t Length() const;
    std::int64_t Position() const;
    void SetPosition(std::int64_t position);
    std::int64_t Seek(std::int64_t offset, Origin origin);
    bool CanRead() const { return true; }
    bool CanSeek() const { return true; }
    bool CanWrite() const { return false; }
    // Not supported by a read-only stream: false, with the reason in `error()`.
    bool Write(ByteView);
    bool Flush();
    bool SetLength(std::int64_t);
    const std::string& error() const { return error_; }

private:
    std::string header_;
    ByteView base_;
    std::size_t headerServed_ = 0;
    std::size_t basePosition_ = 0;
    std::string error_;
};

}  // namespace KStore::RPK
