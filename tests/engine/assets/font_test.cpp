/*
 * Checks glyph measurement and text layout. A Font measures either through a FontFace opened from
 * a font file or by fixed fractions of the font size, and a Text component lays out its string
 * with the advances of its Font. The tests first compare the Font's numbers with the face's or
 * with hand-worked ones, then compare Text's line breaks and preferred sizes with what the Font
 * measures. Tests that need an installed font skip when it is absent.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Log.h"
#include "engine/assets/FontFace.h"
#include "engine/assets/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/RuntimeTest.h"

using namespace engine;

namespace {

class FontTest : public engine::testing::RuntimeTest {};

// Needs the system font.
TEST_F(FontTest, DefaultFontMeasuresWithTheSystemFontsMetrics) {
    auto face = FontFace::System();
    if (!face) GTEST_SKIP() << "needs a CJK system font (Debian: fonts-wqy-microhei)";
    auto font = Font::Default();
    // The default font must sit on the very face System() returns, or the comparisons below would
    // set two different fonts against each other.
    ASSERT_EQ(font->face(), face);
    for (char32_t c : std::u32string(U"aW确定 1")) EXPECT_FLOAT_EQ(font->CharacterAdvance(c, 20), face->Advance(c, 20));
    EXPECT_NEAR(font->CharacterAdvance(U'确', 20), 20.0f, 0.5f);  // CJK glyphs are one em wide
    EXPECT_LT(font->CharacterAdvance(U'i', 20), font->CharacterAdvance(U'W', 20));
    EXPECT_FLOAT_EQ(font->LineHeight(20), face->LineHeight(20));
    EXPECT_GT(font->LineHeight(20), 20.0f);
    EXPECT_FLOAT_EQ(font->LineHeight(40), 2 * font->LineHeight(20));  // metrics scale with the size
    EXPECT_TRUE(face->HasGlyph(U'确'));

    // Wrapping and the preferred height follow the real advances.
    auto* text = SceneObject::Create("Label")->AddComponent<Text>();
    auto* rt = text->rectTransform();
    text->SetFontSize(20);
    text->SetText("确定确定确定");
    // The box is four advances plus one unit wide, about 81 at size 20, so four of the six
    // characters fit and two wrap. The spare unit keeps rounding in the summed advances from
    // pushing the fourth character down.
    rt->SetSizeDelta({font->CharacterAdvance(U'确', 20) * 4 + 1, 100});
    EXPECT_FLOAT_EQ(text->preferredHeight(), 2 * font->LineHeight(20));
    auto lines = text->DrawnLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0][0].text, U"确定确定");
}

// A wrapped line never begins with a closing mark: the character before the mark goes down
// with it (the model's quip "来套加蛋的煎饼果子，再加根脆" in its bubble nine characters wide).
TEST_F(FontTest, AWrappedLineNeverStartsWithAClosingMark) {
    auto* text = SceneObject::Create("Bubble")->AddComponent<Text>();
    text->SetFont(std::make_shared<Font>("Fixed", 0.5f, 1.0f, 1.25f));  // every CJK character one em wide
    text->SetFontSize(24);
    // The width is 222: nine characters take 216 and a tenth would need 240, so a break by width
    // alone falls after the ninth.
    text->rectTransform()->SetSizeDelta({24 * 9 + 6, 100});
    struct Case {
        const char* text;
        std::u32string first, second;
    };
    // In the first case the tenth character is a comma, so the ninth goes down with it and eight
    // stay. In the second the tenth is an ordinary character and all nine stay. In the third three
    // marks follow, and the ninth character leads them all down.
    for (const Case& c : {Case{"来套加蛋的煎饼果子，再加根脆", U"来套加蛋的煎饼果", U"子，再加根脆"},
                          Case{"越嗦越香，停不下来的螺蛳粉", U"越嗦越香，停不下来", U"的螺蛳粉"},
                          Case{"一二三四五六七八九。。。", U"一二三四五六七八", U"九。。。"}}) {
        text->SetText(c.text);
        auto lines = text->DrawnLines();
        ASSERT_EQ(lines.size(), 2u) << c.text;
        EXPECT_EQ(lines[0][0].text, c.first) << c.text;
        EXPECT_EQ(lines[1][0].text, c.second) << c.text;
    }
}

// Needs a Latin font with a kerning table (Debian: fonts-dejavu-core).
TEST_F(FontTest, KerningPairsAdjustTheWidth) {
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "needs " << path << " (Debian: fonts-dejavu-core)";
    auto face = FontFace::Open(path);
    ASSERT_NE(face, nullptr);
    ASSERT_TRUE(face->hasKerning());
    Font font("DejaVu", face);
    float kern = font.Kerning(U'A', U'V', 20);
    EXPECT_LT(kern, 0);
    // The width of a string is the sum of its advances plus the kerning of neighbouring pairs, so
    // "AV" comes out narrower than its two letters apart.
    EXPECT_FLOAT_EQ(font.MeasureWidth("AV", 20), font.CharacterAdvance(U'A', 20) + font.CharacterAdvance(U'V', 20) + kern);
    auto* text = SceneObject::Create("Label")->AddComponent<Text>();
    text->SetFont(std::make_shared<Font>("DejaVu", face));
    text->SetFontSize(20);
    text->SetText("AV");
    EXPECT_FLOAT_EQ(text->preferredWidth(), font.MeasureWidth("AV", 20));
}

TEST_F(FontTest, AFileThatIsNoFontIsRefused) {
    LogCapture log;
    auto dir = std::filesystem::temp_directory_path() / "pairtable-font-test";
    std::filesystem::create_directories(dir);
    std::FILE* f = std::fopen((dir / "bad.ttf").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a font", f);
    std::fclose(f);
    EXPECT_EQ(FontFace::Open((dir / "bad.ttf").string()), nullptr);
    EXPECT_EQ(FontFace::Open((dir / "missing.ttf").string()), nullptr);
    // Unreadable content and a missing file are both reported, with one error line for each.
    EXPECT_EQ(log.Lines(LogLevel::Error).size(), 2u);
    std::filesystem::remove_all(dir);

    // Fonts of fixed fractions keep measuring as before.
    Font fixed("Fixed", 0.5f, 1.0f, 1.25f);
    EXPECT_EQ(fixed.face(), nullptr);
    // Two narrow characters at 0.5 em and one wide at 1 em give 10 + 10 + 20 at size 20.
    EXPECT_FLOAT_EQ(fixed.MeasureWidth("ab确", 20), 40.0f);
    EXPECT_FLOAT_EQ(fixed.LineHeight(20), 25.0f);
}

}  // namespace
