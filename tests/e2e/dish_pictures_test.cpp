// The pictures of every dish of the skin table, as the booted client loads them: each dish
// and each recipe card draws its own shape in its own colour (no filled squares, no two alike);
// the poor-network notice's icon is a shape too.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ScreenLook.h"
#include "core/AssetLoading.h"
#include "engine/assets/Texture.h"
#include "engine/ui/Graphic.h"
#include "tables/CSVTables.h"

namespace e2e {
namespace {

class DishPicturesTest : public ScreenLookTest {
protected:
    std::shared_ptr<engine::Sprite> Load(const std::string& path, const std::string& suffix) {
        auto got = std::make_shared<std::pair<bool, std::shared_ptr<engine::Sprite>>>();
        KStore::AssetLoading::LoadAssetAsync<engine::Sprite>(
            path, [got](std::shared_ptr<engine::Sprite> s) { *got = {true, std::move(s)}; }, suffix);
        FramesUntil([&] { return got->first; }, 20);
        return got->second;
    }
};

TEST_F(DishPicturesTest, EveryDishAndRecipeDrawsAShapeOfItsOwnColour) {
    auto rows = CSVSkin::GetAllDic(true);
    ASSERT_TRUE(rows && rows->Size() >= 14);
    struct Kind {
        const char* what;
        std::string (*path)(const CSVSkin&);
        const char* suffix;
        bool clearGround;  // a dish lies on nothing; a recipe card is opaque paper
    };
    const Kind kinds[] = {{"dish", [](const CSVSkin& r) { return r.skinImage(); }, ".png", true},
                          {"recipe", [](const CSVSkin& r) { return r.cookBookPath(); }, ".jpg", false}};
    for (const Kind& kind : kinds) {
        std::map<std::string, engine::Color> middles;  // by picture path
        for (const auto& [id, row] : *rows) {
            const std::string path = kind.path(*row);
            auto sprite = Load(path, kind.suffix);
            ASSERT_TRUE(sprite && sprite->GetTexture()) << kind.what << " " << id << " has no picture " << path;
            const engine::Texture2D& tex = *sprite->GetTexture();
            const engine::Color corner = tex.GetPixel(0, 0);
            if (kind.clearGround) {
                EXPECT_LT(corner.a, 0.1f) << path << " is a filled square";
            }
            // The colour most of the picture's middle region is drawn in, apart from its ground.
            std::map<uint32_t, int> counts;
            for (int y = tex.Height() / 4; y < tex.Height() * 3 / 4; y += 2)
                for (int x = tex.Width() / 8; x < tex.Width() * 7 / 8; x += 2) {
                    const engine::Color c = tex.GetPixel(x, y);
                    if (c.a < 0.9f || (!kind.clearGround && !Differs(c, corner))) continue;
                    ++counts[(static_cast<uint32_t>(c.r * 255) << 16) | (static_cast<uint32_t>(c.g * 255) << 8) |
                             static_cast<uint32_t>(c.b * 255)];
                }
            ASSERT_FALSE(counts.empty()) << path << " draws nothing in its middle";
            auto most = counts.begin();
            for (auto it = counts.begin(); it != counts.end(); ++it)
                if (it->second > most->second) most = it;
            const engine::Color drawn{static_cast<float>((most->first >> 16) & 255) / 255,
                                      static_cast<float>((most->first >> 8) & 255) / 255,
                                      static_cast<float>(most->first & 255) / 255, 1};
            for (const auto& [other, c] : middles)
                EXPECT_TRUE(Differs(c, drawn)) << path << " has the colour of " << other;
            middles[path] = drawn;
        }
    }
}

TEST_F(DishPicturesTest, ThePoorNetworkNoticeShowsItsIconAsAShape) {
    UIBase* notice = Open("UIMatchPoorNetwork");
    ASSERT_TRUE(notice);
    engine::Image* icon = nullptr;
    for (engine::Image* i : notice->Root()->GetComponentsInChildren<engine::Image>())
        if (i->sceneObject()->name() == "PoorNetworkImage") icon = i;
    ASSERT_TRUE(icon && icon->sprite() && icon->sprite()->GetTexture());
    const engine::Texture2D& tex = *icon->sprite()->GetTexture();
    EXPECT_LT(tex.GetPixel(0, 0).a, 0.1f) << "a filled square";
    EXPECT_GT(tex.GetPixel(tex.Width() / 2, tex.Height() / 2).a, 0.9f) << "nothing drawn in its middle";
}

}  // namespace
}  // namespace e2e
