// The screens a player reaches by pressing buttons, walked from the main menu and from the
// start scenes of the two side games (--farm, --cooking) through the client's composition:
// every button a person can press (shown, interactable, nothing covering its centre) is
// pressed with the mouse; a press that brings up another screen must find a way back by the
// buttons then shown (that screen's first, the bottom bar's too), and what it brought up may
// show no icon as a plain square and no texts running into one another. Screens are walked two presses deep (the farm one), each
// place once.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ScreenChecks.h"
#include "ScreenLook.h"
#include "app/MatchBot.h"
#include "app/MatchDriver.h"
#include "core/MainLoading.h"
#include "engine/DateTime.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/codec/Utf8.h"
#include "engine/gfx/Play.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "farm/Cooking.h"
#include "farm/FarmScreens.h"
#include "match/MatchGameController.h"
#include "match/MatchPopups.h"
#include "match/MatchServices.h"
#include "match/UIMatchGame.h"
#include "platform/Device.h"
#include "platform/Publisher.h"
#include "player/PlayeData.h"
#include "player/PlayerNet.h"
#include "player/PlayerSystem.h"
#include "player/SkinSystem.h"
#include "pvp/PVPSystem.h"
#include "pvp/PVPUICtr.h"
#include "pvp/UIMatchGetPVPProp.h"
#include "pvp/UIMatchPVPMarry.h"
#include "pvp/UIMatchPVPPlay.h"
#include "pvp/UIMatchPVPResults.h"
#include "screens/UIMatchHellModePlay.h"
#include "screens/UIMatchMain.h"
#include "screens/UIMatchMoreMode.h"
#include "screens/UIMatchPlay.h"
#include "screens/UIMatchResults.h"
#include "screens/UIMatchShop.h"
#include "screens/UIMatchSkinGift.h"
#include "sdk/ADVCallBackEvent.h"
#include "sdk/SDKManager.h"
#include "ui/MessageManager.h"
#include "ui/NoticeScreens.h"
#include "ui/UIBase.h"
#include "ui/UIManager.h"
#include "ui/UIScreenAdaptive.h"

namespace e2e {
namespace {

// What the player has in front of them: the screens shown (by class name, with the
// publisher's page and the start-up dialog; toasts left out), and the scene.
struct Where {
    std::vector<std::string> screens;
    std::string scene;
    bool operator==(const Where& o) const { return screens == o.screens && scene == o.scene; }
    std::string Name() const {
        std::string s = scene + ":";
        for (const auto& n : screens) s += " " + n;
        return s;
    }
};

// Buttons that leave for a match or a duel, whose way back is the match's own result
// screen (the match tests play it): not pressed (nor those that quit, see Quits).
const std::set<std::string> kNotPressed = {"UIMatchPlay/PlayBtn", "UIMatchPVPPlay/Playbtn", "UIMatchHellModePlay/PlayBtn",
                                           "UIMatchHellModePlay/FreePlayBtn"};

class ScreenWalkTest : public BootTest {
protected:
    static Where Now() {
        Where w;
        w.scene = engine::SceneManager::GetActiveScene().name();
        if (UIManager* ui = UIManager::Instance())
            for (const auto& s : ui->UIList())
                // A toast passes by itself: it is no place to find a way back from.
                if (s && !s->IsClose() && s->Root() && s->Root()->activeInHierarchy() && s->ClassName() != "UITips")
                    w.screens.push_back(s->ClassName());
        if (engine::SceneObject::Find("PublisherPage")) w.screens.push_back("PublisherPage");
        if (MainLoading* m = MainLoading::Instance(); m && m->DialogBox && m->DialogBox->activeInHierarchy())
            w.screens.push_back("DialogBox");
        std::sort(w.screens.begin(), w.screens.end());
        return w;
    }

    // Frames until what is shown has stood still for a second and a half of game time with
    // nothing loading or moving between states.
    void Settle() {
        Where last = Now();
        int still = 0;
        FramesUntil(
            [&] {
                const Where w = Now();
                MainLoading* loading = MainLoading::Instance();
                const bool busy = (KStore::StateManager::HasInstance() && KStore::StateTransform::IsTransform()) ||
                                  (loading && loading->IsPanelActive());
                if (w == last && !busy) {
                    ++still;
                } else {
                    still = 0;
                    last = w;
                }
                return still >= 75;
            },
            20);
    }

    // The screen object a widget belongs to: its screen's class name, or the object at the
    // top of its tree.
    static std::string OwnerOf(engine::Component& c) {
        if (UIManager* ui = UIManager::Instance())
            for (const auto& s : ui->UIList())
                if (s && s->Root())
                    for (engine::Transform* t = c.transform(); t; t = t->parent())
                        if (t->sceneObject() == s->Root()) return s->ClassName();
        engine::Transform* t = c.transform();
        while (t->parent()) t = t->parent();
        return t->sceneObject()->name();
    }
    static std::string NameOf(engine::Button& b) { return OwnerOf(b) + "/" + b.sceneObject()->name(); }

    // The buttons a person can press now, in the order the screens hold them, and where.
    static std::vector<std::pair<engine::Button*, engine::Vector2>> Pressable() {
        std::vector<std::pair<engine::Button*, engine::Vector2>> out;
        for (engine::Button* b : engine::FindObjectsOfType<engine::Button>()) {
            if (!b->enabled() || !b->IsInteractable()) continue;
            if (auto at = app::UncoveredPointOf(b)) out.emplace_back(b, *at);
        }
        return out;
    }

    // A press as a person makes it: the mouse comes to the point, goes down, comes up.
    void Press(engine::Vector2 at) {
        engine::Input::QueueMousePosition(at);
        Frames(1);
        engine::Input::QueueMouseButton(0, true);
        Frames(1);
        engine::Input::QueueMouseButton(0, false);
        Frames(1);
        Settle();
    }

    // How likely a button takes the player back: by its name and its label.
    static int BackLikeness(engine::Button& b) {
        std::string words = b.sceneObject()->name();
        for (engine::Text* t : b.sceneObject()->GetComponentsInChildren<engine::Text>()) words += " " + t->text();
        int score = 0;
        for (const char* w : {"Close", "close", "Back", "back", "Return", "return", "Exit", "exit", "Cancel", "返回", "关闭",
                              "知道了", "确定", "取消", "X", "<", "✕"})
            if (words.find(w) != std::string::npos) ++score;
        return score;
    }

    // The screens `now` shows that `before` did not.
    static std::vector<std::string> Added(const Where& before, const Where& now) {
        std::vector<std::string> added;
        std::set_difference(now.screens.begin(), now.screens.end(), before.screens.begin(), before.screens.end(),
                            std::back_inserter(added));
        return added;
    }

    // Brings back the place the presses of `path` lead to from the start, without a
    // player's hands: the start set up again (`reset_`), then the same presses.
    void Restore(const Where& to, const std::vector<std::string>& path) {
        if (Now() == to) return;
        reset_();
        Settle();
        for (const std::string& name : path) {
            engine::Button* button = Find(name);
            auto at = button ? app::UncoveredPointOf(button) : std::nullopt;
            if (at) Press(*at);
        }
    }

    // What is wrong with what `added` brought up, one line each.
    void Look(const std::vector<std::string>& added, const std::string& via) {
        UIManager* ui = UIManager::Instance();
        if (!ui) return;
        for (const auto& s : ui->UIList()) {
            if (!s || s->IsClose() || !s->Root() || !std::count(added.begin(), added.end(), s->ClassName())) continue;
            if (!looked_.insert(s->ClassName()).second) continue;
            for (auto& line : checks::PlainSquares(s->Root(), s->ClassName())) findings.push_back("plain square " + line + " (via " + via + ")");
            for (auto& line : checks::CrossingTexts(s->Root(), s->ClassName()))
                findings.push_back("texts crossing " + line + " (via " + via + ")");
            for (auto& line : checks::FigureOnlyButtons(s->Root(), s->ClassName()))
                findings.push_back("a button shows only figures " + line + " (via " + via + ")");
        }
        LookForDialogsUnder(via);
    }

    // Presses every pressable button of `here`, and after each one that brings up something
    // else, finds the way back among the buttons of what came up (walking it further while
    // `depth` allows).
    void Walk(const Where& here, int depth, const std::string& via, std::vector<std::string> path) {
        if (!walked_.insert(here.Name()).second) return;
        trail_.push_back(here);
        std::vector<std::string> names;
        for (auto& [b, at] : Pressable()) names.push_back(NameOf(*b));
        for (const std::string& name : names) {
            if (kNotPressed.count(name) || Quits(name)) continue;
            Restore(here, path);
            engine::Button* button = Find(name);
            if (!button) continue;  // the screen lays itself out anew (a list refilled)
            auto at = app::UncoveredPointOf(button);
            if (!at) continue;
            ++presses;
            Press(*at);
            const Where there = Now();
            if (there == here) continue;
            const std::string route = via + " > " + name;
            std::vector<std::string> next = path;
            next.push_back(name);
            if (engine::Application::isQuitting()) {
                findings.push_back("the client quit at " + route);
                trail_.pop_back();
                return;
            }
            if (KStore::StateManager::HasInstance() && KStore::StateManager::Instance().GetStateType() == KStore::StateDefine::GAME_STATE) {
                findings.push_back("a match started at " + route + " (not a button this walk presses)");
                continue;
            }
            // Back to a place the walk came through (the exit screen brings the cooking
            // screen back): a way back, nothing new.
            if (std::any_of(trail_.begin(), trail_.end() - 1, [&](const Where& w) { return SameScreens(w, there); })) continue;
            Look(Added(here, there), route);
            Picture(route);
            if (depth > 1) Walk(there, depth - 1, route, next);
            if (!WayBack(here, there, next)) findings.push_back("no way back from " + there.Name() + " (reached by " + route + ")");
        }
        trail_.pop_back();
    }

