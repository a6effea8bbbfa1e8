/*
 * Builds small object trees, applies a layer to the root through the UIExt functions and reads the
 * layer of each node. The cases differ in which nodes are passed over or treated apart: subtrees
 * under a tag, objects with a particle system, and layers given by name instead of number.
 */
#include <gtest/gtest.h>

#include "core/LayerDefine.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "tests/support/RuntimeTest.h"
#include "engine/render/ParticleSystem.h"
#include "ui/UIExt.h"

using engine::SceneObject;

class UIExtTest : public engine::testing::RuntimeTest {};

TEST_F(UIExtTest, LayerOfATreeSkippingTaggedSubtrees) {
    SceneObject* root = SceneObject::Create("Screen");
    SceneObject* skill = SceneObject::Create("Skill", root->transform());
    SceneObject* under = SceneObject::Create("Under", skill->transform());
    SceneObject* sibling = SceneObject::Create("Sibling", root->transform());
    // The tag marks the root of a subtree; "Under" has no tag itself and is spared only because
    // its parent is.
    skill->SetTag("SCI");

    // With the last argument true the tagged branch is left out as a whole, so both of its nodes
    // keep layer 0.
    UIExt::SetLayerRecursively(root, KStore::LayerDefine::UI_Depth_MainFront, true);
    EXPECT_EQ(root->layer(), 13);
    EXPECT_EQ(sibling->layer(), 13);
    EXPECT_EQ(skill->layer(), 0);
    EXPECT_EQ(under->layer(), 0);

    // With false the tag has no effect and the new layer reaches the deepest node.
    UIExt::SetLayer(root, KStore::LayerDefine::UI, false);
    EXPECT_EQ(under->layer(), 5);
}

TEST_F(UIExtTest, ParticleObjectsTakeTheParticleLayer) {
    SceneObject* root = SceneObject::Create("Fx");
    SceneObject* burst = SceneObject::Create("Burst", root->transform());
    burst->AddComponent<engine::ParticleSystem>();
    SceneObject* below = SceneObject::Create("Below", burst->transform());
    // The second number is for objects that carry a particle system. It is decided per object and
    // not inherited: "Below" sits under the particles and still gets 13.
    UIExt::SetLayer(root, 13, 15, false);
    EXPECT_EQ(root->layer(), 13);
    EXPECT_EQ(burst->layer(), 15);
    EXPECT_EQ(below->layer(), 13);
}

TEST_F(UIExtTest, LayerByName) {
    SceneObject* root = SceneObject::Create("Screen");
    SceneObject* burst = SceneObject::Create("Burst", root->transform());
    burst->AddComponent<engine::ParticleSystem>();
    // With a single name, particle objects get the same layer as the rest; the separate one
    // applies only when a second name is given.
    UIExt::SetLayer(root, "UI_Depth_MainFront", false);
    EXPECT_EQ(root->layer(), 13);
    EXPECT_EQ(burst->layer(), 13);
    UIExt::SetLayer(root, "UI", "Effect", false);
    EXPECT_EQ(root->layer(), 5);
    EXPECT_EQ(burst->layer(), 15);
    // The root keeps the 5 from the call before, so an unknown name does not reset it to a
    // default.
    UIExt::SetLayer(root, "NoSuchLayer", false);  // logged, nothing changes
    EXPECT_EQ(root->layer(), 5);
}
