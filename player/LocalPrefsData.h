#pragma once
// An in-memory preference table of integer, float and text values by text key, living as
// long as the process and never stored; and typed items that bind one key of it (integers,
// texts, bit sets over one or several integers, single bits, bit ranges, position maps and
// keyed item maps). The bit arithmetic is IntFlag's.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "player/IntFlag.h"

class LocalPrefsData : public KStore::Singleton<LocalPrefsData> {
public:
    // A missing key is first added with 0.
    int GetprefsInt(const std::string& _key);
    // The default when missing; nothing is added.
    int GetprefsInt(const std::string& _key, int _defaultValue) const;
    void SetprefsInt(const std::string& _key, int _value) { prefsIntData[_key] = _value; }
    float GetprefsFloat(const std::string& _key);
    void SetprefsFloat(const std::string& _key, float _value) { prefsFloatData[_key] = _value; }
    // A missing key is first added with "0".
    std::string GetprefsString(const std::string& _key);
    void SetprefsString(const std::string& _key, const std::string& _value) { prefsStringData[_key] = _value; }
    bool HasStringKey(const std::string& _key) const { return prefsStringData.count(_key) > 0; }
    void DelStringKey(const std::string& _key) { prefsStringData.erase(_key); }
    void ClearData();

    std::map<std::string, int> prefsIntData;
    std::map<std::string, float> prefsFloatData;
    std::map<std::string, std::string> prefsStringData;

private:
    friend class KStore::Singleton<LocalPrefsData>;
    LocalPrefsData() = default;
};

namespace LocalPrefsDataHelper {

class ISaveDictItem {
public:
    virtual ~ISaveDictItem() = default;
    virtual const std::string& Key() const = 0;
    virtual void SetKey(std::string key) = 0;
    virtual void Clear() = 0;
};

template <typename T>
class SaveItem : public ISaveDictItem {
public:
    SaveItem() = default;
    explicit SaveItem(std::string k) : key(std::move(k)) {}
    const std::string& Key() const override { return key; }
    void SetKey(std::string k) override { key = std::move(k); }
    virtual void Save(T value) = 0;
    virtual T Load() = 0;

protected:
    std::string key;
};

class SaveItemInt : public SaveItem<int> {
public:
    using SaveItem::SaveItem;
    void Save(int value) override { LocalPrefsData::Instance().SetprefsInt(key, value); }
    int Load() override { return LocalPrefsData::Instance().GetprefsInt(key, 0); }
    void Add(int value) { Save(value + Load()); }
    void Clear() override { Save(0); }
};

class SaveItemString : public SaveItem<std::string> {
public:
    using SaveItem::SaveItem;
    void Save(std::string value) override { LocalPrefsData::Instance().SetprefsString(key, value); }
    std::string Load() override {
        auto& prefs = LocalPrefsData::Instance();
        return prefs.HasStringKey(key) ? prefs.GetprefsString(key) : std::string();
    }
    bool HasValue() const { return LocalPrefsData::Instance().HasStringKey(key); }
    void Clear() override { Save(""); }
    void Delete() { LocalPrefsData::Instance().DelStringKey(key); }
};

class SaveItemTime : public SaveItemString {
public:
    using SaveItemString::SaveItemString;
};

// 32 bits kept in one integer entry. The integer is read once; each change is written back.
class SaveItemIntFlag : public SaveItemInt {
public:
    using SaveItemInt::SaveItemInt;
    void LoadFlag();
    void SaveFlag();
    KStore::IntFlag& Flags() {
        LoadFlag();
        return *flags;
    }
    void Set(int pos);
    void Clr(int pos);
    bool Check(int pos);
    void Clear() override;
    int Count1();
    int RangeValue(int begin, int end);
    int RangeValueAdd(int begin, int end, int value);
    int RangeValueAddLoop(int begin, int end, int value);
    int RangeValueSet(int begin, int end, int value);
    void RangeValueClr(int begin, int end);
    // Upper-case hexadecimal without prefix or leading zeros (255 gives "FF").
    std::string ToString();

private:
    std::optional<KStore::IntFlag> flags;
};

// A bit set larger than 32 positions over several integer entries: position p lives in
// item p / 32 at item position p % 32 (item position 0 is the item's top bit).
class SaveItemIntFlagGroup {
public:
    SaveItemIntFlagGroup(int posMaxNum, std::string keyFormater);
    static int SecIndex(int pos) { return pos / 32; }
    static int SecPos(int pos) { return pos % 32; }
    std::string MakeSaveNameByIndex(int index) const;
    // Positions outside 0 .. items x 32 - 1 have no item: Set does nothing, Check is false.
    void Set(int pos);
    bool Check(int pos);
    int Count1();
    int MaxSize() const { return maxSize; }
    void SetMaxSize(int v) { maxSize = v; }
    const std::vector<std::unique_ptr<SaveItemIntFlag>>& Items() const { return flags; }

    int secSize = KStore::IntFlag::MaxPos;

private:
    SaveItemIntFlag* ItemFor(int pos);
    std::vector<std::unique_ptr<SaveItemIntFlag>> flags;
    std::string keyFormater;
    int maxSize = 0;
};

class SaveItemIntPos {
public:
    SaveItemIntPos(SaveItemIntFlag* saveFlag, int position) : flags(saveFlag), pos(position) {}
    void Set() { flags->Set(pos); }
    void Clear() { flags->Clr(pos); }
    bool Check() { return flags->Check(pos); }

private:
    SaveItemIntFlag* flags;
    int pos;
};

class SaveItemIntRange {
public:
    SaveItemIntRange(SaveItemIntFlag* saveFlag, int beginPos, int endPos) : flags(saveFlag), begin(beginPos), end(endPos) {}
    int MaxValue() const { return static_cast<int>(KStore::IntFlag::RangeMaxValue(begin, end)); }
    int Load() { return flags->RangeValue(begin, end); }
    int Add(int v) { return flags->RangeValueAdd(begin, end, v); }
    int AddLoop(int v) { return flags->RangeValueAddLoop(begin, end, v); }
    int Set(int v) { return flags->RangeValueSet(begin, end, v); }
    void Clear() { flags->RangeValueClr(begin, end); }

private:
    SaveItemIntFlag* flags;
    int begin;
    int end;
};

// The single bits of a position range of one flag item, addressed from 1.
class SaveItemPosDict {
public:
    SaveItemPosDict(SaveItemIntFlag* flag, int begin, int end) : flags(flag), range(begin, end) {}
    int MaxPos() const { return range.MaxPos(); }
    SaveItemIntPos& operator[](int key);
    int Count1() { return flags->Flags().Count1(range.Begin(), range.End()); }

private:
    std::map<int, SaveItemIntPos> dict;
    SaveItemIntFlag* flags;
    KStore::RangePos range;
};

// Items made on demand per key, each bound to the text key keyMaker gives.
template <typename TKey, typename TItem>
class SaveItemDict {
public:
    explicit SaveItemDict(std::function<std::string(const TKey&)> maker) : keyMaker(std::move(maker)) {}
    TItem& operator[](const TKey& key) {
        auto it = dict.find(key);
        if (it == dict.end()) {
            it = dict.emplace(key, TItem()).first;
            it->second.SetKey(keyMaker(key));
        }
        return it->second;
    }
    void Clear() {
        for (auto& [k, item] : dict) item.Clear();
    }

private:
    std::map<TKey, TItem> dict;
    std::function<std::string(const TKey&)> keyMaker;
};

}  // namespace LocalPrefsDataHelper