    // Presses the buttons of what `there` brought up, the likeliest first, until `here` is
    // back.
    bool WayBack(const Where& here, const Where& there, const std::vector<std::string>& path) {
        Restore(there, path);
        const std::vector<std::string> added = Added(here, there);
        std::set<std::string> tried;
        for (int attempt = 0; attempt < 16; ++attempt) {
            if (!SameScreens(Now(), there)) Restore(there, path);
            if (!SameScreens(Now(), there)) return false;
            // What came up first (the likeliest of its buttons first), then the rest: a tab
            // of the bottom bar is a way back too. Asked anew after each press, as a press
            // inside the screen (a panel closed) may uncover its way back.
            auto candidates = Pressable();
            std::erase_if(candidates, [&](const auto& c) {
                const std::string name = NameOf(*c.first);
                return tried.count(name) || kNotPressed.count(name) || Quits(name);
            });
            if (candidates.empty()) return false;
            std::stable_sort(candidates.begin(), candidates.end(), [&](const auto& a, const auto& b) {
                const bool oa = std::count(added.begin(), added.end(), OwnerOf(*a.first)) > 0;
                const bool ob = std::count(added.begin(), added.end(), OwnerOf(*b.first)) > 0;
                if (oa != ob) return oa;
                return BackLikeness(*a.first) > BackLikeness(*b.first);
            });
            const std::string name = NameOf(*candidates.front().first);
            tried.insert(name);
            ++presses;
            Press(candidates.front().second);
            if (std::getenv("WALK_DEBUG")) std::printf("  back? %s -> %s\n", name.c_str(), Now().Name().c_str());
            // Back to where it came from, or to a place before that (a tab of the bottom bar
            // takes the player home from a screen another screen opened).
            const Where now = Now();
            if (SameScreens(now, here) ||
                std::any_of(trail_.begin(), trail_.end(), [&](const Where& w) { return SameScreens(w, now); }))
                return true;
        }
        return false;
    }

    // Back means the same screens again (the cooking exit screen brings the cooking screen
    // back over the dish's scene).
    static bool SameScreens(const Where& a, const Where& b) { return a.screens == b.screens; }

    // The cooking screen's test button and the start-up screen's exit end the application.
    static bool Quits(const std::string& name) { return name == "UIMain/AppTest" || name.ends_with("/ExitBtn"); }

    static engine::Button* Find(const std::string& name) {
        for (auto& [b, at] : Pressable())
            if (NameOf(*b) == name) return b;
        return nullptr;
    }

    // Walks from what the start shows and expects no finding.
    void WalkFrom(const std::string& start) {
        const auto began = std::chrono::steady_clock::now();
        Settle();
        const Where here = Now();
        ASSERT_FALSE(here.screens.empty()) << start << " shows no screen";
        Look(here.screens, start);
        Picture(start);
        Walk(here, depth_, start, {});
        std::string list;
        for (const auto& f : findings) list += "\n  " + f;
        EXPECT_TRUE(findings.empty()) << findings.size() << " findings walking from " << start << ":" << list;
        EXPECT_GT(presses, 3) << "nothing to press from " << start;
        std::printf("[ screen walk ] %s: %d presses, %zu screens looked at, %.1f s\n", start.c_str(), presses, looked_.size(),
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    }

    // PAIRTABLE_PICTURE_DIR=folder keeps a picture of every place the walk reaches, named by
    // the presses that led there.
    void Picture(const std::string& path) {
        const char* dir = std::getenv("PAIRTABLE_PICTURE_DIR");
        if (!dir) return;
        if (!taker_) taker_ = engine::gfx::PictureTaker::Create();
        if (!taker_) return;
        std::string file;
        for (char c : path) file += (c == ' ' || c == '>' || c == '/' || c == ':') ? '_' : c;
        taker_->Capture();
        taker_->Write(std::string(dir) + "/walk" + file + ".png");
    }

    // A dialog shown with another screen drawn over it (its buttons out of a person's reach).
    void LookForDialogsUnder(const std::string& via) {
        for (auto& line : checks::DialogsDrawnUnder()) findings.push_back(line + " (via " + via + ")");
    }

    std::unique_ptr<engine::gfx::PictureTaker> taker_;
    std::vector<std::string> findings;
    int presses = 0;
    std::set<std::string> walked_, looked_;
    std::vector<Where> trail_;
    std::function<void()> reset_;  // sets the start up again
    int depth_ = 2;                // presses deep  // the places the walk came through to the one it walks
};

TEST_F(ScreenWalkTest, FromTheMainMenuEveryScreenAButtonOpensHasAWayBack) {
    Boot();
    ASSERT_TRUE(FramesUntil(InMain));
    ASSERT_TRUE(FramesUntil([] { return !UIStartLoading::Instance() || UIStartLoading::Instance()->IsClose(); }));
    FramesUntil([] {
        MessageManager* m = MessageManager::Instance();
        return !m || (!m->IsShowTip() && m->TipsQueue().empty());
    }, 10);
    // The menu again: every screen it did not show closed, the publisher's page and the
    // start-up dialog taken away.
    const Where menu = Now();
    reset_ = [this, menu] {
        UIManager* ui = UIManager::Instance();
        for (int round = 0; round < 4 && ui && !(Now() == menu); ++round) {
            for (const auto& s : std::vector<std::shared_ptr<UIBase>>(ui->UIList()))
                if (s && !s->IsClose() && !std::binary_search(menu.screens.begin(), menu.screens.end(), s->ClassName()))
                    ui->CloseUI(s->Type());
            if (engine::SceneObject* page = engine::SceneObject::Find("PublisherPage")) engine::Destroy(page);
            if (MainLoading* m = MainLoading::Instance(); m && m->DialogBox && m->DialogBox->activeInHierarchy()) m->HideDialogBox();
            Settle();
            // A tab screen closes the main menu: the home tab opens it again.
            if (!(Now() == menu))
                if (engine::Button* home = Find("MainLoading/BtnAdd"))
                    if (auto at = app::UncoveredPointOf(home)) Press(*at);
        }
    };
    WalkFrom("main menu");
}

// The start scenes the client's --farm and --cooking load.
class SideGameWalkTest : public ScreenWalkTest, public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(SideGameWalkTest, FromTheStartSceneEveryScreenHasAWayBack) {
    {
        const auto [option, scene] = GetParam();
        // The side game again from its start scene, every screen closed first.
        reset_ = [this, scene = std::string(scene)] {
            if (UIManager* ui = UIManager::Instance())
                for (const auto& s : std::vector<std::shared_ptr<UIBase>>(ui->UIList()))
                    if (s && !s->IsClose()) ui->CloseUI(s->Type());
            Frames(2);
            engine::SceneManager::LoadScene(scene);
            Frames(10);
        };
        reset_();
        // The farm's menu bar stays pressable beside its popups: a second press there is
        // one of the first presses again, so the farm is walked one press deep.
        if (std::string(option) == "--farm") depth_ = 1;
        WalkFrom(option);
    }
}

INSTANTIATE_TEST_SUITE_P(SideGames, SideGameWalkTest,
                         ::testing::Values(std::pair{"--farm", "FarmStart"}, std::pair{"--cooking", "CookingStart"}),
                         [](const auto& info) { return std::string(info.param.first + 2); });

// With the game server refusing connections the login fails: its dialog (重试 / 退出) is
// drawn over the start-up screen, and its 退出, pressed as a person presses it, quits.
TEST_F(ScreenWalkTest, WithTheServerRefusedTheLoginDialogIsOnTopAndItsExitQuits) {
    http_->Stop();  // nothing listens on its port any more
    Boot();
    MainLoading* loading = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        loading = MainLoading::Instance();
        return loading && loading->DialogBox && loading->DialogBox->activeInHierarchy();
    }));
    Frames(30);  // the start-up screen's own animations run on
    Picture("refused server");
    LookForDialogsUnder("a refused server");
    std::string list;
    for (const auto& f : findings) list += "\n  " + f;
    EXPECT_TRUE(findings.empty()) << list;
    ASSERT_TRUE(loading->ExitLoadingBtn);
    EXPECT_EQ(loading->RightBtnText->text(), "退出");
    const auto at = app::UncoveredPointOf(loading->ExitLoadingBtn.get());
    ASSERT_TRUE(at) << "退出 is covered";
    Press(*at);
    EXPECT_TRUE(engine::Application::isQuitting()) << "退出 did not quit";
}

// In a 16:9 window the game is a centred 9:16 column: the UI camera draws the menu in that
// column, and in a match it is the match camera's column, with the HUD's edge-anchored
// parts inside it.
TEST_F(ScreenWalkTest, InAWideWindowTheUiIsTheGamesColumn) {
    engine::Screen::SetResolution(1280, 720);
    const float column = 720.0f * 9 / 16 / 1280;
    const engine::Rect letterbox{(1 - column) / 2, 0, column, 1};
    const auto uiCamera = [] {
        UICameraViewport* viewport = UICameraViewport::Instance();
        return viewport ? viewport->p_Camera() : nullptr;
    };
    const auto expectLetterbox = [&](engine::Camera* cam, const char* what) {
        ASSERT_NE(cam, nullptr) << what;
        EXPECT_NEAR(cam->rect().x, letterbox.x, 1e-4) << what;
        EXPECT_NEAR(cam->rect().width, letterbox.width, 1e-4) << what;
        EXPECT_NEAR(cam->rect().height, 1, 1e-4) << what;
    };
    Boot();
    ASSERT_TRUE(FramesUntil(InMain));
    expectLetterbox(uiCamera(), "the menu's UI camera");
    Picture("wide window menu");

    app::MatchDriver driver(GameType::Main, 3, [](const std::string&) {});
    ASSERT_TRUE(FramesUntil([&] {
        driver.Observe();
        return driver.started() && InState(KStore::StateDefine::GAME_STATE) && UIMatchGame::Instance();
    }));
    Frames(10);
    expectLetterbox(uiCamera(), "the match's UI camera");
    expectLetterbox(engine::Camera::main(), "the match camera");
    Picture("wide window match");
    const engine::Rect game{letterbox.x * 1280, 0, letterbox.width * 1280, 720};
    auto* hud = engine::RectTransform::Of(UIMatchGame::Instance()->Root()->transform());
    ASSERT_NE(hud, nullptr);
    const engine::Rect shown = ScreenLookTest::OnScreen(*hud);
    EXPECT_TRUE(ScreenLookTest::Inside(shown, game))
        << "the HUD spans x " << shown.xMin() << ".." << shown.xMax() << ", the game " << game.xMin() << ".." << game.xMax();
    EXPECT_GT(shown.width, game.width - 2) << "the HUD does not fill the game's column";
}

