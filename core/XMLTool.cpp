/*
 * Reads XML into a tree of shared nodes and turns attribute texts into typed values. XMLParser
 * copies the parsed pugi document into XMLNode objects, which then stand on their own. The typed
 * getters share one path: Present filters out missing or empty attributes, a Parse function
 * converts the text, and the caller's default replaces an unusable value. The setters go the other
 * way and write comma-joined components straight into pugi elements.
 */
#include "core/XMLTool.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Format.h"
#include "engine/codec/Xml.h"

#include "core/StringUtil.h"
#include "core/TextParse.h"
#include "engine/Log.h"

namespace KStore {
namespace {

// Recurses through element children only, so text and comments between them are not kept. Names
// and values are copied into strings, which lets the pugi document go away afterwards.
XMLNodePtr Convert(const pugi::xml_node& n) {
    auto node = std::make_shared<XMLNode>();
    node->tag = n.name();
    for (auto a : n.attributes()) node->attributes.emplace_back(a.name(), a.value());
    for (auto c : n.children())
        if (c.type() == pugi::node_element) node->children.push_back(Convert(c));
    return node;
}

// The attribute text when present and not empty.
std::optional<std::string> Present(const XMLNodePtr& node, std::string_view name) {
    // Treats an empty attribute as missing, so getters return their default instead of parsing an
    // empty text.
    auto text = XMLTool::Attribute(node, name);
    if (!text || text->empty()) return std::nullopt;
    return text;
}

// Absent text and a failed parse both end in the default, so callers cannot tell them apart.
template <typename T, typename Parse>
T ParsedOr(const std::optional<std::string>& text, Parse parse, T defaultValue) {
    if (!text) return defaultValue;
    return parse(*text).value_or(defaultValue);
}

template <typename T>
T ParseRanged(const std::optional<std::string>& text, T defaultValue) {
    if (!text) return defaultValue;
    // Parsed at 64 bits so that the range is checked before narrowing: "300" read as a byte gives
    // the default, not the wrapped 44.
    auto v = TextParse::Int64(*text);
    if (!v || *v < std::numeric_limits<T>::min() || *v > std::numeric_limits<T>::max()) return defaultValue;
    return static_cast<T>(*v);
}

// The parts of a comma-separated list when there are exactly n, each parsed with `parse`
// (0 for a part that does not parse).
template <std::size_t N, typename T, typename Parse>
std::optional<std::array<T, N>> Parts(const std::optional<std::string>& text, Parse parse) {
    if (!text) return std::nullopt;
    std::array<T, N> out{};
    std::size_t count = 0, start = 0;
    for (;;) {
        std::size_t comma = text->find(',', start);
        std::string part = text->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Parts beyond N are counted but not stored, which keeps the write inside the array and
        // still reveals a list that is too long: "1,2,3" for N = 2 counts 3 and gives nothing.
        if (count < N) out[count] = parse(part).value_or(T{});
        ++count;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (count != N) return std::nullopt;
    return out;
}

std::string FloatText(float v) { return engine::FormatValue(v, ""); }

pugi::xml_node SetJoined(pugi::xml_node element, std::string_view key, std::initializer_list<float> values) {
    if (!element || key.empty()) return element;
    std::string text;
    for (float v : values) {
        if (!text.empty()) text += ',';
        text += FloatText(v);
    }
    // pugi expects null-terminated names, which a string_view does not promise, hence the copy.
    std::string name(key);
    pugi::xml_attribute a = element.attribute(name.c_str());
    // An existing attribute is overwritten rather than joined by a second one of the same name.
    if (!a) a = element.append_attribute(name.c_str());
    a.set_value(text.c_str());
    return element;
}

}  // namespace

// Returns a pointer into the node's own list, valid only while those attributes are unchanged.
// With duplicate names the first wins.
const std::string* XMLNode::FindAttribute(std::string_view name) const {
    for (const auto& [key, value] : attributes)
        if (key == name) return &value;
    return nullptr;
}

bool XMLParser::Parse(std::string_view xml) {
    // The earlier result is cleared first, so after a failed parse root is null rather than left
    // from the previous text.
    root.reset();
    error.clear();
    auto doc = engine::XmlText::Parse(xml, &error);
    if (!doc) return false;
    pugi::xml_node element = doc->document_element();
    if (!element) {
        error = "no root element";
        return false;
    }
    root = Convert(element);
    return true;
}

std::string XMLTool::ToString(const std::vector<std::uint8_t>& bytes) { return StringUtil::GetStringWithoutBOM(bytes); }
std::string XMLTool::ToString(std::string_view bytes) { return StringUtil::GetStringWithoutBOM(bytes); }

// Looks at direct children only and returns the first match in document order.
XMLNodePtr XMLTool::SelectSingleNode(const XMLNodePtr& root, std::string_view tag) {
    if (!root) return nullptr;
    for (const auto& c : root->children)
        if (c && c->tag == tag) return c;
    return nullptr;
}

// Keeps a present but empty attribute, returned as an empty string, apart from a missing one,
// returned as nullopt.
std::optional<std::string> XMLTool::Attribute(const XMLNodePtr& node, std::string_view name) {
    if (!node) return std::nullopt;
    const std::string* v = node->FindAttribute(name);
    if (!v) return std::nullopt;
    return *v;
}

// The default replaces only a missing attribute; an empty one comes back empty, whereas
// GetStringAttribute would give the default.
std::string XMLTool::Attribute(const XMLNodePtr& node, std::string_view name, const std::string& str_default) {
    auto v = Attribute(node, name);
    return v ? *v : str_default;
}

// False for an attribute that exists but is empty.
bool XMLTool::HasAttribute(const XMLNodePtr& node, std::string_view name) { return Present(node, name).has_value(); }

std::uint8_t XMLTool::GetByteAttribute(const XMLNodePtr& node, std::string_view name, std::uint8_t d) {
    return ParseByte(Present(node, name), d);
}
std::int16_t XMLTool::GetShortAttribute(const XMLNodePtr& node, std::string_view name, std::int16_t d) {
    return ParseShort(Present(node, name), d);
}
int XMLTool::GetIntAttribute(const XMLNodePtr& node, std::string_view name, int d) { return ParseInt(Present(node, name), d); }
std::int64_t XMLTool::GetLongAttribute(const XMLNodePtr& node, std::string_view name, std::int64_t d) {
    return ParseLong(Present(node, name), d);
}
float XMLTool::GetFloatAttribute(const XMLNodePtr& node, std::string_view name, float d) {
    return ParseFloat(Present(node, name), d);
}
double XMLTool::GetDoubleAttribute(const XMLNodePtr& node, std::string_view name, double d) {
    return ParseDouble(Present(node, name), d);
}
bool XMLTool::GetBoolAttribute(const XMLNodePtr& node, std::string_view name, bool d) {
    return ParseBool(Present(node, name), d);
}
std::string XMLTool::GetStringAttribute(const XMLNodePtr& node, std::string_view name, const std::string& d) {
    auto v = Present(node, name);
    return v ? *v : d;
}

// The type of the default selects the accepted range: 0 to 255 here, -32768 to 32767 for
// ParseShort.
std::uint8_t XMLTool::ParseByte(const std::optional<std::string>& text, std::uint8_t d) { return ParseRanged(text, d); }
std::int16_t XMLTool::ParseShort(const std::optional<std::string>& text, std::int16_t d) { return ParseRanged(text, d); }
std::int64_t XMLTool::ParseLong(const std::optional<std::string>& text, std::int64_t d) {
    return ParsedOr(text, TextParse::Int64, d);
}

// A text that parses as a 32-bit integer is returned as it is; otherwise it is read as a decimal
// and returned in hundredths, so "7" gives 7 but "1.15" gives 115.
int XMLTool::ParseInt(const std::optional<std::string>& text, int d) {
    if (!text) return d;
    if (auto v = TextParse::Int32(*text)) return *v;
    auto f = TextParse::Double(*text);
    if (!f) return d;
    // In binary 1.15 * 100 falls just below 115 and would truncate to 114. The tiny step away from
    // zero, taken with the value's sign, brings it to 115, and "-1.15" to -115.
    double scaled = *f * 100.0;
    // Decimal texts such as "1.15" are not exact in binary: allow for the last bits.
    double truncated = std::trunc(scaled + std::copysign(1e-9 * std::max(1.0, std::fabs(scaled)), scaled));
    // Written as a negated range test so that NaN, which fails both comparisons, also yields the
    // default; casting such a value to int would be undefined.
    if (!(truncated >= std::numeric_limits<int>::min() && truncated <= std::numeric_limits<int>::max())) return d;
    return static_cast<int>(truncated);
}

float XMLTool::ParseFloat(const std::optional<std::string>& text, float d) { return ParsedOr(text, TextParse::Float, d); }
double XMLTool::ParseDouble(const std::optional<std::string>& text, double d) {
    return ParsedOr(text, TextParse::Double, d);
}
bool XMLTool::ParseBool(const std::optional<std::string>& text, bool d) { return ParsedOr(text, TextParse::Bool, d); }

// The default is used whole when the number of parts is not exactly two; it never fills in a
// single component.
engine::Vector2 XMLTool::ParseVector2(const std::optional<std::string>& text, engine::Vector2 d) {
    auto p = Parts<2, float>(text, TextParse::Float);
    return p ? engine::Vector2((*p)[0], (*p)[1]) : d;
}
engine::Vector3 XMLTool::ParseVector3(const std::optional<std::string>& text, engine::Vector3 d) {
    auto p = Parts<3, float>(text, TextParse::Float);
    return p ? engine::Vector3((*p)[0], (*p)[1], (*p)[2]) : d;
}
VInt2 XMLTool::ParseVInt2(const std::optional<std::string>& text, VInt2 d) {
    return Parts<2, int>(text, TextParse::Int32).value_or(d);
}
VInt3 XMLTool::ParseVInt3(const std::optional<std::string>& text, VInt3 d) {
    return Parts<3, int>(text, TextParse::Int32).value_or(d);
}
// Needs all four components: "1,0,0" gives the default rather than a colour with an assumed alpha.
engine::Color XMLTool::ParseColor(const std::optional<std::string>& text, engine::Color d) {
    auto p = Parts<4, float>(text, TextParse::Float);
    return p ? engine::Color((*p)[0], (*p)[1], (*p)[2], (*p)[3]) : d;
}
engine::Vector2 XMLTool::GetVector2Attribute(const XMLNodePtr& node, std::string_view name, engine::Vector2 d) {
    return ParseVector2(Present(node, name), d);
}
engine::Vector3 XMLTool::GetVector3Attribute(const XMLNodePtr& node, std::string_view name, engine::Vector3 d) {
    return ParseVector3(Present(node, name), d);
}
VInt2 XMLTool::GetVInt2Attribute(const XMLNodePtr& node, std::string_view name, VInt2 d) {
    return ParseVInt2(Present(node, name), d);
}
VInt3 XMLTool::GetVInt3Attribute(const XMLNodePtr& node, std::string_view name, VInt3 d) {
    return ParseVInt3(Present(node, name), d);
}
engine::Color XMLTool::GetColorAttribute(const XMLNodePtr& node, std::string_view name, engine::Color d) {
    return ParseColor(Present(node, name), d);
}

// Components are written in the order ParseVector2 reads them, so the two must change together.
pugi::xml_node XMLTool::SetAttributeVector2(pugi::xml_node element, std::string_view key, engine::Vector2 v) {
    return SetJoined(element, key, {v.x, v.y});
}
pugi::xml_node XMLTool::SetAttributeVector3(pugi::xml_node element, std::string_view key, engine::Vector3 v) {
    return SetJoined(element, key, {v.x, v.y, v.z});
}
// Alpha is always written, since ParseColor rejects a list of three.
pugi::xml_node XMLTool::SetAttributeColor(pugi::xml_node element, std::string_view key, engine::Color v) {
    return SetJoined(element, key, {v.r, v.g, v.b, v.a});
}

// Nullopt means a null node or one without children; an empty list means there are children, but
// none with this tag.
std::optional<XMLNodeList> XMLTool::GetNodeList(const XMLNodePtr& node, std::string_view name) {
    if (!node || node->children.empty()) return std::nullopt;
    XMLNodeList list;
    for (const auto& c : node->children)
        if (c && c->tag == name) list.push_back(c);
    return list;
}

// Matches an attribute name or the tag of a direct child. An empty attribute counts here, unlike
// in HasAttribute.
bool XMLTool::ContainsKey(const XMLNodePtr& node, std::string_view key) {
    if (!node) return false;
    if (node->FindAttribute(key)) return true;
    return SelectSingleNode(node, key) != nullptr;
}

}  // namespace KStore
