// The farm played headless from its own start scene: start-up, the crop cycle, the
// henhouse, a drag across the field, and touches that cross the UI.
#include <gtest/gtest.h>

#include "core/EventDefine.h"
#include "core/EventManager.h"
#include "engine/Time.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSource.h"
#include "engine/assets/Texture.h"
#include "engine/physics/Physics2D.h"
#include "engine/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "farm/FarmData.h"
#include "farm/FarmScreens.h"
#include "farm/ImgObjManager.h"
#include "farm/Interaction.h"
#include "farm/MapMaker.h"
#include "farm/TimmerManager.h"
#include "tests/farm/FarmFixture.h"

namespace {

using farmtest::FarmTest;

// Checks the numbers of the start scene first, then uses two scene loads to show that the cells
// and the manager outlive a scene change, and that loading Main opens the two screens again
// without another Boot().
TEST_F(FarmTest, StartUpBuildsTheFieldAndEveryLoadOfMainOpensTheTwoScreens) {
    ASSERT_TRUE(Boot());
    Manager::GameManager* gm = Manager::GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    EXPECT_TRUE(gm->timerManager && gm->Context && gm->playerManager && gm->audioSourceManager);
    EXPECT_EQ(gm->playerManager->playerData().GetMoney(), 467);
    EXPECT_EQ(gm->objInteractionManager->interaction_object_list.size(), 96u);
    EXPECT_EQ(Map().gridPoints.size(), 8u);
    // Ids run row by row: with 8 columns, cell (3, 2) comes 2 * 8 + 3 = 19 after cell (0, 0). The
    // difference is compared, so the test does not depend on the id the numbering starts from.
    EXPECT_EQ(Cell(3, 2).gridID - Cell(0, 0).gridID, 19);
    EXPECT_GE(gm->count, 1);
    EXPECT_NE(UIMenu::Instance(), nullptr);
    EXPECT_NE(UIFarm::Instance(), nullptr);
    ASSERT_TRUE(UIMenu::Instance()->_txtMoneyNum);
    EXPECT_EQ(UIMenu::Instance()->_txtMoneyNum->text(), "467");

    // Another scene hides the cells and opens nothing; "Main" shows them and opens both again.
    UIMenu::Instance()->Close();
    // Both screens are closed by hand, so finding them after the later load of Main proves that
    // the load opened them and not that they were left over.
    UIFarm::Instance()->Close();
    engine::SceneManager::LoadScene("Recall01");
    Frames(3);
    EXPECT_FALSE(Cell(0, 0).sceneObject()->activeSelf());
    EXPECT_EQ(UIMenu::Instance(), nullptr);
    gm->playerManager->playerData().AddMoney(10);  // earned away from the farm (a mini-game)
    engine::SceneManager::LoadScene("Main");
    Frames(3);
    EXPECT_TRUE(Cell(0, 0).sceneObject()->activeSelf());
    ASSERT_NE(UIMenu::Instance(), nullptr);
    EXPECT_NE(UIFarm::Instance(), nullptr);
    ASSERT_TRUE(UIMenu::Instance()->_txtMoneyNum);
    // 467 + 10 = 477. The bar was closed when the 10 were added, so it has to read the player's
    // money as it opens.
    EXPECT_EQ(UIMenu::Instance()->_txtMoneyNum->text(), "477") << "the bar shows the money the player has";
}

// Follows one crop from the first tap to the banked money. The stages build on the state left by
// the earlier ones (open backpack, planted cell, running timer, pending income), so they cannot be
// reordered.
TEST_F(FarmTest, ASeedDraggedFromTheBackpackGrowsOnTheWallClockAndIsHarvestedForMoney) {
    ASSERT_TRUE(Boot());
    // A tap on an empty buildable cell opens the backpack.
    Tap(ScreenOfCell(3, 2));
    Seconds(0.6f);
    UIBackPack* pack = UIBackPack::Instance();
    ASSERT_NE(pack, nullptr);
    ASSERT_TRUE(pack->Content);
    engine::Transform* cabbage = pack->Content->Find("Btn_Cabbage");
    ASSERT_NE(cabbage, nullptr);
    // Planting is refused on a cell that is not buildable.
    Cell(4, 2).gridState.canBuild = false;
    engine::Vector2 from = ScreenOfUI(cabbage);
    engine::Vector2 to = ScreenOfCell(3, 2);
    // The swipe presses on the seed button, moves 40 pixels left, then crosses to the target cell
    // by way of the midpoint. It ends over the unbuildable cell (4, 2), so one gesture shows both
    // a planting and a refusal.
    Swipe({from, {from.x - 40, from.y}, {(from.x + to.x) / 2, (from.y + to.y) / 2}, to, ScreenOfCell(4, 2)});
    EXPECT_TRUE(Cell(3, 2).gridState.hasPlant);
    EXPECT_FALSE(Cell(4, 2).gridState.hasPlant);
    // The kind of crop is kept in the model, looked up by the cell's scene object, while gridState
    // holds just the flags. A planting has to update both.
    EXPECT_EQ(Model::LandPlantModel::Instance().GetCollectionType(Cell(3, 2).sceneObject()), Const::CollectionType::CABBAGE);
    Seconds(0.7f);  // the seed settles
    EXPECT_NEAR(Cell(3, 2).currentPlant->transform()->localScale().x, 0.8f, 1e-5);
    // Kept so that the ripe plant's sprite can be told apart from the seed's further down.
    auto seedPicture = Cell(3, 2).currentPlant->sprite();
    EXPECT_TRUE(seedPicture);

    // Ripe after five wall-clock seconds, however many frames ran and at any time scale.
    engine::Time::SetTimeScale(0.1f);
    // The test clock stands still here, so 400 frames must not ripen anything. The scale of 0.1
    // guards the other side: if growth followed scaled time, five seconds on the clock would not
    // be enough.
    Frames(400);
    EXPECT_FALSE(Cell(3, 2).gridState.canCollection);
    clock.Advance(5);
    Frames(4);  // the swipe also planted the cells on its way: one completion per frame
    EXPECT_TRUE(Cell(3, 2).gridState.canCollection);
    EXPECT_TRUE(Cell(3, 2).currentPlant->sprite());
    EXPECT_NE(Cell(3, 2).currentPlant->sprite(), seedPicture);  // the crop's own picture
    // The time scale is global engine state, so it goes back to 1 before the timed flight, popup
    // and money count that follow.
    engine::Time::SetTimeScale(1);

    // A tap collects it: two images fly; the popup opens once they landed.
    pack->Close();
    Frames(2);
    Tap(ScreenOfCell(3, 2));
    ImgObjManager* pool = ImgObjManager::Instance();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetActiveItemCount(), 2);
    // The cell is emptied at the tap, while the two images are still in the air; the popup does
    // not exist until they have landed.
    EXPECT_FALSE(Cell(3, 2).gridState.hasPlant);
    EXPECT_EQ(UICollectionTip::Instance(), nullptr);
    Seconds(1.0f);
    EXPECT_EQ(pool->GetActiveItemCount(), 0);
    UICollectionTip* tip = UICollectionTip::Instance();
    ASSERT_NE(tip, nullptr);
    ASSERT_EQ(tip->imgList.size(), 1u);
    // Both images are of one kind, so they share a single entry, and its count is padded to two
    // digits: 2 shows as "02".
    EXPECT_EQ(tip->imgList[0]->GetComponentInChildren<engine::Text>(true)->text(), "02");
    EXPECT_EQ(pool->GetCurrentIncome(), 20);