// On a phone with a notch the HUD keeps clear of it: the notch's share of the screen's top
// is left free and the HUD's top bar ends below it.
TEST_F(ScreenWalkTest, OnANotchedPhoneTheHudKeepsClearOfTheNotch) {
    platform::Device().hasNotch = true;
    Boot();
    ASSERT_TRUE(FramesUntil(InMain));
    app::MatchDriver driver(GameType::Main, 3, [](const std::string&) {});
    ASSERT_TRUE(FramesUntil([&] {
        driver.Observe();
        return driver.started() && InState(KStore::StateDefine::GAME_STATE) && UIMatchGame::Instance();
    }));
    Frames(2);
    engine::Transform* hud = UIMatchGame::Instance()->Root()->transform();
    EXPECT_FLOAT_EQ(engine::RectTransform::Of(hud)->anchorMax().y, 0.95f);
    auto* top = engine::RectTransform::Of(hud->Find("TopBar"));
    ASSERT_NE(top, nullptr);
    EXPECT_LE(ScreenLookTest::OnScreen(*top).yMax(), 0.95f * 1280 + 1)
        << "the HUD reaches up to " << ScreenLookTest::OnScreen(*engine::RectTransform::Of(hud)).yMax();
    Picture("notched phone match");
}

// The cooking game's dish scenes: each one's exit screen names its dish; its 退出 brings
// the cooking screen back there, and each button that hides the cooking screen for a dish
// leaves a way back (the exit screen, naming that dish).
TEST_F(ScreenWalkTest, EveryDishSceneNamesItsDishAndTheCookingScreenItBringsBackKeepsAWayBack) {
    struct Dish {
        const char* button;
        const char* scene;
        const char* name;
    };
    const Dish scenes[] = {{"luoshifenBtn", "pictureScene", "螺蛳粉"},
                           {"niupaiBtn", "NiuPai_Qte_new6.2LastSpineMusic", "牛排"},
                           {"kaoyaBtn", "KaoYa_DuiHua2.7LastSpine", "烤鸭"}};
    const Dish hiders[] = {{"UICreateDishBtn", "", "新菜品"}, {"RoastDuck", "", "烤鸭"}, {"Skewer", "", "烤串"}};
    const auto exitTitle = []() -> std::string {
        UIluoshifen* exit = UIluoshifen::Instance();
        if (!exit || exit->IsClose() || !exit->Root() || !exit->Root()->activeInHierarchy()) return "(no exit screen)";
        // Its title: the text that is no button's caption.
        for (engine::Text* t : exit->Root()->GetComponentsInChildren<engine::Text>()) {
            bool caption = false;
            for (engine::Transform* p = t->transform(); p && !caption; p = p->parent())
                caption = p->sceneObject()->GetComponent<engine::Button>() != nullptr;
            if (!caption) return t->text();
        }
        return "(no title)";
    };
    const auto press = [&](const std::string& name) {
        engine::Button* b = Find(name);
        auto at = b ? app::UncoveredPointOf(b) : std::nullopt;
        if (at) Press(*at);
        return at.has_value();
    };
    for (const Dish& dish : scenes) {
        SCOPED_TRACE(dish.name);
        if (UIManager* ui = UIManager::Instance())
            for (const auto& s : std::vector<std::shared_ptr<UIBase>>(ui->UIList()))
                if (s && !s->IsClose()) ui->CloseUI(s->Type());
        Frames(2);
        engine::SceneManager::LoadScene("CookingStart");
        Frames(10);
        Settle();
        ASSERT_TRUE(press(std::string("UIMain/") + dish.button));
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), dish.scene);
        EXPECT_EQ(exitTitle(), std::string(dish.name) + "做好啦");
        Picture(std::string("cooking ") + dish.button);
        ASSERT_TRUE(press("UIluoshifen/Btn_Exit"));
        for (const Dish& hider : hiders) {
            SCOPED_TRACE(hider.button);
            ASSERT_TRUE(press(std::string("UIMain/") + hider.button)) << Now().Name();
            Picture(std::string("cooking ") + dish.button + " Btn_Exit " + hider.button);
            EXPECT_FALSE(Pressable().empty()) << "nothing to press in " << dish.scene << " after " << hider.button;
            EXPECT_EQ(exitTitle(), std::string(hider.name) + "做好啦");
            if (!press("UIluoshifen/Btn_Exit")) break;
            EXPECT_TRUE(UIMain::Instance() && UIMain::Instance()->Root()->activeSelf()) << "the cooking screen is not back";
        }
    }
}

// The result screens of every mode, opened over a running match with that mode: no text
// or picture shows that the mode's view neither fills nor shows (left as the template has
// it: the gold figure of the panel in hell mode, the dish's picture in unlimited time), and
// no text runs into another text or has a picture on it (the unlimited reward's coin).
class ResultScreenTest : public ScreenLookTest {};

