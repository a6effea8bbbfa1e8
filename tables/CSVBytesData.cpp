#include "tables/CSVBytesData.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The first byte at or after i that is not plain ASCII or is a backslash; n when none is.
// The last word of the text is read overlapping the one before it, its flags below i
// shifted out.
size_t SkipPlainAscii(const uint8_t* p, size_t i, size_t n) {
#if defined(__SSE2__)
    if (n >= 16) {
        const __m128i backslash = _mm_set1_epi8('\\');
        auto flagged = [&](size_t at) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, backslash))));
        };
        for (; n - i > 16; i += 16)
            if (const unsigned mask = flagged(i)) return i + static_cast<size_t>(std::countr_zero(mask));
        if (i == n) return n;
        const unsigned mask = flagged(n - 16) >> (i - (n - 16));
        return mask ? i + static_cast<size_t>(std::countr_zero(mask)) : n;
    }
#endif
    auto flagged = [&](size_t at) {
        uint64_t word;
        std::memcpy(&word, p + at, 8);
        const uint64_t x = word ^ 0x5C5C5C5C5C5C5C5Cull;  // a zero byte where a backslash is
        // The lowest flagged byte is exact (a borrow only flags bytes above a zero byte).
        return (word | ((x - 0x0101010101010101ull) & ~x)) & 0x8080808080808080ull;
    };
    if (n >= 8) {
        for (; n - i > 8; i += 8)
            if (const uint64_t flags = flagged(i)) return i + static_cast<size_t>(std::countr_zero(flags)) / 8;
        if (i == n) return n;
        const uint64_t flags = flagged(n - 8) >> (8 * (i - (n - 8)));
        return flags ? i + static_cast<size_t>(std::countr_zero(flags)) / 8 : n;
    }
    while (i < n && p[i] < 0x80 && p[i] != '\\') ++i;
    return i;
}

#if defined(__SSE2__)
// Whether the first 15 of the 16 bytes at p are five well-formed three-byte sequences: lead
// bytes E1-EC or EE-EF at 0, 3, 6, 9 and 12, continuation bytes between them. A lead E0 or
// ED (whose second byte has a narrower range) answers no, and the caller tests the bytes
// one sequence at a time; so does any other byte.
inline bool ThreeByteRun(const uint8_t* p) {
    alignas(16) static constexpr uint8_t kMask[16] = {0xF0, 0xC0, 0xC0, 0xF0, 0xC0, 0xC0, 0xF0, 0xC0,
                                                      0xC0, 0xF0, 0xC0, 0xC0, 0xF0, 0xC0, 0xC0, 0};
    alignas(16) static constexpr uint8_t kWant[16] = {0xE0, 0x80, 0x80, 0xE0, 0x80, 0x80, 0xE0, 0x80,
                                                      0x80, 0xE0, 0x80, 0x80, 0xE0, 0x80, 0x80, 0};
    constexpr unsigned kLeads = 0x1249;  // bytes 0, 3, 6, 9 and 12
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i shape = _mm_cmpeq_epi8(_mm_and_si128(v, _mm_load_si128(reinterpret_cast<const __m128i*>(kMask))),
                                         _mm_load_si128(reinterpret_cast<const __m128i*>(kWant)));
    const __m128i low = _mm_and_si128(v, _mm_set1_epi8(0x0F));
    const __m128i narrow = _mm_or_si128(_mm_cmpeq_epi8(low, _mm_setzero_si128()), _mm_cmpeq_epi8(low, _mm_set1_epi8(0x0D)));
    return _mm_movemask_epi8(shape) == 0xFFFF && (_mm_movemask_epi8(narrow) & kLeads) == 0;
}
#endif

