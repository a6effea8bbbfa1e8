#pragma once
// Tells whether a text (a nickname, say) contains a word of the two sensitive-word tables
// and which one. The words are kept in a tree of 16-bit text units, built on first use.
#include <map>
#include <memory>
#include <string>

#include "core/Singleton.h"

class SensitiveWordManager : public KStore::Singleton<SensitiveWordManager> {
public:
    // Adds every word of table one, then of table two.
    void Init();
    void SetHasTableData(const std::string& word);
    // The first word found scanning from the left: the shortest word at the leftmost position
    // where any word begins; empty when none.
    std::string GetContainSensitiveWord(const std::string& content) const;
    // The leftmost one-character word, else the shortest word at the rightmost position where
    // any word begins; empty when the text holds none. Builds the tree on first use.
    std::string GetBanChar(const std::string& text);
    bool HaveBanChar(const std::string& text) { return !GetBanChar(text).empty(); }

    bool isInit = false;

private:
    friend class KStore::Singleton<SensitiveWordManager>;
    SensitiveWordManager() = default;

    struct Node {
        std::map<char16_t, std::unique_ptr<Node>> children;
        bool end = false;
    };
    // Length (in units) of the shortest word starting at `start`, or 0.
    size_t ShortestAt(const std::u16string& text, size_t start) const;

    Node hashTb;
};
