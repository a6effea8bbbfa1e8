// The toast panel of the packaged "UI_Tips" moves by its animator's triggers: "Show" fades
// and scales it in, "Hide" fades it out before the toast ends.
#include <gtest/gtest.h>

#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "tests/support/RuntimeTest.h"
#include "ui/MessageManager.h"
#include "ui/NoticeScreens.h"

namespace {

class TipsClipTest : public engine::testing::RuntimeTest {};

TEST_F(TipsClipTest, ShowFadesAndScalesThePanelInAndHideFadesItOut) {
    MessageManager::Instance()->AddTips("hello");
    Frames(1);
    UITips* tips = UITips::Instance();
    ASSERT_TRUE(tips && tips->IsActive());
    engine::SceneObject* panel = tips->binds()->panel_tips.get();
    auto* fade = panel->GetComponent<engine::CanvasGroup>();
    ASSERT_NE(fade, nullptr);
    struct Moment {
        int frames;  // run before looking
        float alphaMin, alphaMax, scaleMin, scaleMax;
    };
    const Moment moments[] = {
        {1, 0, 0.25f, 0.55f, 0.7f},     // just shown: faint and small
        {15, 1, 1, 1, 1},               // 0.34 s: in full
        {80, 1, 1, 1, 1},               // 1.94 s: still
        {12, 0.3f, 0.7f, 0.9f, 0.99f},  // 2.18 s: half way out
    };
    for (const auto& m : moments) {
        Frames(m.frames);
        SCOPED_TRACE(m.frames);
        EXPECT_GE(fade->alpha(), m.alphaMin - 1e-3f);
        EXPECT_LE(fade->alpha(), m.alphaMax + 1e-3f);
        EXPECT_GE(panel->transform()->localScale().x, m.scaleMin - 1e-3f);
        EXPECT_LE(panel->transform()->localScale().x, m.scaleMax + 1e-3f);
    }
}

}  // namespace