// Whether a stored text reads as it stands: well-formed UTF-8 (what SanitizeUtf8 would keep
// as it is) holding no backslash-n pair (a line break as the tables write it). One pass.
bool ReadsAsStored(const uint8_t* p, size_t n) {
    auto cont = [p](size_t k) { return (p[k] & 0xC0) == 0x80; };
    size_t i = 0;
    while ((i = SkipPlainAscii(p, i, n)) < n) {
        if (p[i] < 0x80) {  // a backslash (or a plain byte the word test flagged after one)
            if (p[i] == '\\' && i + 1 < n && p[i + 1] == 'n') return false;
            ++i;
            continue;
        }
        // A run of multi-byte sequences: lead byte C2-F4, continuation bytes 80-BF, and no
        // overlong form, surrogate or code point past U+10FFFF (the second byte's range
        // says which). Three-byte sequences, the common case, are tested first.
        do {
            const uint8_t c = p[i];
#if defined(__SSE2__)
            if (n - i >= 16 && ThreeByteRun(p + i)) {
                i += 15;
                continue;
            }
#endif
            if (n - i >= 4) {
                // Lead byte E0-EF and two continuation bytes in one test of a word (the
                // fourth byte is the next sequence's).
                static_assert(std::endian::native == std::endian::little);
                uint32_t word;
                std::memcpy(&word, p + i, 4);
                if ((word & 0x00C0C0F0u) == 0x008080E0u) {
                    const uint8_t b1 = p[i + 1];
                    if ((c == 0xE0 && b1 < 0xA0) || (c == 0xED && b1 >= 0xA0)) return false;
                    i += 3;
                    continue;
                }
            }
            if ((c & 0xF0) == 0xE0) {
                if (n - i < 3 || !cont(i + 1) || !cont(i + 2)) return false;
                if ((c == 0xE0 && p[i + 1] < 0xA0) || (c == 0xED && p[i + 1] >= 0xA0)) return false;
                i += 3;
            } else if (c >= 0xC2 && c < 0xE0) {
                if (n - i < 2 || !cont(i + 1)) return false;
                i += 2;
            } else if (c >= 0xF0 && c <= 0xF4) {
                if (n - i < 4 || !cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return false;
                if ((c == 0xF0 && p[i + 1] < 0x90) || (c == 0xF4 && p[i + 1] >= 0x90)) return false;
                i += 4;
            } else {
                return false;
            }
        } while (i < n && p[i] >= 0x80);
    }
    return true;
}

// Decodes UTF-8, putting U+FFFD in place of every invalid sequence.
std::string SanitizeUtf8(const uint8_t* p, size_t n) {
    std::string out;
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        uint8_t c = p[i];
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = len != 0 && i + len <= n;
        uint32_t cp = 0;
        if (ok && len > 1) {
            cp = c & (0x7F >> len);
            for (size_t k = 1; k < len && ok; ++k) {
                ok = (p[i + k] & 0xC0) == 0x80;
                cp = (cp << 6) | (p[i + k] & 0x3F);
            }
            static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = ok && cp >= kMin[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (ok) {
            out.append(reinterpret_cast<const char*>(p + i), len);
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            // Skip the lead byte and any continuation bytes that belonged to it.
            ++i;
            while (i < n && (p[i] & 0xC0) == 0x80 && len > 1) {
                ++i;
                --len;
            }
        }
    }
    return out;
}


}  // namespace

struct CSVBytesData::Owned {
    std::vector<uint8_t> bytes;
    std::shared_ptr<const TableFieldList> fields;
    std::string name;
};

void CSVBytesData::Init(std::vector<uint8_t> data, std::shared_ptr<const TableFieldList> fields, std::string name) {
    auto owned = std::make_shared<const Owned>(Owned{std::move(data), std::move(fields), std::move(name)});
    InitView(owned->bytes, owned->fields.get(), owned->name);
    owned_ = std::move(owned);
}

void CSVBytesData::InitView(std::span<const uint8_t> data, const TableFieldList* fields, std::string_view name) {
    owned_.reset();
    fieldData = data;
    fieldList = fields;
    tableName = name;
    cursor = 0;
    cursorIndex.reset();
}

void CSVBytesData::ThrowPastEnd(size_t n) const {
    throw std::out_of_range(std::string(tableName) + ": read of " + std::to_string(n) + " bytes at " + std::to_string(cursor) +
                            " past the row's " + std::to_string(fieldData.size()) + " bytes");
}

void CSVBytesData::ThrowBadTag() { throw CSVReadError(); }

uint64_t CSVBytesData::ReadULongValue() {
    switch (ReadAttrType()) {
        case AttrType::Type_Zero: return 0;
        case AttrType::Type_Byte: return ReadToByte();
        case AttrType::Type_UShort: return ReadToUInt16();
        case AttrType::Type_UInt: return ReadToUInt32();
        case AttrType::Type_ULong: return ReadToUInt64();
        default: ThrowBadTag();
    }
}

std::string CSVBytesData::ReadString() {
    std::string text;
    ReadStringInto(text);
    return text;
}

void CSVBytesData::ReadStringInto(std::string& out) {
    const int32_t n = ReadToInt32();
    if (n < 0) [[unlikely]]
        ThrowNegativeLength(n);
    const uint8_t* p = Take(static_cast<size_t>(n));
    const size_t len = static_cast<size_t>(n);
    // Most texts are valid and hold no line-break escape: taken as they are stored.
    if (ReadsAsStored(p, len)) [[likely]]
        out.assign(reinterpret_cast<const char*>(p), len);
    else
        out = CSVHelper::ReplaceLineBreaks(SanitizeUtf8(p, len));
}

void CSVBytesData::ThrowNegativeLength(int32_t n) const {
    throw std::out_of_range(std::string(tableName) + ": negative text length " + std::to_string(n));
}

int32_t CSVBytesData::RawInt32At(size_t offset) const {
    if (offset > fieldData.size() || fieldData.size() - offset < 4) {
        throw std::out_of_range(std::string(tableName) + ": column walk past the row's bytes");
    }
    int32_t v;
    std::memcpy(&v, fieldData.data() + offset, sizeof v);  // little-endian, as Load
    return v;
}

size_t CSVBytesData::TaggedWidth(size_t offset, TableBaseType type) const {
    if (offset >= fieldData.size()) throw std::out_of_range(std::string(tableName) + ": column walk past the row's bytes");
    auto tag = static_cast<AttrType>(fieldData[offset]);
    switch (tag) {
        case AttrType::Type_Zero: return 1;
        case AttrType::Type_Byte: return 2;
        case AttrType::Type_UShort: return 3;
        case AttrType::Type_SByte: if (type == TableBaseType::INT) return 2; break;
        case AttrType::Type_Short: if (type == TableBaseType::INT) return 3; break;
        case AttrType::Type_Int: if (type == TableBaseType::INT) return 5; break;
        case AttrType::Type_UInt: if (type == TableBaseType::ULONG) return 5; break;
        case AttrType::Type_ULong: if (type == TableBaseType::ULONG) return 9; break;
        default: break;
    }
    throw CSVReadError();
}

size_t CSVBytesData::CellWidth(size_t offset, TableBaseType type) const {
    switch (type) {
        case TableBaseType::BYTE:
        case TableBaseType::BOOL: return 1;
        case TableBaseType::SHORT: return 2;
        case TableBaseType::FLOAT: return 4;
        case TableBaseType::INT:
        case TableBaseType::ULONG: return TaggedWidth(offset, type);
        case TableBaseType::STRING: {
            int32_t n = RawInt32At(offset);
            if (n < 0) throw std::out_of_range(std::string(tableName) + ": negative text length " + std::to_string(n));
            return 4 + static_cast<size_t>(n);
        }
        default: return 0;
    }
}

void CSVBytesData::SetCursorIndex() {
    if (cursorIndex) return;
    std::vector<int32_t> offsets;
    size_t offset = 0;
    if (fieldList) {
        offsets.reserve(fieldList->size());
        for (const TableField& field : *fieldList) {
            offsets.push_back(static_cast<int32_t>(offset));
            if (!field.isList) {
                offset += CellWidth(offset, field.fieldType);
                continue;
            }
            int32_t count = RawInt32At(offset);
            offset += 4;
            // A negative count reads as an empty list, as in the sequential readers.
            // A damaged count stops at the row's end instead of walking billions of cells.
            for (int32_t k = 0; k < count && offset <= fieldData.size(); ++k) {
                size_t w = CellWidth(offset, field.fieldType);
                if (w == 0) break;  // a NULL list is its count alone
                offset += w;
            }
            if (offset > fieldData.size()) throw std::out_of_range(std::string(tableName) + ": column walk past the row's bytes");
        }
    }
    cursorIndex = std::move(offsets);
}

void CSVBytesData::MoveTo(int i) {
    SetCursorIndex();
    if (i < 0 || static_cast<size_t>(i) >= cursorIndex->size()) {
        throw std::out_of_range(std::string(tableName) + ": column index " + std::to_string(i) + " outside the column list");
    }
    cursor = (*cursorIndex)[i];
}

template <typename T, typename F>
std::vector<T> CSVBytesData::ReadList(int i, F read) {
    MoveTo(i);
    int32_t count = ReadListLength();
    std::vector<T> list;
    if (count > 0) list.reserve(std::min<size_t>(static_cast<size_t>(count), fieldData.size()));
    for (int32_t k = 0; k < count; ++k) list.push_back(read());
    return list;
}

bool CSVBytesData::ReadBool(int i) { MoveTo(i); return ReadToBoolean(); }
uint8_t CSVBytesData::ReadByte(int i) { MoveTo(i); return ReadToByte(); }
int16_t CSVBytesData::ReadShort(int i) { MoveTo(i); return ReadToInt16(); }
int32_t CSVBytesData::ReadInt(int i) { MoveTo(i); return ReadIntValue(); }
uint64_t CSVBytesData::ReadULong(int i) { MoveTo(i); return ReadULongValue(); }
float CSVBytesData::ReadFloat(int i) { MoveTo(i); return ReadToSingle(); }

std::string CSVBytesData::ReadString(int i) {
    MoveTo(i);
    std::string text = ReadString();
    if ((*fieldList)[i].define == TableDefine::BeTranslate && CSVHelper::textFilter) {
        return CSVHelper::textFilter(text, std::string(tableName));
    }
    return text;
}

std::vector<bool> CSVBytesData::ReadListBool(int i) { return ReadList<bool>(i, [&] { return ReadToBoolean(); }); }
std::vector<uint8_t> CSVBytesData::ReadListByte(int i) { return ReadList<uint8_t>(i, [&] { return ReadToByte(); }); }
std::vector<int16_t> CSVBytesData::ReadListShort(int i) { return ReadList<int16_t>(i, [&] { return ReadToInt16(); }); }
std::vector<int32_t> CSVBytesData::ReadListInt(int i) { return ReadList<int32_t>(i, [&] { return ReadIntValue(); }); }
std::vector<uint64_t> CSVBytesData::ReadListULong(int i) { return ReadList<uint64_t>(i, [&] { return ReadULongValue(); }); }
std::vector<std::string> CSVBytesData::ReadListStr(int i) { return ReadList<std::string>(i, [&] { return ReadString(); }); }
std::vector<float> CSVBytesData::ReadListFloat(int i) { return ReadList<float>(i, [&] { return ReadToSingle(); }); }
