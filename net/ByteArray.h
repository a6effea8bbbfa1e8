#pragma once
// Growable first-in, first-out byte store of the HTTP road: one read position, one write
// position, little-endian integers (big-endian when reversed). Reads are bounded by the
// written data; a read past it logs and throws std::out_of_range with the read's text.
#include <cstdint>
#include <span>
#include <vector>

class ByteArrayUtils {
public:
    static constexpr int CopyThreshold = 12;

    static void Reverse(std::span<uint8_t> bytes, int index, int length);
    static void Reverse(std::span<uint8_t> bytes);
    // Throws std::invalid_argument when either range lies outside its array.
    static void Copy(std::span<const uint8_t> src, int srcOffset, std::span<uint8_t> dst, int dstOffset,
                     int count);
};

class ByteArray {
public:
    static constexpr int INCREAT_SIZE = 100;

    bool consume = true;

    void writeInt8(int8_t value);
    void writeInt16(int16_t value, bool bReverse = false);
    void writeInt32(int32_t value, bool bReverse = false);
    void writeInt64(int64_t value, bool bReverse = false);

    int readInt8();  // 0..255
    int ReadSbyte();  // -128..127
    int16_t readInt16(bool bReverse = false);
    int32_t readInt32(bool bReverse = false);
    int64_t readInt64(bool bReverse = false);

    // A negative size means the whole of src. An empty src changes nothing.
    void writeBytes(std::span<const uint8_t> src, int offset = 0, int size = -1);
    void Write(std::span<const uint8_t> src, int offset, int count) { writeBytes(src, offset, count); }
    int readBytes(std::span<uint8_t> dst, int offset, int count);
    int Read(std::span<uint8_t> dst, int offset, int count) { return readBytes(dst, offset, count); }
    void overrideBytes(std::span<const uint8_t> src, int offset, int size, int position);
    void writeByteBuffer(const ByteArray& other);
    // Makes room for `count` bytes, advances the write position over them and returns
    // them for the caller to fill (an encoder writing in place).
    std::span<uint8_t> AppendSpace(int count);
    ByteArray copyBufferPart(int startIndex, int count) const;
    ByteArray copyBufferAll() const;

    int64_t Length() const { return DataSize(); }
    int DataSize() const { return hasStore_ ? writeOffset_ - readOffset_ : 0; }
    int GetDataLength() const { return writeOffset_ - readOffset_; }
    bool CanRead() const { return !hasStore_ || writeOffset_ >= readOffset_; }
    bool CanSeek() const { return hasStore_ && DataSize() > 0; }
    bool CanWrite() const { return true; }
    int64_t Position() const { return position_; }
    void SetPosition(int64_t value) { position_ = value; }
    int ReadOffset() const { return readOffset_; }
    int GetHeadOffset() const { return readOffset_; }
    void SetReadOffset(int n) { readOffset_ = n; }
    void SetHeadOffset(int n) { readOffset_ = n; }
    int WriteOffset() const { return writeOffset_; }
    void SetWriteOffset(int n) { writeOffset_ = n; }
    void ConsumeByte(int len) { readOffset_ += len; }
    void ReUse() { readOffset_ = writeOffset_ = 0; }
    void CleanReadOffset();
    void RequestBufferSize(int expectLength);
    void SetBuffer(std::vector<uint8_t> bytes);
    void ClearBuffer();
    void SetLength(int64_t value);
    // The store itself (empty when there is none); its size is the capacity.
    const std::vector<uint8_t>& GetBuffer() const { return store_; }
    bool HasStore() const { return hasStore_; }
    int Capacity() const { return static_cast<int>(store_.size()); }
    int8_t ByteAtIndex(int index) const;
    const char* dataString() const { return ""; }
    void Flush() {}
    // Not offered by this buffer: always throws std::logic_error.
    [[noreturn]] void Seek(int64_t offset, int origin);

private:
    void CheckRead(int width, const char* text) const;
    void Append(const uint8_t* bytes, int count);
    template <typename T>
    T ReadInt(bool reverse, const char* text);
    template <typename T>
    void WriteInt(T value, bool reverse);

    std::vector<uint8_t> store_;
    bool hasStore_ = false;
    int readOffset_ = 0;
    int writeOffset_ = 0;
    int64_t position_ = 0;
    uint8_t tempBytes_[8] = {};
};
