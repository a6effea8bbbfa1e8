#pragma once
// Cutting text at a separator.
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// `text` cut at every `sep`, empty pieces kept ("a,,b" gives three pieces, "" one empty
// piece); at most `maxParts` pieces, the rest of the text dropped.
inline std::vector<std::string> Split(std::string_view text, char sep,
                                      std::size_t maxParts = std::numeric_limits<std::size_t>::max()) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (out.size() < maxParts) {
        const std::size_t at = text.find(sep, start);
        out.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

}  // namespace engine
