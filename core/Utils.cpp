/*
 * Converts version texts to and from integers, and builds asset keys from a prefix, a path and a
 * suffix. Numbers compare sensibly only with others made in the same base.
 */
#include "core/Utils.h"

#include <vector>

#include "core/TextParse.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/assets/AssetLayout.h"

namespace KStore {

std::string Utils::Version() { return engine::Application::version(); }

// Takes the last two decimal digits as single parts and the rest as the first part: 123 gives
// "1.2.3" and 1000 gives "10.0.0".
std::string Utils::GetVersionStr(int v) {
    return std::to_string(v / 100) + "." + std::to_string((v % 100) / 10) + "." + std::to_string(v % 10);
}

std::string Utils::ToAssetPath(std::string_view resourcesPath, std::string_view suffix) {
    std::string s(engine::AssetLayout::kAssetKeyPrefix);
    s += resourcesPath;
    s += suffix;
    return s;
}

int Utils::VersionNumber(std::string_view version, int base) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = version.find('.', start);
        parts.push_back(version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    int result = 0;
    int place = 1;
    // Goes from the last part up, so place starts at 1: "1.2.3" gives 123 in base 10 and 10203 in
    // base 100.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        auto part = TextParse::Int32(*it);
        // One bad part voids the whole version, whatever was summed so far.
        if (!part) {
            engine::Log::Error("erro vesion: " + std::string(version));
            return 0;
        }
        // 32-bit arithmetic that wraps as the game's does.
        result = static_cast<int>(static_cast<unsigned>(result) + static_cast<unsigned>(*part) * static_cast<unsigned>(place));
        place = static_cast<int>(static_cast<unsigned>(place) * static_cast<unsigned>(base));
    }
    return result;
}

}  // namespace KStore
