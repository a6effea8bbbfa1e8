// Every text of every template and scene stands out from what it is drawn on: the panels
// of the objects above it, laid over one another as they draw, and under them all the
// table of the match (the HUD and the popups are drawn over it). A text with an outline
// draws its own edge and is left out. The measure is the luminance contrast ratio of the
// text as drawn against its backdrop (Contrast.h).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Contrast.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Rgba = std::array<double, 4>;

const fs::path kContent = fs::path(PAIRTABLE_SOURCE_DIR) / "content";
constexpr double kLeastRatio = e2e::kLeastContrast;

Json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str(), nullptr, false);
}

// "#RRGGBB[AA]" or [r, g, b(, a)]; white (a graphic's own default) when absent.
Rgba ColourOf(const Json& v) {
    Rgba c{1, 1, 1, 1};
    if (v.is_array()) {
        for (size_t i = 0; i < v.size() && i < 4; ++i) c[i] = v[i].get<double>();
    } else if (v.is_string()) {
        const std::string s = v.get<std::string>();
        for (size_t i = 0; i < 4 && 1 + 2 * i + 1 < s.size(); ++i) c[i] = std::stoi(s.substr(1 + 2 * i, 2), nullptr, 16) / 255.0;
    }
    return c;
}

Rgba Over(const Rgba& top, const Rgba& under) {
    const double a = top[3];
    return {top[0] * a + under[0] * (1 - a), top[1] * a + under[1] * (1 - a), top[2] * a + under[2] * (1 - a), 1};
}

double Ratio(const Rgba& a, const Rgba& b) {
    return e2e::ContrastRatio(e2e::Luminance(a[0], a[1], a[2]), e2e::Luminance(b[0], b[1], b[2]));
}

class Contrast {
public:
    Contrast() : sprites_(ReadJson(kContent / "sprites.json")) {
        // The table as the match's light draws its top face (about seven tenths lit).
        const Json table = ReadJson(kContent / "res/Match/Materials/table.mat");
        Rgba c = ColourOf(table.value("color", Json()));
        table_ = {c[0] * 0.7, c[1] * 0.7, c[2] * 0.7, 1};
    }

    void Look(const Json& object, const std::string& path, Rgba backdrop) {
        if (!object.is_object()) return;
        const std::string here = path + "/" + object.value("name", std::string("?"));
        const Json& components = object.value("components", Json::array());
        bool outlined = false;
        for (const Json& c : components) outlined = outlined || c.value("type", std::string()) == "Outline";
        backdrop = DrawImages(object, backdrop);
        for (const Json& c : components) {
            if (c.value("type", std::string()) != "Text" || outlined) continue;
            const Rgba text = Over(ColourOf(c.value("fields", Json::object()).value("color", Json())), backdrop);
            ++texts;
            const double ratio = Ratio(text, backdrop);
            if (ratio < kLeastRatio) {
                std::ostringstream line;
                line << here << ": " << ratio;
                faint.push_back(line.str());
            }
        }
        // A child that covers the whole of its parent (stretched to it, or a full screen) is
        // drawn under the children after it: its panel is their backdrop too.
        Rgba under = backdrop;
        for (const Json& child : object.value("children", Json::array())) {
            Look(child, here, under);
            if (CoversParent(child)) under = DrawImages(child, under);
        }
    }

    // The backdrop with the object's own enabled images drawn over it (each tint times its
    // placeholder colour).
    Rgba DrawImages(const Json& object, Rgba backdrop) const {
        for (const Json& c : object.value("components", Json::array())) {
            const std::string type = c.value("type", std::string());
            const Json& fields = c.value("fields", Json::object());
            if ((type != "Image" && type != "RawImage") || !fields.value("enabled", true)) continue;
            Rgba tint = ColourOf(fields.value("color", Json()));
            const std::string sprite = fields.value("sprite", std::string());
            if (sprites_.contains(sprite) && sprites_[sprite].contains("color")) {
                const Rgba base = ColourOf(sprites_[sprite]["color"]);
                for (int i = 0; i < 4; ++i) tint[i] *= base[i];
            }
            backdrop = Over(tint, backdrop);
        }
        return backdrop;
    }

    static bool CoversParent(const Json& object) {
        if (!object.value("active", true)) return false;
        const Json& t = object.value("transform", Json::object()).value("fields", Json::object());
        const Json& lo = t.value("anchorMin", Json());
        const Json& hi = t.value("anchorMax", Json());
        if (lo == Json::array({0, 0}) && hi == Json::array({1, 1})) return true;
        const Json& size = t.value("sizeDelta", Json());
        return size.is_array() && size.size() == 2 && size[0].get<double>() >= 720 && size[1].get<double>() >= 1280;
    }

    void LookAtFile(const fs::path& file) {
        const Json doc = ReadJson(file);
        ASSERT_FALSE(doc.is_discarded()) << file;
        const std::string name = fs::relative(file, kContent).string();
        if (doc.contains("objects"))
            for (const Json& o : doc["objects"]) Look(o, name, table_);
        else
            Look(doc, name, table_);
    }

    int texts = 0;
    std::vector<std::string> faint;

private:
    Json sprites_;
    Rgba table_{};
};

TEST(TemplateContrast, EveryTextOfEveryTemplateAndSceneStandsOutFromItsBackdrop) {
    Contrast contrast;
    for (const auto& e : fs::recursive_directory_iterator(kContent / "templates"))
        if (e.path().extension() == ".json") contrast.LookAtFile(e.path());
    for (const auto& e : fs::directory_iterator(kContent / "scenes"))
        if (e.path().extension() == ".json") contrast.LookAtFile(e.path());
    EXPECT_GT(contrast.texts, 300);
    std::string list;
    for (const auto& f : contrast.faint) list += "\n  " + f;
    EXPECT_TRUE(contrast.faint.empty()) << contrast.faint.size() << " texts hard to read:" << list;
}

// The measure itself: the dialog text that once drew white on its white panel fails, a
// dark one passes, and a panel's transparency lets the table through.
TEST(TemplateContrast, TheMeasureSeesWhiteOnWhiteAndLooksThroughClearPanels) {
    Contrast contrast;
    const Json dialog = Json::parse(R"({"name": "Dialog", "components": [{"type": "Image"}], "children": [
        {"name": "Title", "components": [{"type": "Text", "fields": {"text": "提示"}}]},
        {"name": "Tip", "components": [{"type": "Text", "fields": {"text": "网络", "color": "#333333FF"}}]}]})");
    const Json clear = Json::parse(R"({"name": "Clear", "components": [{"type": "Image", "fields": {"color": "#FFFFFF00"}}],
        "children": [{"name": "OverTable", "components": [{"type": "Text", "fields": {"color": "#FFFFFFFF"}}]}]})");
    contrast.Look(dialog, "test", {0.4, 0.3, 0.2, 1});
    contrast.Look(clear, "test", {0.4, 0.3, 0.2, 1});
    EXPECT_EQ(contrast.texts, 3);
    ASSERT_EQ(contrast.faint.size(), 1u);
    EXPECT_EQ(contrast.faint[0].rfind("test/Dialog/Title: ", 0), 0u);
}

}  // namespace
