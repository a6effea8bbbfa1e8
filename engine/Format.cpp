/*
 * Turns numbers, booleans and text into strings, by a composite pattern or by one format.
 * FormatList cuts a pattern into copied text and items and hands each item's argument to
 * FormatValue, which picks a standard letter format or falls through to Custom. Finite floating
 * values, and integers that need rounding or placing, first become a Decimal. Rounding, scaling by
 * 100 or 1000 and digit placement then work on decimal digits and add no binary error. Nothing is
 * kept between calls.
 */
#include "engine/Format.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/Log.h"

namespace engine {
namespace {

// A number as decimal digits: value = 0.d1 d2 d3 ... x 10^exp, with no leading or
// trailing zeros in `digits` (empty for zero).
struct Decimal {
    // The sign stands apart from the digits and survives rounding to zero, so the writers test
    // IsZero before they print a minus.
    bool negative = false;
    std::string digits;
    // Place of the decimal point, counted from the first digit: 1200 is "12" with exp 4, and 0.05
    // is "5" with exp -1.
    int exp = 0;

    bool IsZero() const { return digits.empty(); }
    // The digit at a position counted from the first digit (0); zeros outside.
    char At(int pos) const {
        // Positions outside the digits are still places of the number: for 1200, At(2) and At(3)
        // give the zeros that Trim removed, and negative positions give the zeros between the
        // point and the first digit of a small fraction.
        return pos >= 0 && pos < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(pos)] : '0';
    }
};

// Restores the form that Decimal promises after digits were built or rounded. A dropped leading
// zero moves the point, so exp falls with it, while trailing zeros carry no place: "00120" with
// exp 5 becomes "12" with exp 3. All zeros, or no digits, become the single form of zero, with exp
// 0.
void Trim(Decimal& d) {
    size_t lead = d.digits.find_first_not_of('0');
    if (lead == std::string::npos) {
        d.digits.clear();
        d.exp = 0;
        return;
    }
    d.digits.erase(0, lead);
    d.exp -= static_cast<int>(lead);
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
}

// The sign comes beside an unsigned magnitude, so the most negative 64-bit integer fits too.
Decimal FromInteger(bool negative, std::uint64_t magnitude) {
    Decimal d;
    d.negative = negative;
    d.digits = std::to_string(magnitude);
    d.exp = static_cast<int>(d.digits.size());
    Trim(d);
    return d;
}

// Shortest digits that read back as the same value; `v` must be finite.
template <typename F>
Decimal FromFloating(F v) {
    // The type F matters: 0.1f must come in as a float to give the single digit "1", since the
    // same value as a double needs many more digits to read back.
    Decimal d;
    d.negative = std::signbit(v);
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    (void)ec;
    std::string_view text(buf, static_cast<size_t>(end - buf));
    if (!text.empty() && text[0] == '-') text.remove_prefix(1);
    // For 10.125 the text is 1.0125e+01: the digits around the point are joined to "10125", and
    // the part after 'e' is read on its own.
    const size_t e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.') d.digits.push_back(c);
    int exponent = 0;
    std::string_view expText = text.substr(e + 1);
    // std::from_chars does not accept a leading plus sign.
    if (!expText.empty() && expText[0] == '+') expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    // Scientific form has one digit before the point and Decimal has none, so 10.125 with exponent
    // 1 gets exp 2.
    d.exp = exponent + 1;
    Trim(d);
    return d;
}

// Keeps `count` digits from the first one, rounding half away from zero.
void RoundAt(Decimal& d, int count) {
    if (d.IsZero() || count >= static_cast<int>(d.digits.size())) return;
    // A negative count means that even the place right below the last kept one holds zero, so the
    // value rounds to zero: 0.0006 to two decimals has exp -3 and count -1.
    if (count < 0) {
        d.digits.clear();
        Trim(d);
        return;
    }
    // A count of 0 is valid: 0.006 to two decimals has exp -2, its first digit 6 rounds up, and
    // the carry below makes "1" with exp -1, which is 0.01.
    const bool up = d.digits[static_cast<size_t>(count)] >= '5';
    d.digits.resize(static_cast<size_t>(count));
    if (up) {
        // Carries through nines towards the front. If all kept digits were nines, a new leading 1
        // moves the point: 9.995 to two decimals goes from "999" to "1000" with exp 2, which is
        // 10.
        int i = count - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') d.digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0) {
            ++d.digits[static_cast<size_t>(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exp;
        }
    }
    Trim(d);
}

// The first exp digits stand before the point, so exp + decimals digits are kept: for 10.125 to
// two decimals that is "1012", and the 5 behind it makes "1013".
void RoundToDecimals(Decimal& d, int decimals) { RoundAt(d, d.exp + decimals); }

// Integer digits of `d` (at least `minDigits`, zero-padded), without sign.
std::string IntegerDigits(const Decimal& d, int minDigits) {
    std::string out;
    // A value below 1 has an exp of 0 or less and yields no integer digits; a minDigits of 1 then
    // supplies the zero before the point.
    const int count = d.IsZero() ? 0 : d.exp;
    for (int i = 0; i < count; ++i) out.push_back(d.At(i));
    if (static_cast<int>(out.size()) < minDigits) out.insert(0, static_cast<size_t>(minDigits) - out.size(), '0');
    return out;
}

// Reads places after the point, with zeros where the digits begin later or end sooner: 0.05 has
// exp -1, so positions -1 and 0 give "05". Round the value first, as digits past count are left
// out.
std::string FractionDigits(const Decimal& d, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out.push_back(d.At(d.exp + i));
    return out;
}

// Expects bare digits without a sign, because commas are set by the distance from the end:
// "1234567" gets them before indexes 1 and 4, where 6 and 3 digits remain.
std::string Group(const std::string& digits) {
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

// Rounds before it looks at the sign, so -0.001 with two decimals has become zero and prints as
// "0.00".
std::string Fixed(Decimal d, int decimals, bool grouped) {
    RoundToDecimals(d, decimals);
    std::string out = d.negative && !d.IsZero() ? "-" : "";
    const std::string whole = IntegerDigits(d, 1);
    out += grouped ? Group(whole) : whole;
    if (decimals > 0) out += "." + FractionDigits(d, decimals);
    return out;
}

// General form with at most `precision` significant digits.
std::string General(Decimal d, int precision) {
    // A precision of 0 keeps all digits, as R needs. Rounding comes before the exponent is taken,
    // since a carry can raise it.
    if (precision > 0) RoundAt(d, precision);
    if (d.IsZero()) return "0";
    std::string out = d.negative ? "-" : "";
    const int e = d.exp - 1;
    const int len = static_cast<int>(d.digits.size());
    const int limit = precision > 0 ? precision : 15;
    if (e >= limit || e < -4) {
        out.push_back(d.digits[0]);
        if (len > 1) out += "." + d.digits.substr(1);
        out += e < 0 ? "E-" : "E+";
        std::string exponent = std::to_string(e < 0 ? -e : e);
        if (exponent.size() < 2) exponent.insert(0, "0");
        return out + exponent;
    }
    out += IntegerDigits(d, 1);
    // 123.45 has five digits and exp 3, so two follow the point. For 0.05 the difference 1 - (-1)
    // also counts the zero after the point.
    if (len > d.exp) out += "." + FractionDigits(d, len - d.exp);
    return out;
}

std::string Hex(const FormatArg& v, int minDigits, bool upper) {
    std::uint64_t bits = v.magnitude();
    if (v.negative()) {
        // The magnitude is the absolute value, so negating it in 64 bits gives the two's
        // complement, and the mask cuts that to the argument's width: -1 in 8 bits gives FF. A
        // shift by 64 would be undefined, so 64-bit values skip the mask.
        bits = 0 - bits;
        if (v.bits() < 64) bits &= (std::uint64_t{1} << v.bits()) - 1;
    }
    const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    do {
        out.insert(out.begin(), alphabet[bits & 0xF]);
        bits >>= 4;
    } while (bits != 0);
    // The signed comparison lets a precision of -1, meaning none was written, pass without
    // padding.
    if (static_cast<int>(out.size()) < minDigits) out.insert(0, static_cast<size_t>(minDigits) - out.size(), '0');
    return out;
}

// ---- custom formats ----

struct Token {
    enum Type { Zero, Hash, Point, Comma, Percent, Literal } type;
    std::string text;
};

// Splits the format once, so that Custom can measure the layout and then write from the same
// tokens. Neighbouring literal pieces merge into one token, and a quoted or escaped 0 or # is
// literal text.
std::vector<Token> Tokenize(std::string_view format) {
    std::vector<Token> tokens;
    auto literal = [&](std::string_view text) {
        if (!tokens.empty() && tokens.back().type == Token::Literal)
            tokens.back().text += text;
        else
            tokens.push_back({Token::Literal, std::string(text)});
    };
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        switch (c) {
            case '0': tokens.push_back({Token::Zero, {}}); break;
            case '#': tokens.push_back({Token::Hash, {}}); break;
            case '.': tokens.push_back({Token::Point, {}}); break;
            case ',': tokens.push_back({Token::Comma, {}}); break;
            case '%': tokens.push_back({Token::Percent, {}}); break;
            case '\\':
                if (i + 1 < format.size()) literal(format.substr(++i, 1));
                break;
            case '\'':
            case '"': {
                size_t close = format.find(c, i + 1);
                // A quote without its partner takes the rest of the format as literal text.
                if (close == std::string_view::npos) close = format.size();
                literal(format.substr(i + 1, close - i - 1));
                i = close;
                break;
            }
            default: literal(format.substr(i, 1)); break;
        }
    }
    return tokens;
}

// Goes over the tokens twice: first to count places and find grouping and scaling, then to write.
// Scaling and rounding must come in between, because the final number of digits decides how they
// spread over the places.
std::string Custom(Decimal d, std::string_view format) {
    std::vector<Token> tokens = Tokenize(format);

    // Layout: digit places before and after the first point, grouping and scaling.
    int intPlaces = 0, fracPlaces = 0, firstIntZero = -1, lastFracZero = -1;
    bool seenPoint = false, grouped = false;
    int pendingCommas = 0, scaleCommas = 0;
    for (const Token& t : tokens) {
        if (t.type == Token::Zero || t.type == Token::Hash) {
            if (!seenPoint) {
                // A comma means grouping only when a later digit place shows that it stood between
                // two, as in "#,##0". Commas still pending at the point, or at the end of a format
                // without one, divide by 1000 each.
                if (pendingCommas > 0 && intPlaces > 0) grouped = true;
                pendingCommas = 0;
                if (t.type == Token::Zero && firstIntZero < 0) firstIntZero = intPlaces;
                ++intPlaces;
            } else {
                if (t.type == Token::Zero) lastFracZero = fracPlaces;
                ++fracPlaces;
            }
        } else if (t.type == Token::Point && !seenPoint) {
            seenPoint = true;
            if (intPlaces > 0) scaleCommas = pendingCommas;
            pendingCommas = 0;
        } else if (t.type == Token::Comma && !seenPoint) {
            ++pendingCommas;
        } else if (t.type == Token::Percent) {
            d.exp += 2;
        }
    }
    if (!seenPoint && intPlaces > 0) scaleCommas = pendingCommas;
    // With "0," the value 1234567 goes from exp 7 to 4 and rounds to 1235.
    if (!d.IsZero()) d.exp -= 3 * scaleCommas;

    RoundToDecimals(d, fracPlaces);
    // Places from the first 0 on must be filled: "#,##0" has four places and its first 0 at index
    // 3, so one digit is the least. With # alone, a value below 1 leaves whole empty.
    const int minInt = firstIntZero < 0 ? 0 : intPlaces - firstIntZero;
    const std::string whole = IntegerDigits(d, minInt);
    std::string fraction = FractionDigits(d, fracPlaces);
    // Zeros are dropped back to the last 0 place: 1.5 with "0.0##" starts as "500" and keeps "5".
    const size_t minFrac = static_cast<size_t>(lastFracZero + 1);
    while (fraction.size() > minFrac && fraction.back() == '0') fraction.pop_back();

    // The sign goes ahead of everything, even of opening literals: -5 with "$0" gives "-$5".
    std::string out = d.negative && !d.IsZero() ? "-" : "";
    const int total = static_cast<int>(whole.size());
    auto emitWhole = [&](int from, int to) {
        for (int j = from; j < to; ++j) {
            if (grouped && j > 0 && (total - j) % 3 == 0) out.push_back(',');
            out.push_back(whole[static_cast<size_t>(j)]);
        }
    };
    int intIndex = 0, fracIndex = 0;
    bool pointDone = false;
    for (const Token& t : tokens) {
        switch (t.type) {
            case Token::Zero:
            case Token::Hash:
                if (!pointDone) {
                    // Lines digits up with places from the right. For 1234 with "00" the first
                    // place has j 2, so it writes the surplus "12" and then 3, and the second
                    // writes 4. A negative j is a # place without a digit and writes nothing.
                    const int j = total - intPlaces + intIndex;
                    if (intIndex == 0 && j > 0) emitWhole(0, j);
                    if (j >= 0) emitWhole(j, j + 1);
                    ++intIndex;
                } else {
                    if (fracIndex < static_cast<int>(fraction.size())) out.push_back(fraction[static_cast<size_t>(fracIndex)]);
                    ++fracIndex;
                }
                break;
            case Token::Point:
                if (pointDone) break;
                // Without a place before the point the integer digits are written here: 12.5 with
                // ".00" gives "12.50".
                if (intPlaces == 0) emitWhole(0, total);
                pointDone = true;
                if (!fraction.empty()) out.push_back('.');
                break;
            case Token::Comma: break;
            case Token::Percent: out.push_back('%'); break;
            case Token::Literal: out += t.text; break;
        }
    }
    return out;
}

// ---- dispatch ----

std::string Plain(const FormatArg& v) {
    switch (v.kind()) {
        case FormatArg::Kind::Integer: return (v.negative() ? "-" : "") + std::to_string(v.magnitude());
        case FormatArg::Kind::Bool: return v.flag() ? "True" : "False";
        case FormatArg::Kind::Text: return std::string(v.text());
        case FormatArg::Kind::Float:
        case FormatArg::Kind::Double: break;
    }
    const double x = v.number();
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";
    // The float was widened to double; casting it back is exact and restores its short digits.
    if (v.kind() == FormatArg::Kind::Float) return General(FromFloating(static_cast<float>(x)), 7);
    return General(FromFloating(x), 15);
}

// Expects a finite number; FormatValue has already answered text, booleans, NaN and the infinities
// through Plain.
Decimal ToDecimal(const FormatArg& v) {
    if (v.kind() == FormatArg::Kind::Integer) return FromInteger(v.negative(), v.magnitude());
    if (v.kind() == FormatArg::Kind::Float) return FromFloating(static_cast<float>(v.number()));
    return FromFloating(v.number());
}

std::string Unusable(const FormatArg& v, std::string_view format) {
    Log::Error("Format: format \"" + std::string(format) + "\" does not apply to the value " + Plain(v));
    return Plain(v);
}

// A standard format: one letter, then an optional precision.
struct Standard {
    char letter;
    std::optional<int> precision;
};

std::optional<Standard> ParseStandard(std::string_view format) {
    // Leaves room for two precision digits, so padding stays below 100 places. Longer formats go
    // to Custom, but a short one such as "K0" counts as standard and is refused by FormatValue;
    // quoting the letter, as in "'K'0", makes it custom.
    if (format.empty() || format.size() > 3) return std::nullopt;
    const char c = format[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return std::nullopt;
    Standard s{c, std::nullopt};
    if (format.size() > 1) {
        int p = 0;
        for (char digit : format.substr(1)) {
            if (digit < '0' || digit > '9') return std::nullopt;
            p = p * 10 + (digit - '0');
        }
        s.precision = p;
    }
    return s;
}

}  // namespace

std::string FormatValue(const FormatArg& v, std::string_view format) {
    if (format.empty() || v.kind() == FormatArg::Kind::Text || v.kind() == FormatArg::Kind::Bool) return Plain(v);
    const bool integer = v.kind() == FormatArg::Kind::Integer;
    if (!integer && !std::isfinite(v.number())) return Plain(v);

    if (auto s = ParseStandard(format)) {
        // -1 marks a missing precision, to tell it from a written 0: F alone gives two decimals,
        // F0 none.
        const int precision = s->precision.value_or(-1);
        switch (s->letter) {
            case 'D':
            case 'd': {
                if (!integer) return Unusable(v, format);
                std::string digits = std::to_string(v.magnitude());
                if (static_cast<int>(digits.size()) < precision)
                    digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
                return (v.negative() ? "-" : "") + digits;
            }
            case 'X':
            case 'x':
                if (!integer) return Unusable(v, format);
                return Hex(v, precision, s->letter == 'X');
            case 'F':
            case 'f': return Fixed(ToDecimal(v), precision < 0 ? 2 : precision, false);
            case 'P':
            case 'p': {
                Decimal d = ToDecimal(v);
                // Moving the point multiplies by 100 exactly: 0.125 goes from exp 0 to 2, and P1
                // prints "12.5%".
                if (!d.IsZero()) d.exp += 2;
                return Fixed(d, precision < 0 ? 2 : precision, true) + "%";
            }
            case 'G':
            case 'g':
                if (precision <= 0) return Plain(v);
                return General(ToDecimal(v), precision);
            case 'R':
            case 'r':
                if (integer) return Plain(v);
                return General(ToDecimal(v), 0);
            default: return Unusable(v, format);
        }
    }
    return Custom(ToDecimal(v), format);
}

// Walks the pattern once. After a fault the walk goes on behind it, except for an unclosed brace,
// which ends it. Argument text is not scanned again, so braces inside it print as they are.
std::string FormatList(std::string_view pattern, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    auto fault = [&](const std::string& what) {
        Log::Error("Format: " + what + " in \"" + std::string(pattern) + "\"");
    };
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '}') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '}') {
                out.push_back('}');
                i += 2;
                continue;
            }
            fault("a single '}'");
            out.push_back('}');
            ++i;
            continue;
        }
        if (c != '{') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        // An item ends at the first closing brace, so a format cannot contain one, even in quotes.
        const size_t close = pattern.find('}', i + 1);
        if (close == std::string_view::npos) {
            fault("an unclosed '{'");
            out.append(pattern.substr(i));
            break;
        }
        const std::string_view item = pattern.substr(i + 1, close - i - 1);
        const std::string_view whole = pattern.substr(i, close - i + 1);
        i = close + 1;

        // index[,alignment][:format]
        size_t p = 0;
        size_t index = 0;
        bool ok = p < item.size() && item[p] >= '0' && item[p] <= '9';
        // The limit keeps the value from overflowing. Digits it leaves over are neither comma nor
        // colon, so the item is reported as malformed; the alignment below works the same way.
        while (ok && p < item.size() && item[p] >= '0' && item[p] <= '9' && index < 1000000)
            index = index * 10 + static_cast<size_t>(item[p++] - '0');
        while (ok && p < item.size() && item[p] == ' ') ++p;
        int alignment = 0;
        if (ok && p < item.size() && item[p] == ',') {
            ++p;
            while (p < item.size() && item[p] == ' ') ++p;
            const bool left = p < item.size() && item[p] == '-';
            if (left) ++p;
            ok = p < item.size() && item[p] >= '0' && item[p] <= '9';
            while (ok && p < item.size() && item[p] >= '0' && item[p] <= '9' && alignment < 100000)
                alignment = alignment * 10 + (item[p++] - '0');
            while (ok && p < item.size() && item[p] == ' ') ++p;
            if (left) alignment = -alignment;
        }
        std::string_view format;
        if (ok && p < item.size()) {
            ok = item[p] == ':';
            format = item.substr(p + 1);
        }
        if (!ok) {
            fault("a malformed item " + std::string(whole));
            out.append(whole);
            continue;
        }
        if (index >= args.size()) {
            fault("no argument for " + std::string(whole) + " (" + std::to_string(args.size()) + " given)");
            out.append(whole);
            continue;
        }
        std::string text = FormatValue(args[index], format);
        // The width is compared with the length in bytes, and text that is already wider is not
        // cut.
        const size_t width = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
        if (text.size() < width) {
            if (alignment > 0)
                text.insert(0, width - text.size(), ' ');
            else
                text.append(width - text.size(), ' ');
        }
        out += text;
    }
    return out;
}

}  // namespace engine
