#pragma once
// The table packer: reads a table written as tab-separated text and encodes it in the
// binary table format the game reads; prints a binary table back as text.
//
// Text format (UTF-8, one row per line, cells separated by tabs, blank lines skipped):
//   first line   one header cell per column: name:type, then optionally :key or :translate;
//                type is byte, short, int, float, bool, string or ulong, with [] for a list
//                (for example  id:int:key   pattern:int[]   pri_msg:string:translate)
//   other lines  one cell per column. Numbers in decimal; an empty number cell is 0 (but
//                the key cell must be given); bool is true/false or 1/0; a text is stored
//                as written (the two characters \n become a line break when the game reads
//                it); a list cell holds its elements separated by "," (empty: no elements).
// Exactly one column is the key: an int column whose value is the row's id; ids are unique.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tables/CSVHelper.h"

namespace tablepack {

// A bad input, located: file, 1-based line and 1-based column (0 where none applies).
class PackError : public std::runtime_error {
public:
    PackError(const std::string& file, int line, int column, const std::string& message);
    std::string file;
    int line;
    int column;
};

struct Column {
    std::string name;
    TableField field;
};

struct TsvRow {
    int line = 0;
    std::vector<std::string> cells;
};

struct TsvTable {
    std::string file;
    std::vector<Column> columns;
    std::vector<TsvRow> rows;
    size_t keyColumn = 0;
};

// Parses and checks every cell; throws PackError on the first bad one.
TsvTable ParseTsv(const std::string& text, const std::string& file);
TsvTable ReadTsv(const std::string& path);
std::vector<uint8_t> Encode(const TsvTable& table);

// Text of a binary table: a header of c1:type[:key|:translate] ... and one line per row,
// each cell written as the game reads it (texts with line breaks written back as \n).
std::string Dump(const std::string& tableName, const std::vector<uint8_t>& bytes);
// A text cell in the form the game reads it back (numbers normalised, \n turned into line breaks).
std::string ReadBackCell(const TableField& field, const std::string& cell);

// Encoders of single values, shared by Encode and by callers that build files by hand.
void PutI32(std::vector<uint8_t>& out, int32_t v);
void PutU64(std::vector<uint8_t>& out, uint64_t v);
// The shortest tagged form: zero, signed or unsigned byte, short, unsigned short, int.
void PutTaggedInt(std::vector<uint8_t>& out, int32_t v);
// The shortest tagged form: zero, byte, unsigned short, unsigned int, ulong.
void PutTaggedULong(std::vector<uint8_t>& out, uint64_t v);
void PutString(std::vector<uint8_t>& out, const std::string& s);
void PutDescriptor(std::vector<uint8_t>& out, const TableField& field);

}  // namespace tablepack
