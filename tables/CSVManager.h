#pragma once
// The table registry: each table file is parsed once per name into a CSVTable (its column
// list and the raw bytes of every row, keyed by the 64-bit row key, in file order) and kept
// until it is dropped; the table classes that loaded a table are remembered so that all of
// them can be dropped at once after a resource update. Main thread only.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "core/Singleton.h"
#include "tables/CSVBytesData.h"
#include "tables/CSVHelper.h"
#include "tables/CSVRowMap.h"

class CSVData;

// A table's rows by key. The rows lie in the table's row block, which the table keeps until
// it is emptied; a row handed out as a handle (GetCSVBytesData) shares the block.
using CSVBytesDataMap = CSVRowMap<CSVBytesData*>;

class CSVTable {
public:
    // The column list of an empty table, one for all of them.
    static const std::shared_ptr<const TableFieldList>& NoFields();

    virtual ~CSVTable() = default;

    CSVBytesDataMap csvBytesDataDic;
    std::shared_ptr<const TableFieldList> fieldList = NoFields();

    // The rows and their column list, both in `block`, which the table keeps.
    void Init(CSVBytesDataMap rows, std::shared_ptr<const TableFieldList> fields, std::shared_ptr<const void> block);
    // Empties the table. Rows handed out before keep their bytes and their column list.
    virtual void UnLoad();
    // Set by UnLoad: the registry reads the file again instead of serving this table.
    bool IsUnloaded() const { return unloaded_; }

    std::shared_ptr<CSVBytesData> GetCSVBytesData(uint64_t key) const;
    // A handle on one of this table's rows, sharing its row block.
    std::shared_ptr<CSVBytesData> Handle(CSVBytesData* row) const { return {block_, row}; }
    std::shared_ptr<CSVBytesData> GetByKey(std::initializer_list<int32_t> ids) const;
    const CSVBytesDataMap& GetAllCSVBytesData() const { return csvBytesDataDic; }

private:
    std::shared_ptr<const void> block_;
    bool unloaded_ = false;
};

class CSVManager : public KStore::Singleton<CSVManager> {
public:
    std::map<std::string, std::shared_ptr<CSVTable>> csvTableDic;
    std::map<std::string, CSVData*> csvDataDic;

    // The cached table of that name, else the file parsed and cached. A missing file is
    // logged and gives none, and nothing is cached, so the next use tries again.
    std::shared_ptr<CSVTable> GetCSVTable(const std::string& tableName);
    static std::shared_ptr<CSVTable> GetTable(const std::string& tableName) { return Instance().GetCSVTable(tableName); }
    std::shared_ptr<CSVBytesData> GetBytesData(const std::string& tableName, std::initializer_list<int32_t> ids);

    // Registers the table class that loaded the table; a name registered already is
    // replaced (a class loaded again after an unload of its own).
    void AddCSVData(const std::string& tableName, CSVData* data);
    void RemoveCSVData(const std::string& tableName);
    void UnLoadData(const std::string& tableName);
    // Drops every table; each is read from its file again on next use.
    void UnLoadALlTable();

    // Parses the bytes of a table file. A damaged file logs the failure and keeps the
    // columns and rows before it. The rows are views into the table's copy of the bytes.
    static std::shared_ptr<CSVTable> Parse(const std::string& tableName, std::vector<uint8_t> bytes);
};
