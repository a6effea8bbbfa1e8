/*
 * Parses table bytes into rows found by a 64-bit key and caches each parsed table by name. A
 * lookup by ids runs from GetBytesData to GetCSVTable, which on a miss reads the file through
 * CSVHelper::GetBytes and hands the bytes to Parse; CSVHelper::GetKey then packs the ids into the
 * row key. Row contents stay in the file's byte block, which the table co-owns. A second registry
 * holds the CSVData objects to notify on unload.
 */
#include "tables/CSVManager.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "engine/Format.h"
#include "engine/Log.h"
#include "tables/CSVData.h"

// The map holds bare pointers to rows inside the block, so both must come from the same parse.
void CSVTable::Init(CSVBytesDataMap rows, std::shared_ptr<const TableFieldList> fields, std::shared_ptr<const void> block) {
    csvBytesDataDic = std::move(rows);
    fieldList = std::move(fields);
    block_ = std::move(block);
    unloaded_ = false;
}

// The shared empty list is never freed, so the returned reference stays valid even during static
// destruction.
const std::shared_ptr<const TableFieldList>& CSVTable::NoFields() {
    static const auto* none = new std::shared_ptr<const TableFieldList>(std::make_shared<TableFieldList>());
    return *none;
}

// Sets the flag that makes GetCSVTable parse the file again instead of returning this emptied
// table.
void CSVTable::UnLoad() {
    csvBytesDataDic.Clear();
    fieldList = NoFields();
    block_.reset();
    unloaded_ = true;
}

std::shared_ptr<CSVBytesData> CSVTable::GetCSVBytesData(uint64_t key) const {
    CSVBytesData* const* row = csvBytesDataDic.Find(key);
    return row ? Handle(*row) : nullptr;
}

// Ids must come in the order used for the file's keys: {1, 2} packs to 1 + 2 * 2^32 = 8589934593,
// while {2, 1} is another key.
std::shared_ptr<CSVBytesData> CSVTable::GetByKey(std::initializer_list<int32_t> ids) const {
    return GetCSVBytesData(CSVHelper::GetKey(ids));
}

namespace {

// Holds a reference, so the vector must outlive the reader and keep its size.
class FileReader {
public:
    explicit FileReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    template <typename T>
    T Read() {
        T v{};
        // Copied because a value may start at an unaligned offset; it is taken in the machine's
        // byte order.
        std::memcpy(&v, Take(sizeof(T)), sizeof(T));
        return v;
    }
    const uint8_t* Take(size_t n) {
        // pos_ never passes the size, so the subtraction cannot wrap, whereas pos_ + n could for a
        // huge n.
        if (bytes_.size() - pos_ < n) [[unlikely]]
            ThrowPastEnd(n);
        const uint8_t* p = bytes_.data() + pos_;
        pos_ += n;
        return p;
    }
    size_t Remaining() const { return bytes_.size() - pos_; }
    size_t Position() const { return pos_; }

private:
    [[noreturn, gnu::cold, gnu::noinline]] void ThrowPastEnd(size_t n) const {
        throw std::out_of_range("file ends at byte " + std::to_string(bytes_.size()) + ", " + std::to_string(n) +
                                " more bytes needed at " + std::to_string(pos_));
    }
    const std::vector<uint8_t>& bytes_;
    size_t pos_ = 0;
};

// A table file's bytes, its column list, its name and its rows, made at once; every row
// handed out shares the block, so what the row views lives as long as the row.
struct RowBlock {
    std::vector<uint8_t> bytes;
    TableFieldList fields;
    std::string name;
    std::vector<CSVBytesData> rows;
};

// Smallest row: its key and its length.
constexpr size_t kRowHeader = 12;

}  // namespace