TEST_F(ResultScreenTest, EveryModeShowsOnlyTheResultWidgetsItsViewFillsWithNothingOverlapping) {
    // The payout panel and the four mode backgrounds hold their own widgets.
    const std::set<std::string> panel = {"NormalRoot", "GoldBg"};
    const std::vector<std::string> victoryContent = {
        "GoldBg",        "Describe",    "DishName",          "GameTime",          "FoodIcon",          "SkinIcon",
        "TodayTopicDishName", "CampData", "HellModeDescribe", "HellModeTip",      "unlimitedScore",    "unlimitedCoinValue",
        "unlimitedGoldCoinsNum", "myRecordBG", "newRecordObj", "coinImage",       "unlimitedGoldImage"};
    const std::vector<std::string> failureContent = {
        "GoldBg",         "ChallengesNum",  "Ranking",      "TodayTopicChallengesNum", "CampData",        "HellModeChallengesNum",
        "normalChallengesNum", "downTips",  "unlimitedScore", "unlimitedTips",      "constUnlimitedTips", "myRecordBG"};
    struct Row {
        GameType mode;
        std::set<std::string> victory, failure;
    };
    auto with = [](std::set<std::string> a, const std::set<std::string>& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    const Row modeRows[] = {
        {GameType::Main, with({"BGMain", "FoodIcon", "DishName", "GameTime", "Describe"}, panel),
         with({"BGMain", "ChallengesNum", "Ranking", "normalChallengesNum", "downTips"}, panel)},
        {GameType::TodayTopic, with({"BGTodayTopic", "SkinIcon", "TodayTopicDishName", "CampData"}, panel),
         with({"BGMain", "BGTodayTopic", "TodayTopicChallengesNum", "CampData", "normalChallengesNum", "downTips"}, panel)},
        {GameType::HellMode, {"BGHellMode", "HellModeDescribe", "HellModeTip"}, {"BGHellMode", "HellModeChallengesNum"}},
        {GameType::UnlimitedTime,
         {"BGUnlimitedTimeMode", "unlimitedScore", "unlimitedCoinValue", "unlimitedGoldCoinsNum", "myRecordBG", "newRecordObj"},
         {"BGUnlimitedTimeMode", "unlimitedScore", "unlimitedTips", "constUnlimitedTips", "myRecordBG"}},
    };
    std::vector<Row> rows(std::begin(modeRows), std::end(modeRows));
    for (GameType object : {GameType::FruitsMode, GameType::ShoesMode, GameType::LipstickMode, GameType::WFoodMode})
        rows.push_back({object, with({"BGMain", "FoodIcon", "DishName"}, panel), with({"BGMain", "normalChallengesNum"}, panel)});
    app::MatchDriver driver(GameType::Main, 1, [](const std::string&) {});
    ASSERT_TRUE(FramesUntil([&] {
        driver.Observe();
        const auto t = driver.playingFor();
        return t && *t >= 3;
    }));
    const GameType played = MatchGameController::gameType;
    std::vector<std::string> found;
    std::unique_ptr<engine::gfx::PictureTaker> taker;
    const char* dir = std::getenv("PAIRTABLE_PICTURE_DIR");
    for (const Row& row : rows) {
        MatchGameController::gameType = row.mode;
        const std::string mode = app::MatchBot::ModeName(row.mode);
        for (const char* name : {"UIMatchVictory", "UIMatchFailure"}) {
            UIBase* screen = Open(name);
            if (!screen) {
                found.push_back(std::string(name) + " did not open in " + mode);
                continue;
            }
            Frames(60);  // the dish's picture arrives
            const bool victory = std::string(name) == "UIMatchVictory";
            for (auto& line : checks::StaleWidgets(screen->Root(), mode + " " + name, victory ? victoryContent : failureContent,
                                                   victory ? row.victory : row.failure))
                found.push_back(line);
            for (auto& line : checks::CrossingTexts(screen->Root(), mode + " " + name)) found.push_back(line);
            for (auto& line : checks::PicturesOnTexts(screen->Root(), mode + " " + name)) found.push_back(line);
            if (dir && (taker || (taker = engine::gfx::PictureTaker::Create()))) {
                taker->Capture();
                taker->Write(std::string(dir) + "/result-" + mode + "-" + name + ".png");
            }
            Close(*screen);
        }
    }
    MatchGameController::gameType = played;
    std::string list;
    for (const auto& f : found) list += "\n  " + f;
    EXPECT_TRUE(found.empty()) << found.size() << " stale or overlapping result widgets:" << list;
}

// The multiplied claim on both result screens: while the claimed gold counts up ("+0" to
// the amount) it stays clear of the claim buttons.
TEST_F(ResultScreenTest, TheCountedGoldKeepsClearOfTheClaimButtons) {
    app::MatchDriver driver(GameType::Main, 1, [](const std::string&) {});
    ASSERT_TRUE(FramesUntil([&] {
        driver.Observe();
        const auto t = driver.playingFor();
        return t && *t >= 3;
    }));
    std::vector<std::string> found;
    for (const char* name : {"UIMatchVictory", "UIMatchFailure"}) {
        ASSERT_NE(UIMatchGame::Instance(), nullptr);
        UIMatchGame::Instance()->localGoldNum = 70;
        UIBase* screen = Open(name);
        ASSERT_NE(screen, nullptr) << name;
        auto* result = dynamic_cast<MatchResultBase*>(screen);
        ASSERT_NE(result, nullptr) << name;
        GoldPayoutPanel& panel = result->panel;
        ASSERT_TRUE(panel.moreMultipleBtn && panel.oneMultipleBtn && panel.coinValue) << name;
        ASSERT_TRUE(app::UncoveredPointOf(panel.moreMultipleBtn.get())) << name << ": the multiplied claim is covered";
        SDKManager::Instance().adVideoClickTime = 0;  // no earlier video press within the debounce
        panel.moreMultipleBtn->onClick.Invoke();
        // The video watched to its end.
        if (ADVCallBackEvent::videoCallBack) ADVCallBackEvent::videoCallBack();
        bool counted = false, over = false;
        FramesUntil([&] {
            const auto text = ScreenLookTest::Shown(*panel.coinValue);
            if (text && panel.coinValue->text() != "+0" && panel.coinValue->text() != "+70") counted = true;
            for (engine::Button* b : {panel.moreMultipleBtn.get(), panel.oneMultipleBtn.get()}) {
                const auto button = ScreenLookTest::Shown(*b);
                if (!text || !button) continue;
                const engine::Rect cut = ScreenLookTest::Cut(checks::InkBox(*panel.coinValue, *text), *button);
                if (cut.width > 2 && cut.height > 2 && !over) {
                    over = true;
                    found.push_back(std::string(name) + ": \"" + panel.coinValue->text() + "\" over " + b->sceneObject()->name());
                }
            }
            return panel.Paid() && !ScreenLookTest::Shown(*panel.moreMultipleBtn);
        }, 30);
        EXPECT_TRUE(counted) << name << ": the gold did not count";
        Close(*screen);
    }
    std::string list;
    for (const auto& f : found) list += "\n  " + f;
    EXPECT_TRUE(found.empty()) << list;
}

// The match HUD of each single-player mode a few seconds in: no box of it shows empty (the
// endless mode, which has no clock, shows no clock panel).
class HudTest : public ScreenLookTest, public testing::WithParamInterface<GameType> {};

TEST_P(HudTest, NoBoxOfTheHudShowsEmpty) {
    app::MatchDriver driver(GetParam(), 1, [](const std::string&) {});
    ASSERT_TRUE(FramesUntil([&] {
        driver.Observe();
        const auto t = driver.playingFor();
        return t && *t >= 3;
    }));
    UIMatchGame* hud = UIMatchGame::Instance();
    ASSERT_NE(hud, nullptr);
    const std::vector<std::string> found = checks::EmptyBoxes(hud->Root(), std::string(app::MatchBot::ModeName(GetParam())) + " HUD");
    std::string list;
    for (const auto& f : found) list += "\n  " + f;
    EXPECT_TRUE(found.empty()) << found.size() << " empty boxes:" << list;
}

INSTANTIATE_TEST_SUITE_P(Modes, HudTest, testing::Values(GameType::Main, GameType::HellMode, GameType::UnlimitedTime),
                         [](const testing::TestParamInfo<GameType>& i) { return app::MatchBot::ModeName(i.param); });

// The hell card of the more-modes screen in each of its faces (stamina, video, gold, free):
// its button says what a press does, in words or a picture, never by a lone figure.
TEST_F(ResultScreenTest, EveryFaceOfTheHellCardSaysWhatItsButtonDoes) {
    PlayeData& p = PlayeData::Instance();
    p.PassCountCommon = 1;
    auto* more = static_cast<UIMatchMoreMode*>(Open("UIMatchMoreMode"));
    ASSERT_NE(more, nullptr);
    struct Face {
        const char* name;
        int stamina, videosWatched, hellClears;
    };
    const Face faces[] = {{"stamina", 1, 0, 0}, {"video", 0, 0, 0}, {"gold", 0, 1000, 0}, {"free", 0, 0, 1}};
    std::vector<std::string> found;
    std::unique_ptr<engine::gfx::PictureTaker> taker;
    const char* dir = std::getenv("PAIRTABLE_PICTURE_DIR");
    for (const Face& f : faces) {
        p.physicalStrength = f.stamina;
        p.AdvGetPhysicalStrengthNum = f.videosWatched;
        p.AllPassCountHellMode = f.hellClears;
        more->RefreshHellModePlayBtn();
        Frames(2);
        ASSERT_TRUE(more->hellModeObjClass);
        for (auto& line : checks::FigureOnlyButtons(more->hellModeObjClass->sceneObject(), std::string("hell card ") + f.name))
            found.push_back(line);
        if (dir && (taker || (taker = engine::gfx::PictureTaker::Create()))) {
            taker->Capture();
            taker->Write(std::string(dir) + "/more-modes-hell-" + f.name + ".png");
        }
    }
    std::string list;
    for (const auto& f : found) list += "\n  " + f;
    EXPECT_TRUE(found.empty()) << list;
}


// 关闭 on a result screen leaves as the screen's way back does, with that way's reward: the
// payout's single claim when nothing was claimed, then the return (the main victory's dish
// choice while challenge dishes are locked: one choice, its offers in a centred row). Over
// the running match first: the give-up box of unlimited time asks whether to give up.
struct CloseCase {
    const char* screen;
    GameType mode;
    EUIType leadsTo;  // UIMatchSelectSkin: the dish choice while challenge dishes are locked
    bool pays;
};
class CloseOnResultTest : public ScreenLookTest, public ::testing::WithParamInterface<CloseCase> {
protected:
    // A press of the button's own handler, then the frames its screen takes to answer.
    void Press(engine::Button& b) {
        b.onClick.Invoke();
        Frames(20);
    }
};

TEST_P(CloseOnResultTest, CloseLeavesAsTheReturnDoesWithItsReward) {
    const CloseCase& c = GetParam();
    app::MatchDriver driver(GameType::Main, 1, [](const std::string&) {});
    ASSERT_TRUE(FramesUntil([&] {
        driver.Observe();
        const auto t = driver.playingFor();
        return t && *t >= 3;
    }));
    UIMatchGame* hud = UIMatchGame::Instance();
    ASSERT_NE(hud, nullptr);

    MatchGameController::gameType = GameType::UnlimitedTime;
    UIBase* pause = Open("UIMatchPause");
    ASSERT_TRUE(pause && UIMatchPause::Instance()->GiveUpBtn);
    Press(*UIMatchPause::Instance()->GiveUpBtn);
    UIMatchResurrectionTip* tip = UIMatchResurrectionTip::Instance();
    ASSERT_TRUE(FramesUntil([&] { return (tip = UIMatchResurrectionTip::Instance()) && !tip->IsClose(); }, 10));
    Frames(30);
    EXPECT_NE(tip->Description->text().find("放弃本局吗？"), std::string::npos) << tip->Description->text();
    Press(*tip->TryAgainBtn);
    ASSERT_TRUE(FramesUntil([] { return !UIManager::Instance()->IsHasUI(EUIType::UIMatchPause); }, 10));

    MatchGameController::gameType = c.mode;
    // Two challenge dishes left to win: two offers.
    SkinSystem& skins = SkinSystem::Instance();
    const auto locked = skins.HaveAllTiaozhanSkin();
    ASSERT_GE(locked.size(), 2u);
    for (size_t i = 2; i < locked.size(); ++i) skins.GetSkin(locked[i]->skinId);
    hud->localGoldNum = 40;
    const int gold = PlayeData::Instance().gold;
    UIBase* screen = Open(c.screen);
    ASSERT_NE(screen, nullptr);
    auto* result = dynamic_cast<MatchResultBase*>(screen);
    ASSERT_TRUE(result && result->CloseBtn);
    Press(*result->CloseBtn);
    ASSERT_TRUE(FramesUntil([&] {
        UIBase* to = UIManager::Instance()->GetUIByType(c.leadsTo);
        return to && !to->IsClose() && !KStore::StateTransform::IsTransform();
    }, 30)) << c.screen << " " << app::MatchBot::ModeName(c.mode) << " stayed on the finished table";
    Frames(30);
    EXPECT_EQ(PlayeData::Instance().gold, gold + (c.pays ? 40 : 0));
    if (c.leadsTo != EUIType::UIMatchSelectSkin) {
        EXPECT_TRUE(InState(KStore::StateDefine::GAMEOUT_STATE));
        return;
    }
    // The dish choice: the offers shown sit in a row centred on the window, one on at a time.
    UIMatchSelectSkin* choice = UIMatchSelectSkin::Instance();
    std::vector<engine::Toggle*> shown;
    for (engine::Toggle* t : {choice->skinToggle1.get(), choice->skinToggle2.get(), choice->skinToggle3.get(),
                              choice->skinToggle4.get()})
        if (t && t->sceneObject()->activeInHierarchy()) shown.push_back(t);
    ASSERT_EQ(shown.size(), 2u);
    auto centreX = [](engine::Component& c) { return OnScreen(*engine::RectTransform::Of(c.transform())).center().x; };
    engine::Transform* window = choice->Root()->transform()->Find("Window");
    ASSERT_NE(window, nullptr);
    EXPECT_NEAR((centreX(*shown[0]) + centreX(*shown[1])) / 2, centreX(*window), 2.0f) << "the offers are not centred";
    EXPECT_NEAR(OnScreen(*engine::RectTransform::Of(shown[0]->transform())).center().y,
                OnScreen(*engine::RectTransform::Of(shown[1]->transform())).center().y, 0.5f);
    auto on = [&] { return std::count_if(shown.begin(), shown.end(), [](engine::Toggle* t) { return t->isOn(); }); };
    EXPECT_TRUE(shown[0]->isOn());
    // Ticking another, unticking it (refused: one stays ticked), and the first again.
    for (auto [toggle, tick] : {std::pair{shown[1], true}, {shown[1], false}, {shown[0], true}}) {
        toggle->SetIsOn(tick);
        Frames(2);
        EXPECT_EQ(on(), 1) << "more or fewer than one dish ticked";
        EXPECT_TRUE(toggle->isOn());
    }
    EXPECT_EQ(choice->SkinId, choice->toggleSkinIds.front());
}

INSTANTIATE_TEST_SUITE_P(
    ResultScreens, CloseOnResultTest,
    ::testing::Values(CloseCase{"UIMatchVictory", GameType::Main, EUIType::UIMatchSelectSkin, true},
                      CloseCase{"UIMatchVictory", GameType::HellMode, EUIType::UIMatchMoreMode, false},
                      CloseCase{"UIMatchFailure", GameType::Main, EUIType::UIMatchMain, true}),
    [](const ::testing::TestParamInfo<CloseCase>& info) {
        return std::string(info.param.screen).substr(7) + app::MatchBot::ModeName(info.param.mode);
    });

// ---- The duel, the matchmaking screen and the popups that wait for the player ----------------

// Texts that a graphic drawn after them lies on: a shown, mostly opaque image that is not
// the text's own, over the box its lines take (a button laid over a line, a panel over a
// count), one line each.
std::vector<std::string> CoveredTexts(engine::SceneObject* root, const std::string& label) {
    const std::vector<engine::Graphic*> drawn = root->GetComponentsInChildren<engine::Graphic>();
    std::vector<std::string> covered;
    for (const checks::Seen& s : checks::Texts(root)) {
        auto* text = static_cast<engine::Text*>(s.widget);
        const engine::Rect ink = checks::InkBox(*text, s.rect);
        const auto at = std::find(drawn.begin(), drawn.end(), text);
        if (at == drawn.end()) continue;
        for (auto it = at + 1; it != drawn.end(); ++it) {
            engine::Graphic* g = *it;
            if (!g->enabled() || g->color().a * g->canvasRendererAlpha() < 0.3f) continue;
            if (!dynamic_cast<engine::Image*>(g) && !dynamic_cast<engine::RawImage*>(g)) continue;
            // Effects (named FX_...) pass over the screen for a moment.
            if (g->transform()->IsChildOf(text->transform()) || g->sceneObject()->name().starts_with("FX_")) continue;
            const auto over = ScreenLookTest::Shown(*g);
            if (!over) continue;
            const engine::Rect cut = ScreenLookTest::Cut(ink, *over);
            if (cut.width <= 2 || cut.height <= 2) continue;
            covered.push_back(label + checks::PathOf(*text, root) + " \"" + text->text() + "\" under " + checks::PathOf(*g, root));
            break;
        }
    }
    return covered;
}

// Texts wrapped so that a line begins with a closing mark ("，" "。" "！" ...).
std::vector<std::string> LinesStartingWithAMark(engine::SceneObject* root, const std::string& label) {
    static const std::u32string kMarks = U"，。、；：！？）》」』】”’…";
    std::vector<std::string> found;
    for (const checks::Seen& s : checks::Texts(root)) {
        auto* text = static_cast<engine::Text*>(s.widget);
        const auto lines = text->DrawnLines();
        for (size_t i = 1; i < lines.size(); ++i)
            if (!lines[i].empty() && !lines[i][0].text.empty() && kMarks.find(lines[i][0].text[0]) != std::u32string::npos)
                found.push_back(label + checks::PathOf(*text, root) + " \"" + text->text() + "\" line " + std::to_string(i + 1));
    }
    return found;
}

class DuelWalkTest : public ScreenWalkTest {
protected:
    // What is wrong with the screen under `root` as shown now; pictures meeting texts are
    // looked for under `panel` (by default the whole screen).
    void LookAt(engine::SceneObject* root, const std::string& where, engine::SceneObject* panel = nullptr) {
        ASSERT_NE(root, nullptr) << where;
        for (auto& line : checks::CrossingTexts(root, where)) findings.push_back("texts crossing " + line);
        for (auto& line : CoveredTexts(root, where)) findings.push_back("text covered " + line);
        for (auto& line : LinesStartingWithAMark(root, where)) findings.push_back("line starts with a mark " + line);
        for (auto& line : checks::PicturesOnTexts(panel ? panel : root, where)) findings.push_back("picture and text meet " + line);
        for (auto& line : checks::FlatPictures(root, where)) findings.push_back("flat picture " + line);
        for (auto& line : checks::PlainSquares(root, where)) findings.push_back("plain square " + line);
        Picture(where);
    }
    // Presses the button as a person does; false when nothing shows it uncovered.
    bool PressButton(engine::Button* button) {
        std::optional<engine::Vector2> at;
        FramesUntil([&] { return button && (at = FreePointOf(*button)); }, 5);
        if (!at) return false;
        Press(*at);
        return true;
    }
    // A point of the button that nothing lies over: its centre, else another point of it (a
    // guide's finger may point at the centre).
    static std::optional<engine::Vector2> FreePointOf(engine::Button& button) {
        if (auto at = app::UncoveredPointOf(&button)) return at;
        const auto r = ScreenLookTest::Shown(button);
        if (!r) return std::nullopt;
        for (float fy : {0.5f, 0.25f, 0.75f})
            for (float fx : {0.2f, 0.8f, 0.5f}) {
                const engine::Vector2 p{r->xMin() + r->width * fx, r->yMin() + r->height * fy};
                const auto hits = engine::EventSystem::RaycastAll(p);
                if (hits.empty() || !hits.front().gameObject) continue;
                if (hits.front().gameObject->transform()->IsChildOf(button.transform())) return p;
            }
        return std::nullopt;
    }
    // The duel's entry screen from the menu's button, with the new player's two gift props
    // chosen, each taken from its popup; none (a failure recorded) when it does not come.
    UIMatchPVPPlay* EntryWithGiftProps() {
        Boot();
        EXPECT_TRUE(FramesUntil(InMain));
        EXPECT_TRUE(FramesUntil([] { return !UIStartLoading::Instance() || UIStartLoading::Instance()->IsClose(); }));
        Settle();
        EXPECT_TRUE(PressButton(Find("UIMatchMain/pvpPlayBtn")));
        EXPECT_TRUE(FramesUntil([] {
            UIMatchPVPPlay* s = UIMatchPVPPlay::Instance();
            return s && s->loading && !s->loading->sceneObject()->activeInHierarchy();
        }));
        UIMatchPVPPlay* entry = UIMatchPVPPlay::Instance();
        if (!entry) return nullptr;
        for (int id : {1003, 1009}) {
            pvpPropUIObj* tile = entry->TileOf(id);
            if (!tile || !PressButton(tile->propBGBtn.get())) {
                std::string top;
                if (tile && tile->propBGBtn)
                    if (auto r = ScreenLookTest::Shown(*tile->propBGBtn))
                        for (auto& h : engine::EventSystem::RaycastAll(r->center()))
                            if (h.gameObject) top += " " + OwnerOf(*h.gameObject->transform()) + "/" + h.gameObject->name();
                ADD_FAILURE() << "the tile of " << id << " cannot be pressed:" << top << " | " << Now().Name();
                return nullptr;
            }
            UIMatchGetPVPProp* popup = UIMatchGetPVPProp::Instance();
            if (!popup || !PressButton(popup->getBtn.get())) {
                ADD_FAILURE() << "the gift popup of " << id << " cannot be taken";
                return nullptr;
            }
            FramesUntil([] { return !UIMatchGetPVPProp::Instance() || UIMatchGetPVPProp::Instance()->IsClose(); }, 10);
            // What the gift brought is shown first.
            if (engine::Button* ok = Find("UIMatchGetItem/ConfirmBtn")) PressButton(ok);
        }
        return entry;
    }
    // From the entry screen by its play button, looked at while searching and paired, into a
    // duel against the server's robot, which plays on; the match, or none (a failure recorded).
    MatchGameController* IntoADuel() {
        UIMatchPVPPlay* entry = EntryWithGiftProps();
        if (!entry || !PressButton(entry->Playbtn.get())) return nullptr;
        EXPECT_TRUE(FramesUntil([] { return UIMatchPVPMarry::Instance() && PVPSystem::Instance().currentPvpStatus == PBNS::APPLY; }));
        UIMatchPVPMarry* marry = UIMatchPVPMarry::Instance();
        if (!marry) return nullptr;
        Frames(30);
        LookAt(marry->Root(), "matchmaking searching");
        // The server pairs a lone applicant with its robot after its wait.
        service_->Clock().SetOffsetMs(service_->Clock().OffsetMs() + 10'000);
        EXPECT_TRUE(FramesUntil([&] { return marry->isPaired; }));
        Frames(65);  // the opponent's card has come in, before the hand-over
        if (UIMatchPVPMarry::Instance() == marry && !marry->IsClose()) LookAt(marry->Root(), "matchmaking paired");
        if (!FramesUntil(InPvpMatch) || !FramesUntil([] { return PVPUICtr::Instance() && PVPUICtr::Instance()->isInit; })) {
            ADD_FAILURE() << "no duel began";
            return nullptr;
        }
        MatchGameController* game = MatchGameController::Instance();
        if (!game) return nullptr;
        game->robotAllModelCount = 1'000'000;  // the robot plays on
        Frames(100);
        return game;
    }
    // A result screen as shown now (LookAt), which hides the duel's clock under it (nothing of
    // the HUD shows through) and keeps the summary's coin marks beside their lines, on neither
    // player's card.
    void LookAtResult(engine::SceneObject* root, PvpResultBase& screen, const std::string& where) {
        LookAt(root, where);
        engine::SceneObject* clockObj = PVPUICtr::Instance() ? checks::Named(PVPUICtr::Instance()->sceneObject(), "PvpRemaingTime") : nullptr;
        engine::Text* clock = clockObj ? clockObj->GetComponent<engine::Text>() : nullptr;
        ASSERT_NE(clock, nullptr) << where;
        if (const auto at = ScreenLookTest::Shown(*clock)) {
            const engine::Rect ink = checks::InkBox(*clock, *at);
            bool hidden = false;
            for (engine::Graphic* g : root->GetComponentsInChildren<engine::Graphic>())
                hidden = hidden || (checks::Draws(*g) && g->color().a * g->canvasRendererAlpha() > 0.99f &&
                                    ScreenLookTest::Inside(ink, *ScreenLookTest::Shown(*g)));
            if (!hidden) findings.push_back("the duel's clock \"" + clock->text() + "\" shows through " + where);
        }
        if (!screen.player1UsePropInfo) return;
        engine::SceneObject* lines = screen.player1UsePropInfo->transform()->parent()->sceneObject();
        for (engine::Image* mark : lines->GetComponentsInChildren<engine::Image>())
            for (const char* side : {"player1Card", "player2Card"}) {
                engine::SceneObject* card = checks::Named(root, side);
                const auto a = ScreenLookTest::Shown(*mark);
                const auto b = card ? ScreenLookTest::Shown(*card->GetComponent<engine::Image>()) : std::nullopt;
                if (a && b && ScreenLookTest::Overlap(*a, *b)) findings.push_back(where + ": a summary mark lies on " + side);
            }
    }
    static bool InPvpMatch() {
        return KStore::StateManager::Instance().GetStateType() == KStore::StateDefine::GAME_STATE &&
               !KStore::StateTransform::IsTransform() && MatchGameController::Instance() &&
               MatchGameController::gameType == GameType::PVPMode && !UIManager::Instance()->IsHasUI(EUIType::UIMatchMain);
    }
    // The popup `screen` is drawn over a dim and leaves nothing of other screens pressable.
    void OnlyIn(const std::string& screen, const std::string& via) {
        // The dim is drawn over the whole screen.
        const engine::Rect whole{0, 0, static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
        bool dim = false;
        if (UIManager* ui = UIManager::Instance())
            for (const auto& o : ui->UIList())
                if (o && o->ClassName() == screen && o->Root())
                    if (engine::SceneObject* d = checks::Named(o->Root(), "Dim"))
                        if (auto* g = d->GetComponent<engine::Image>(); g && checks::Draws(*g))
                            dim = ScreenLookTest::Inside(whole, *ScreenLookTest::Shown(*g));
        if (!dim) findings.push_back(screen + " has no dim over the whole screen (via " + via + ")");
        for (auto& [b, at] : Pressable())
            if (OwnerOf(*b) != screen) findings.push_back(NameOf(*b) + " pressable under " + screen + " (via " + via + ")");
        Picture(screen + " via " + via);
    }
    std::string Findings() const {
        std::string list;
        for (const auto& f : findings) list += "\n  " + f;
        return list;
    }
};

// From the menu by the player's presses into the matchmaking screen (searching, then with the
// robot's card come in), into the duel with its counts, the opponent's combo, its emote and a
// long quip up, and to its victory screen, through its prop-use summary and the tripled claim:
// no text runs into another or meets a picture, no line begins with a closing mark, no icon
// is a flat stand-in, the dialogue bubbles leave the portraits free, the victory screen hides
// the duel's clock, the summary's coins stay off the cards and the reward's coin settles
// beside its amount.
TEST_F(DuelWalkTest, TheMatchmakingScreenTheDuelAndItsResultShowEveryTextClear) {
    MatchGameController* game = IntoADuel();
    ASSERT_NE(game, nullptr);
    UIMatchGame* hud = UIMatchGame::Instance();
    ASSERT_TRUE(hud && hud->lianJiText);
    hud->lianJiText->SetText("x6");
    PVPUICtr::Instance()->PVPUpLianji(4);
    MatchServices::Instance().hud->ShowTextBubble("来套加蛋的煎饼果子，再加根脆", {230, 100});
    // The opponent's card answers a prop that hit with its emote.
    PVPUICtr::Instance()->displayExpression(true, nullptr);
    Frames(20);
    engine::Transform* cards = PVPUICtr::Instance()->transform()->Find("PVPUpUIRoot");
    ASSERT_NE(cards, nullptr);
    LookAt(hud->Root(), "duel", cards->sceneObject());

    // The clock runs out with the player ahead, who used props well: the victory screen.
    game->successUseNum_ganrao = 2;
    game->successfullyResistedNum = 1;
    game->levelScore = game->pairGenNumber - 1;
    game->robotAllModelCount = game->robotLevelScore + 40;
    game->robotNextSpeed = 1e6f;
    game->currentTime = 0;
    UIMatchPVPVictory* victory = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        victory = UIMatchPVPVictory::Instance();
        return victory && !victory->IsClose();
    }));
    Frames(60);
    // The bubbles blink: looked at while shown.
    FramesUntil([&] { return victory->player1DialogBox && victory->player1DialogBox->activeInHierarchy(); }, 10);
    LookAtResult(victory->Root(), *victory, "duel victory");
    for (const char* side : {"player1", "player2"}) {
        engine::Transform* card = victory->Root()->transform()->Find(std::string(side) + "Card");
        ASSERT_NE(card, nullptr) << side;
        engine::Transform* icon = card->Find(std::string(side) + "Icon");
        engine::Transform* bubble = card->Find(std::string(side) + "DialogBox");
        ASSERT_TRUE(icon && bubble) << side;
        const auto a = ScreenLookTest::Shown(*engine::RectTransform::Of(icon));
        const auto b = ScreenLookTest::Shown(*engine::RectTransform::Of(bubble));
        if (a && b && ScreenLookTest::Overlap(*a, *b)) findings.push_back(std::string("the bubble covers the portrait of ") + side);
    }
    // The tripled claim, its video watched: the reward counts up and settles, the coins fly.
    ASSERT_TRUE(FramesUntil([&] { return victory->claimsOpen; }));
    Frames(30);
    LookAtResult(victory->Root(), *victory, "duel victory summary");
    SDKManager::Instance().adVideoClickTime = 0;
    ASSERT_TRUE(PressButton(victory->Multiple3GetBtn.get()));
    if (ADVCallBackEvent::videoCallBack) ADVCallBackEvent::videoCallBack();
    ASSERT_TRUE(FramesUntil([&] { return victory->isGetCoin && victory->BtnPanel && victory->BtnPanel->activeInHierarchy(); }));
    Frames(240);  // the count, the icon settling and the coins' flight to the counter
    LookAt(victory->Root(), "duel victory claimed");
    // The reward's coin is back beside its amount, clear of the trophy change.
    for (engine::Graphic* g : {static_cast<engine::Graphic*>(victory->middleTrophyImage.get()),
                               static_cast<engine::Graphic*>(victory->trophyChangeNum.get())}) {
        const auto coin = ScreenLookTest::Shown(*victory->middleCoinImage), other = ScreenLookTest::Shown(*g);
        if (coin && other && ScreenLookTest::Overlap(*coin, *other))
            findings.push_back("the reward's coin lies on " + g->sceneObject()->name());
    }
    EXPECT_TRUE(findings.empty()) << findings.size() << " findings:" << Findings();
}

