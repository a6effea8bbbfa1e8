/*
 * Draws random integers, parses text to numbers with a fallback, and prints byte counts with a
 * unit.
 */
#include "core/DataUtil.h"

#include <cmath>

#include "core/TextParse.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Random.h"

namespace KStore {

int DataUtil::Random(int min, int max) {
    if (max < min) {
        engine::Log::Error("");
        return min;
    }
    return engine::Random::Range(min, max);
}

// The random float lies between 0 and 1, so for rate 2.3 the sum runs from 2.3 to 3.3 and the cast
// gives 3 in about 30% of calls, otherwise 2.
int DataUtil::RandomInt(float rate) { return static_cast<int>(engine::Random::Range(0.0f, 1.0f) + rate); }

// Absent, empty and unparsable text all end in defaultValue.
float DataUtil::StrToFloat(const std::optional<std::string>& text, float defaultValue) {
    if (!text || text->empty()) return defaultValue;
    return TextParse::Float(*text).value_or(defaultValue);
}

int DataUtil::StrToInt(const std::optional<std::string>& text, int defaultValue) {
    if (!text || text->empty()) return defaultValue;
    return TextParse::Int32(*text).value_or(defaultValue);
}

engine::Vector3 DataUtil::StrToVector3(std::string_view text) {
    std::size_t first = text.find(',');
    if (first == std::string_view::npos) return engine::Vector3::zero();
    std::size_t second = text.find(',', first + 1);
    if (second == std::string_view::npos) return engine::Vector3::zero();
    auto part = [](std::string_view p) { return StrToFloat(std::string(p), 0); };
    return {part(text.substr(0, first)), part(text.substr(first + 1, second - first - 1)), part(text.substr(second + 1))};
}

}  // namespace KStore

std::string SizeStringU64::ToSizeString(std::uint64_t bytes) {
    int n = 0;
    // n counts 10-bit steps: 1536 shifts to 1, then 0, so n is 2, the value is divided by 1024
    // once and prints as 1.50KB. 64 bits need at most seven steps, so the unit index stays in
    // range.
    for (std::uint64_t v = bytes; v != 0 && n < 9; v >>= levelLog) ++n;
    if (n == 0) return "0B";
    float value = static_cast<float>(std::ldexp(static_cast<double>(bytes), -levelLog * (n - 1)));
    return engine::FormatValue(value, "F2") + valueType[n - 1];
}
