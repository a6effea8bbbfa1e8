// The object sets of the modes: every model a complete table object with a look of its own.
#include <map>
#include <set>

#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderBackend.h"
#include "MatchFixture.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/Transform.h"
#include "tables/CSVTables.h"
#include "match/HighlightEffect.h"
#include "engine/Format.h"
#include "engine/render/Camera.h"

namespace matchtest {
namespace {

// Primitives, colours and placement of an object and its parts, as one text.
std::string Look(const engine::SceneObject* o) {
    // Two models count as different when a mesh name, a material name or a local scale rounded to
    // two decimals differs in any part. The order of the parts counts too, since the entries are
    // joined as the renderers are listed.
    std::string look;
    for (auto* r : o->GetComponentsInChildren<engine::MeshRenderer>(true)) {
        auto* filter = r->GetComponent<engine::MeshFilter>();
        auto m = r->sharedMaterial();
        auto t = r->transform();
        // One entry per renderer: a mesh "Cube" with material "Red" at scale (1, 0.5, 1) gives
        // "Cube:Red:1.00,0.50,1.00;". A missing mesh or material leaves its name empty instead of
        // failing here.
        look += engine::Format("{0}:{1}:{2:0.00},{3:0.00},{4:0.00};", filter && filter->sharedMesh() ? filter->sharedMesh()->Name() : "",
                               m ? m->Name() : "", t->localScale().x, t->localScale().y, t->localScale().z);
    }
    return look;
}

TEST_F(MatchTest, EveryObjectSetHoldsCompleteTableObjectsWithTheirOwnLooks) {
    // Template name with its first and last object id, both inclusive: 11001 to 11030 stands for
    // 30 objects.
    const std::pair<const char*, std::pair<int, int>> sets[] = {{"CommonObj", {11001, 11030}},
                                                                {"FruitsObj", {12001, 12010}},
                                                                {"ShoesObj", {14001, 14010}},
                                                                {"LipstickObj", {15001, 15010}},
                                                                {"WFoodObj", {16001, 16010}}};
    // Declared outside the loop, so a look must be unique across all five sets, while the ids
    // below are collected anew for each set.
    std::set<std::string> looks;
    for (const auto& [name, range] : sets) {
        SCOPED_TRACE(name);
        auto objects = ObjectSet(name);
        ASSERT_EQ(static_cast<int>(objects.size()), range.second - range.first + 1);
        std::set<int> ids;
        for (const auto& o : objects) {
            ASSERT_TRUE(o);
            SCOPED_TRACE(o->name());
            auto* so = o->GetComponent<SelectObject>();
            ASSERT_NE(so, nullptr);
            // Together with the count of distinct ids after the loop this proves that each id of
            // the range is used exactly once: 10 objects, 10 different ids, none outside the 10
            // allowed.
            EXPECT_TRUE(so->objectId >= range.first && so->objectId <= range.second);
            EXPECT_TRUE(CSVModel::GetModel(so->objectId));
            ids.insert(so->objectId);
            EXPECT_NE(o->GetComponent<DragObject>(), nullptr);
            EXPECT_NE(o->GetComponent<engine::RigidBody>(), nullptr);
            // One collider in the whole hierarchy and, by the next check, one on the root: the
            // root's collider is the only one, so switching it to a trigger affects the entire
            // object.
            EXPECT_EQ(o->GetComponentsInChildren<engine::Collider>(true).size(), 1u);
            EXPECT_NE(o->GetComponent<engine::Collider>(), nullptr);
            auto* filter = o->GetComponent<engine::MeshFilter>();
            ASSERT_TRUE(filter && filter->sharedMesh());
            auto* renderer = o->GetComponent<engine::MeshRenderer>();
            ASSERT_TRUE(renderer && renderer->sharedMaterial());
            EXPECT_TRUE(renderer->sharedMaterial()->mainTexture());
            auto* trail = o->GetComponent<engine::TrailRenderer>();
            ASSERT_NE(trail, nullptr);
            EXPECT_FALSE(trail->enabled());
            EXPECT_NE(o->GetComponent<HighlightableObject>(), nullptr);
            EXPECT_EQ(o->layer(), 19);
            const auto s = o->transform()->localScale();
            EXPECT_TRUE(s.x == s.y && s.y == s.z);  // the tweens scale uniformly
            // insert() reports false in second when the text is already present, so the failure is
            // traced to the later of the two lookalikes.
            EXPECT_TRUE(looks.insert(Look(o.get())).second) << "looks like another model";
        }
        EXPECT_EQ(static_cast<int>(ids.size()), range.second - range.first + 1);
    }
}

}  // namespace
}  // namespace matchtest

