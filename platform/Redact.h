#pragma once
// Log redaction: login tokens, mobile numbers and keys never reach a log line.
//   RedactJsonText: a JSON text with the values of sensitive keys replaced by "***"
//     (keys named token, sdkLoginKey, mobile, phone, or ending in key or secret, any
//     letter case); text that is not JSON goes through RedactText.
//   RedactText: free text with signed login tokens ("v1.<openId>.<ms>.<mac>") cut to
//     "v1.<openId>.***" and mobile numbers (11 digits starting with 1) masked.
#include <string>
#include <string_view>

namespace platform {

std::string RedactText(std::string_view text);
std::string RedactJsonText(std::string_view text);
// A single sensitive value for a log line: "***" when not empty, else empty.
std::string RedactValue(std::string_view value);

}  // namespace platform
