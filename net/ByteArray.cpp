/*
 * Keeps bytes in one growable vector: writes append at writeOffset_, reads take from readOffset_,
 * and the unread data lies between the two. Writes make room through RequestBufferSize, which may
 * shift that data to the front or move it to a larger vector, so offsets and pointers into the
 * store are taken only after that call. Reads pass CheckRead, which throws before the read
 * position has moved.
 */
#include "net/ByteArray.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/Log.h"

namespace {

// The signs are checked before the casts, and two non-negative ints add up in size_t without
// wrapping. An empty range at the very end passes: size 10, offset 10, count 0.
bool RangeInside(size_t arraySize, int offset, int count) {
    return offset >= 0 && count >= 0 && static_cast<size_t>(offset) + static_cast<size_t>(count) <= arraySize;
}

}  // namespace

void ByteArrayUtils::Reverse(std::span<uint8_t> bytes, int index, int length) {
    if (!RangeInside(bytes.size(), index, length)) throw std::invalid_argument("Reverse: range outside the array");
    for (int i = index, j = index + length - 1; i < j; ++i, --j) std::swap(bytes[i], bytes[j]);
}

void ByteArrayUtils::Reverse(std::span<uint8_t> bytes) { Reverse(bytes, 0, static_cast<int>(bytes.size())); }

void ByteArrayUtils::Copy(std::span<const uint8_t> src, int srcOffset, std::span<uint8_t> dst, int dstOffset,
                          int count) {
    if (!RangeInside(src.size(), srcOffset, count) || !RangeInside(dst.size(), dstOffset, count))
        throw std::invalid_argument("Copy: range outside the array");
    if (count > CopyThreshold) {
        std::memmove(dst.data() + dstOffset, src.data() + srcOffset, static_cast<size_t>(count));
    } else {
        for (int i = 0; i < count; ++i) dst[dstOffset + i] = src[srcOffset + i];
    }
}

// A buffer without a store fails even for a width of 0. With 10 bytes written and the read
// position at 8, a width of 2 passes and 3 throws.
void ByteArray::CheckRead(int width, const char* text) const {
    // Bounded by the written data, not by the capacity: bytes past the write position were
    // never written and must not be handed out.
    if (!hasStore_ || readOffset_ < 0 || readOffset_ + width > writeOffset_) {
        engine::Log::Info(text);
        throw std::out_of_range(text);
    }
}

template <typename T>
T ByteArray::ReadInt(bool reverse, const char* text) {
    constexpr int n = sizeof(T);
    CheckRead(n, text);
    std::memcpy(tempBytes_, store_.data() + readOffset_, n);
    if (reverse) ByteArrayUtils::Reverse(std::span<uint8_t>(tempBytes_, n));
    uint64_t u = 0;
    // Built from the highest index down, so the result does not depend on the host's byte order:
    // bytes 34 12 give 0x1234, and with reverse set 12 34 give the same.
    for (int i = n - 1; i >= 0; --i) u = (u << 8) | tempBytes_[i];
    // With consume off the read position stays, so the next read sees the same bytes.
    if (consume) readOffset_ += n;
    return static_cast<T>(u);
}

