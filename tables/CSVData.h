#pragma once
// Base of every table class. A table class is at once the table holder (one static
// instance with the loaded table and the cache of decoded rows) and the row type (every
// decoded row is another instance carrying the row's columns).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "tables/CSVManager.h"

class CSVData {
public:
    virtual ~CSVData() = default;

    std::shared_ptr<CSVTable> csvTable;
    std::shared_ptr<CSVBytesData> bytesData;

    // Empties the shared table and forgets it; the flag is for the table classes.
    virtual void UnLoadData(bool isRemove);
    virtual std::string Name() const { return {}; }

    // Loads the table through the registry once and registers this class with it.
    void LoadCSVTable();
    std::shared_ptr<CSVBytesData> GetCSVBytesData(uint64_t key) const;
    // The table's row map, or none while no table is loaded.
    const CSVBytesDataMap* GetAllCSVBytesData() const;

    // Indexed reads of this row's bytes; without a row: false, 0, the empty text, an empty list.
    bool ReadBool(int i) const;
    uint8_t ReadByte(int i) const;
    int16_t ReadShort(int i) const;
    int32_t ReadInt(int i) const;
    uint64_t ReadULong(int i) const;
    float ReadFloat(int i) const;
    std::string ReadString(int i) const;
    std::vector<bool> ReadListBool(int i) const;
    std::vector<uint8_t> ReadListByte(int i) const;
    std::vector<int16_t> ReadListShort(int i) const;
    std::vector<int32_t> ReadListInt(int i) const;
    std::vector<uint64_t> ReadListULong(int i) const;
    std::vector<std::string> ReadListStr(int i) const;
    std::vector<float> ReadListFloat(int i) const;
};

// Column values as text, the form the table packer writes them in (lists joined by ",").
using CSVColumnVisitor = std::function<void(const char* column, const std::string& value)>;
std::string CSVColumnText(int32_t v);
std::string CSVColumnText(float v);
std::string CSVColumnText(const std::string& v);
std::string CSVColumnText(const std::vector<int32_t>& v);

// The members every table class shares; T is the class itself and provides tableName,
// DecodeColumns(row, column) and VisitColumns(visitor).
template <typename T>
class CSVTableClass : public CSVData {
public:
    using RowMap = CSVRowMap<std::shared_ptr<T>>;

    static T& Instance() {
        if (!ms_instance) {
            ms_instance = new T();
            static const bool hooked = [] {
                engine::Runtime::AddResetHook([] {
                    delete ms_instance;
                    ms_instance = nullptr;
                });
                return true;
            }();
            (void)hooked;
        }
        return *ms_instance;
    }

    std::string Name() const override { return T::tableName; }

    static void Load() { Instance().LoadCSVTable(); }
    static std::shared_ptr<const RowMap> GetAllDic(bool isCache) { return Instance().GetAll(isCache); }
    static void UnLoad(bool isRemove) { Instance().UnLoadData(isRemove); }

    // One row by key: decoded on first request; with isCache kept (a row that failed to
    // decode is remembered as failed and gives none without a new attempt).
    std::shared_ptr<T> Get(uint64_t key, bool isCache) {
        LoadCSVTable();
        if (!csvTable) return nullptr;
        Holder& h = State();
        if (const auto* hit = h.Cache().Find(key)) return *hit;
        if (h.failedKeys.count(key)) return nullptr;
        auto row = csvTable->GetCSVBytesData(key);
        if (!row) return nullptr;
        auto obj = GetCSVData(row);
        if (isCache) {
            if (obj) {
                h.Cache().Insert(key, obj);
                h.cacheInFileOrder = false;
            } else {
                h.failedKeys.insert(key);
            }
        }
        return obj;
    }