    // Closing banks the income; the money text counts up to the new total.
    tip->btnConfirm->onClick.Invoke();
    Seconds(0.6f);
    EXPECT_EQ(UICollectionTip::Instance(), nullptr);
    // 467 + 20 = 487. The data already holds the full sum here, ahead of the bar, whose text is
    // still counting up.
    EXPECT_EQ(Manager::GameManager::Instance()->playerManager->playerData().GetMoney(), 487);
    Seconds(0.5f);
    // A text that jumped straight to the total would read 487 and one that had not started 467, so
    // the strict bounds below refuse both. std::stoi throws on a text without a number, which
    // fails the test as well.
    int midway = std::stoi(UIMenu::Instance()->_txtMoneyNum->text());
    EXPECT_GT(midway, 467);
    EXPECT_LT(midway, 487);
    Seconds(1.5f);
    EXPECT_EQ(UIMenu::Instance()->_txtMoneyNum->text(), "487");
    // The cell takes a new seed.
    Cell(3, 2).PlaySeedAnim();
    EXPECT_TRUE(Cell(3, 2).gridState.hasPlant);
}

// One click on the house sends off two eggs through the same image pool as the crops and hides the
// uiFarm object, which stays hidden until the wait is over.
TEST_F(FarmTest, TheHenhouseGivesTwoEggsThenWaitsFifteenSeconds) {
    ASSERT_TRUE(Boot());
    UIFarm* farm = UIFarm::Instance();
    ASSERT_TRUE(farm && farm->btnHouse && farm->uiFarm);
    farm->btnHouse->onClick.Invoke();
    EXPECT_EQ(ImgObjManager::Instance()->GetActiveItemCount(), 2);
    EXPECT_FALSE(farm->uiFarm->activeSelf());
    Seconds(1.0f);
    ASSERT_NE(UICollectionTip::Instance(), nullptr);
    EXPECT_EQ(UICollectionTip::Instance()->imgList.size(), 1u);
    // The wait is tested on both sides of its limit: after 14 s the object is still hidden, and 1
    // s more makes the full 15.
    clock.Advance(14);
    Frames(2);
    EXPECT_FALSE(farm->uiFarm->activeSelf());
    clock.Advance(1);
    Frames(2);
    EXPECT_TRUE(farm->uiFarm->activeSelf());
}