namespace matchtest {
namespace {

using ObjRefName = MatchGameController::ObjRef MatchGameController::*;

TEST_F(MatchTest, TheMatchSceneLoadsCleanWithEveryReferenceOfTheController) {
    // SetUp has already loaded the scene once; the capture has to exist before this second load to
    // record errors from loading and from the first frame.
    engine::LogCapture log;
    engine::SceneManager::LoadScene("Game");
    Frames(1);
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(log.Lines(engine::LogLevel::Error).empty()) << log.Lines(engine::LogLevel::Error).front();
    // Fetched anew because the fixture's game pointer was taken from the scene that the second
    // load replaced.
    auto* g = MatchGameController::Instance();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->lman && g->generatorArea && g->doorPos && g->flyInPos && g->selectObjpos1 && g->selectObjpos2 &&
                g->objectsParent && g->lid && g->boorAnimator && g->ground && g->FX_xiaoshi && g->light);
    EXPECT_TRUE(g->liBao1 && g->liBao2 && g->Flash && g->bigFlash && g->BaoZhu);
    EXPECT_TRUE(g->bingdong_VFX && g->FX_shuibo_lan && g->xingxinglan_VFX && g->VFX_yanhua);
    // The firework and the stars draw their particles once shown.
    auto* headless = engine::HeadlessBackend::Current();
    ASSERT_NE(headless, nullptr);
    // Recording goes on before the frames run, because the draw list is read back after them.
    headless->SetRecording(true);
    for (engine::SceneObject* look : {g->VFX_yanhua.get(), g->xingxinglan_VFX.get()}) {
        // Works on a copy, so the object the controller refers to is neither shown nor destroyed.
        engine::SceneObject* fx = engine::Instantiate(look);
        auto* ps = fx->GetComponent<engine::ParticleSystem>();
        ASSERT_NE(ps, nullptr) << look->name();
        fx->SetActive(true);
        Frames(3);
        const auto drawn = headless->lastDrawList().ParticlesOf(ps);
        // Needed beside the size check: the loop below would pass without checking anything if no
        // particle was drawn.
        EXPECT_FALSE(drawn.empty()) << look->name();
        for (const auto& p : drawn) EXPECT_GT(p.size, 0.0f) << look->name();
        engine::DestroyImmediate(fx);
    }
    EXPECT_TRUE(g->boorAnimator->HasState("door 0") && g->boorAnimator->HasState("door 1"));
    // Pointers to members let one loop read five differently named controller fields and compare
    // each one's liBaoType with its expected kind.
    const std::pair<ObjRefName, int> gifts[] = {{&MatchGameController::Flash, 0}, {&MatchGameController::bigFlash, 4},
                                                {&MatchGameController::BaoZhu, 3}, {&MatchGameController::liBao1, 1},
                                                {&MatchGameController::liBao2, 2}};
    for (auto [field, kind] : gifts) EXPECT_EQ(((*g).*field)->GetComponent<SelectObject>()->liBaoType, kind);
    for (const char* wall : {"Wall_Left", "Wall_Right", "Wall_Up", "Wall_Down"}) EXPECT_TRUE(engine::SceneObject::Find(wall));
    EXPECT_TRUE(engine::Camera::main());
}

}  // namespace
}  // namespace matchtest
