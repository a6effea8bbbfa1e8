/*
 * Builds a prefix tree from the two word tables and searches texts in it, both in UTF-16 units.
 * Both searches ask ShortestAt for a match at each start position and differ in the order in which
 * they try the positions. GetBanChar builds the tree when needed, while GetContainSensitiveWord
 * searches the tree as it stands, so Init has to run before it.
 */
#include "player/SensitiveWordManager.h"

#include "core/Utf16.h"
#include "tables/CSVTables.h"

void SensitiveWordManager::Init() {
    // Hold each table's rows while walking them.
    auto one = CSVSensitive_word_one::GetAllDic(true);
    for (const auto& [id, row] : *one) SetHasTableData(row->word());
    auto two = CSVSensitive_word_two::GetAllDic(true);
    for (const auto& [id, row] : *two) SetHasTableData(row->word());
    isInit = true;
}

void SensitiveWordManager::SetHasTableData(const std::string& word) {
    std::u16string units = KStore::Utf16::FromUtf8(word);
    if (units.empty()) return;
    Node* node = &hashTb;
    for (char16_t c : units) {
        auto& child = node->children[c];
        if (!child) child = std::make_unique<Node>();
        node = child.get();
    }
    node->end = true;
}

size_t SensitiveWordManager::ShortestAt(const std::u16string& text, size_t start) const {
    const Node* node = &hashTb;
    for (size_t i = start; i < text.size(); ++i) {
        auto it = node->children.find(text[i]);
        if (it == node->children.end()) return 0;
        node = it->second.get();
        // Stops at the first end mark: with "ab" and "abc" stored, "abcd" gives 2.
        if (node->end) return i - start + 1;
    }
    return 0;
}

std::string SensitiveWordManager::GetContainSensitiveWord(const std::string& content) const {
    std::u16string text = KStore::Utf16::FromUtf8(content);
    for (size_t start = 0; start < text.size(); ++start)
        if (size_t n = ShortestAt(text, start)) return KStore::Utf16::ToUtf8(text.substr(start, n));
    return {};
}

std::string SensitiveWordManager::GetBanChar(const std::string& content) {
    if (!isInit) Init();
    std::u16string text = KStore::Utf16::FromUtf8(content);
    for (size_t i = 0; i < text.size(); ++i)
        if (ShortestAt(text, i) == 1) return KStore::Utf16::ToUtf8(text.substr(i, 1));
    // The test comes before the decrement, so position 0 is still tried and an empty text ends the
    // loop at once.
    for (size_t start = text.size(); start-- > 0;)
        if (size_t n = ShortestAt(text, start)) return KStore::Utf16::ToUtf8(text.substr(start, n));
    return {};
}