// A duel the robot wins on time, the player having used props well: its failure screen with
// the summary's lines shows every text clear, hides the duel's clock and keeps the lines'
// marks off the cards.
TEST_F(DuelWalkTest, ALostDuelsResultShowsEveryTextClear) {
    MatchGameController* game = IntoADuel();
    ASSERT_NE(game, nullptr);
    game->successUseNum_ganrao = 2;
    game->successfullyResistedNum = 1;
    game->levelScore = 0;
    game->robotAllModelCount = game->robotLevelScore + 1;
    game->robotNextSpeed = 1e6f;
    game->currentTime = 0;
    UIMatchPVPFailure* failure = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        failure = UIMatchPVPFailure::Instance();
        return failure && !failure->IsClose() && failure->shownCards.size() == 2;
    }));
    Frames(60);  // the last line has popped in
    LookAtResult(failure->Root(), *failure, "duel failure");
    EXPECT_TRUE(findings.empty()) << findings.size() << " findings:" << Findings();
}

// A popup that waits for the player leaves nothing under it pressable: the farm's notices
// (its bar's four buttons) and its harvest popup.
TEST_F(DuelWalkTest, TheFarmsNoticesLeaveItsBarUnpressable) {
    engine::SceneManager::LoadScene("FarmStart");
    Frames(10);
    Settle();
    auto onlyIn = [&](const std::string& screen, const std::string& via) {
        for (auto& [b, at] : Pressable())
            if (OwnerOf(*b) != screen) findings.push_back(NameOf(*b) + " pressable under " + screen + " (via " + via + ")");
    };
    for (const char* name : {"UIMenu/Btn_Achievement", "UIMenu/Btn_Build", "UIMenu/Btn_Explore", "UIMenu/Btn_Task"}) {
        ASSERT_TRUE(PressButton(Find(name))) << name;
        ASSERT_TRUE(UINotice::Instance() && !UINotice::Instance()->IsClose()) << name;
        Picture(std::string("farm notice via ") + name);
        onlyIn("UINotice", name);
        ASSERT_TRUE(PressButton(Find("UINotice/Btn_Return"))) << name;
        ASSERT_TRUE(FramesUntil([] { return !UINotice::Instance() || UINotice::Instance()->IsClose(); }, 10)) << name;
    }
    UIManager::Instance()->OpenUIAsync<UICollectionTip>();
    ASSERT_TRUE(FramesUntil([] { return UICollectionTip::Instance() != nullptr; }, 10));
    Settle();
    Picture("farm harvest popup");
    onlyIn("UICollectionTip", "its opening");
    EXPECT_TRUE(findings.empty()) << findings.size() << " findings:" << Findings();
}