    // Every row that decodes, in file order. Once every row is cached in file order the
    // cache itself is returned. The class keeps every map it answers with (until the table
    // is unloaded), so callers may walk the answer in place: `for (auto& r : *GetAll(false))`.
    std::shared_ptr<const RowMap> GetAll(bool isCache) {
        LoadCSVTable();
        Holder& h = State();
        if (!csvTable) {
            if (!h.noRows) h.noRows = std::make_shared<const RowMap>();
            return h.noRows;
        }
        const auto& rows = csvTable->GetAllCSVBytesData();
        RowMap& cache = h.Cache();
        if (h.cacheInFileOrder && cache.Size() + h.failedKeys.size() == rows.Size()) return h.cache;
        if (cache.Size() == 0 && h.failedKeys.empty()) {
            // Nothing decoded yet: the rows go straight into the cache, which is then in file
            // order. Their objects are made in one block that each handed-out row shares.
            cache.Reserve(rows.Size());
            // Default-made: every member has its initialiser, so no zeroing pass before it.
            auto block = std::make_shared_for_overwrite<T[]>(rows.Size());
            size_t next = 0;
            for (const auto& [key, row] : rows) {
                T& obj = block[next++];
                if (Decode(obj, csvTable->Handle(row))) {
                    cache.Insert(key, std::shared_ptr<T>(block, &obj));
                } else {
                    h.failedKeys.insert(key);
                }
            }
            h.cacheInFileOrder = true;
            if (isCache) return h.cache;
            h.lastWalk = std::make_shared<RowMap>(cache);
            return h.lastWalk;
        }
        auto all = std::make_shared<RowMap>();
        all->Reserve(rows.Size());
        for (const auto& [key, row] : rows) {
            if (auto obj = Get(key, true)) all->Insert(key, std::move(obj));
        }
        if (isCache) {
            h.cache = all;
        } else {
            h.cache = std::make_shared<RowMap>(*all);
            h.lastWalk = all;
        }
        h.cacheInFileOrder = true;
        return all;
    }

    void UnLoadData(bool isRemove) override {
        CSVData::UnLoadData(isRemove);
        if (holder_.state) {
            Holder& h = *holder_.state;
            h.cache = nullptr;  // made again on first use
            h.lastWalk = nullptr;
            if (!h.failedKeys.empty()) h.failedKeys.clear();
            h.cacheInFileOrder = true;
        }
        if (isRemove) CSVManager::Instance().RemoveCSVData(Name());
    }

    // Decodes one row into a new instance; a failure is logged and gives none.
    std::shared_ptr<T> GetCSVData(const std::shared_ptr<CSVBytesData>& row) {
        auto obj = std::make_shared<T>();
        return Decode(*obj, row) ? obj : nullptr;
    }

protected:
    // Lookup by id with the missing-key error line.
    static std::shared_ptr<T> Lookup(int32_t id) {
        auto row = Instance().Get(CSVHelper::GetKey(id), true);
        if (!row) engine::Log::Error(engine::Format("{0} 表 key {1} 出错了", T::tableName, id));
        return row;
    }

private:
    // Decodes one row into obj; a failure is logged and gives false.
    static bool Decode(T& obj, std::shared_ptr<CSVBytesData> handle) {
        obj.bytesData = std::move(handle);
        CSVBytesData* const row = obj.bytesData.get();
        const char* column = "";
        try {
            row->BeginLoad();
            obj.DecodeColumns(*row, column);
        } catch (const std::exception& e) {
            std::string place = engine::Format("{0} (column {1}, offset {2})", e.what(), column, row->cursor);
            engine::Log::Error(engine::Format("{0}表 解析出错 {1}", T::tableName, place));
            return false;
        }
        return true;
    }

    // What the table holder keeps: the decoded rows' objects carry none of it, only the
    // empty pointer to it, so that each row is made and dropped without it.
    struct Holder {
        // The row cache; made on first use.
        std::shared_ptr<RowMap> cache;
        // The last new map handed out by GetAll(false), and the empty answer while no table loads.
        std::shared_ptr<const RowMap> lastWalk;
        std::shared_ptr<const RowMap> noRows;
        std::unordered_set<uint64_t> failedKeys;
        bool cacheInFileOrder = true;

