#pragma once
// File-name and byte-order-mark helpers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace KStore {

class StringUtil {
public:
    // UTF-8 text of the bytes; a leading EF BB BF is skipped when more than 3 bytes are given.
    static std::string GetStringWithoutBOM(const std::vector<std::uint8_t>& bytes);
    static std::string GetStringWithoutBOM(std::string_view bytes);
    static std::string GetPrefix(std::string_view name, std::string_view mark);
    static std::string GetSuffix(std::string_view name, std::string_view mark);
    // The number after the first "_" (or the whole name); a name that is no number logs and gives 0.
    static int GetFileID(std::string_view name);
};

}  // namespace KStore
