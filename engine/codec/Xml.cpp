#include "engine/codec/Xml.h"

namespace engine::XmlText {

std::unique_ptr<pugi::xml_document> Parse(std::string_view text, std::string* error) {
    auto doc = std::make_unique<pugi::xml_document>();
    pugi::xml_parse_result r = doc->load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!r) {
        if (error) *error = std::string(r.description()) + " at offset " + std::to_string(r.offset);
        return nullptr;
    }
    return doc;
}

}  // namespace engine::XmlText
