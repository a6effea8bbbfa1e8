#pragma once
// A small XML reader over pugixml.
#include <pugixml.hpp>
#include <memory>
#include <string>
#include <string_view>

namespace engine::XmlText {

// The parsed document, or none on a syntax error (`error` receives the reason and offset).
std::unique_ptr<pugi::xml_document> Parse(std::string_view text, std::string* error = nullptr);

}  // namespace engine::XmlText
