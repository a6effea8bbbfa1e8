/*
 * Checks the picture and font assets: pixels through a PNG round trip, sprites made from single
 * pictures and from atlases, and text widths from a font description. The small PNG built here
 * serves both as decoder input and as the picture behind the sprites. Assets are loaded from the
 * package folder and from a bundle, where a sprite and a direct load must hand out the same
 * texture object.
 */
#include <gtest/gtest.h>

#include "AssetFixture.h"
#include "engine/Log.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Texture.h"

using namespace engine;

using TextureTest = AssetFixture;

namespace {
// Pixel (0, 1) is left unset on purpose, so the round trip also covers a fully transparent pixel.
Bytes TwoByTwoPng() {
    Texture2D t(2, 2);
    t.SetPixel(0, 0, Color::red());    // bottom left
    t.SetPixel(1, 1, Color::blue());   // top right
    t.SetPixel(1, 0, Color(0, 1, 0, 0.5f));
    return t.EncodeToPng();
}
}  // namespace

TEST_F(TextureTest, PngRoundTripKeepsPixelsBottomRowFirst) {
    auto tex = Texture2D::DecodePng("t", TwoByTwoPng());
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->Width(), 2);
    EXPECT_EQ(tex->GetPixel(0, 0), Color::red());
    EXPECT_EQ(tex->GetPixel(1, 1), Color::blue());
    // Half alpha may be rounded when it is encoded, hence the tolerance, while the full and zero
    // channels above compare exactly.
    EXPECT_NEAR(tex->GetPixel(1, 0).a, 0.5f, 0.01f);
    auto pixels = tex->GetPixels();
    ASSERT_EQ(pixels.size(), 4u);
    EXPECT_EQ(pixels[0], Color::red());   // index = column + row * width
    EXPECT_EQ(pixels[3], Color::blue());
    // Index 2 is column 0 of row 1 in a picture two wide, the pixel that was never set.
    EXPECT_EQ(pixels[2], Color::clear());

    std::vector<Color> fill(4, Color::white());
    EXPECT_TRUE(tex->SetPixels(fill));
    // Three colours cannot fill four pixels, so the call is refused and the white fill stays, as
    // the read of (1, 1) below shows.
    EXPECT_FALSE(tex->SetPixels(std::vector<Color>(3)));
    tex->Apply();
    EXPECT_EQ(tex->ApplyCount(), 1);
    EXPECT_EQ(tex->GetPixel(1, 1), Color::white());

    EXPECT_FALSE(Texture2D::DecodePng("bad", ToBytes("not a picture")));
    LogCapture log;
    tex->SetReadable(false);
    // Reading an unreadable texture gives the clear colour and a log line instead of a failure the
    // caller must catch.
    EXPECT_EQ(tex->GetPixel(0, 0), Color::clear());
    EXPECT_TRUE(log.HasSubstring("is not readable"));
    EXPECT_EQ(Texture2D(3, 1).GetPixel(2, 0), Color::clear()) << "a new texture starts clear";
}

TEST_F(TextureTest, PicturesAndAtlasesYieldSprites) {
    WriteFile("UI/Icons/star.png", TwoByTwoPng());
    auto sprite = Resources::Load<Sprite>("UI/Icons/star");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->Name(), "star");
    EXPECT_EQ(sprite->GetRect(), Rect(0, 0, 2, 2));
    // 1.0 is the middle of a sprite two pixels wide.
    EXPECT_EQ(sprite->Pivot().x, 1.0f);
    EXPECT_EQ(sprite->PixelsPerUnit(), 100.0f);
    EXPECT_EQ(sprite->GetTexture(), Resources::Load<Texture2D>("UI/Icons/star")) << "the sprite shares the texture";
    // Without a requested type the path yields the texture, although a sprite exists under the
    // same path.
    EXPECT_TRUE(std::dynamic_pointer_cast<Texture2D>(Resources::Load("UI/Icons/star")));

    auto atlasJson = R"({"texture":"sheet.png","sprites":[
        {"name":"a","rect":[0,0,1,2],"pivot":[0,0]},
        {"name":"b","rect":[1,0,1,2],"pixelsPerUnit":50}]})";
    // The atlas names its sheet relative to its own folder, so "sheet.png" resolves to
    // Atlas/sheet.png. The broken atlas names a texture the bundle does not hold and must fail to
    // load.
    auto file = WriteBundle("ui.abk", {{"Atlas/sheet.png", ToString(TwoByTwoPng())}, {"Atlas/icons.spriteatlas", atlasJson},
                                        {"Atlas/broken.spriteatlas", R"({"texture":"none.png","sprites":[]})"}});
    auto bundle = AssetBundle::LoadFromFile(file);
    auto atlas = bundle->LoadAsset<SpriteAtlas>("Atlas/icons.spriteatlas");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->SpriteCount(), 2);
    EXPECT_EQ(atlas->GetSprite("b")->GetRect(), Rect(1, 0, 1, 2));
    EXPECT_EQ(atlas->GetSprite("b")->PixelsPerUnit(), 50.0f);
    EXPECT_EQ(atlas->GetSprite("a")->Pivot().y, 0.0f);
    EXPECT_FALSE(atlas->GetSprite("c"));
    EXPECT_EQ(atlas->GetSprite("a")->GetTexture(), bundle->LoadAsset<Texture2D>("Atlas/sheet.png"));
    EXPECT_FALSE(bundle->LoadAsset<SpriteAtlas>("Atlas/broken.spriteatlas"));
    // Every sprite of the bundle: the picture's own one and the atlas's two.
    EXPECT_EQ(bundle->LoadAllAssets<Sprite>().size(), 3u);
}

TEST_F(TextureTest, FontMeasuresNarrowAndWideCharacters) {
    WriteFile("Fonts/main.font", R"({"narrowAdvance":0.5,"wideAdvance":1,"lineSpacing":1.25})");
    auto font = Resources::Load<Font>("Fonts/main");
    ASSERT_TRUE(font);
    // Two narrow characters take 2 * 0.5 * 20 = 20 and two wide ones 2 * 1 * 20 = 40.
    EXPECT_FLOAT_EQ(font->MeasureWidth("ab", 20), 20.0f);
    EXPECT_FLOAT_EQ(font->MeasureWidth("金币", 20), 40.0f);
    EXPECT_FLOAT_EQ(font->LineHeight(20), 25.0f);
    // Only the order is compared, so the check does not depend on the exact metrics of the default
    // font.
    EXPECT_LT(Font::Default()->MeasureWidth("abc", 10), Font::Default()->MeasureWidth("abcd", 10));
}