// Popups that wait for the player, reached by presses, leave nothing under them pressable (the
// bottom bar's tabs included) and are drawn over a dim: the hell popup over the menu and the
// firecracker popup over the level-start popup; the hell popup's explanation leaves its title
// clear. The pause popup does the same over a running match (its prop buttons).
TEST_F(DuelWalkTest, StackedPopupsLeaveNothingUnderThemPressable) {
    Boot();
    ASSERT_TRUE(FramesUntil(InMain));
    ASSERT_TRUE(FramesUntil([] { return !UIStartLoading::Instance() || UIStartLoading::Instance()->IsClose(); }));
    Settle();
    ASSERT_TRUE(PressButton(Find("UIMatchMain/HellModeBtn")));
    ASSERT_TRUE(FramesUntil([] { return UIMatchHellModePlay::Instance() && !UIMatchHellModePlay::Instance()->IsClose(); }, 10));
    Settle();
    OnlyIn("UIMatchHellModePlay", "HellModeBtn");
    UIMatchHellModePlay* hell = UIMatchHellModePlay::Instance();
    ASSERT_TRUE(PressButton(Find("UIMatchHellModePlay/ExplanationBtn")));
    for (auto& line : CoveredTexts(hell->Root(), "UIMatchHellModePlay"))
        if (line.find("/Window/Title ") != std::string::npos) findings.push_back("title covered " + line);
    Picture("hell explanation");
    ASSERT_TRUE(PressButton(Find("UIMatchHellModePlay/ExplanationCloseBtn")));
    ASSERT_TRUE(PressButton(Find("UIMatchHellModePlay/CloseBtn")));

    // No new player any more: the level-start popup opens with its prop panel.
    PlayeData::Instance().TodayPassCountCommon = 1;
    ASSERT_TRUE(PressButton(Find("UIMatchMain/PlayBtn")));
    ASSERT_TRUE(FramesUntil([] { return UIMatchPlay::Instance() && !UIMatchPlay::Instance()->IsClose(); }, 10));
    Settle();
    ASSERT_TRUE(PressButton(Find("UIMatchPlay/GetBaoZhuBtn")));
    Settle();
    OnlyIn("UIMatchPlayADV", "GetBaoZhuBtn");

    EXPECT_TRUE(findings.empty()) << findings.size() << " findings:" << Findings();
}