// Starts an egg flight and a money count, then removes the objects they act on. Nothing may touch
// those objects afterwards, and the money must still arrive.
TEST_F(FarmTest, FlightsAndTheMoneyCountStopWhenASceneChangeTakesTheirImages) {
    ASSERT_TRUE(Boot());
    UIFarm::Instance()->btnHouse->onClick.Invoke();
    // The income is set directly, so the sum to be banked is known without waiting for a popup:
    // 467 + 50 = 517.
    ImgObjManager::Instance()->incomeMoney = 50;
    KStore::EventManager::Instance().NotifyEvent(EventDefine::OnAddMoney);
    UIMenu::Instance()->Close();  // its money text goes mid-count
    engine::SceneManager::LoadScene("Recall01");  // the pool and its images go
    // Outlasts the flight, which lands within 1 s in the tests above, so a popup that was still
    // going to open would have done so by now.
    Seconds(2.0f);
    EXPECT_EQ(UICollectionTip::Instance(), nullptr);
    // The sum is banked by the event itself and does not depend on the text finishing its count.
    EXPECT_EQ(Manager::GameManager::Instance()->playerManager->playerData().GetMoney(), 517);
}

// Builds the root by hand in place of Boot(), so no interaction registry is in the scene when the
// manager starts. The manager has to log that and supply one itself.
TEST_F(FarmTest, AMissingInteractionRegistryIsLoggedAndMadeUnderTheRoot) {
    auto* root = engine::SceneObject::Create("GameRoot");
    root->AddComponent<Manager::GameManager>();
    root->AddComponent<Game::Map::MapMaker>();
    Frames(1);
    EXPECT_TRUE(Logged("InteractionManager"));
    ASSERT_NE(Manager::GameManager::Instance(), nullptr);
    ASSERT_TRUE(Manager::GameManager::Instance()->objInteractionManager);
    EXPECT_EQ(Manager::GameManager::Instance()->objInteractionManager->transform()->parent(), root->transform());
}

