#pragma once
// Flag bits, bounds, parsing and random helpers.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/Math.h"

namespace KStore {

class DataUtil {
public:
    template <typename T>
    static bool IsBit(T state, T flag) {
        return (state & flag) != 0;
    }
    template <typename T>
    static void SetBit(T& state, T flag, bool value) {
        if (value) SetBit(state, flag);
        else ClearBit(state, flag);
    }
    template <typename T>
    static void SetBit(T& state, T flag) {
        state = static_cast<T>(state | flag);
    }
    template <typename T>
    static void ClearBit(T& state, T flag) {
        state = static_cast<T>(state & ~flag);
    }

    static int Max(int a, int b) { return a > b ? a : b; }
    static std::int64_t Max(std::int64_t a, std::int64_t b) { return a > b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static int Max(int a, int b, int c, int d) { return Max(Max(a, b), Max(c, d)); }
    static int Min(int a, int b) { return a < b ? a : b; }
    // Raised to min, then lowered to max.
    template <typename T>
    static T Bound(T value, T min, T max) {
        if (value < min) value = min;
        if (value > max) value = max;
        return value;
    }

    // The engine's random int in [min, max); for max < min an error line and min.
    static int Random(int min, int max);
    // rate's whole part, plus 1 with a chance equal to its fraction.
    static int RandomInt(float rate);

    static float StrToFloat(const std::optional<std::string>& text, float defaultValue);
    static int StrToInt(const std::optional<std::string>& text, int defaultValue);
    // "x,y,z": the parts up to the first comma, up to the second, and the rest (0 for a
    // part that does not parse); fewer than two commas give the zero vector.
    static engine::Vector3 StrToVector3(std::string_view text);
};

}  // namespace KStore

// Human-readable byte sizes: "0B", "1023.00B", "1.50KB", ...
class SizeStringU64 {
public:
    static constexpr const char* valueType[] = {"B", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
    static constexpr int levelLog = 10;
    static std::string ToSizeString(std::uint64_t bytes);
};
