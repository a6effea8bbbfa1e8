// Localisation, screen adaptation, the async sprite loader, the effect pool and bound effects.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/AssetLoading.h"
#include "core/NativeTool.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/assets/Texture.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tables/CSVTables.h"
#include "tests/support/RuntimeTest.h"
#include "tests/tables/TableFiles.h"
#include "player/SaveGameController.h"
#include "ui/AyncSpriteLoader.h"
#include "ui/LanguageManager.h"
#include "ui/UIBindEffect.h"
#include "ui/UIScreenAdaptive.h"
#include "ui/VFXManager.h"

using engine::SceneObject;

namespace {

// ---- localisation ----------------------------------------------------------------------

class LocalisationTest : public TableTest {};

// The input holds a backslash followed by the letter n as two characters, the way a table cell
// stores a line break, and the result holds one real newline. Spaces are cut at both ends, so a
// text of spaces only becomes the empty string.
TEST_F(LocalisationTest, SimplifiedChineseTrimsAndBreaksLines) {
    EXPECT_EQ(LanguageHelper::GetText("  第一行\\n第二行 "), "第一行\n第二行");
    EXPECT_EQ(LanguageHelper::GetText("   "), "");
    EXPECT_EQ(SaveGameController::PrefsGetString("Language"), "ZH_Hans");  // a first start stores the default
}

// Lookups go by the trimmed source text within one table name, and the result shows what was
// found. A filled row gives its text, a row with an empty text gives the source behind ※, and no
// row at all gives the source behind #.
TEST_F(LocalisationTest, TranslationMarksUntranslatedAndMissingTexts) {
    // Rows 1 and 2 share table and source, and the first one counts, so 确定 becomes OK. Row 4 has
    // the same source under another table name and is reached only when ServerCode is asked for.
    // Row 3 has an empty last column, which stands for a text not yet translated.
    mem.PutTsv("client_translation_English",
               "id:int:key\ttable:string\tsource:string\ttext:string\n"
               "1\ttext\t确定\tOK\n"
               "2\ttext\t确定\tFirst wins? no\n"
               "3\ttext\t取消\t\n"
               "4\tServerCode\t确定\tConfirm\n");
    LanguageManager::Instance().SetLanguage(ELanguageType::English);
    EXPECT_EQ(LanguageHelper::GetText("确定"), "OK");
    // The spaces around 取消 are gone from the marked result too: the mark is put in front of the
    // trimmed source, not of the text as it was passed in.
    EXPECT_EQ(LanguageHelper::GetText(" 取消 "), "※取消");
    EXPECT_EQ(LanguageHelper::GetText("返回"), "#返回");
    EXPECT_EQ(LanguageManager::Instance().GetLanguageValue("确定", "ServerCode"), "Confirm");

    engine::LogCapture log;
    // None is refused: the call logs the message and English stays current, so a bad argument
    // cannot leave the manager without a language.
    LanguageManager::Instance().SetLanguage(ELanguageType::None);
    EXPECT_TRUE(log.Has("设置了空语言"));
    EXPECT_EQ(LanguageManager::Instance().CurLanguage(), ELanguageType::English);
}

// The stored value may be a name or the number of an enum value. Whatever is read, Init writes the
// name of the language it settled on back to the store, so "3" turns into "English", and an
// unknown name or None turns into the default.
TEST_F(LocalisationTest, StoredLanguageIsRestoredAndAnUnknownOneFallsBack) {
    struct Case {
        const char* stored;
        ELanguageType expected;
        const char* storedAfter;
    };
    // The order of the cases matters. The two that end in English come first, so the fallback to
    // ZH_Hans in the last two also shows that Init does not simply keep the language that was
    // current before.
    for (const Case& c : {Case{"English", ELanguageType::English, "English"}, Case{"3", ELanguageType::English, "English"},
                          Case{"French", ELanguageType::ZH_Hans, "ZH_Hans"}, Case{"None", ELanguageType::ZH_Hans, "ZH_Hans"}}) {
        SaveGameController::PrefsSetString("Language", c.stored);
        engine::Prefs::SetString("Language", "Japan");  // the engine's own store is not where it lives
        LanguageManager::Instance().Init();
        EXPECT_EQ(LanguageManager::Instance().CurLanguage(), c.expected) << c.stored;
        EXPECT_EQ(SaveGameController::PrefsGetString("Language"), c.storedAfter) << c.stored;
    }
}

TEST_F(LocalisationTest, LanguageSpritesTakeTheLanguageSuffix) {
    SceneObject* go = SceneObject::Create("Logo");
    // The node is switched off before the component is added, so imageName is filled in while the
    // object is still inactive.
    go->SetActive(false);
    auto* tool = go->AddComponent<ImageLanguage>();
    tool->imageName = "btn_start";
    // The default language adds no suffix: the path is the folder plus the bare image name.
    EXPECT_EQ(tool->SpritePath(), "UI/Texture/btn_start");
    mem.PutTsv("client_translation_English", "id:int:key\ttable:string\tsource:string\ttext:string\n");
    LanguageManager::Instance().SetLanguage(ELanguageType::English);
    // The same component now answers with another path although nothing on it was set again, so
    // the path is worked out from the current language at the time of the call.
    EXPECT_EQ(tool->SpritePath(), "UI/Texture/btn_startEnglish");
}

// The screens' texts that come from the text table are filled from it by their template's
// components: the main menu's mode buttons on creation, the skin tabs when the language is not
// the one they were written in.
TEST_F(LocalisationTest, TemplateTextsFromTheTextTableAreFilledFromIt) {
    // Only the id and text columns matter here. The ids are the ones the two templates ask for:
    // 40063 and 40026 for the mode buttons of the menu, 40068 for the skin tab.
    mem.PutTsv("text", "id:int:key\tID:string\ttext:string\tinterface_panel:string\tdescription:string\n"
                       "40063\ta\tHell\t\t\n"
                       "40026\tb\tTopic\t\t\n"
                       "40068\tc\tClassic\t\t\n");
    // A translation table with a header and no rows. Had the tab's text been sent through it, the
    // result would carry the # mark of a missing text, so the plain "Classic" at the end shows
    // that the entry is taken from the text table as it stands.
    mem.PutTsv("client_translation_English", "id:int:key\ttable:string\tsource:string\ttext:string\n");
    // A path that does not exist gives "(missing)", which makes a renamed node show up as a
    // readable mismatch. A node that is found must carry a Text component, since it is used
    // without a check.
    const auto text = [](SceneObject* root, const char* path) {
        engine::Transform* t = root->transform()->Find(path);
        return t ? t->GetComponent<engine::Text>()->text() : std::string("(missing)");
    };
    SceneObject* menu = engine::Instantiate(engine::Template::Resolve("UI/Prefab/UI_MatchMain"));
    ASSERT_NE(menu, nullptr);
    // Read without running a frame first, so the buttons must be filled while the template is
    // being instantiated.
    EXPECT_EQ(text(menu, "HellModeBtn/Label"), "Hell");
    EXPECT_EQ(text(menu, "TodayTopicBtn/Label"), "Topic");

    SceneObject* skins = engine::Instantiate(engine::Template::Resolve("UI/Prefab/UI_MatchSkin"));
    ASSERT_NE(skins, nullptr);
    // The skin screen gets one frame before its tab is read, unlike the menu above, so that work
    // done in the first frame is included.
    engine::Application::RunFrames(1);
    EXPECT_EQ(text(skins, "Tabs/ClassicToggle/ClassicText"), "经典") << "written in the current language";
    LanguageManager::Instance().SetLanguage(ELanguageType::English);
    // A second copy is made after the switch of language. The check is about how a new screen is
    // filled, not about one already open following the change.
    skins = engine::Instantiate(engine::Template::Resolve("UI/Prefab/UI_MatchSkin"));
    engine::Application::RunFrames(1);
    EXPECT_EQ(text(skins, "Tabs/ClassicToggle/ClassicText"), "Classic");
}

// Without arguments, whether left out or passed as null, the placeholder stays in the text; with
// them, {0} becomes the first value. An empty text (id 6) and an unknown id (7) both give "Error".
TEST_F(LocalisationTest, TextsByIdAreFormatted) {
    mem.PutTsv("text", "id:int:key\tID:string\ttext:string\tinterface_panel:string\tdescription:string\n"
                       "5\ta\t得到{0}金币\t\t\n"
                       "6\tb\t\t\t\n");
    auto& lm = LanguageManager::Instance();
    std::vector<std::any> five{std::any(5)};
    std::vector<std::any> none;
    EXPECT_EQ(lm.GetText(5), "得到{0}金币");
    EXPECT_EQ(lm.GetText(5, &none), "得到{0}金币");
    EXPECT_EQ(lm.GetText(5, &five), "得到5金币");
    EXPECT_EQ(lm.GetText(6), "Error");
    EXPECT_EQ(lm.GetText(7), "Error");
    engine::LogCapture log;
    // One argument for a text with two placeholders. Formatting then fails as a whole: the result
    // is empty, not half filled, and the log names the id and the number of arguments.
    std::vector<std::any> wrong{std::any(std::string("x"))};
    mem.PutTsv("text", "id:int:key\tID:string\ttext:string\tinterface_panel:string\tdescription:string\n"
                       "8\ta\t{0}和{1}\t\t\n");
    // The earlier lookups have already loaded the text table, so it has to be dropped before the
    // replaced file is read. Otherwise id 8 would be unknown and give "Error" instead of reaching
    // the formatter.
    CSVText::UnLoad(true);
    EXPECT_EQ(lm.GetText(8, &wrong), "");
    EXPECT_TRUE(log.Has("获取文字错误。请检查Text表。id:8 args len:1"));
}

// ---- screen adaptation -----------------------------------------------------------------

class AdaptationTest : public engine::testing::RuntimeTest {
protected:
    // Builds a panel under a parent that has a RectTransform, since anchors are fractions of the
    // parent's rectangle. minigameAdaptive is part of the template text, so the component has its
    // value from the moment the copy is instantiated, not from a later assignment.
    engine::RectTransform* Panel(bool minigame) {
        SceneObject* parent = SceneObject::Create("Canvas");
        engine::EnsureRectTransform(parent);
        SceneObject* go = engine::Template::LoadFromText(
            std::string(R"({"name": "Panel", "transform": {"type": "RectTransform"},
                "components": [{"type": "UIScreenAdaptive", "fields": {"minigameAdaptive": )") +
                (minigame ? "true" : "false") + "}}]}",
            "panel");
        SceneObject* panel = engine::Instantiate(go, parent->transform());
        return engine::RectTransform::Of(panel->transform());
    }
    // Plays the part of the native side reporting whether the device has a notch. Everything
    // subscribed to the callback at that moment is told.
    static void Answer(bool hasNotch) { KStore::NativeTool::hasNotchCallback().Invoke(hasNotch); }
};

// Here the device model alone decides: no native answer is given, yet isNotch is set. Both statics
// must be filled before Panel, because the result is read right after the panel is made, with no
// frame in between. The top 5 % stays free and the other edges keep their full extent.
TEST_F(AdaptationTest, NotchedDeviceKeepsTheTopFree) {
    UIScreenAdaptive::isIOS = true;
    UIScreenAdaptive::deviceModel = "iPhone11,8";
    engine::RectTransform* panel = Panel(true);
    EXPECT_TRUE(UIScreenAdaptive::isNotch);
    EXPECT_EQ(panel->anchorMin(), engine::Vector2(0, 0));
    EXPECT_NEAR(panel->anchorMax().y, 0.95f, 1e-6);
    EXPECT_EQ(panel->anchorMax().x, 1.0f);
}

TEST_F(AdaptationTest, RateAnswersFollowThePanelKindAndScreenLength) {
    int asked = 0;
    // Only the second hook is filled; it counts how often a panel asks the native side. Two panels
    // make two questions, even though the answers come back through one shared subscription.
    KStore::NativeTool::SetHooks({nullptr, [&] { ++asked; }, nullptr, nullptr});
    // 1920 / 1080 is about 1.78, which does not count as a long screen, so the reported rate can
    // take full effect on the plain panel.
    engine::Screen::SetResolution(1080, 1920);
    engine::RectTransform* plain = Panel(false);
    engine::RectTransform* mini = Panel(true);
    EXPECT_EQ(asked, 2);
    Answer(true);
    // With a reported rate of 0.08 the plain panel ends at 1 - 0.08 = 0.92, while the minigame
    // panel keeps its 0.95 whatever the rate. The frame that follows lets the panels apply the
    // answer.
    KStore::NativeTool::getNotchScaleCallback().Invoke(0.08f);
    Frames(1);
    EXPECT_NEAR(plain->anchorMax().y, 0.92f, 1e-6);
    EXPECT_NEAR(mini->anchorMax().y, 0.95f, 1e-6);
    // One subscription for the whole system, however many panels there are.
    EXPECT_EQ(KStore::NativeTool::hasNotchCallback().Count(), 1u);

    // A reported rate below 0.03 is raised to 0.03, so a notched device keeps at least that strip
    // free.
    KStore::NativeTool::getNotchScaleCallback().Invoke(0.01f);
    EXPECT_FLOAT_EQ(UIScreenAdaptive::notchRate, 0.03f);
    // Taking the notch back restores the full height: the anchors are worked out again from the
    // answer and do not pile up on the earlier retreat.
    Answer(false);
    Frames(1);
    EXPECT_EQ(plain->anchorMax(), engine::Vector2(1, 1));

    // longScreen is a cached optional. It was already filled by the panels at 1080x1920, so it
    // must be emptied before another resolution can be measured; 2340 / 1080 is about 2.17 and
    // counts as long.
    UIScreenAdaptive::longScreen.reset();  // as on a new start
    engine::Screen::SetResolution(1080, 2340);
    EXPECT_TRUE(UIScreenAdaptive::isLongScreen());
    engine::Screen::SetResolution(1080, 1920);
    EXPECT_TRUE(UIScreenAdaptive::isLongScreen());  // measured once, at the first use
    UIScreenAdaptive::isNotch = true;
    UIScreenAdaptive::notchRate = 0.08f;
    // The rate is 0.08 again, but on a long screen the plain panel gives up only 5 %, so the top
    // is 0.95 where the shorter screen had 0.92.
    EXPECT_FLOAT_EQ(UIScreenAdaptive::GetUIRetract(false).top, 0.95f);
    UIRetract r = UIScreenAdaptive::GetUIAgainstRetract();
    UIScreenAdaptive::notchRate = 0.05f;
    r = UIScreenAdaptive::GetUIAgainstRetract();
    // These values undo a retreat of 0.05 on both sides. The parent is then 0.9 of the full width,
    // so reaching the real edge takes 0.05 / 0.9 = 0.0555556 of the parent beyond each side: left
    // is -0.0555556 and right is 1 + 0.0555556.
    EXPECT_NEAR(r.left, -0.0555556f, 1e-5);
    EXPECT_NEAR(r.right, 1.0555556f, 1e-5);
}

// The canvas is 750x1624 and the picture 750x1334, so filling the height needs 1624 / 1334, about
// 1.217, and filling the width needs 1. UIBgAdaptive ends with the larger of the two and so covers
// the canvas; the other two components follow one side only, height or width.
TEST_F(AdaptationTest, BackgroundsCoverOrFitTheCanvas) {
    struct Case {
        const char* type;
        float scale;
    };
    for (const Case& c : {Case{"UIBgAdaptive", 1624.0f / 1334.0f}, Case{"UIBgHeightAdaptive", 1624.0f / 1334.0f},
                          Case{"UIBgWidthAdaptive", 1.0f}}) {
        // The component's type name is spliced into the template text, which lets one layout serve
        // the three cases. The name must match a registered component type.
        SceneObject* tpl = engine::Template::LoadFromText(
            std::string(R"({"name": "Canvas", "transform": {"type": "RectTransform", "fields": {"sizeDelta": [750, 1624]}},
                "components": [{"type": "CanvasScaler"}],
                "children": [{"name": "Bg", "transform": {"type": "RectTransform", "fields": {"sizeDelta": [750, 1334]}},
                              "components": [{"type": ")") + c.type + R"("}]}]})",
            "bg");
        SceneObject* canvas = engine::Instantiate(tpl);
        Frames(1);
        EXPECT_NEAR(canvas->transform()->Find("Bg")->localScale().x, c.scale, 1e-4) << c.type;
        // Removed at once, so the next case does not share the scene with this canvas.
        engine::DestroyImmediate(canvas);
    }
}

// A screen wider than 9:16 gets a centred strip of that shape. For 1440x1920 the strip is 1920 * 9
// / 16 = 1080 wide, which is 0.75 of the screen, with (1 - 0.75) / 2 = 0.125 left on each side. At
// 9:16 or narrower the camera keeps the full width.
TEST_F(AdaptationTest, CameraViewportNarrowsWideScreens) {
    struct Case {
        int w, h;
        float x, width;
    };
    for (const Case& c : {Case{1440, 1920, 0.125f, 0.75f}, Case{1080, 1920, 0, 1}, Case{720, 1560, 0, 1}}) {
        // The resolution has to be set before the component is added, because the camera's
        // rectangle is read right after that without running a frame.
        engine::Screen::SetResolution(c.w, c.h);
        SceneObject* go = SceneObject::Create("UICamera");
        go->AddComponent<engine::Camera>();
        auto* viewport = go->AddComponent<UICameraViewport>();
        EXPECT_FALSE(viewport->p_Camera()->useOcclusionCulling());
        engine::Rect r = viewport->p_Camera()->rect();
        EXPECT_NEAR(r.x, c.x, 1e-6) << c.w << "x" << c.h;
        EXPECT_NEAR(r.width, c.width, 1e-6) << c.w << "x" << c.h;
        engine::DestroyImmediate(go);
    }
}

// ---- async sprite loader ---------------------------------------------------------------

class SpriteLoaderTest : public engine::testing::RuntimeTest {
protected:
    // A source that waits until the test answers it.
    AyncSpriteLoader::SpriteSource Deferred(std::vector<AyncSpriteLoader::SpriteCallback>& slot) {
        // Each request adds its callback to the slot, and calling slot[n] later is the answer to
        // request n. The slot is held by reference, so the vector must outlive the source made
        // from it.
        return [&slot](AyncSpriteLoader::SpriteCallback cb) { slot.push_back(std::move(cb)); };
    }
    static std::shared_ptr<engine::Sprite> MakeSprite(const char* name) {
        auto tex = std::make_shared<engine::Texture2D>(4, 4, name);
        return engine::Sprite::Create(tex, engine::Rect(0, 0, 4, 4), {0.5f, 0.5f}, 100, name);
    }
};

// Both requests target one image, and the second takes the place of the first. Only the current
// request may set the sprite, show the image and run its callback, hence one callback in all
// although two answers arrive.
TEST_F(SpriteLoaderTest, TheLatestRequestWinsWhateverTheOrderOfArrival) {
    auto* image = SceneObject::Create("Icon")->AddComponent<engine::Image>();
    std::vector<AyncSpriteLoader::SpriteCallback> first, second;
    int callbacks = 0;
    AyncSpriteLoader::LoadHide(image, Deferred(first), [&](engine::Image*) { ++callbacks; });
    AyncSpriteLoader::LoadHide(image, Deferred(second), [&](engine::Image*) { ++callbacks; });
    EXPECT_FALSE(image->sceneObject()->activeSelf());
    auto a = MakeSprite("a"), b = MakeSprite("b");
    second[0](b);
    first[0](a);  // arrives late: dropped
    EXPECT_TRUE(image->sceneObject()->activeSelf());
    EXPECT_EQ(image->sprite(), b);
    EXPECT_EQ(callbacks, 1);
}

// A LoadOnly that replaces a pending LoadHide takes over the hide: the image stays hidden
// until the LoadOnly's own answer, which shows it (with no picture when none came). Every
// image-taking form of LoadOnly behaves alike.
TEST_F(SpriteLoaderTest, ALoadOnlyOverAPendingHideShowsTheImageOnItsOwnAnswer) {
    using Answer = std::shared_ptr<engine::Sprite>;
    using Start = std::function<void(engine::Image*, AyncSpriteLoader::SpriteSource)>;
    // LoadOnly is overloaded, so each form is wrapped in a function of the same shape and the loop
    // can treat them alike.
    struct Case {
        const char* name;
        Start start;
    };
    // Serves as the additional target for the "others" form. One image is enough for both runs of
    // it, as its own picture is not checked here.
    engine::Image* spare = SceneObject::Create("Spare")->AddComponent<engine::Image>();
    const Case cases[] = {
        {"plain", [](engine::Image* i, AyncSpriteLoader::SpriteSource s) { AyncSpriteLoader::LoadOnly(i, s); }},
        {"others",
         [spare](engine::Image* i, AyncSpriteLoader::SpriteSource s) {
             AyncSpriteLoader::LoadOnly(i, s, std::vector<engine::Image*>{spare});
         }},
        {"complete",
         [](engine::Image* i, AyncSpriteLoader::SpriteSource s) {
             AyncSpriteLoader::LoadOnly(i, s, [](engine::Image*, std::shared_ptr<engine::Sprite>) {});
         }},
    };
    for (const Case& c : cases) {
        for (bool none : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (none ? " none" : " sprite"));
            auto* image = SceneObject::Create("Icon")->AddComponent<engine::Image>();
            std::vector<AyncSpriteLoader::SpriteCallback> hide, only;
            int hideCalls = 0;
            AyncSpriteLoader::LoadHide(image, Deferred(hide), [&](engine::Image*) { ++hideCalls; });
            c.start(image, Deferred(only));
            // Each source must have been asked exactly once, at the time of the call. These are
            // ASSERTs because the answers below index element 0, which does not exist if nothing
            // was asked.
            ASSERT_EQ(hide.size(), 1u);
            ASSERT_EQ(only.size(), 1u);
            hide[0](MakeSprite("old"));  // superseded: dropped, the image stays hidden
            EXPECT_FALSE(image->sceneObject()->activeSelf());
            // The callback of the replaced LoadHide is dropped together with its answer. Only the
            // hiding is inherited by the LoadOnly.
            EXPECT_EQ(hideCalls, 0);
            // A null answer stands for a picture that could not be found. It still ends the wait,
            // so the image becomes visible with a null sprite rather than staying hidden for good.
            Answer s = none ? nullptr : MakeSprite("new");
            only[0](s);
            EXPECT_TRUE(image->sceneObject()->activeSelf());
            EXPECT_EQ(image->sprite(), s);
        }
    }

