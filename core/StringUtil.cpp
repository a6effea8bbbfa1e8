/*
 * Strips a byte-order mark, splits names at the last occurrence of a mark and reads the number in
 * a file name; the results are copies that do not depend on the input's lifetime.
 */
#include "core/StringUtil.h"

#include "core/TextParse.h"
#include "engine/Log.h"

namespace KStore {

std::string StringUtil::GetStringWithoutBOM(const std::vector<std::uint8_t>& bytes) {
    return GetStringWithoutBOM(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string StringUtil::GetStringWithoutBOM(std::string_view bytes) {
    if (bytes.size() > 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    return std::string(bytes);
}

std::string StringUtil::GetPrefix(std::string_view name, std::string_view mark) {
    std::size_t at = name.rfind(mark);
    // A missing mark, or one at the very start, gives the whole name: with ".", "a.b.c" becomes
    // "a.b" but ".cfg" stays ".cfg".
    if (at == std::string_view::npos || at == 0) return std::string(name);
    return std::string(name.substr(0, at));
}

std::string StringUtil::GetSuffix(std::string_view name, std::string_view mark) {
    std::size_t at = name.rfind(mark);
    if (at == std::string_view::npos || at == 0) return std::string(name);
    // The mark stays in the result: "a.b.c" gives ".c".
    return std::string(name.substr(at));
}

int StringUtil::GetFileID(std::string_view name) {
    std::size_t at = name.find('_');
    // "hero_12" passes on "12"; a name that begins with "_" is passed whole. A returned 0 can be a
    // real number or a failure, and only the log tells them apart.
    std::string_view digits = (at != std::string_view::npos && at > 0) ? name.substr(at + 1) : name;
    auto id = TextParse::Int32(digits);
    if (!id) {
        engine::Log::Error("GetFileID: not a number: " + std::string(name));
        return 0;
    }
    return *id;
}

}  // namespace KStore
