#pragma once
// A small read-only XML element tree (tag, attributes, ordered children) and the
// attribute-reading helpers over it. "Absent" means: the element or the name is missing,
// or the attribute is missing or empty; then the default is returned.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Math.h"

namespace pugi {
class xml_node;
}

namespace KStore {

using VInt2 = std::array<int, 2>;
using VInt3 = std::array<int, 3>;

struct XMLNode;
using XMLNodePtr = std::shared_ptr<XMLNode>;
using XMLNodeList = std::vector<XMLNodePtr>;

struct XMLNode {
    std::string tag;
    std::vector<std::pair<std::string, std::string>> attributes;  // in document order
    XMLNodeList children;

    const std::string* FindAttribute(std::string_view name) const;
};

class XMLParser {
public:
    // False when the text is not well-formed XML; root is then empty and error says why.
    bool Parse(std::string_view xml);
    XMLNodePtr root;
    std::string error;
};

class XMLTool {
public:
    static std::string ToString(const std::vector<std::uint8_t>& bytes);
    static std::string ToString(std::string_view bytes);
    static XMLNodePtr SelectSingleNode(const XMLNodePtr& root, std::string_view tag);
    static std::optional<std::string> Attribute(const XMLNodePtr& node, std::string_view name);
    static std::string Attribute(const XMLNodePtr& node, std::string_view name, const std::string& str_default);
    static bool HasAttribute(const XMLNodePtr& node, std::string_view name);

    static std::uint8_t GetByteAttribute(const XMLNodePtr& node, std::string_view name, std::uint8_t defaultValue);
    static std::int16_t GetShortAttribute(const XMLNodePtr& node, std::string_view name, std::int16_t defaultValue);
    static int GetIntAttribute(const XMLNodePtr& node, std::string_view name, int defaultValue);
    static std::int64_t GetLongAttribute(const XMLNodePtr& node, std::string_view name, std::int64_t defaultValue);
    static float GetFloatAttribute(const XMLNodePtr& node, std::string_view name, float defaultValue);
    static double GetDoubleAttribute(const XMLNodePtr& node, std::string_view name, double defaultValue);
    static bool GetBoolAttribute(const XMLNodePtr& node, std::string_view name, bool defaultValue);
    static std::string GetStringAttribute(const XMLNodePtr& node, std::string_view name, const std::string& defaultValue);

    static std::uint8_t ParseByte(const std::optional<std::string>& text, std::uint8_t defaultValue);
    static std::int16_t ParseShort(const std::optional<std::string>& text, std::int16_t defaultValue);
    // An integer text gives its value; a decimal fraction gives the value times 100,
    // truncated toward zero ("1.5" gives 150); anything else the default.
    static int ParseInt(const std::optional<std::string>& text, int defaultValue);
    static int ParseObjInt(const std::optional<std::string>& objText, int defaultValue) {
        return ParseInt(objText, defaultValue);
    }
    static std::int64_t ParseLong(const std::optional<std::string>& text, std::int64_t defaultValue);
    static float ParseFloat(const std::optional<std::string>& text, float defaultValue);
    static double ParseDouble(const std::optional<std::string>& text, double defaultValue);
    static bool ParseBool(const std::optional<std::string>& text, bool defaultValue);

    // Comma-separated lists: exactly 2 (3, 4) parts, else the default; a part that does
    // not parse counts as 0.
    static engine::Vector2 GetVector2Attribute(const XMLNodePtr& node, std::string_view name, engine::Vector2 defaultValue);
    static engine::Vector3 GetVector3Attribute(const XMLNodePtr& node, std::string_view name) {
        return GetVector3Attribute(node, name, engine::Vector3::zero());
    }
    static engine::Vector3 GetVector3Attribute(const XMLNodePtr& node, std::string_view name, engine::Vector3 defaultValue);
    static VInt2 GetVInt2Attribute(const XMLNodePtr& node, std::string_view name, VInt2 defaultValue);
    static VInt3 GetVInt3Attribute(const XMLNodePtr& node, std::string_view name, VInt3 defaultValue);
    static engine::Color GetColorAttribute(const XMLNodePtr& node, std::string_view name, engine::Color defaultValue);
    static engine::Vector2 ParseVector2(const std::optional<std::string>& text, engine::Vector2 defaultValue);
    static engine::Vector3 ParseVector3(const std::optional<std::string>& text, engine::Vector3 defaultValue);
    static VInt2 ParseVInt2(const std::optional<std::string>& text, VInt2 defaultValue);
    static VInt3 ParseVInt3(const std::optional<std::string>& text, VInt3 defaultValue);
    static engine::Color ParseColor(const std::optional<std::string>& text, engine::Color defaultValue);

    // Write "x,y" / "x,y,z" / "r,g,b,a" into an attribute of a writable document; nothing
    // is written when the element or the key is missing.
    static pugi::xml_node SetAttributeVector2(pugi::xml_node element, std::string_view key, engine::Vector2 value);
    static pugi::xml_node SetAttributeVector3(pugi::xml_node element, std::string_view key, engine::Vector3 value);
    static pugi::xml_node SetAttributeColor(pugi::xml_node element, std::string_view key, engine::Color value);

    // None when the element is missing or has no children; else its children with that tag.
    static std::optional<XMLNodeList> GetNodeList(const XMLNodePtr& node, std::string_view name);
    static bool ContainsKey(const XMLNodePtr& node, std::string_view key);
};

}  // namespace KStore
