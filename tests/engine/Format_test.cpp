/*
 * Compares Format's output with fixed text for number patterns, standard formats, plain values and
 * composite strings. Format replaces the numbered items of a pattern with its arguments, and
 * FormatValue applies one such format to a single value. Faulty patterns do not throw: they log an
 * error and keep what cannot be filled in, which the tests observe through a log capture.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Format.h"
#include "engine/Log.h"

using engine::Format;

// The patterns treat double, float and integer types differently, so the literal suffixes in the
// table matter: dropping an f or LL would test another case.
TEST(Format, NumberFormats) {
    struct Case {
        std::string got;
        std::string want;
    };
    // Rounding uses the decimal digits a reader sees: 1.005 is stored slightly below that value,
    // yet gives 1.01. A result that rounds to zero loses its minus sign. A comma just before the
    // decimal point divides by 1000, so 12345 becomes 12.345 and prints as 12.3. Hex of a negative
    // number shows the width of its type: eight digits for int, sixteen for int64. Plain doubles
    // keep 15 significant digits, so 0.1 + 0.2 prints 0.3, while R shows all 17. NaN, infinities,
    // booleans and text ignore a number pattern.
    const Case cases[] = {
        // rounding halves away from zero, on the shortest exact form
        {Format("{0:0.00}", 10.125), "10.13"},
        {Format("{0:0.00}", -10.125), "-10.13"},
        {Format("{0:0.00}", 1.005), "1.01"},
        {Format("{0:0.00}", 2.675f), "2.68"},
        {Format("{0:0.0}", 0.05), "0.1"},
        {Format("{0:0.0}", 0.25f), "0.3"},
        {Format("{0:0}", 2.5), "3"},
        {Format("{0:0}", -2.5), "-3"},
        {Format("{0:0.00}", -0.001), "0.00"},
        {Format("{0:0.00}", 999.999), "1000.00"},
        {Format("{0:0.00}", 1234567.891), "1234567.89"},
        {Format("{0:0.00}", 7), "7.00"},
        // digit places
        {Format("{0:00}", 5), "05"},
        {Format("{0:00}", 123), "123"},
        {Format("{0:00}", -5), "-05"},
        {Format("{0:00}", 5.5f), "06"},
        {Format("{0:#0.0}", 0.0), "0.0"},
        {Format("{0:#0.0}", 66.666), "66.7"},
        {Format("{0:#0.0}", 12345.67), "12345.7"},
        {Format("{0:#0.0}", -0.04), "0.0"},
        {Format("{0:#.##}", 0.5), ".5"},
        {Format("{0:0.##}", 1.0), "1"},
        {Format("{0:0.##}", 1.256), "1.26"},
        {Format("{0:#}", 0), ""},
        {Format("{0:#,##0}", 1234567), "1,234,567"},
        {Format("{0:#,##0.00}", -1234.5), "-1,234.50"},
        {Format("{0:0,.0}", 12345), "12.3"},
        {Format("{0:0%}", 0.256), "26%"},
        {Format("{0:0.0'M'}", 1.25), "1.3M"},
        {Format("{0:#00\\:00}", 1234), "12:34"},
        // standard formats
        {Format("{0:P0}", 0.5), "50%"},
        {Format("{0:P0}", 0.055f), "6%"},
        {Format("{0:P0}", 1.0f), "100%"},
        {Format("{0:P0}", -0.125), "-13%"},
        {Format("{0:P1}", 12.3456), "1,234.6%"},
        {Format("{0:P}", 0.5), "50.00%"},
        {Format("{0:F2}", 1.5f), "1.50"},
        {Format("{0:F2}", 1023), "1023.00"},
        {Format("{0:F2}", -1.005), "-1.01"},
        {Format("{0:F0}", 0.5), "1"},
        {Format("{0:F}", 3.14159), "3.14"},
        {Format("{0:D}", 63829384123LL), "63829384123"},
        {Format("{0:D}", -42), "-42"},
        {Format("{0:D5}", 42), "00042"},
        {Format("{0:d}", INT64_MIN), "-9223372036854775808"},
        {Format("{0:x2}", 10), "0a"},
        {Format("{0:x2}", 255), "ff"},
        {Format("{0:x8}", 255), "000000ff"},
        {Format("{0:X8}", 0xDEADBEEFu), "DEADBEEF"},
        {Format("{0:x8}", -1), "ffffffff"},
        {Format("{0:x}", std::int64_t{-1}), "ffffffffffffffff"},
        {Format("{0:x4}", 0x4e2d), "4e2d"},
        {Format("{0:G3}", 1234.5), "1.23E+03"},
        {Format("{0:R}", 0.1 + 0.2), "0.30000000000000004"},
        // plain forms
        {Format("{0}", 16), "16"},
        {Format("{0}", -2147483648), "-2147483648"},
        {Format("{0}", 18446744073709551615ull), "18446744073709551615"},
        {Format("{0}", 1.5f), "1.5"},
        {Format("{0}", 0.1f), "0.1"},
        {Format("{0}", 0.1 + 0.2), "0.3"},
        {Format("{0}", 1.0 / 3.0), "0.333333333333333"},
        {Format("{0}", 1.0f / 3.0f), "0.3333333"},
        {Format("{0}", 100.0), "100"},
        {Format("{0}", 1e15), "1E+15"},
        {Format("{0}", 123456789012345.0), "123456789012345"},
        {Format("{0}", 1e7f), "1E+07"},
        {Format("{0}", 0.0001), "0.0001"},
        {Format("{0}", 0.00001), "1E-05"},
        {Format("{0}", -0.0), "0"},
        {Format("{0}", 2.5e-7f), "2.5E-07"},
        {Format("{0}", NAN), "NaN"},
        {Format("{0:0.00}", -INFINITY), "-Infinity"},
        {Format("{0}", true), "True"},
        {Format("{0:0.00}", false), "False"},
        {Format("{0:0.00}", "text"), "text"},
        {Format("{0}", 'x'), "x"},
    };
    // The strings were already formatted while the table was built, so a failure here is told
    // apart by its expected text, not by its line.
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Format, CompositeItems) {
    EXPECT_EQ(Format("{1}-{0}-{1}", "a", "b"), "b-a-b");
    // Doubled braces stand for single ones and do not open an item, so {{0}} stays text while the
    // {0} after it is filled.
    EXPECT_EQ(Format("{{0}} is {0}", 7), "{0} is 7");
    EXPECT_EQ(Format("}}{{"), "}{");
    EXPECT_EQ(Format("{0}/Version.json?v={1:D}", std::string("http://h"), 29470000LL), "http://h/Version.json?v=29470000");
    EXPECT_EQ(Format("{2}服务器存档 openId = {0} 更新时间为 {1}", "u1", "26/12/27-08:00:00", "[save]"),
              "[save]服务器存档 openId = u1 更新时间为 26/12/27-08:00:00");
    // The number after the comma is a minimum width, positive for right and negative for left
    // alignment. It is applied after formatting: 2.25 becomes 2.3 first and is then padded to six
    // characters.
    EXPECT_EQ(Format("[{0,5}][{0,-5}][{1,6:0.0}]", 42, 2.25), "[   42][42   ][   2.3]");
    EXPECT_EQ(Format("{0}-{1:00}-{2:00} {3:00}:{4:00}:{5:00}", 2026, 1, 2, 3, 4, 5), "2026-01-02 03:04:05");
}

TEST(Format, FaultsLogAndKeepTheText) {
    struct Case {
        // Stored as a function so that Format runs inside the loop, after the capture exists; a
        // ready string would have logged its error too early.
        std::function<std::string()> call;
        std::string want;
    };
    // Damage stays local. A missing argument, bad index or unclosed brace leaves that piece of
    // text as written, while valid items around it are still filled. A format that does not suit
    // the value, such as D for 1.5, falls back to the plain form. An index too long for an integer
    // is treated as a bad one and must not wrap round to a valid argument.
    const Case cases[] = {
        {[] { return Format("{0} and {1}", 1); }, "1 and {1}"},
        {[] { return Format("{3}"); }, "{3}"},
        {[] { return Format("{x}", 1); }, "{x}"},
        {[] { return Format("{0", 1); }, "{0"},
        {[] { return Format("a}b", 1); }, "a}b"},
        {[] { return Format("{0,}", 1); }, "{0,}"},
        {[] { return Format("{0:D}", 1.5); }, "1.5"},
        {[] { return Format("{0:x8}", 2.0f); }, "2"},
        {[] { return Format("{0:Q}", 3); }, "3"},
        {[] { return Format("{99999999999999999999}", 3); }, "{99999999999999999999}"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case makes the count start at zero, so exactly one error per
        // fault is required, neither silence nor repeats.
        engine::LogCapture capture;
        EXPECT_EQ(c.call(), c.want);
        EXPECT_EQ(capture.Lines(engine::LogLevel::Error).size(), 1u) << c.want;
    }
}

TEST(Format, FormatValueTakesOneFormat) {
    // The format is given bare, without braces or index; an empty one means the plain form.
    EXPECT_EQ(engine::FormatValue(1.5f, "F2"), "1.50");
    EXPECT_EQ(engine::FormatValue(66.66f, "#0.0"), "66.7");
    EXPECT_EQ(engine::FormatValue(5, ""), "5");
}
