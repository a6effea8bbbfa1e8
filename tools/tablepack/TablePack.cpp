/*
 * Converts tab-separated tables to the binary form the game's CSV reader loads, and turns such
 * bytes back into text. ParseTsv splits the text and checks every cell by running PutCell without
 * an output; Encode runs the same PutCell with a buffer, so checking and writing cannot disagree.
 * Value parsers throw BadValue without a place, and their callers turn it into a PackError with
 * file, line and column. Dump goes the other way, through CSVManager and the typed column readers.
 * The byte order and tags written here must stay in step with that reader.
 */
#include "tools/tablepack/TablePack.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "engine/Text.h"
#include "tables/CSVData.h"
#include "tables/CSVManager.h"

namespace tablepack {
namespace {

// Strips spaces, tabs and carriage returns but not line feeds; text of nothing else gives an empty
// string.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

using engine::Split;

// Thrown by the value parsers; the caller adds the place.
struct BadValue : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A blank cell means 0. For a byte column, "300" parses but is over the maximum and throws, and
// "12x" throws because `end` stops at the 'x'.
int64_t ParseSigned(const std::string& text, int64_t min, int64_t max) {
    std::string s = Trim(text);
    if (s.empty()) return 0;
    // strtoll sets errno on overflow but does not clear it, so an old ERANGE would make a good
    // number look bad.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || v < min || v > max) {
        throw BadValue("\"" + s + "\" is not a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    }
    return v;
}

uint64_t ParseUnsigned(const std::string& text) {
    std::string s = Trim(text);
    if (s.empty()) return 0;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    // strtoull accepts a minus sign and wraps, so "-1" would become 18446744073709551615; the sign
    // has to be looked for separately.
    if (s[0] == '-' || *end != '\0' || errno == ERANGE) throw BadValue("\"" + s + "\" is not an unsigned 64-bit number");
    return v;
}

float ParseFloat(const std::string& text) {
    std::string s = Trim(text);
    if (s.empty()) return 0.0f;
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    // strtof also reads "inf" and "nan" as valid, which isfinite refuses; ERANGE catches a literal
    // too large for a float.
    if (*end != '\0' || errno == ERANGE || !std::isfinite(v)) throw BadValue("\"" + s + "\" is not a number");
    return v;
}

// Case matters: "TRUE" is refused. A blank cell is false, as a blank number is 0.
bool ParseBool(const std::string& text) {
    std::string s = Trim(text);
    if (s == "true" || s == "1") return true;
    if (s == "false" || s == "0" || s.empty()) return false;
    throw BadValue("\"" + s + "\" is not true, false, 1 or 0");
}

// One value of the column's type, appended to out (out may be null: check only); returns
// the value as the game reads it back.
std::string PutValue(std::vector<uint8_t>* out, TableBaseType type, const std::string& cell) {
    std::vector<uint8_t> scratch;
    // A check-only call writes to the scratch buffer, so it takes the same path, and throws for
    // the same cells, as a real one.
    std::vector<uint8_t>& o = out ? *out : scratch;
    switch (type) {
        case TableBaseType::BYTE: {
            auto v = ParseSigned(cell, 0, 255);
            o.push_back(static_cast<uint8_t>(v));
            return std::to_string(v);
        }
        case TableBaseType::SHORT: {
            auto v = static_cast<int16_t>(ParseSigned(cell, INT16_MIN, INT16_MAX));
            // Low byte first and untagged: -2 is written as FE FF.
            o.push_back(static_cast<uint8_t>(v & 0xFF));
            o.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
            return std::to_string(v);
        }
        case TableBaseType::INT: {
            auto v = static_cast<int32_t>(ParseSigned(cell, INT32_MIN, INT32_MAX));
            // An int takes one to five bytes depending on its value, unlike the fixed sizes of
            // byte, short, float and bool.
            PutTaggedInt(o, v);
            return CSVColumnText(v);
        }
        case TableBaseType::ULONG: {
            auto v = ParseUnsigned(cell);
            PutTaggedULong(o, v);
            return std::to_string(v);
        }
        case TableBaseType::FLOAT: {
            float v = ParseFloat(cell);
            uint32_t bits;
            // Copies the bit pattern, as a cast would convert the value instead. 1.0 has the bits
            // 3F800000 and is written 00 00 80 3F.
            std::memcpy(&bits, &v, 4);
            PutI32(o, static_cast<int32_t>(bits));
            return CSVColumnText(v);
        }
        case TableBaseType::BOOL: {
            bool v = ParseBool(cell);
            o.push_back(v ? 1 : 0);
            return v ? "true" : "false";
        }
        case TableBaseType::STRING:
            // Strings are not trimmed, so spaces around the text reach the table. The bytes
            // written are the cell's own; line breaks are replaced in the returned text alone.
            PutString(o, cell);
            return CSVHelper::ReplaceLineBreaks(cell);
        default:
            return {};
    }
}

// The cell appended to out (or only checked), returning its read-back form.
std::string PutCell(std::vector<uint8_t>* out, const TableField& field, const std::string& cell) {
    // A list is a 32-bit element count followed by the elements in the form a single value has.
    // "1,2" in an int list takes 8 bytes: four for the count and a tag with one byte for each
    // number.
    if (!field.isList) return PutValue(out, field.fieldType, cell);
    std::vector<std::string> items;
    // A blank cell is a list of no elements; this also holds for string lists, where it could
    // otherwise be read as one empty string.
    if (!Trim(cell).empty()) items = Split(cell, ',');
    if (out) PutI32(*out, static_cast<int32_t>(items.size()));
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        // A blank single number is 0, but "1,,3" is refused. In a string list "a,,b" is allowed
        // and has an empty second element.
        if (field.fieldType != TableBaseType::STRING && Trim(items[i]).empty()) throw BadValue("empty list element");
        if (i) text += ',';
        text += PutValue(out, field.fieldType, items[i]);
    }
    return text;
}

// Reads one header cell such as "id:int:key" or "tags:string[]". The marker is optional, and the
// name must not be empty.
Column ParseHeaderCell(const std::string& cell, const std::string& file, int col) {
    auto parts = Split(Trim(cell), ':');
    if (parts.size() < 2 || parts.size() > 3 || parts[0].empty()) {
        throw PackError(file, 1, col, "header cell \"" + cell + "\" is not name:type[:key|:translate]");
    }
    Column c;
    c.name = parts[0];
    std::string type = parts[1];
    // The "[]" is cut off before the type is looked up, so SetFieldType sees the element type; the
    // error text below quotes parts[1], which still has it.
    if (type.size() > 2 && type.compare(type.size() - 2, 2, "[]") == 0) {
        c.field.isList = true;
        type.resize(type.size() - 2);
    }
    try {
        c.field.SetFieldType(type);
    } catch (const std::invalid_argument&) {
        throw PackError(file, 1, col, "unknown column type \"" + parts[1] + "\" of column " + c.name);
    }
    if (parts.size() == 3) {
        // Checked here so that a mistyped marker is reported with its column instead of reaching
        // SetDefine.
        if (parts[2] != TableField::KEY && parts[2] != TableField::BeTranslate) {
            throw PackError(file, 1, col, "unknown marker \"" + parts[2] + "\" of column " + c.name);
        }
        c.field.SetDefine(parts[2]);
    }
    return c;
}

}  // namespace

PackError::PackError(const std::string& f, int l, int c, const std::string& message)
    : std::runtime_error(f + ":" + std::to_string(l) + ":" + std::to_string(c) + ": error: " + message),
      file(f),
      line(l),
      column(c) {}

void PutI32(std::vector<uint8_t>& out, int32_t v) {
    // Shifting is done on the unsigned value, so negative numbers give their two's complement
    // bytes: -2 becomes FE FF FF FF.
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void PutU64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Writes a tag and then the fewest bytes that hold the value; zero is the tag alone. The ranges
// are tried from narrow to wide, so 100 goes as a signed byte, 200 as an unsigned byte, 40000 as
// an unsigned short (40 9C) and 70000 in four bytes.
void PutTaggedInt(std::vector<uint8_t>& out, int32_t v) {
    if (v == 0) {
        out.push_back(static_cast<uint8_t>(AttrType::Type_Zero));
    } else if (v >= INT8_MIN && v <= INT8_MAX) {
        out.push_back(static_cast<uint8_t>(AttrType::Type_SByte));
        out.push_back(static_cast<uint8_t>(v));
    } else if (v > 0 && v <= UINT8_MAX) {
        out.push_back(static_cast<uint8_t>(AttrType::Type_Byte));
        out.push_back(static_cast<uint8_t>(v));
    } else if (v >= INT16_MIN && v <= INT16_MAX) {
        out.push_back(static_cast<uint8_t>(AttrType::Type_Short));
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    } else if (v > 0 && v <= UINT16_MAX) {
        out.push_back(static_cast<uint8_t>(AttrType::Type_UShort));
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>(v >> 8));
    } else {
        out.push_back(static_cast<uint8_t>(AttrType::Type_Int));
        PutI32(out, v);
    }
}

// The same scheme for unsigned values, so no signed tags: 100 takes the unsigned byte tag here,
// where PutTaggedInt uses the signed one. 300 is written as an unsigned short, 2C 01.
void PutTaggedULong(std::vector<uint8_t>& out, uint64_t v) {
    if (v == 0) {
        out.push_back(static_cast<uint8_t>(AttrType::Type_Zero));
    } else if (v <= UINT8_MAX) {
        out.push_back(static_cast<uint8_t>(AttrType::Type_Byte));
        out.push_back(static_cast<uint8_t>(v));
    } else if (v <= UINT16_MAX) {
        out.push_back(static_cast<uint8_t>(AttrType::Type_UShort));
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>(v >> 8));
    } else if (v <= UINT32_MAX) {
        out.push_back(static_cast<uint8_t>(AttrType::Type_UInt));
        // The casts keep the 32 bits as they are; a value above INT32_MAX turns negative on the
        // way and comes out as the same four bytes.
        PutI32(out, static_cast<int32_t>(static_cast<uint32_t>(v)));
    } else {
        out.push_back(static_cast<uint8_t>(AttrType::Type_ULong));
        PutU64(out, v);
    }
}