TEST_F(DuelWalkTest, ThePausePopupLeavesTheMatchsPropButtonsUnpressable) {
    Boot();
    ASSERT_TRUE(FramesUntil(InMain));
    ASSERT_TRUE(FramesUntil([] { return !UIStartLoading::Instance() || UIStartLoading::Instance()->IsClose(); }));
    app::MatchDriver driver(GameType::Main, 1, [](const std::string&) {});
    ASSERT_TRUE(FramesUntil([&] {
        driver.Observe();
        return driver.playingFor().has_value() && UIMatchGame::Instance() && UIMatchGame::Instance()->stopBtn;
    }));
    // Opened as the HUD's pause button opens it.
    UIMatchGame::Instance()->StopBtnClick();
    ASSERT_TRUE(FramesUntil([] { return UIMatchPause::Instance() != nullptr; }, 10)) << Now().Name();
    Frames(30);
    OnlyIn("UIMatchPause", "StopBtn");
    EXPECT_TRUE(findings.empty()) << findings.size() << " findings:" << Findings();
}

// The friend-room popup of the duel's entry screen and the get-prop popup dim what is under
// them and leave none of it pressable (the bottom bar, over every tab screen, stays).
TEST_F(DuelWalkTest, TheFriendRoomAndGetPropPopupsDimWhatIsUnderThem) {
    UIMatchPVPPlay* entry = EntryWithGiftProps();
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(PressButton(entry->teamPlayBtn.get()));
    ASSERT_TRUE(entry->appTeamWin && entry->appTeamWin->activeInHierarchy());
    Picture("friend room popup");
    // The bottom bar stays over the tab screens and their popups.
    auto bar = [&](engine::Button& b) { return NameOf(b).starts_with("MainLoading/"); };
    for (auto& [b, at] : Pressable())
        if (!b->transform()->IsChildOf(entry->appTeamWin->transform()) && !bar(*b))
            findings.push_back(NameOf(*b) + " pressable under the friend-room popup");
    // The number field has a frame, and takes no more digits than a room number has: a long
    // typed number is searched, not answered with a request for a number.
    ASSERT_TRUE(entry->teamInput && entry->teamInput->image());
    EXPECT_NE(entry->teamInput->image()->sprite(), nullptr) << "the number field has no frame";
    const auto field = app::UncoveredPointOf(entry->teamInput.get());
    ASSERT_TRUE(field);
    Press(*field);
    engine::Input::QueueText(std::string(28, '7'));
    Frames(2);
    engine::Input::QueueKey(engine::KeyCode::Return, true);
    Frames(1);
    engine::Input::QueueKey(engine::KeyCode::Return, false);
    Frames(1);
    EXPECT_EQ(entry->teamInput->text(), std::string(18, '7'));
    ASSERT_TRUE(PressButton(entry->searchBtn.get()));
    EXPECT_EQ(entry->roomNumber, 777777777777777777) << "the typed number was not searched";
    ASSERT_TRUE(PressButton(Find("UIMatchPVPPlay/teamCloseBtn")));

    UIManager::Instance()->OpenUIAsync<UIMatchGetProp>();
    ASSERT_TRUE(FramesUntil([] { return UIMatchGetProp::Instance() != nullptr; }, 10));
    Settle();
    Picture("get prop popup");
    for (auto& [b, at] : Pressable())
        if (OwnerOf(*b) != "UIMatchGetProp" && !bar(*b)) findings.push_back(NameOf(*b) + " pressable under the get-prop popup");
    EXPECT_TRUE(findings.empty()) << findings.size() << " findings:" << Findings();
}


// ---- What a player meets on the way: clocks, ways back, rewards, choices --------------------

// The duel's clock runs with the server's: the seconds the server's room ran before the
// hand-over are gone from the match's clock too; the give-up box asks whether to give up; a
// time-out win is booked, and the victory screen shows and stores what the server kept, not
// the client's own (here far larger) proposal.
TEST_F(DuelWalkTest, TheDuelsClockRunsWithTheServersAndItsTimeOutWinShowsWhatTheServerKept) {
    UIMatchPVPPlay* entry = EntryWithGiftProps();
    ASSERT_NE(entry, nullptr);
    gameserver::ServerClock& clock = service_->Clock();
    clock.SetFixedNow(clock.NowMs() - clock.OffsetMs());
    ASSERT_TRUE(PressButton(entry->Playbtn.get()));
    ASSERT_TRUE(FramesUntil([] { return PVPSystem::Instance().currentPvpStatus == PBNS::APPLY; }));
    clock.Advance(10'000);  // the server's robot comes
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPMarry::Instance() && UIMatchPVPMarry::Instance()->isPaired; }));
    // From here the server's clock runs with the client's frames.
    const int inStep = engine::Application::AddFrameHook(engine::FrameStage::Tweens, [&clock](float) {
        clock.Advance(static_cast<int64_t>(engine::Time::unscaledDeltaTime() * 1000));
    });
    clock.Advance(20'000);  // the server's duel clock runs on while the client hands over
    ASSERT_TRUE(FramesUntil(InPvpMatch));
    ASSERT_TRUE(FramesUntil([] { return PVPUICtr::Instance() && PVPUICtr::Instance()->isInit; }));
    MatchGameController* game = MatchGameController::Instance();
    UIMatchGame* hud = UIMatchGame::Instance();
    ASSERT_TRUE(game && hud);
    EXPECT_LE(game->currentTime, game->allTime - 20) << "the match's clock started after the server's";
    EXPECT_GE(game->currentTime, game->allTime - 25);

    // The give-up box of the duel asks, and its continue goes back to the duel.
    ASSERT_TRUE(PressButton(hud->pvpStopBtn.get()));
    UIMatchResurrectionTip* tip = UIMatchResurrectionTip::Instance();
    ASSERT_TRUE(tip && !tip->IsClose() && tip->Description);
    EXPECT_NE(tip->Description->text().find("放弃比赛吗？"), std::string::npos) << tip->Description->text();
    ASSERT_TRUE(PressButton(tip->TryAgainBtn.get()));

    // Both clocks run to the end together, the player a pair ahead of the robot.
    const int start = PVPSystem::Instance().myPVPData.pvpStartScore;
    game->useNum_ganrao = 500;  // a proposal far above what the server books
    game->levelScore = game->pairGenNumber - 1;
    game->robotAllModelCount = game->robotLevelScore + 40;
    game->robotNextSpeed = 1e6f;
    clock.Advance(int64_t{game->currentTime - 2} * 1000);
    game->currentTime = 2;
    UIMatchPVPVictory* victory = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        victory = UIMatchPVPVictory::Instance();
        return victory && !victory->IsClose() && PVPSystem::Instance().robotScoreBooked.has_value();
    }));
    engine::Application::RemoveFrameHook(inStep);
    Frames(150);  // the trophies have flown and counted
    const int kept = *PVPSystem::Instance().robotScoreBooked;
    EXPECT_GT(kept, start) << "the time-out win was not booked";
    EXPECT_LT(kept - start, PVPSystem::Instance().SetScoreOnWin());
    EXPECT_EQ(victory->trophyChangeNum->text(), "+" + std::to_string(kept - start));
    EXPECT_EQ(victory->myTrophyNum->text(), std::to_string(kept));
    EXPECT_EQ(PlayeData::Instance().pvpScore, kept);
    bool info = false;
    PlayerSystem::Instance().SendMessage_PlayerInfo([&info] { info = true; }, false);
    ASSERT_TRUE(FramesUntil([&info] { return info; }));
    EXPECT_EQ(PlayeData::Instance().pvpScore, kept) << "the server holds another score";
}

