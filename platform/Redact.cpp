#include "platform/Redact.h"

#include <algorithm>
#include <cctype>

#include "engine/codec/Json.h"

namespace platform {
namespace {

bool EndsWith(const std::string& s, std::string_view end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool IsSensitiveKey(std::string key) {
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    return key == "token" || key == "sdkloginkey" || key == "mobile" || key == "phone" || EndsWith(key, "key") ||
           EndsWith(key, "secret");
}

template <typename J>
void RedactNode(J& node, int depth) {
    if (depth > 64) return;
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (IsSensitiveKey(it.key()) && (it->is_string() || it->is_number())) {
                if (!(it->is_string() && it->template get_ref<const std::string&>().empty())) *it = "***";
            } else if (it->is_string()) {
                // A nested JSON text (9007 results) or free text.
                const std::string& s = it->template get_ref<const std::string&>();
                *it = (!s.empty() && (s.front() == '{' || s.front() == '[')) ? RedactJsonText(s) : RedactText(s);
            } else {
                RedactNode(*it, depth + 1);
            }
        }
    } else if (node.is_array()) {
        for (auto& e : node) RedactNode(e, depth + 1);
    }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f'); }

}  // namespace

std::string RedactText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // A signed token: v1.<id>.<digits>.<hex>
        if (text.compare(i, 3, "v1.") == 0 && (i == 0 || !IsIdChar(text[i - 1]))) {
            size_t j = i + 3;
            while (j < text.size() && IsIdChar(text[j]) && text[j] != '.') ++j;
            size_t idEnd = j;
            if (j < text.size() && text[j] == '.' && idEnd > i + 3) {
                size_t k = j + 1;
                while (k < text.size() && IsDigit(text[k])) ++k;
                if (k > j + 1 && k < text.size() && text[k] == '.') {
                    size_t m = k + 1;
                    while (m < text.size() && IsHex(text[m])) ++m;
                    if (m > k + 1) {
                        out.append(text.substr(i, idEnd - i));
                        out.append(".***");
                        i = m;
                        continue;
                    }
                }
            }
        }
        // A mobile number: exactly 11 digits starting with 1, not inside a longer number.
        if (text[i] == '1' && (i == 0 || !IsDigit(text[i - 1]))) {
            size_t j = i;
            while (j < text.size() && IsDigit(text[j])) ++j;
            if (j - i == 11) {
                out.append(text.substr(i, 3));
                out.append("********");
                i = j;
                continue;
            }
            out.append(text.substr(i, j - i));
            i = j;
            continue;
        }
        out.push_back(text[i]);
        ++i;
    }
    return out;
}

std::string RedactJsonText(std::string_view text) {
    auto parsed = engine::JsonText::ParseOrdered(text);
    if (!parsed || !(parsed->is_object() || parsed->is_array())) return RedactText(text);
    RedactNode(*parsed, 0);
    return engine::JsonText::Write(*parsed);
}

std::string RedactValue(std::string_view value) { return value.empty() ? std::string() : std::string("***"); }

}  // namespace platform
