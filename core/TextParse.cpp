/*
 * Turns text into integers, floating-point numbers and booleans, and answers nullopt when the text
 * is not wholly a value of the asked type. Outer white space is cut first, then parsing must reach
 * the last remaining character. Int32 goes through Int64 and Float through Double, each adding a
 * range check before the cast.
 */
#include "core/TextParse.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace KStore::TextParse {

// The result is a view into the caller's buffer and is valid no longer than that buffer; text of
// nothing but white space gives an empty view.
std::string_view Trim(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<std::int64_t> Int64(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    // The sign is taken off here because from_chars reads none into an unsigned type; a second
    // sign, as in "+-5", therefore fails below.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    constexpr std::uint64_t maxPositive = std::numeric_limits<std::int64_t>::max();
    if (negative) {
        if (magnitude > maxPositive + 1) return std::nullopt;
        // The magnitude 9223372036854775808 with a minus is the lowest int64. It has no positive
        // int64 counterpart to negate, so it is returned directly.
        return magnitude == maxPositive + 1 ? std::numeric_limits<std::int64_t>::min()
                                            : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > maxPositive) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

std::optional<int> Int32(std::string_view text) {
    auto v = Int64(text);
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*v);
}

std::optional<double> Double(std::string_view text) {
    text = Trim(text);
    if (text.empty()) return std::nullopt;
    for (char c : text) {
        // Only decimal notation: no hexadecimal floats, no "nan"/"inf" spellings of the C library.
        if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E')) return std::nullopt;
    }
    std::string copy(text);
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(copy.c_str(), &end);
    // "1e" stops after the 1 and "." stops at the start, so both fall short of the end and fail.
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    // Overflow to infinity fails; a value too small for a double, such as 1e-400, is accepted as
    // whatever strtod returned.
    if (errno == ERANGE && std::isinf(v)) return std::nullopt;
    return v;
}

std::optional<float> Float(std::string_view text) {
    auto v = Double(text);
    if (!v || std::fabs(*v) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(*v);
}

std::optional<bool> Bool(std::string_view text) {
    text = Trim(text);
    // Folds a alone, so b has to be given in lower case.
    auto equalsIgnoreCase = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            char x = a[i];
            if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
            if (x != b[i]) return false;
        }
        return true;
    };
    if (equalsIgnoreCase(text, "true")) return true;
    if (equalsIgnoreCase(text, "false")) return false;
    return std::nullopt;
}

}  // namespace KStore::TextParse
