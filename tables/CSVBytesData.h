#pragma once
// One row of a table file: the row's bytes, decoded on request. The sequential readers
// move a cursor from the first cell to the last; the indexed readers jump to a column
// through the start offsets of every cell, worked out once per row. The bytes are a view
// into the table file, and the column list and the table's name are the table's: whoever
// hands out a row keeps the three alive as long as it (the table's row block), so
// splitting a file into rows copies and allocates nothing per row or cell.
//
// Decoding failures throw: CSVReadError ("数据读取出错了") for a tag the reader does not
// accept, std::out_of_range for a read past the row's bytes or the column list. The table
// classes catch both; other callers of the readers catch them as well.
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tables/CSVHelper.h"

enum class AttrType : uint8_t {
    Type_Null = 0,
    Type_Zero = 1,
    Type_SByte = 2,
    Type_Short = 3,
    Type_Int = 4,
    Type_Long = 5,
    Type_ULong = 6,
    Type_Byte = 7,
    Type_UShort = 8,
    Type_UInt = 9,
};

class CSVReadError : public std::runtime_error {
public:
    CSVReadError() : std::runtime_error("数据读取出错了") {}
};

class CSVBytesData {
public:
    std::span<const uint8_t> fieldData;
    const TableFieldList* fieldList = nullptr;
    std::string_view tableName;
    int32_t cursor = 0;
    std::optional<std::vector<int32_t>> cursorIndex;

    CSVBytesData() = default;
    // A row viewing bytes, columns and a name kept alive by someone else, as InitView.
    CSVBytesData(std::span<const uint8_t> data, const TableFieldList* fields, std::string_view name)
        : fieldData(data), fieldList(fields), tableName(name) {}

    // A row of its own bytes, columns and name.
    void Init(std::vector<uint8_t> data, std::shared_ptr<const TableFieldList> fields, std::string name);
    // A row whose bytes, columns and name lie in memory someone else keeps alive for as
    // long as the row.
    void InitView(std::span<const uint8_t> data, const TableFieldList* fields, std::string_view name);
    void BeginLoad() { cursor = 0; }

    // Sequential readers (the fixed-width ones inline: a row's columns are read through them).
    AttrType ReadAttrType() { return static_cast<AttrType>(*Take(1)); }
    int32_t ReadIntValue() {
        switch (ReadAttrType()) {
            case AttrType::Type_Zero: return 0;
            case AttrType::Type_SByte: return ReadToSByte();
            case AttrType::Type_Short: return ReadToInt16();
            case AttrType::Type_Int: return ReadToInt32();
            case AttrType::Type_Byte: return ReadToByte();
            case AttrType::Type_UShort: return ReadToUInt16();
            default: ThrowBadTag();
        }
    }
    uint64_t ReadULongValue();
    std::string ReadString();
    // The same text into `out` (its room reused), as a row's column is filled.
    void ReadStringInto(std::string& out);
    int32_t ReadListLength() { return ReadToInt32(); }
    bool ReadToBoolean() { return *Take(1) != 0; }
    int8_t ReadToSByte() { return static_cast<int8_t>(*Take(1)); }
    uint8_t ReadToByte() { return *Take(1); }
    int16_t ReadToInt16() { return Load<int16_t>(); }
    uint16_t ReadToUInt16() { return Load<uint16_t>(); }
    int32_t ReadToInt32() { return Load<int32_t>(); }
    uint32_t ReadToUInt32() { return Load<uint32_t>(); }
    float ReadToSingle() { return Load<float>(); }
    int64_t ReadToInt64() { return Load<int64_t>(); }
    uint64_t ReadToUInt64() { return Load<uint64_t>(); }

    // Indexed readers: cursor to column i, then the sequential reader of the type.
    bool ReadBool(int i);
    uint8_t ReadByte(int i);
    int16_t ReadShort(int i);
    int32_t ReadInt(int i);
    uint64_t ReadULong(int i);
    float ReadFloat(int i);
    std::string ReadString(int i);
    std::vector<bool> ReadListBool(int i);
    std::vector<uint8_t> ReadListByte(int i);
    std::vector<int16_t> ReadListShort(int i);
    std::vector<int32_t> ReadListInt(int i);
    std::vector<uint64_t> ReadListULong(int i);
    std::vector<std::string> ReadListStr(int i);
    std::vector<float> ReadListFloat(int i);
    void SetListCursorIndex(int i) { MoveTo(i); }

    // Builds cursorIndex (the start offset of every column) once.
    void SetCursorIndex();

private:
    // The next n bytes of the row; past its end throws std::out_of_range.
    const uint8_t* Take(size_t n) {
        if (cursor < 0 || static_cast<size_t>(cursor) > fieldData.size() || fieldData.size() - cursor < n) [[unlikely]]
            ThrowPastEnd(n);
        const uint8_t* p = fieldData.data() + cursor;
        cursor += static_cast<int32_t>(n);
        return p;
    }
    // The next value of type T, little-endian as the table files and every machine the game
    // runs on are.
    template <typename T>
    T Load() {
        T v;
        std::memcpy(&v, Take(sizeof(T)), sizeof(T));
        return v;
    }
    [[noreturn, gnu::cold, gnu::noinline]] void ThrowPastEnd(size_t n) const;
    [[noreturn, gnu::cold, gnu::noinline]] static void ThrowBadTag();
    [[noreturn, gnu::cold, gnu::noinline]] void ThrowNegativeLength(int32_t n) const;
    void MoveTo(int i);
    template <typename T, typename F>
    std::vector<T> ReadList(int i, F read);
    // Width in bytes of the tagged integer at offset, for the column type.
    size_t TaggedWidth(size_t offset, TableBaseType type) const;
    size_t CellWidth(size_t offset, TableBaseType type) const;
    int32_t RawInt32At(size_t offset) const;

    struct Owned;
    std::shared_ptr<const Owned> owned_;  // the bytes, columns and name of an Init row
};