// The length is in bytes, not characters, and no terminator follows.
void PutString(std::vector<uint8_t>& out, const std::string& s) {
    PutI32(out, static_cast<int32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

// Four bytes for each column, in this order. The column's name is not written, which is why Dump
// has to make up names.
void PutDescriptor(std::vector<uint8_t>& out, const TableField& field) {
    out.push_back(field.isBase ? 1 : 0);
    out.push_back(field.isList ? 1 : 0);
    out.push_back(static_cast<uint8_t>(field.define));
    out.push_back(static_cast<uint8_t>(field.fieldType));
}

TsvTable ParseTsv(const std::string& text, const std::string& file) {
    TsvTable table;
    table.file = file;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool header = true;
    std::set<int32_t> ids;
    int keys = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Together with the binary read in ReadTsv this accepts both LF and CRLF files.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A UTF-8 byte order mark would otherwise become part of the first column's name.
        if (lineNo == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        // Skipped lines are still counted, so reported line numbers match the file. A row of
        // nothing but tabs counts as blank too.
        if (Trim(line).empty()) continue;
        auto cells = Split(line, '\t');
        if (header) {
            header = false;
            for (size_t c = 0; c < cells.size(); ++c) {
                table.columns.push_back(ParseHeaderCell(cells[c], file, static_cast<int>(c + 1)));
                const TableField& f = table.columns.back().field;
                if (f.define == TableDefine::Key) {
                    // Encode parses the key cell as one 32-bit int, so no other type can serve as
                    // the key.
                    if (f.fieldType != TableBaseType::INT || f.isList) {
                        throw PackError(file, lineNo, static_cast<int>(c + 1), "the key column must be a single int");
                    }
                    table.keyColumn = c;
                    ++keys;
                }
            }
            if (keys != 1) throw PackError(file, lineNo, 0, "the header must mark exactly one column as key");
            continue;
        }
        if (cells.size() != table.columns.size()) {
            // The column named is the first one missing or too many: with four in the header, a
            // row of two cells reports column 3 and a row of six reports column 5.
            throw PackError(file, lineNo, static_cast<int>(std::min(cells.size(), table.columns.size()) + 1),
                            "row has " + std::to_string(cells.size()) + " cells, the header " +
                                std::to_string(table.columns.size()));
        }
        for (size_t c = 0; c < cells.size(); ++c) {
            const Column& column = table.columns[c];
            try {
                // Writes nothing; it is called for its exceptions, so a bad cell is reported at
                // parse time with its column's name.
                PutCell(nullptr, column.field, cells[c]);
            } catch (const BadValue& e) {
                throw PackError(file, lineNo, static_cast<int>(c + 1), "column " + column.name + ": " + e.what());
            }
        }
        const std::string& keyCell = cells[table.keyColumn];
        int keyCol = static_cast<int>(table.keyColumn + 1);
        // A blank would otherwise parse as key 0 without complaint.
        if (Trim(keyCell).empty()) throw PackError(file, lineNo, keyCol, "the key cell is empty");
        auto id = static_cast<int32_t>(ParseSigned(keyCell, INT32_MIN, INT32_MAX));
        // Keys are compared as numbers, so "7" and "07" are duplicates.
        if (!ids.insert(id).second) throw PackError(file, lineNo, keyCol, "duplicate key " + std::to_string(id));
        table.rows.push_back({lineNo, std::move(cells)});
    }
    // Reached when the text is empty or has blank lines only. A header with no rows is accepted
    // and gives a table of none.
    if (header) throw PackError(file, 1, 0, "no header line");
    return table;
}

TsvTable ReadTsv(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw PackError(path, 0, 0, "cannot open the file");
    std::ostringstream text;
    text << in.rdbuf();
    return ParseTsv(text.str(), path);
}

// The layout is the row count, the column count, one descriptor per column, then for each row its
// 64-bit key, the byte length of its cells and the cells. Two columns thus take 16 bytes before
// the first row. Every row must have a cell for each column, which ParseTsv ensures.
std::vector<uint8_t> Encode(const TsvTable& table) {
    std::vector<uint8_t> out;
    PutI32(out, static_cast<int32_t>(table.rows.size()));
    PutI32(out, static_cast<int32_t>(table.columns.size()));
    for (const Column& c : table.columns) PutDescriptor(out, c.field);
    // The length stands before the cells and is known only once they are written, so they are
    // gathered here first; the buffer is reused from row to row.
    std::vector<uint8_t> cells;
    for (const TsvRow& row : table.rows) {
        cells.clear();
        for (size_t c = 0; c < table.columns.size(); ++c) {
            try {
                PutCell(&cells, table.columns[c].field, row.cells[c]);
            } catch (const BadValue& e) {
                throw PackError(table.file, row.line, static_cast<int>(c + 1), e.what());
            }
        }
        // The key leads the row in the form GetKey gives it, and its column is also written among
        // the cells like any other.
        PutU64(out, CSVHelper::GetKey(static_cast<int32_t>(ParseSigned(row.cells[table.keyColumn], INT32_MIN, INT32_MAX))));
        PutI32(out, static_cast<int32_t>(cells.size()));
        out.insert(out.end(), cells.begin(), cells.end());
    }
    return out;
}

// Gives the text the game would show for a cell without encoding a table. A bad cell throws a
// std::runtime_error with no file or place in it.
std::string ReadBackCell(const TableField& field, const std::string& cell) { return PutCell(nullptr, field, cell); }

namespace {

// The element type must be named at the call, since a lambda does not let it be deduced through
// the function pointer parameter.
template <typename T>
std::string Join(const std::vector<T>& items, std::string (*format)(const T&)) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) text += ',';
        text += format(items[i]);
    }
    return text;
}

