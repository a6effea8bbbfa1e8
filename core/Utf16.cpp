/*
 * Converts between the encodings by way of code points, splitting those above U+FFFF into
 * surrogate pairs and joining the pairs again.
 */
#include "core/Utf16.h"

#include "engine/codec/Utf8.h"

namespace KStore::Utf16 {

std::u16string FromUtf8(std::string_view s) {
    std::u16string out;
    for (char32_t cp : engine::Utf8::Decode(s)) {
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 here: the upper ten bits give 0xD83D and the lower ten 0xDE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string ToUtf8(std::u16string_view u) {
    std::u32string points;
    points.reserve(u.size());
    for (std::size_t i = 0; i < u.size(); ++i) {
        char32_t cp = u[i];
        // The length test comes before u[i + 1] is read, so a high surrogate at the end counts as
        // lone.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        points += cp;
    }
    return engine::Utf8::Encode(points);
}

}  // namespace KStore::Utf16