template <typename T>
void ByteArray::WriteInt(T value, bool reverse) {
    constexpr int n = sizeof(T);
    uint8_t b[n];
    // The shifts work on the unsigned value: -2 as int16_t becomes 0xFFFE and is stored as FE FF,
    // or FF FE when reversed.
    auto u = static_cast<std::make_unsigned_t<T>>(value);
    for (int i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
    if (reverse) ByteArrayUtils::Reverse(std::span<uint8_t>(b, n));
    Append(b, n);
}

void ByteArray::Append(const uint8_t* bytes, int count) {
    RequestBufferSize(count);
    std::memcpy(store_.data() + writeOffset_, bytes, static_cast<size_t>(count));
    writeOffset_ += count;
}

void ByteArray::writeInt8(int8_t value) { WriteInt<int8_t>(value, false); }
void ByteArray::writeInt16(int16_t value, bool bReverse) { WriteInt<int16_t>(value, bReverse); }
void ByteArray::writeInt32(int32_t value, bool bReverse) { WriteInt<int32_t>(value, bReverse); }
void ByteArray::writeInt64(int64_t value, bool bReverse) { WriteInt<int64_t>(value, bReverse); }

// Read as uint8_t, so the byte FF gives 255 where ReadSbyte gives -1.
int ByteArray::readInt8() { return ReadInt<uint8_t>(false, " Failed: 长度越界  NetReader: readInt8 "); }
int ByteArray::ReadSbyte() { return ReadInt<int8_t>(false, " Failed: 长度越界  NetReader: readInt8 "); }
int16_t ByteArray::readInt16(bool bReverse) {
    return ReadInt<int16_t>(bReverse, " Failed: 长度越界  NetReader: readInt16 ");
}
int32_t ByteArray::readInt32(bool bReverse) {
    return ReadInt<int32_t>(bReverse, " Failed: 长度越界  NetReader: readInt32 ");
}
int64_t ByteArray::readInt64(bool bReverse) {
    return ReadInt<int64_t>(bReverse, " Failed: 长度越界  NetReader: readInt64 ");
}

void ByteArray::writeBytes(std::span<const uint8_t> src, int offset, int size) {
    if (src.empty()) return;
    if (size < 0) size = static_cast<int>(src.size());
    if (!RangeInside(src.size(), offset, size)) throw std::invalid_argument("writeBytes: range outside the source");
    RequestBufferSize(size);
    ByteArrayUtils::Copy(src, offset, store_, writeOffset_, size);
    writeOffset_ += size;
}

int ByteArray::readBytes(std::span<uint8_t> dst, int offset, int count) {
    // Takes no more than is unread: a count of 50 with 20 bytes left copies and returns 20. Unlike
    // the integer reads, this one advances whatever consume says.
    int n = std::min(count, GetDataLength());
    if (n < 0) n = 0;
    CheckRead(n, " Failed: 长度越界  NetReader: getBYTE ");
    ByteArrayUtils::Copy(store_, readOffset_, dst, offset, n);
    readOffset_ += n;
    return n;
}

void ByteArray::overrideBytes(std::span<const uint8_t> src, int offset, int size, int position) {
    if (src.empty()) return;
    if (size < 0) size = static_cast<int>(src.size());
    if (!RangeInside(src.size(), offset, size))
        throw std::invalid_argument("overrideBytes: range outside the source");
    RequestBufferSize(size);
    // Worked out after the room request, which may have set readOffset_ back to 0.
    int at = readOffset_ + position;
    ByteArrayUtils::Copy(src, offset, store_, at, size);
    writeOffset_ = std::max(writeOffset_, at);
}

std::span<uint8_t> ByteArray::AppendSpace(int count) {
    if (count < 0) throw std::invalid_argument("AppendSpace: negative count");
    RequestBufferSize(count);
    // The span points into the store and holds only until a later call moves or replaces it.
    std::span<uint8_t> out(store_.data() + writeOffset_, static_cast<size_t>(count));
    writeOffset_ += count;
    return out;
}

void ByteArray::writeByteBuffer(const ByteArray& other) { writeBytes(other.store_); }

// startIndex counts from the start of the store, not from the read position, and the range is
// checked against the capacity.
ByteArray ByteArray::copyBufferPart(int startIndex, int count) const {
    ByteArray out;
    if (count == 0) return out;
    if (!RangeInside(store_.size(), startIndex, count))
        throw std::invalid_argument("copyBufferPart: range outside the store");
    out.SetBuffer(std::vector<uint8_t>(store_.begin() + startIndex, store_.begin() + startIndex + count));
    return out;
}

ByteArray ByteArray::copyBufferAll() const {
    ByteArray out;
    int n = DataSize();
    out.SetBuffer(n > 0 ? std::vector<uint8_t>(store_.begin() + readOffset_, store_.begin() + writeOffset_)
                        : std::vector<uint8_t>());
    return out;
}

void ByteArray::CleanReadOffset() {
    int n = GetDataLength();
    // The two ranges may overlap, hence memmove. With read position 4 and write position 10, six
    // bytes move to the front and the positions become 0 and 6.
    if (n > 0 && readOffset_ > 0) std::memmove(store_.data(), store_.data() + readOffset_, static_cast<size_t>(n));
    readOffset_ = 0;
    writeOffset_ = n;
}

void ByteArray::RequestBufferSize(int expectLength) {
    if (!hasStore_) {
        store_.clear();
        hasStore_ = true;
        readOffset_ = writeOffset_ = 0;
    }
    int capacity = Capacity();
    if (capacity - writeOffset_ >= expectLength) return;
    int dataLength = GetDataLength();
    // Space of bytes already read is reused before growing: with capacity 100, read position 60
    // and write position 95, only 5 bytes are free at the end but 65 in all, so a request for 20
    // just shifts the data.
    if (capacity - dataLength >= expectLength) {
        CleanReadOffset();
        return;
    }
    // Rounds up to a multiple of INCREAT_SIZE: 35 unread bytes plus 80 wanted make 115, which
    // gives 200. The sum is 64-bit so that it cannot overflow an int.
    int64_t need = static_cast<int64_t>(dataLength) + expectLength;
    int64_t newCapacity = (need + INCREAT_SIZE - 1) / INCREAT_SIZE * INCREAT_SIZE;
    std::vector<uint8_t> grown(static_cast<size_t>(newCapacity));
    if (dataLength > 0) std::memcpy(grown.data(), store_.data() + readOffset_, static_cast<size_t>(dataLength));
    store_ = std::move(grown);
    readOffset_ = 0;
    writeOffset_ = dataLength;
}

void ByteArray::SetBuffer(std::vector<uint8_t> bytes) {
    store_ = std::move(bytes);
    hasStore_ = true;
    readOffset_ = 0;
    writeOffset_ = Capacity();
}

void ByteArray::ClearBuffer() {
    store_.clear();
    hasStore_ = true;
    readOffset_ = writeOffset_ = 0;
}

void ByteArray::SetLength(int64_t value) {
    if (value < 0) return;
    // The old content is dropped and value becomes the capacity, not the amount of data: with both
    // positions at 0, DataSize is 0 until something is written.
    store_.assign(static_cast<size_t>(value), 0);
    hasStore_ = true;
    readOffset_ = writeOffset_ = 0;
}

int8_t ByteArray::ByteAtIndex(int index) const {
    if (index < 0) throw std::out_of_range("ByteAtIndex: negative index");
    if (index >= Capacity()) return 0;
    return static_cast<int8_t>(store_[index]);
}

void ByteArray::Seek(int64_t, int) { throw std::logic_error("Seek is not implemented"); }
