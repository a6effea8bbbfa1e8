#include "engine/codec/Xml.h"

#include <string>

namespace engine::XmlText {

std::unique_ptr<pugi::xml_document> Parse(std::string_view text, std::string* error) {
    auto doc = std::make_unique<pugi::xml_document>();
    pugi::xml_parse_result r = doc->load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!r) {
        if (error) *error = std::string(r.description()) + " at offset " + std::to_string(r.offset);
        return nullptr;
    }
    // Walked without recursion: down to the first child, else on to the next sibling of
    // the nearest level that has one. `depth` counts the elements above the node.
    int depth = 0;
    for (pugi::xml_node n = doc->first_child(); n;) {
        if (n.type() == pugi::node_element && depth >= kMaxDepth) {
            if (error) *error = "elements nested deeper than " + std::to_string(kMaxDepth) + " levels";
            return nullptr;
        }
        if (n.first_child()) {
            n = n.first_child();
            ++depth;
            continue;
        }
        while (n && !n.next_sibling()) {
            n = n.parent();
            --depth;
        }
        if (n) n = n.next_sibling();
    }
    return doc;
}

}  // namespace engine::XmlText
