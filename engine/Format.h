#pragma once
// Composite text formatting, invariant culture:
//     engine::Format("{0}/{1:00}", a, b), engine::FormatValue(x, "#0.0")
//
// Items: "{index[,alignment][:format]}"; "{{" and "}}" stand for single braces; an index
// may repeat and come in any order. Alignment pads with spaces to its width, on the left
// for a positive width and on the right for a negative one.
//
// Arguments: any integer type, float, double, bool ("True"/"False"), char and strings.
// Formats (numbers only; strings and booleans ignore them):
//   (none)      integers in decimal; float with up to 7 and double with up to 15
//               significant digits, in exponent form ("1E+07") from 10^7 / 10^15 up and
//               below 10^-4
//   D[n]        integer, at least n digits ("{0:D3}" of 7 is "007")
//   F[n]        fixed point with n decimals (2 when n is left out)
//   P[n]        times 100 with n decimals (2 when left out), thousands grouped, then "%"
//   X[n] x[n]   integer in hexadecimal, upper or lower case, at least n digits; negative
//               values as the two's complement of the argument's own width
//   G[n]        n significant digits (none: as without a format); R: shortest exact form
//   custom      "0" digit or zero, "#" digit if any, "." decimal point, "," thousands
//               grouping between digit places (or dividing by 1000 right before the
//               point), "%" times 100, '\' escapes one character, '...' and "..." quote
//               literal text; anything else is copied: "0.00", "00", "#0.0", "#,##0"
// Numbers are rounded half away from zero at the last shown digit, on the shortest
// decimal form that reads back as the same float or double (10.125 "0.00" is "10.13").
// A value that rounds to zero is shown without a minus sign. NaN, Infinity, -Infinity.
//
// Faults never throw: a missing argument, a malformed item or a format the argument
// cannot take logs an error; the item's text is kept as written (missing argument,
// malformed item), or the argument is shown without a format.
#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

// One argument of a format call. It refers to the caller's text; use it only inside the
// call that receives it.
class FormatArg {
public:
    enum class Kind { Integer, Float, Double, Bool, Text };

    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    FormatArg(T v) : kind_(Kind::Integer), bits_(static_cast<int>(sizeof(T) * 8)) {
        if constexpr (std::is_signed_v<T>) {
            negative_ = v < 0;
            magnitude_ = negative_ ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        } else {
            magnitude_ = v;
        }
    }
    FormatArg(bool v) : kind_(Kind::Bool), flag_(v) {}
    FormatArg(float v) : kind_(Kind::Float), number_(v) {}
    FormatArg(double v) : kind_(Kind::Double), number_(v) {}
    FormatArg(char v) : kind_(Kind::Text), isChar_(true), char_(v) {}
    FormatArg(const char* v) : kind_(Kind::Text), text_(v ? v : "") {}
    FormatArg(std::string_view v) : kind_(Kind::Text), text_(v) {}
    FormatArg(const std::string& v) : kind_(Kind::Text), text_(v) {}

    Kind kind() const { return kind_; }
    bool negative() const { return negative_; }
    std::uint64_t magnitude() const { return magnitude_; }
    int bits() const { return bits_; }
    double number() const { return number_; }
    bool flag() const { return flag_; }
    std::string_view text() const { return isChar_ ? std::string_view(&char_, 1) : text_; }

private:
    Kind kind_ = Kind::Integer;
    bool negative_ = false;
    std::uint64_t magnitude_ = 0;
    int bits_ = 32;
    double number_ = 0.0;
    bool flag_ = false;
    bool isChar_ = false;
    char char_ = 0;
    std::string_view text_;
};

// One value with one format ("F2", "#0.0", ...; empty for the plain form).
std::string FormatValue(const FormatArg& value, std::string_view format);

// The composite form over an argument list.
std::string FormatList(std::string_view pattern, std::span<const FormatArg> args);

template <typename... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return FormatList(pattern, list);
}

}  // namespace engine