// The reader called has to match the type and list flag in the column's descriptor, because the
// bytes of a row are laid out by them. Numbers are formatted as in PutValue, so a dump can be
// compared with ReadBackCell.
std::string DumpCell(CSVBytesData& row, int i, const TableField& f) {
    using T = TableBaseType;
    if (f.isList) {
        switch (f.fieldType) {
            case T::BYTE: return Join<uint8_t>(row.ReadListByte(i), [](const uint8_t& v) { return std::to_string(v); });
            case T::SHORT: return Join<int16_t>(row.ReadListShort(i), [](const int16_t& v) { return std::to_string(v); });
            case T::INT: return CSVColumnText(row.ReadListInt(i));
            case T::ULONG: return Join<uint64_t>(row.ReadListULong(i), [](const uint64_t& v) { return std::to_string(v); });
            case T::FLOAT: return Join<float>(row.ReadListFloat(i), [](const float& v) { return CSVColumnText(v); });
            case T::BOOL: {
                std::string text;
                auto items = row.ReadListBool(i);
                for (size_t k = 0; k < items.size(); ++k) {
                    if (k) text += ',';
                    text += items[k] ? "true" : "false";
                }
                return text;
            }
            case T::STRING: return Join<std::string>(row.ReadListStr(i), [](const std::string& v) { return v; });
            default: return {};
        }
    }
    switch (f.fieldType) {
        case T::BYTE: return std::to_string(row.ReadByte(i));
        case T::SHORT: return std::to_string(row.ReadShort(i));
        case T::INT: return CSVColumnText(row.ReadInt(i));
        case T::ULONG: return std::to_string(row.ReadULong(i));
        case T::FLOAT: return CSVColumnText(row.ReadFloat(i));
        case T::BOOL: return row.ReadBool(i) ? "true" : "false";
        case T::STRING: return row.ReadString(i);
        default: return {};
    }
}