    // The LoadOnly's answer coming first shows the image at once; the hide's late one is dropped.
    auto* early = SceneObject::Create("Early")->AddComponent<engine::Image>();
    std::vector<AyncSpriteLoader::SpriteCallback> hide, only;
    AyncSpriteLoader::LoadHide(early, Deferred(hide));
    AyncSpriteLoader::LoadOnly(early, Deferred(only));
    auto s = MakeSprite("s");
    only[0](s);
    EXPECT_TRUE(early->sceneObject()->activeSelf());
    // By now no request is open on the image, so this answer has nothing to belong to and must not
    // replace the picture already set.
    hide[0](MakeSprite("late"));
    EXPECT_EQ(early->sprite(), s);

    // A started load replacing a hide shows the image when it completes.
    auto* started = SceneObject::Create("Started")->AddComponent<engine::Image>();
    std::vector<AyncSpriteLoader::SpriteCallback> pendingHide;
    KStore::TaskCompletionSource<std::shared_ptr<engine::Sprite>> task;
    AyncSpriteLoader::LoadHide(started, Deferred(pendingHide));
    AyncSpriteLoader::LoadOnly(started, task.GetTask());
    EXPECT_FALSE(started->sceneObject()->activeSelf());
    // Completing the task runs the continuation straight away; no frame is needed before the image
    // is visible.
    task.SetResult(s);
    EXPECT_TRUE(started->sceneObject()->activeSelf());
    EXPECT_EQ(started->sprite(), s);

    // Without a pending hide LoadOnly never shows what its caller hid itself.
    auto* off = SceneObject::Create("Off")->AddComponent<engine::Image>();
    off->sceneObject()->SetActive(false);
    // This source answers inside the call itself, so the request is finished by the time LoadOnly
    // returns.
    AyncSpriteLoader::LoadOnly(off, [s](AyncSpriteLoader::SpriteCallback cb) { cb(s); });
    EXPECT_FALSE(off->sceneObject()->activeSelf());
    EXPECT_EQ(off->sprite(), s);
    // ...nor after a hide that has already been answered.
    auto* served = SceneObject::Create("Served")->AddComponent<engine::Image>();
    // Answered on the spot, so nothing is left pending. The SetActive(false) that follows is the
    // caller's own choice, and the next LoadOnly has to respect it.
    AyncSpriteLoader::LoadHide(served, [s](AyncSpriteLoader::SpriteCallback cb) { cb(s); });
    served->sceneObject()->SetActive(false);
    AyncSpriteLoader::LoadOnly(served, [s](AyncSpriteLoader::SpriteCallback cb) { cb(s); });
    EXPECT_FALSE(served->sceneObject()->activeSelf());

    // A destroyed image is left alone; the surviving others still get the picture.
    auto* gone = SceneObject::Create("Gone")->AddComponent<engine::Image>();
    auto* survivor = SceneObject::Create("Survivor")->AddComponent<engine::Image>();
    std::vector<AyncSpriteLoader::SpriteCallback> goneHide, goneOnly;
    AyncSpriteLoader::LoadHide(gone, Deferred(goneHide));
    AyncSpriteLoader::LoadOnly(gone, Deferred(goneOnly), std::vector<engine::Image*>{survivor});
    // The main target goes while both requests are open. The answers below must cope with a dead
    // image, and the second one must still reach the survivor.
    engine::DestroyImmediate(gone->sceneObject());
    goneHide[0](s);
    goneOnly[0](s);
    EXPECT_EQ(survivor->sprite(), s);
}

TEST_F(SpriteLoaderTest, DestroyedTargetsAndMissingSprites) {
    auto* image = SceneObject::Create("Icon")->AddComponent<engine::Image>();
    auto* other = SceneObject::Create("Other")->AddComponent<engine::Image>();
    // One slot collects both requests in the order they were made: element 0 is the LoadHide,
    // element 1 the LoadOnly that replaced it.
    std::vector<AyncSpriteLoader::SpriteCallback> pending;
    int called = 0;
    AyncSpriteLoader::LoadHide(image, Deferred(pending), [&](engine::Image*) { ++called; });
    AyncSpriteLoader::LoadOnly(image, Deferred(pending), std::vector<engine::Image*>{other});
    engine::DestroyImmediate(image->sceneObject());
    auto s = MakeSprite("s");
    // Dropped for two reasons at once, as the request was replaced and its image is destroyed, so
    // the hide's callback stays uncalled.
    pending[0](s);
    pending[1](s);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(other->sprite(), s);  // the surviving other image still gets it

    auto* shown = SceneObject::Create("Shown")->AddComponent<engine::Image>();
    // The source answers at once with no sprite. The image is shown again all the same and the
    // callback runs, so a caller that waits for it is not left hanging.
    AyncSpriteLoader::LoadHide(shown, [](AyncSpriteLoader::SpriteCallback cb) { cb(nullptr); }, [&](engine::Image*) { ++called; });
    EXPECT_TRUE(shown->sceneObject()->activeSelf());
    EXPECT_EQ(shown->sprite(), nullptr);
    EXPECT_EQ(called, 1);
    std::shared_ptr<engine::Sprite> got;
    AyncSpriteLoader::LoadOnly(shown, [s](AyncSpriteLoader::SpriteCallback cb) { cb(s); },
                               [&](engine::Image*, std::shared_ptr<engine::Sprite> sp) { got = sp; });
    // The form with a completion callback hands over the sprite as well, which lets the caller use
    // it without reading it back from the image.
    EXPECT_EQ(got, s);
}

// These overloads take a task already under way instead of a source. Nothing is set before the
// task completes; then the image, its companions and a SpriteRenderer receive the sprite directly,
// without a frame in between.
TEST_F(SpriteLoaderTest, StartedLoadsSetTheirTargetsWhenTheyComplete) {
    auto* image = SceneObject::Create("Icon")->AddComponent<engine::Image>();
    auto* other = SceneObject::Create("Other")->AddComponent<engine::Image>();
    auto* renderer = SceneObject::Create("Board")->AddComponent<engine::SpriteRenderer>();
    KStore::TaskCompletionSource<std::shared_ptr<engine::Sprite>> pending, forRenderer;
    AyncSpriteLoader::LoadOnly(image, pending.GetTask(), std::vector<engine::Image*>{other});
    AyncSpriteLoader::LoadOnly(renderer, forRenderer.GetTask());
    EXPECT_EQ(image->sprite(), nullptr);
    auto s = MakeSprite("s");
    pending.SetResult(s);
    forRenderer.SetResult(s);
    EXPECT_EQ(image->sprite(), s);
    EXPECT_EQ(other->sprite(), s);
    EXPECT_EQ(renderer->sprite(), s);

    // Already complete when handed over: set at once.
    auto t = MakeSprite("t");
    AyncSpriteLoader::LoadOnly(image, KStore::Task<std::shared_ptr<engine::Sprite>>::FromResult(t));
    EXPECT_EQ(image->sprite(), t);

    // A failed load leaves the picture as it was and says why.
    engine::LogCapture log;
    KStore::TaskCompletionSource<std::shared_ptr<engine::Sprite>> failing;
    AyncSpriteLoader::LoadOnly(image, failing.GetTask());
    // The exception ends in the log and does not travel out of SetException, so the code that
    // completes the task is not disturbed by a failed picture.
    failing.SetException(std::make_exception_ptr(std::runtime_error("no such bundle")));
    EXPECT_EQ(image->sprite(), t);
    EXPECT_TRUE(log.HasSubstring("no such bundle"));
}

// A reset while loads still run (a test's teardown) frees what they hold, although the
// sources keep their answers; answering afterwards touches nothing.
TEST_F(SpriteLoaderTest, AResetFreesRunningLoadsAndLateAnswersDoNothing) {
    std::vector<AyncSpriteLoader::SpriteCallback> pending;
    // A probe for lifetime: two of the completion callbacks copy this pointer, and the weak one
    // tells when the last copy is gone.
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    int called = 0;
    auto* image = SceneObject::Create("Icon")->AddComponent<engine::Image>();
    auto* other = SceneObject::Create("Other")->AddComponent<engine::Image>();
    AyncSpriteLoader::LoadHide(image, Deferred(pending), [held, &called](engine::Image*) { ++called; });
    AyncSpriteLoader::LoadOnly(image, Deferred(pending), std::vector<engine::Image*>{other});
    AyncSpriteLoader::LoadOnly(other, Deferred(pending),
                               [held, &called](engine::Image*, std::shared_ptr<engine::Sprite>) { ++called; });
    // With the test's own reference given up, only the callbacks of the running loads keep the
    // value alive. That makes the check before the reset and the one after it meaningful.
    held.reset();
    EXPECT_FALSE(watch.expired());
    // The answers in pending still exist at this point, so the probe can only expire if they do
    // not own the completion callbacks themselves. The images made above are not used after this
    // line.
    engine::Runtime::Reset();
    EXPECT_TRUE(watch.expired());

    // A request made after the reset could be confused with an old one if the two were told apart
    // by a number that starts again. All three old answers are therefore given while this one is
    // still open.
    auto* fresh = SceneObject::Create("Fresh")->AddComponent<engine::Image>();
    std::vector<AyncSpriteLoader::SpriteCallback> later;
    AyncSpriteLoader::LoadOnly(fresh, Deferred(later));
    auto s = MakeSprite("s");
    for (auto& answer : pending) answer(s);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(fresh->sprite(), nullptr);  // an old answer is not the new request's
    later[0](s);
    later[0](MakeSprite("again"));  // a second answer is dropped
    EXPECT_EQ(fresh->sprite(), s);
}

// ---- effect pool and bound effects -----------------------------------------------------

class EffectTest : public engine::testing::RuntimeTest {
protected:
    // The base class sets up first, since the template and the hooks are placed into the runtime
    // it prepares. Ids 900 and 902 give the same template and any other id gives null, which lets
    // a test use two separate effect types and a missing one.
    void SetUp() override {
        RuntimeTest::SetUp();
        fx = engine::Template::LoadFromText(
            R"({"name": "Fx", "components": [{"type": "MeshRenderer"}]})", "effect");
        KStore::AssetLoading::Hooks hooks;
        hooks.loadTemplate = [this](int id) { return id == 900 || id == 902 ? fx : nullptr; };
        KStore::AssetLoading::SetHooks(hooks);
    }
    // Fixed position and rotation, no parent; the tests vary only the limit, the life in
    // milliseconds, the ignore flag and the id.
    SceneObject* Get(int limit, float life, bool ignore = false, int id = 900) {
        return VFXManager::Instance().InstantiateVFX({1, 2, 3}, engine::Quaternion(), nullptr, id, 1, limit, life, ignore);
    }
    SceneObject* fx = nullptr;
};

// The first three requests create instances. From then on existing ones are handed out again in a
// circle, here c, a, b, so callers may receive an object that another caller still holds.
TEST_F(EffectTest, ALimitedTypeHandsOutItsInstancesInTurn) {
    SceneObject* a = Get(3, 0);
    SceneObject* b = Get(3, 0);
    SceneObject* c = Get(3, 0);
    EXPECT_TRUE(a && b && c && a != b && b != c);
    EXPECT_EQ(Get(3, 0), c);
    EXPECT_EQ(Get(3, 0), a);
    EXPECT_EQ(Get(2, 0), b);  // the limit is only ever raised
    // Id 0 and an id without a template both give null, so callers have to check the result.
    EXPECT_EQ(VFXManager::Instance().InstantiateVFX({}, engine::Quaternion(), nullptr, 0, 1), nullptr);
    EXPECT_EQ(VFXManager::Instance().InstantiateVFX({}, engine::Quaternion(), nullptr, 901, 1), nullptr);
}

TEST_F(EffectTest, LifetimesExtendExpireAndDestroy) {
    SceneObject* one = Get(1, 2000);
    VFXManager::Instance().DoUpdate(500);
    EXPECT_EQ(Get(1, 1000), one);  // 1500 left, more than asked: unchanged
    EXPECT_EQ(Get(1, 2000, true), one);
    EXPECT_EQ(Get(1, 2000), one);  // raised back to 2000
    // This also proves the raise: with only 1500 ms left the effect would be gone after 1999. It
    // is still there, and the final millisecond brings the rest to exactly zero, which counts as
    // expired.
    VFXManager::Instance().DoUpdate(1999);
    EXPECT_TRUE(one->activeSelf());
    VFXManager::Instance().DoUpdate(1);
    EXPECT_FALSE(one->activeSelf());  // expired: hidden, kept for the next request
    EXPECT_EQ(Get(1, 300), one);
    EXPECT_TRUE(one->activeSelf());

    // A type without a limit (902): destroyed when its time runs out.
    engine::Ref<SceneObject> free(Get(-1, 300, false, 902));
    int steps = 0;
    // 300 ms in steps of 20 make 15 rounds. The bound of 20 ends the loop if the effect never goes
    // away, and the frame in each round lets a requested destruction take effect.
    while (free && steps < 20) {
        VFXManager::Instance().DoUpdate(20);
        ++steps;
        Frames(1);
    }
    EXPECT_EQ(steps, 15);
    // A life of 0 sets no time limit, so such an effect stays until it is destroyed explicitly.
    engine::Ref<SceneObject> forever(Get(-1, 0, false, 902));
    VFXManager::Instance().ForceDestroyVFX(forever.get());
    Frames(1);
    EXPECT_FALSE(forever);
}

TEST_F(EffectTest, BoundEffectSortsAboveItsCanvasAndSwitchesTheNodeOff) {
    SceneObject* canvasGo = SceneObject::Create("Screen");
    auto* canvas = canvasGo->AddComponent<engine::Canvas>();
    canvas->SetSortingOrder(4100);
    SceneObject* node = SceneObject::Create("Node", canvasGo->transform());
    auto* bind = node->AddComponent<UIBindEffect>();
    bind->customorder = 2;
    bind->dealyDestroyTime = 200;
    // One frame passes with no id set, to show that the component starts up without making
    // anything. SetEffectId then creates the effect during the call, so it is checked without
    // another frame.
    Frames(1);
    EXPECT_EQ(bind->EffectObject(), nullptr);  // no id, no effect
    bind->SetEffectId(900);
    ASSERT_NE(bind->EffectObject(), nullptr);
    EXPECT_EQ(bind->EffectObject()->transform()->parent(), node->transform());
    // Canvas order 4100, plus 1 to stand above the canvas itself, plus the custom order 2, gives
    // 4103.
    EXPECT_EQ(bind->EffectObject()->GetComponent<engine::Renderer>()->sortingOrder(), 4103);
    // Eleven frames are just over the 200 ms set above, at the 20 ms a frame that these counts
    // fit. It is the node carrying the component that is switched off, not only the effect below
    // it.
    Frames(11);
    EXPECT_FALSE(node->activeSelf());
}

TEST_F(EffectTest, DelayedEffectShowsAfterItsDelayAndReplays) {
    SceneObject* node = SceneObject::Create("Node");
    auto* bind = node->AddComponent<UIBindEffect>();
    // The fields are filled before the first frame, so the component already finds them when it
    // starts.
    bind->effect_id = 900;
    bind->dealyPlayTime = 500;
    bind->repInterval = 1000;
    bind->repCount = 3;
    Frames(1);
    ASSERT_NE(bind->EffectObject(), nullptr);
    EXPECT_FALSE(bind->EffectObject()->activeSelf());
    // Together with the frame above this makes 25 frames, or 500 ms at 20 ms each: the delay is
    // reached but the effect is still hidden. The two frames after it leave room for the step that
    // shows it.
    Frames(24);
    EXPECT_FALSE(bind->EffectObject()->activeSelf());
    Frames(2);
    EXPECT_TRUE(bind->EffectObject()->activeSelf());
    bind->SetActive(false);  // a running replay decides; the next showing uses the wish
    // 51 frames are a little more than the replay interval of 1000 ms, so the next showing has
    // come round and the false set above takes effect.
    Frames(51);
    EXPECT_FALSE(bind->EffectObject()->activeSelf());
}

// A packaged picture asked for as a sprite by its own file suffix comes back as a sprite
// (asked for any asset, the file answers with its texture).
class PackagedSpriteTest : public engine::testing::RuntimeTest {};

// The path carries no file ending; the suffix passed as the last argument says which kind of file
// to look for. Both kinds used for packaged pictures are tried.
TEST_F(PackagedSpriteTest, APictureLoadsAsASpriteByItsOwnSuffix) {
    for (auto [path, suffix] : std::vector<std::pair<std::string, std::string>>{
             {"UI/Texture/Match/HeadPortrait/ms_touxiang_3", ".jpg"},
             {"UI/Texture/Match/Skin/ms_skin_20001", ".png"}}) {
        // Kept apart from the sprite so that a load that never answered can be told from one that
        // answered with null. The callback writes to locals of this round, so it has to run within
        // the three frames below.
        bool called = false;
        std::shared_ptr<engine::Sprite> sprite;
        KStore::AssetLoading::LoadAssetAsync<engine::Sprite>(
            path, [&](std::shared_ptr<engine::Sprite> s) { called = true, sprite = std::move(s); }, suffix);
        Frames(3);
        EXPECT_TRUE(called) << path;
        EXPECT_NE(sprite, nullptr) << path << suffix;
    }
}

}  // namespace