// Feeds the touch phases one at a time in place of Swipe(), because the highlight has to be looked
// at between the moves.
TEST_F(FarmTest, ADragAcrossTheFieldMovesTheHighlightAndCollectsEveryRipePlant) {
    ASSERT_TRUE(Boot());
    for (int c = 0; c < 3; ++c) {
        // PlaySeedAnim() plants without a drag from the backpack, so the crop's name is entered in
        // the model by hand, under the same cell object.
        Model::LandPlantModel::Instance().AddPlant(Cell(c, 0).sceneObject(), "TOMATO");
        Cell(c, 0).PlaySeedAnim();
    }
    clock.Advance(5);
    Frames(3);  // two completions a frame at most: one per frame
    for (int c = 0; c < 3; ++c) ASSERT_TRUE(Cell(c, 0).gridState.canCollection) << c;
    // The highlights are stored by grid id. at() throws for an id without a highlight, so a
    // missing entry fails the test and is not taken for a hidden one.
    auto highlight = [&](int c) { return Map().gridHightLightManager->GetGridHightLightDic().at(Cell(c, 0).gridID)->activeSelf(); };

    engine::Input::QueueTouch(0, engine::TouchPhase::Began, ScreenOfCell(0, 0));
    Frames(1);
    EXPECT_TRUE(highlight(0));
    engine::Input::QueueTouch(0, engine::TouchPhase::Moved, ScreenOfCell(1, 0));
    Frames(1);
    engine::Input::QueueTouch(0, engine::TouchPhase::Moved, ScreenOfCell(2, 0));
    // The finger is now two cells on: the first highlight must have gone out and the one under the
    // finger must be lit.
    Frames(2);
    EXPECT_FALSE(highlight(0));
    EXPECT_TRUE(highlight(2));
    engine::Input::QueueTouch(0, engine::TouchPhase::Ended, ScreenOfCell(2, 0));
    Frames(2);
    for (int c = 0; c < 3; ++c) EXPECT_FALSE(Cell(c, 0).gridState.hasPlant) << c;
    EXPECT_FALSE(highlight(2));
    Seconds(1.2f);
    ASSERT_NE(UICollectionTip::Instance(), nullptr);
    // Three plants with two images apiece make 6, gathered in one entry because they are all
    // tomatoes.
    EXPECT_EQ(UICollectionTip::Instance()->imgList[0]->GetComponentInChildren<engine::Text>(true)->text(), "06");
}

TEST_F(FarmTest, ATouchThatStartsOverTheUIAndEndsOnACellClicksThatCell) {
    ASSERT_TRUE(Boot());
    Seconds(1.0f);  // the menu bar has slid in
    // The flag is cleared so that the click leaves a trace: clicking this cell sets canBuild back
    // to true, which the last line looks for.
    Cell(5, 6).gridState.canBuild = false;
    auto* bar = UIMenu::Instance()->bottomBtn.get();
    ASSERT_NE(bar, nullptr);
    engine::Vector2 ui = ScreenOfUI(bar);
    // Makes sure that the start point really lies on the UI; otherwise the swipe would be an
    // ordinary touch on the field and prove nothing.
    ASSERT_TRUE(Game::Interaction::PlayerInteraction::IsPointerOverUIObject(ui));
    Swipe({ui, {ui.x, ui.y + 200}, ScreenOfCell(5, 6)});
    EXPECT_TRUE(Cell(5, 6).gridState.canBuild);
}

}  // namespace

namespace {

// Counts the recorded starts whose clip name contains the given part; the comparison adds 1 or 0.
// The recorder must exist, so the test asserts that before its first call.
int Starts(const char* part) {
    int n = 0;
    for (const auto& name : engine::Audio::Recorder()->Started()) n += name.find(part) != std::string::npos;
    return n;
}

using farmtest::FarmTest;

TEST_F(FarmTest, MusicDoesNotRestartForItsOwnClipAndEveryTouchClicks) {
    ASSERT_TRUE(Boot());
    ASSERT_NE(engine::Audio::Recorder(), nullptr);
    EXPECT_EQ(Starts("BGMusic"), 1);
    auto& audio = *Manager::GameManager::Instance()->audioSourceManager;
    // Hands the music player the clip its first source already holds. The count must stay at 1,
    // since a restart would be recorded as a second start.
    audio.PlayBGMusic(audio.audioSources[0]->clip());
    EXPECT_EQ(Starts("BGMusic"), 1);
    Tap({360, 1200});  // over the menu bar: it clicks all the same
    Tap(ScreenOfCell(0, 0));
    EXPECT_EQ(Starts("Click"), 2);
}

}  // namespace

