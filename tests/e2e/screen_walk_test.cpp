// The screens a player reaches by pressing buttons, walked from the main menu and from the
// start scenes of the two side games (--farm, --cooking) through the client's composition:
// every button a person can press (shown, interactable, nothing covering its centre) is
// pressed with the mouse; a press that brings up another screen must find a way back by that
// screen's own buttons, and what it brought up may show no icon as a plain square and no
// texts running into one another. Screens are walked two presses deep, each screen once.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ScreenChecks.h"
#include "ScreenLook.h"
#include "app/MatchBot.h"
#include "core/MainLoading.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/gfx/Play.h"
#include "engine/render/Screen.h"
#include "engine/ui/Selectable.h"
#include "ui/MessageManager.h"
#include "ui/UIBase.h"
#include "ui/UIManager.h"

namespace e2e {
namespace {

// What the player has in front of them: the screens shown (by class name, with the
// publisher's page and the start-up dialog), and the scene.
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
// screen (the match tests play it), and the cooking screen's button that quits the
// application: not pressed.
const std::set<std::string> kNotPressed = {
    "UIMatchPlay/StartBtn",       "UIMatchPVPPlay/Playbtn",       "UIMatchHellModePlay/PlayBtn",
    "UIMatchHellModePlay/FreePlayBtn", "UIMatchTodayTopicMain/ChallengeBtn",
};

class ScreenWalkTest : public BootTest {
protected:
    static Where Now() {
        Where w;
        w.scene = engine::SceneManager::GetActiveScene().name();
        if (UIManager* ui = UIManager::Instance())
            for (const auto& s : ui->UIList())
                if (s && !s->IsClose() && s->Root() && s->Root()->activeInHierarchy()) w.screens.push_back(s->ClassName());
        if (engine::SceneObject::Find("PublisherPage")) w.screens.push_back("PublisherPage");
        if (MainLoading* m = MainLoading::Instance(); m && m->DialogBox && m->DialogBox->activeInHierarchy())
            w.screens.push_back("DialogBox");
        std::sort(w.screens.begin(), w.screens.end());
        return w;
    }

    // Frames until what is shown has stood still for half a second of game time with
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
                return still >= 25;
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

    // Brings `to` back without the player's hands, after a path that went elsewhere: the
    // start scene reloaded where it changed, the screens it did not show closed.
    void Restore(const Where& to, const char* startScene) {
        Where now = Now();
        if (now.scene != to.scene) {
            engine::SceneManager::LoadScene(startScene ? startScene : to.scene);
            Settle();
        }
        UIManager* ui = UIManager::Instance();
        for (int round = 0; round < 4 && ui && !(Now() == to); ++round) {
            for (const auto& s : std::vector<std::shared_ptr<UIBase>>(ui->UIList()))
                if (s && !s->IsClose() && !std::binary_search(to.screens.begin(), to.screens.end(), s->ClassName()))
                    ui->CloseUI(s->Type());
            if (engine::SceneObject* page = engine::SceneObject::Find("PublisherPage")) engine::Destroy(page);
            if (MainLoading* m = MainLoading::Instance(); m && m->DialogBox && m->DialogBox->activeInHierarchy() &&
                                                          !std::binary_search(to.screens.begin(), to.screens.end(), "DialogBox"))
                m->HideDialogBox();
            Settle();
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
        }
    }

    // Presses every pressable button of `here`, and after each one that brings up something
    // else, finds the way back among the buttons of what came up (walking it further while
    // `depth` allows).
    void Walk(const Where& here, int depth, const std::string& via, const char* startScene) {
        if (!walked_.insert(here.Name()).second) return;
        std::vector<std::string> names;
        for (auto& [b, at] : Pressable()) names.push_back(NameOf(*b));
        for (const std::string& name : names) {
            if (kNotPressed.count(name) || Quits(name)) continue;
            if (!(Now() == here)) Restore(here, startScene);
            engine::Button* button = Find(name);
            if (!button) continue;  // the screen lays itself out anew (a list refilled)
            auto at = app::UncoveredPointOf(button);
            if (!at) continue;
            ++presses;
            Press(*at);
            const Where there = Now();
            if (there == here) continue;
            const std::string path = via + " > " + name;
            if (engine::Application::isQuitting()) {
                findings.push_back("the client quit at " + path);
                return;
            }
            if (KStore::StateManager::HasInstance() && KStore::StateManager::Instance().GetStateType() == KStore::StateDefine::GAME_STATE) {
                findings.push_back("a match started at " + path + " (not a button this walk presses)");
                Restore(here, startScene);
                continue;
            }
            Look(Added(here, there), path);
            Picture(path);
            if (depth > 1) Walk(there, depth - 1, path, startScene);
            if (!WayBack(here, there)) findings.push_back("no way back from " + there.Name() + " (reached by " + path + ")");
            Restore(here, startScene);
        }
    }