        RowMap& Cache() {
            if (!cache) cache = std::make_shared<RowMap>();
            return *cache;
        }
    };
    Holder& State() {
        if (!holder_.state) holder_.state = std::make_unique<Holder>();
        return *holder_.state;
    }
    // A copy of a row (rows are copied as values) is a row: it takes no holder state along.
    struct HolderSlot {
        std::unique_ptr<Holder> state;
        HolderSlot() = default;
        HolderSlot(const HolderSlot&) {}
        HolderSlot& operator=(const HolderSlot&) { return *this; }
        HolderSlot(HolderSlot&&) noexcept = default;
        HolderSlot& operator=(HolderSlot&&) noexcept = default;
    };

    static inline T* ms_instance = nullptr;
    HolderSlot holder_;
};

// Column lists. A table class lists its columns in file order as X(kind, name):
//   INT, FLOAT, STRING    read-only property name() over a private field
//   LIST                  public field `name`, a list of int
//   TRANSLATE             private field pri_name and the property name(), translated on every read
#define CSV_ACCESSOR_INT(n) int32_t n() const { return m_##n; }
#define CSV_ACCESSOR_FLOAT(n) float n() const { return m_##n; }
#define CSV_ACCESSOR_STRING(n) const std::string& n() const { return m_##n; }
#define CSV_ACCESSOR_LIST(n) std::vector<int32_t> n;
#define CSV_ACCESSOR_TRANSLATE(n) std::string n() const { return CSVHelper::GetLanguageValue(pri_##n, tableName); }
#define CSV_ACCESSOR(kind, n) CSV_ACCESSOR_##kind(n)

#define CSV_FIELD_INT(n) int32_t m_##n = 0;
#define CSV_FIELD_FLOAT(n) float m_##n = 0.0f;
#define CSV_FIELD_STRING(n) std::string m_##n;
#define CSV_FIELD_LIST(n)
#define CSV_FIELD_TRANSLATE(n) std::string pri_##n;
#define CSV_FIELD(kind, n) CSV_FIELD_##kind(n)

#define CSV_READ_INT(n) column = #n; m_##n = row.ReadIntValue();
#define CSV_READ_FLOAT(n) column = #n; m_##n = row.ReadToSingle();
#define CSV_READ_STRING(n) column = #n; row.ReadStringInto(m_##n);
#define CSV_READ_LIST(n)                                                               \
    column = #n;                                                                       \
    n.clear();                                                                         \
    if (int32_t count = row.ReadListLength(); count > 0) {                             \
        /* each cell takes a byte at least: a damaged count reserves no more */        \
        n.reserve(std::min<size_t>(static_cast<size_t>(count), row.fieldData.size())); \
        for (int32_t k = 0; k < count; ++k) n.push_back(row.ReadIntValue());           \
    }
#define CSV_READ_TRANSLATE(n) column = "pri_" #n; row.ReadStringInto(pri_##n);
#define CSV_READ(kind, n) CSV_READ_##kind(n)

#define CSV_VISIT_INT(n) visit(#n, CSVColumnText(m_##n));
#define CSV_VISIT_FLOAT(n) visit(#n, CSVColumnText(m_##n));
#define CSV_VISIT_STRING(n) visit(#n, CSVColumnText(m_##n));
#define CSV_VISIT_LIST(n) visit(#n, CSVColumnText(n));
#define CSV_VISIT_TRANSLATE(n) visit("pri_" #n, CSVColumnText(pri_##n));
#define CSV_VISIT(kind, n) CSV_VISIT_##kind(n)

// The members of table class Class for table TABLE, with lookup Get<Word>(id).
#define CSV_TABLE_MEMBERS(Class, Word, TABLE, COLUMNS)                                    \
public:                                                                                    \
    static constexpr const char* tableName = TABLE;                                        \
    static std::shared_ptr<Class> Get##Word(int32_t id) { return Lookup(id); }             \
    COLUMNS(CSV_ACCESSOR)                                                                  \
    /* Each column's name and value as text, in file order. */                            \
    void VisitColumns(const CSVColumnVisitor& visit) const { COLUMNS(CSV_VISIT) }          \
    void DecodeColumns(CSVBytesData& row, const char*& column) { COLUMNS(CSV_READ) }       \
                                                                                           \
private:                                                                                   \
    COLUMNS(CSV_FIELD)                                                                     \
                                                                                           \
public:
