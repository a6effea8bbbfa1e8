// The trail of a flying effect: its points stay behind on the path the object flew, oldest
// last, and each new showing starts with the tail gathered on the object.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Object.h"
#include "engine/Transform.h"
#include "tests/support/RuntimeTest.h"
#include "ui/UITrail.h"

namespace {

class TrailTest : public engine::testing::RuntimeTest {};

TEST_F(TrailTest, ThePointsFollowThePathBehindTheObjectAndGatherOnEachShowing) {
    engine::SceneObject* star = engine::SceneObject::Create("star");
    auto* trail = star->AddComponent<UITrail>();
    std::vector<engine::Transform*> points;
    for (int i = 0; i < 4; ++i) {
        engine::SceneObject* p = engine::SceneObject::Create("tail", star->transform());
        points.push_back(p->transform());
        trail->points.emplace_back(p->transform());
    }
    Frames(1);
    // Flying right at a steady speed: each point lies further back along the path.
    for (int f = 1; f <= 30; ++f) {
        star->transform()->SetPosition({10.0f * static_cast<float>(f), 0, 0});
        Frames(1);
    }
    const float x = star->transform()->position().x;
    float before = x;
    for (engine::Transform* p : points) {
        EXPECT_LT(p->position().x, before) << "a point is not behind the one before it";
        EXPECT_NEAR(p->position().y, 0, 1e-3f) << "off the path";
        before = p->position().x;
    }
    EXPECT_GT(points.back()->position().x, 0) << "the tail reaches further back than the flight";

    // Shown again somewhere else: the tail starts on the object, not where it last was.
    star->SetActive(false);
    star->transform()->SetPosition({-500, 200, 0});
    star->SetActive(true);
    Frames(1);
    for (engine::Transform* p : points) {
        EXPECT_NEAR(p->position().x, -500, 1e-3f);
        EXPECT_NEAR(p->position().y, 200, 1e-3f);
    }
}

}  // namespace