    // Presses the buttons of what `there` brought up, the likeliest first, until `here` is
    // back.
    bool WayBack(const Where& here, const Where& there) {
        const std::vector<std::string> added = Added(here, there);
        // What came up first (the likeliest of its buttons first), then the rest: a tab of the
        // bottom bar is a way back too.
        auto candidates = Pressable();
        std::stable_sort(candidates.begin(), candidates.end(), [&](const auto& a, const auto& b) {
            const bool oa = std::count(added.begin(), added.end(), OwnerOf(*a.first)) > 0;
            const bool ob = std::count(added.begin(), added.end(), OwnerOf(*b.first)) > 0;
            if (oa != ob) return oa;
            return BackLikeness(*a.first) > BackLikeness(*b.first);
        });
        std::vector<std::string> names;
        for (auto& [b, at] : candidates) names.push_back(NameOf(*b));
        for (const std::string& name : names) {
            if (kNotPressed.count(name) || Quits(name)) continue;
            if (!(Now() == there)) Restore(there, nullptr);
            if (!(Now() == there)) return false;
            engine::Button* button = Find(name);
            auto at = button ? app::UncoveredPointOf(button) : std::nullopt;
            if (!at) continue;
            ++presses;
            Press(*at);
            if (SameScreens(Now(), here)) return true;
        }
        return false;
    }

    // Back means the same screens again (the cooking exit screen brings the cooking screen
    // back over the dish's scene).
    static bool SameScreens(const Where& a, const Where& b) { return a.screens == b.screens; }

    static bool Quits(const std::string& name) { return name == "UIMain/AppTest" || name.ends_with("/ExitBtn"); }

    static engine::Button* Find(const std::string& name) {
        for (auto& [b, at] : Pressable())
            if (NameOf(*b) == name) return b;
        return nullptr;
    }

    // Walks from what the start shows and expects no finding.
    void WalkFrom(const std::string& start, const char* startScene) {
        const auto began = std::chrono::steady_clock::now();
        Settle();
        const Where here = Now();
        ASSERT_FALSE(here.screens.empty()) << start << " shows no screen";
        Look(here.screens, start);
        Picture(start);
        Walk(here, 2, start, startScene);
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

    std::unique_ptr<engine::gfx::PictureTaker> taker_;
    std::vector<std::string> findings;
    int presses = 0;
    std::set<std::string> walked_, looked_;
};

TEST_F(ScreenWalkTest, FromTheMainMenuEveryScreenAButtonOpensHasAWayBack) {
    Boot();
    ASSERT_TRUE(FramesUntil(InMain));
    ASSERT_TRUE(FramesUntil([] { return !UIStartLoading::Instance() || UIStartLoading::Instance()->IsClose(); }));
    FramesUntil([] {
        MessageManager* m = MessageManager::Instance();
        return !m || (!m->IsShowTip() && m->TipsQueue().empty());
    }, 10);
    WalkFrom("main menu", nullptr);
}

TEST_F(ScreenWalkTest, FromTheSideGamesStartScenesEveryScreenHasAWayBack) {
    // The start scenes the client's --farm and --cooking load.
    for (const auto& [option, scene] : {std::pair{"--farm", "FarmStart"}, std::pair{"--cooking", "CookingStart"}}) {
        SCOPED_TRACE(option);
        ASSERT_FALSE(engine::SceneManager::LoadScene(scene)->failed());
        Frames(10);
        findings.clear();
        presses = 0;
        walked_.clear();
        const std::string start = engine::SceneManager::GetActiveScene().name();
        WalkFrom(option, start.c_str());
        UIManager* ui = UIManager::Instance();
        if (ui)
            for (const auto& s : std::vector<std::shared_ptr<UIBase>>(ui->UIList()))
                if (s && !s->IsClose()) ui->CloseUI(s->Type());
        Frames(5);
    }
}

}  // namespace
}  // namespace e2e