std::shared_ptr<CSVTable> CSVManager::Parse(const std::string& tableName, std::vector<uint8_t> fileBytes) {
    auto table = std::make_shared<CSVTable>();
    auto block = std::make_shared<RowBlock>();
    // The column list lives in the block: the table and every row share it with the bytes.
    std::shared_ptr<TableFieldList> fields(block, &block->fields);
    block->bytes = std::move(fileBytes);
    block->name = tableName;
    const std::vector<uint8_t>& bytes = block->bytes;
    CSVBytesDataMap rows;
    try {
        FileReader in(bytes);
        int32_t rowCount = in.Read<int32_t>();
        int32_t columnCount = in.Read<int32_t>();
        // A column takes four bytes, which caps the reservation: a count of 1000000 with 40 bytes
        // left reserves 10, and the eleventh Take throws.
        if (columnCount > 0) fields->reserve(std::min(static_cast<size_t>(columnCount), in.Remaining() / 4));
        for (int32_t c = 0; c < columnCount; ++c) {
            const uint8_t* d = in.Take(4);
            TableField field;
            field.isBase = d[0] != 0;
            field.isList = d[1] != 0;
            field.define = static_cast<TableDefine>(d[2]);
            field.fieldType = static_cast<TableBaseType>(d[3]);
            fields->push_back(std::move(field));
        }
        // The count comes from the file: no more rows than the bytes can hold.
        const size_t most = in.Remaining() / kRowHeader;
        // With 120 bytes left at most 10 rows are reserved; a negative count reserves none and
        // skips the loop.
        block->rows.reserve(rowCount > 0 ? std::min(static_cast<size_t>(rowCount), most) : 0);
        rows.Reserve(block->rows.capacity());
        for (int32_t r = 0; r < rowCount; ++r) {
            uint64_t key = in.Read<uint64_t>();
            int32_t length = in.Read<int32_t>();
            if (length < 0) throw std::out_of_range("negative row length " + std::to_string(length) + " of row " + std::to_string(r));
            // A length past the end is cut, not rejected: 100 with 30 bytes left gives a 30-byte
            // row.
            size_t n = std::min(static_cast<size_t>(length), in.Remaining());
            const uint8_t* p = in.Take(n);
            // Every row read took at least kRowHeader bytes, so the rows never outgrow the
            // room reserved and a row's place stays put.
            if (block->rows.size() == block->rows.capacity()) throw std::out_of_range("more rows than bytes");
            CSVBytesData& row = block->rows.emplace_back(std::span<const uint8_t>(p, n), fields.get(), block->name);
            if (!rows.Insert(key, &row)) {
                throw std::invalid_argument("duplicate key " + std::to_string(key) + " in row " + std::to_string(r));
            }
        }
    } catch (const std::exception& e) {
        // The failure is only logged, and rows added before it stay usable: a duplicate key in row
        // 3 leaves rows 0 to 2.
        engine::Log::Error(engine::Format("{0}表 二进制数据解析出错 {1}", tableName, e.what()));
        engine::Log::Error(e.what());
    }
    table->Init(std::move(rows), std::move(fields), std::move(block));
    return table;
}

// A failed read is not cached, so the next call tries again; a partly parsed table is cached.
std::shared_ptr<CSVTable> CSVManager::GetCSVTable(const std::string& tableName) {
    if (auto it = csvTableDic.find(tableName); it != csvTableDic.end()) {
        // A table a class emptied without leaving the registry is read from its file again.
        if (!it->second->IsUnloaded()) return it->second;
        csvTableDic.erase(it);
    }
    const std::string path = CSVHelper::TableFile(tableName);
    auto bytes = CSVHelper::GetBytes(path);
    if (!bytes) {
        engine::Log::Error(engine::Format("{0}表 文件读取失败 {1}", tableName, path));
        return nullptr;
    }
    auto table = Parse(tableName, std::move(*bytes));
    csvTableDic[tableName] = table;
    return table;
}

std::shared_ptr<CSVBytesData> CSVManager::GetBytesData(const std::string& tableName, std::initializer_list<int32_t> ids) {
    auto table = GetCSVTable(tableName);
    return table ? table->GetByKey(ids) : nullptr;
}

// The pointer is not owned: the object must live until its entry is removed or replaced.
void CSVManager::AddCSVData(const std::string& tableName, CSVData* data) { csvDataDic[tableName] = data; }

void CSVManager::RemoveCSVData(const std::string& tableName) {
    csvDataDic.erase(tableName);
    csvTableDic.erase(tableName);
}

void CSVManager::UnLoadData(const std::string& tableName) {
    if (auto it = csvDataDic.find(tableName); it != csvDataDic.end()) it->second->UnLoadData(true);
    // Emptying the table reaches other holders of it too, which erasing the registry entry alone
    // would not.
    if (auto it = csvTableDic.find(tableName); it != csvTableDic.end()) it->second->UnLoad();
    RemoveCSVData(tableName);
}

void CSVManager::UnLoadALlTable() {
    // Copied first, so an UnLoadData that changes csvDataDic cannot upset the iteration.
    std::vector<CSVData*> classes;
    classes.reserve(csvDataDic.size());
    for (auto& [name, data] : csvDataDic) classes.push_back(data);
    for (CSVData* data : classes) data->UnLoadData(false);
    csvDataDic.clear();
    // Tables are dropped here without UnLoad, so one still held elsewhere keeps its rows unless
    // its class empties it.
    csvTableDic.clear();
}