// The duel entry's `<` goes back to the menu: after a duel's way back (the entry alone in the
// menu scene), and after the more-modes screen was visited and left.
TEST_F(DuelWalkTest, TheDuelEntrysBackLeadsToTheMenu) {
    UIMatchPVPPlay* entry = EntryWithGiftProps();
    ASSERT_NE(entry, nullptr);
    auto menuBack = [&](const char* how) {
        ASSERT_TRUE(PressButton(UIMatchPVPPlay::Instance()->CloseBtn.get())) << how;
        Settle();
        UIManager* ui = UIManager::Instance();
        EXPECT_TRUE(ui->IsHasUI(EUIType::UIMatchMain) && UIMatchMain::Instance()->Root()->activeInHierarchy()) << how;
        EXPECT_FALSE(ui->IsHasUI(EUIType::UIMatchPVPPlay)) << how;
        EXPECT_FALSE(ui->IsHasUI(EUIType::UIMatchMoreMode)) << how;
    };
    // The result screens' 返回 and 再来一局 leave the match for the entry screen alone.
    PvpResultBase::ReturnMore();
    ASSERT_TRUE(FramesUntil([] {
        return InState(KStore::StateDefine::GAMEOUT_STATE) && UIMatchPVPPlay::Instance() &&
               !UIMatchPVPPlay::Instance()->IsClose() && !UIManager::Instance()->IsHasUI(EUIType::UIMatchMain);
    }));
    Settle();
    menuBack("after a duel");

    ASSERT_TRUE(PressButton(UIMatchMain::Instance()->MoreModeBtn.get()));
    ASSERT_TRUE(UIMatchMoreMode::Instance() && !UIMatchMoreMode::Instance()->IsClose());
    ASSERT_TRUE(PressButton(UIMatchMoreMode::Instance()->Backbtn.get()));
    ASSERT_TRUE(UIMatchMain::Instance() && !UIMatchMain::Instance()->IsClose());
    ASSERT_TRUE(PressButton(UIMatchMain::Instance()->pvpPlayBtn.get()));
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPPlay::Instance() && !UIMatchPVPPlay::Instance()->IsClose(); }));
    Settle();
    menuBack("after the more-modes screen");
}

// The shop's video gift: quick taps while the first video loads ask for one video, which
// pays once and counts once; with the server unreachable a watched video is told as not
// taken: the gold and the day's count stay.
TEST_F(DuelWalkTest, AShopVideoPaysOnceForQuickTapsAndNothingTheServerDidNotTake) {
    Boot();
    ASSERT_TRUE(FramesUntil(InMain));
    ASSERT_TRUE(FramesUntil([] { return !UIStartLoading::Instance() || UIStartLoading::Instance()->IsClose(); }));
    UIManager::Instance()->OpenUIAsync<UIMatchShop>();
    ASSERT_TRUE(FramesUntil([] { return UIMatchShop::Instance() && !UIMatchShop::Instance()->shopItems.empty(); }));
    Settle();
    ShopItem* gift = nullptr;
    for (auto& item : UIMatchShop::Instance()->shopItems)
        if (item && item->mcsvData && item->mcsvData->shopType() == 1 && item->mcsvData->itemID() == 10001) gift = item.get();
    ASSERT_NE(gift, nullptr);
    const int amount = gift->mcsvData->num();
    platform::PublisherScripting().adLoadSeconds = 2.0;
    PlayeData& p = PlayeData::Instance();
    const int gold = p.gold;
    const int shows = platform::PublisherHistory().adShows;
    // Eight quick taps where the button is while the video loads, whatever comes over it
    // meanwhile.
    const auto at = FreePointOf(*gift->btn);
    ASSERT_TRUE(at);
    for (int tap = 0; tap < 8; ++tap) {
        engine::Input::QueueMousePosition(*at);
        Frames(1);
        engine::Input::QueueMouseButton(0, true);
        Frames(1);
        engine::Input::QueueMouseButton(0, false);
        Frames(6);
    }
    ASSERT_TRUE(FramesUntil([&] { return gift->Taken() == 1; }, 30)) << "the first video paid nothing";
    Frames(120);
    EXPECT_EQ(p.gold, gold + amount);
    EXPECT_EQ(gift->Taken(), 1);
    EXPECT_EQ(platform::PublisherHistory().adShows, shows + 1);
    if (engine::Button* ok = Find("UIMatchGetItem/ConfirmBtn")) PressButton(ok);
    Settle();

    PlayerNet::serverOverride = "http://127.0.0.1:1";
    struct Reachable {
        ~Reachable() { PlayerNet::serverOverride.clear(); }
    } reachable;
    // The tap debounce reads the wall clock, which the fixed step outruns: the first video
    // is seconds of game time back but may be a tenth of a second of real time.
    SDKManager::Instance().adVideoClickTime = 0;  // no earlier video press within the debounce
    ASSERT_TRUE(PressButton(gift->btn.get()));
    ASSERT_TRUE(UIMatchShop::Instance()->videoPending) << "the press asked for no video";
    bool told = false;
    ASSERT_TRUE(FramesUntil([&] {
        if (MessageManager* m = MessageManager::Instance())
            for (const auto& t : m->TipsQueue()) told = told || t.content.find("奖励未领取") != std::string::npos;
        if (UITips* tips = UITips::Instance(); tips && tips->Root() && tips->Root()->activeInHierarchy())
            for (engine::Text* shown : tips->Root()->GetComponentsInChildren<engine::Text>())
                told = told || shown->text().find("奖励未领取") != std::string::npos;
        return told && !UIMatchShop::Instance()->videoPending;
    }, 30)) << "the player was not told";
    Frames(60);
    EXPECT_EQ(p.gold, gold + amount) << "gold shown that the server did not take";
    EXPECT_EQ(gift->Taken(), 1) << "the day's count moved";
    EXPECT_EQ(UIMatchShop::Instance()->MoneyText->text(), std::to_string(gold + amount));
}

// One day for the menu's date, its reset countdown, the modes' open weekdays and the
// level start's date: the server's (UTC+8), also on a phone in another zone: at 01:38 in
// UTC+8 a phone in UTC is still on the day before.
TEST_F(DuelWalkTest, TheMenusDateItsResetAndTheModesWeekdayFollowTheServersDay) {
    engine::DateTime::SetLocalZone(engine::TimeSpan());
    // The next 17:38 UTC (01:38 UTC+8), within the login tokens' day.
    constexpr int64_t kDay = 86'400'000, kAt = (17 * 60 + 38) * 60'000;
    const int64_t now = service_->Clock().NowMs();
    int64_t at = now / kDay * kDay + kAt;
    if (at <= now) at += kDay;
    service_->Clock().SetFixedNow(at);
    const int64_t day = (at + 8 * 3'600'000) / kDay;  // the UTC+8 day
    const auto date = engine::DateTime::Epoch1970(engine::DateTimeKind::Utc).AddMilliseconds(static_cast<double>(day * kDay));
    ASSERT_TRUE(date);
    Boot();
    ASSERT_TRUE(FramesUntil(InMain));
    ASSERT_TRUE(FramesUntil([] { return UIMatchMain::Instance() && UIMatchMain::Instance()->refreshCount > 0; }));
    Frames(5);
    UIMatchMain* menu = UIMatchMain::Instance();
    EXPECT_EQ(PlayeData::Instance().dayOfTheWeek, static_cast<int>((day + 4) % 7)) << "the modes open on another day";
    EXPECT_EQ(menu->TitleTime->text(), std::to_string(date->Month()) + "月" + std::to_string(date->Day()) + "日");
    EXPECT_TRUE(menu->ResetCountdown->text().starts_with("22:2")) << menu->ResetCountdown->text();
    menu->PlayBtnClick();
    ASSERT_TRUE(FramesUntil([] { return UIMatchPlay::Instance() && UIMatchPlay::Instance()->Title; }));
    EXPECT_EQ(UIMatchPlay::Instance()->Title->text(), menu->TitleTime->text()) << "the level start heads another day";
    engine::DateTime::SetLocalZone(std::nullopt);
}

}  // namespace
}  // namespace e2e
