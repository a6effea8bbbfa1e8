#pragma once
// A small XML reader over pugixml.
#include <pugixml.hpp>
#include <memory>
#include <string>
#include <string_view>

namespace engine::XmlText {

// Elements nested deeper than this are refused; the settings files nest a handful of
// levels, and code that walks a tree recursively must not run out of stack.
inline constexpr int kMaxDepth = 256;

// The parsed document, or none on a syntax error (`error` receives the reason and offset)
// or elements nested deeper than kMaxDepth.
std::unique_ptr<pugi::xml_document> Parse(std::string_view text, std::string* error = nullptr);

}  // namespace engine::XmlText