// Keeps each dumped row on one line; a backslash already in the text is left as it is.
std::string EscapeLineBreaks(const std::string& s) {
    std::string out;
    for (char ch : s) {
        if (ch == '\n') {
            out += "\\n";
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace

std::string Dump(const std::string& tableName, const std::vector<uint8_t>& bytes) {
    auto table = CSVManager::Parse(tableName, bytes);
    const TableFieldList& fields = *table->fieldList;
    std::string out;
    // Indexed by the numeric value of TableBaseType, so the order must follow that enum; a value
    // beyond the list prints as "null".
    static const char* kTypes[] = {"null", "byte", "short", "int", "float", "bool", "string", "ulong"};
    for (size_t c = 0; c < fields.size(); ++c) {
        const TableField& f = fields[c];
        auto type = static_cast<size_t>(f.fieldType);
        if (c) out += '\t';
        // Columns are named c1, c2 and so on by position, giving headers such as "c1:int:key" in
        // the form ParseHeaderCell reads.
        out += 'c';
        out += std::to_string(c + 1);
        out += ':';
        out += type < 8 ? kTypes[type] : "null";
        if (f.isList) out += "[]";
        if (f.define == TableDefine::Key) out += ":key";
        if (f.define == TableDefine::BeTranslate) out += ":translate";
    }
    out += '\n';
    for (const auto& [key, row] : table->GetAllCSVBytesData()) {
        for (size_t c = 0; c < fields.size(); ++c) {
            if (c) out += '\t';
            try {
                out += EscapeLineBreaks(DumpCell(*row, static_cast<int>(c), fields[c]));
            } catch (const std::exception& e) {
                // A cell that cannot be read puts its message in angle brackets and ends that row;
                // the remaining rows are still dumped.
                out += std::string("<") + e.what() + ">";
                break;
            }
        }
        out += '\n';
    }
    return out;
}

}  // namespace tablepack