namespace {

using farmtest::FarmTest;

// The screen rect (pixels, origin bottom left) of the points.
template <typename Points, typename ToScreen>
engine::Rect ScreenRect(const Points& points, ToScreen toScreen) {
    // The bounds start inside out, so the first point sets all four. At least one point is needed:
    // with none, the width and height would come out negative.
    engine::Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const engine::Vector3& w : points) {
        const engine::Vector2 p = toScreen(w);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    // Turns the two corners into origin and size: the points (2, 3) and (5, 7) give x 2, y 3,
    // width 3 and height 4.
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// The button's own point bobs between 70 and 10 UI units straight above the henhouse (so
// the button dips onto the roof, never lower), and the button never covers a cell of the
// field or leaves the screen.
TEST_F(FarmTest, TheHenhouseButtonBobsAboveTheHenhouseClearOfTheFieldAndInsideTheScreen) {
    ASSERT_TRUE(Boot());
    UIFarm* farm = UIFarm::Instance();
    ASSERT_TRUE(farm && farm->btnHouse && farm->btnHouseRect && farm->jiwoTrans);
    auto& cc = Conmmon::CoordinateCommon::Instance();
    // The henhouse goes from world to screen to UI units, and the button's point below ends in the
    // same units, so the two can be subtracted.
    const engine::Vector2 house = cc.UIPos(cc.WorldToScreenPos(farm->jiwoTrans->position()));
    engine::Camera* cam = UIManager::Instance()->UICamera_MainFront();
    // Without a UI camera the corners are taken as pixels already; with one they have to be
    // projected first.
    auto uiToScreen = [cam](engine::Vector3 w) {
        if (!cam) return engine::Vector2{w.x, w.y};
        const engine::Vector3 s = cam->WorldToScreenPoint(w);
        return engine::Vector2{s.x, s.y};
    };
    std::vector<engine::Rect> cells;
    for (const auto& column : Map().gridPoints)
        for (const auto& cell : column) {
            ASSERT_TRUE(cell && cell->spriteRenderer);
            const engine::Bounds b = cell->spriteRenderer->bounds();
            // Two opposite corners are enough for an upright box, and ScreenRect() sorts out which
            // is lower or further left.
            const std::array<engine::Vector3, 2> corners = {b.min(), b.max()};
            cells.push_back(ScreenRect(corners, [](engine::Vector3 w) { return ScreenOf(w); }));
        }
    float lowest = 1e9f, highest = -1e9f;
    // Forty samples 0.1 s apart cover four seconds of the movement. The position is read before
    // time moves on, so step 0 shows the button as it was found.
    for (int step = 0; step < 40; ++step) {
        const engine::Vector2 s = ScreenOfUI(farm->btnHouseRect.get());
        const engine::Vector2 at = cc.UIPos({s.x, s.y, 0});
        const float dy = at.y - house.y;
        EXPECT_NEAR(at.x, house.x, 0.5f) << "at " << step * 0.1f << " s";
        // The range of 10 to 70 gets half a unit of slack at both ends.
        EXPECT_TRUE(dy >= 9.5f && dy <= 70.5f) << "at " << step * 0.1f << " s the button is " << dy << " above the henhouse";
        lowest = std::min(lowest, dy);
        highest = std::max(highest, dy);
        const engine::Rect button =
            ScreenRect(engine::RectTransform::Of(farm->btnHouse->transform())->GetWorldCorners(), uiToScreen);
        // Two rects overlap when they overlap on both axes. The comparisons are strict, so a
        // button whose lower edge just meets a cell's upper edge does not count as covering it.
        for (const engine::Rect& cell : cells)
            EXPECT_FALSE(button.xMin() < cell.xMax() && cell.xMin() < button.xMax() && button.yMin() < cell.yMax() &&
                         cell.yMin() < button.yMax())
                << "at " << step * 0.1f << " s the button (" << button.yMin() << " - " << button.yMax()
                << ") covers a cell (" << cell.yMin() << " - " << cell.yMax() << ")";
        EXPECT_TRUE(button.xMin() >= 0 && button.yMin() >= 0 && button.xMax() <= engine::Screen::width() &&
                    button.yMax() <= engine::Screen::height())
            << "at " << step * 0.1f << " s the button leaves the screen";
        Seconds(0.1f);
    }
    // A button standing still at 40 would pass the checks in the loop. These two bounds require
    // that it really travels close to both ends.
    EXPECT_GT(highest, 65.0f);
    EXPECT_LT(lowest, 15.0f);
}

}  // namespace
