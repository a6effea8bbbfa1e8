/*
 * Keeps preference values in maps and builds bit sets on the integer ones. A flag item loads its
 * integer once, works on that cached copy and writes it back after each change; a group spreads
 * more positions over several such items. Because of the cache, writing the same key directly or
 * clearing the table does not reach an item already loaded.
 */
#include "player/LocalPrefsData.h"

#include <cstdio>

int LocalPrefsData::GetprefsInt(const std::string& _key) { return prefsIntData.try_emplace(_key, 0).first->second; }

int LocalPrefsData::GetprefsInt(const std::string& _key, int _defaultValue) const {
    auto it = prefsIntData.find(_key);
    return it == prefsIntData.end() ? _defaultValue : it->second;
}

float LocalPrefsData::GetprefsFloat(const std::string& _key) {
    return prefsFloatData.try_emplace(_key, 0.0f).first->second;
}

// The filler is the text "0", so SaveItemString::Load checks HasStringKey first to give an empty
// text for a missing key.
std::string LocalPrefsData::GetprefsString(const std::string& _key) {
    return prefsStringData.try_emplace(_key, "0").first->second;
}

void LocalPrefsData::ClearData() {
    prefsIntData.clear();
    prefsFloatData.clear();
    prefsStringData.clear();
}

namespace LocalPrefsDataHelper {

// Only the first call reads the table. A SetKey after it does not reload the bits.
void SaveItemIntFlag::LoadFlag() {
    if (!flags) flags.emplace(Load());
}

void SaveItemIntFlag::SaveFlag() {
    // Makes sure `flags` holds a value before it is dereferenced, even when nothing was loaded
    // yet.
    LoadFlag();
    Save(flags->Value());
}

void SaveItemIntFlag::Set(int pos) {
    LoadFlag();
    flags->Set(pos);
    SaveFlag();
}

void SaveItemIntFlag::Clr(int pos) {
    LoadFlag();
    flags->Clr(pos);
    SaveFlag();
}

bool SaveItemIntFlag::Check(int pos) {
    LoadFlag();
    return flags->Check(pos);
}

void SaveItemIntFlag::Clear() {
    LoadFlag();
    flags->ClrAll();
    SaveFlag();
}

int SaveItemIntFlag::Count1() {
    LoadFlag();
    return flags->Count1();
}

int SaveItemIntFlag::RangeValue(int begin, int end) {
    LoadFlag();
    return flags->RangeValue(begin, end);
}

int SaveItemIntFlag::RangeValueAdd(int begin, int end, int value) {
    LoadFlag();
    int n = flags->RangeValueAdd(begin, end, value);
    SaveFlag();
    return n;
}

int SaveItemIntFlag::RangeValueAddLoop(int begin, int end, int value) {
    LoadFlag();
    int n = flags->RangeValueAddLoop(begin, end, value);
    SaveFlag();
    return n;
}

int SaveItemIntFlag::RangeValueSet(int begin, int end, int value) {
    LoadFlag();
    int n = flags->RangeValueSet(begin, end, value);
    SaveFlag();
    return n;
}

void SaveItemIntFlag::RangeValueClr(int begin, int end) {
    LoadFlag();
    flags->RangeClr(begin, end);
    SaveFlag();
}

std::string SaveItemIntFlag::ToString() {
    LoadFlag();
    char text[16];
    // The cast prints the top bit as a digit, not a sign: -1 gives FFFFFFFF, eight characters that
    // fit the buffer.
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(flags->Value()));
    return text;
}

SaveItemIntFlagGroup::SaveItemIntFlagGroup(int posMaxNum, std::string formater) : keyFormater(std::move(formater)) {
    // Rounds up to whole items: 70 positions give 2 plus 1 for the remainder of 6; 64 give exactly
    // 2.
    int count = posMaxNum / 32 + (posMaxNum % 32 > 0 ? 1 : 0);
    for (int i = 0; i < count; ++i) flags.push_back(std::make_unique<SaveItemIntFlag>(MakeSaveNameByIndex(i)));
    maxSize = posMaxNum;
}

std::string SaveItemIntFlagGroup::MakeSaveNameByIndex(int index) const {
    std::string out = keyFormater;
    const std::string mark = "{0}";
    std::string number = std::to_string(index);
    // The search resumes behind the inserted number, and every mark is replaced: "a{0}b{0}" with 2
    // gives "a2b2".
    for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + number.size()))
        out.replace(at, mark.size(), number);
    return out;
}

SaveItemIntFlag* SaveItemIntFlagGroup::ItemFor(int pos) {
    // Needed before the division: -5 / 32 is 0 and would select the first item.
    if (pos < 0) return nullptr;
    size_t index = static_cast<size_t>(SecIndex(pos));
    return index < flags.size() ? flags[index].get() : nullptr;
}

void SaveItemIntFlagGroup::Set(int pos) {
    if (SaveItemIntFlag* item = ItemFor(pos)) item->Set(SecPos(pos));
}

bool SaveItemIntFlagGroup::Check(int pos) {
    SaveItemIntFlag* item = ItemFor(pos);
    return item && item->Check(SecPos(pos));
}

int SaveItemIntFlagGroup::Count1() {
    int n = 0;
    for (auto& item : flags) n += item->Count1();
    return n;
}

SaveItemIntPos& SaveItemPosDict::operator[](int key) {
    int pos = range.MapPos(key);
    auto it = dict.find(pos);
    // Each handle is made once; std::map keeps references valid when more are added.
    if (it == dict.end()) it = dict.emplace(pos, SaveItemIntPos(flags, pos)).first;
    return it->second;
}

}  // namespace LocalPrefsDataHelper
