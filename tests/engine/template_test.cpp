/*
 * Exercises object templates from JSON text to live copies: loading builds a tree that stays out
 * of the scene, and Instantiate turns that tree, or an ordinary scene object, into a running copy.
 * Spinner is the probe component; its visited fields cover the kinds of value a template can set,
 * and it records when it woke and how many instances exist. The fixture checks after each test
 * that no Spinner is left over, so failed loads must also clean up after themselves. Tests that
 * read files write them under the persistent data folder and then point the package folder there,
 * because template and asset names resolve against it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Paths.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Texture.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "tests/support/RuntimeTest.h"

using namespace engine;

namespace {

// A behaviour with a field of every kind the visitor knows.
class Spinner : public Behaviour {
public:
    // Templates store the number, so "mode": 1 in the JSON must come back as Spin; reordering the
    // values breaks that expectation.
    enum class Mode { Idle, Spin };
    // Counts every constructed Spinner, those inside templates included, so a half-built tree that
    // a failed load leaves behind shows up as a number above 0.
    static inline int live = 0;
    Spinner() { ++live; }
    ~Spinner() override { --live; }

    int count = 0;
    float speed = 0;
    bool on = false;
    std::string label;
    Vector2 v2;
    Vector3 v3;
    Vector4 v4;
    Quaternion q;
    Color color;
    Mode mode = Mode::Idle;
    Ref<SceneObject> target;
    Ref<Spinner> peer;
    std::vector<int> numbers;
    std::vector<bool> flags;
    std::vector<Ref<Transform>> points;
    // Left out of VisitFields on purpose of the checks below: it is neither loaded nor copied, so
    // -1 means that Awake has not run on this very instance.
    float speedAtAwake = -1;

    // Takes a snapshot of a loaded field; had Awake run before the fields were filled in, it would
    // hold 0 instead of the template's speed.
    void Awake() override { speedAtAwake = speed; }
    // One visitor serves loading and copying. The names given here are the keys of "fields" in the
    // JSON and also end up in error paths such as components[0].fields.speed, so renaming one
    // changes both.
    void VisitFields(FieldVisitor& v) override {
        v.Field("count", count);
        v.Field("speed", speed);
        v.Field("on", on);
        v.Field("label", label);
        v.Field("v2", v2);
        v.Field("v3", v3);
        v.Field("v4", v4);
        v.Field("q", q);
        v.Field("color", color);
        v.Field("mode", mode);
        v.Field("target", target);
        v.Field("peer", peer);
        v.Field("numbers", numbers);
        v.Field("flags", flags);
        v.Field("points", points);
    }
};
// Makes the type known under the text "Spinner", which the JSON "type" entries and
// AddComponent("Spinner") look up.
ENGINE_REGISTER_COMPONENT(Spinner);

// The ids tie the tree together: the root's Spinner (2) points forward to Slot (10) and its
// Spinner (11), which are defined later in the text, and 11 points back to 2. A reference can
// therefore be resolved only once its target exists. Id 5 belongs to a component of an unknown
// type, and Slot's Spinner refers to it to show what becomes of such a reference.
const char* kDoor = R"({
  "name": "Door", "id": 1, "layer": 5, "tag": "Exit",
  "transform": {"fields": {"localPosition": [1, 2, 3], "localRotation": [0, 90, 0]}},
  "components": [
    {"type": "Spinner", "id": 2, "fields": {
      "count": 3, "speed": 2.5, "on": true, "label": "门", "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4],
      "q": [0, 0, 0, 1], "color": "#FF000080", "mode": 1, "target": {"ref": 10}, "peer": {"ref": 11},
      "numbers": [1, 2, 3], "flags": [true, false], "points": [{"ref": 10}, null]}},
    {"type": "NoSuchThing", "id": 5}
  ],
  "children": [
    {"name": "Slot", "id": 10, "active": false,
     "components": [{"type": "Spinner", "id": 11, "enabled": false, "fields": {"peer": {"ref": 2}, "target": {"ref": 5}}}]}
  ]
})";

class TemplateTest : public engine::testing::RuntimeTest {
protected:
    // The base class tears down first, so the count is read after the runtime's objects have had
    // their chance to go. The path overrides are reset last, so a package folder set by one test
    // does not reach the next.
    void TearDown() override {
        RuntimeTest::TearDown();
        EXPECT_EQ(Spinner::live, 0);
        Paths::ResetOverrides();
    }
};

}  // namespace

// Follows one template from text to two copies, checking at each stage what is shared, what is
// remapped and which callbacks have run.
TEST_F(TemplateTest, LoadsFieldsAndInstantiatesWithReferencesRemappedIntoTheCopy) {
    LogCapture capture;
    SceneObject* door = Template::LoadFromText(kDoor, "door.json");
    ASSERT_NE(door, nullptr);
    // An unknown component type costs only that component and a log line; the rest of the template
    // still loads.
    EXPECT_TRUE(capture.Has("door.json: (root).components[1].type: unknown component type 'NoSuchThing'; left out"));
    EXPECT_TRUE(door->isTemplate());
    EXPECT_EQ(door->components().size(), 2u);  // the transform and the known component
    auto* t = door->GetComponent<Spinner>();
    EXPECT_EQ(t->speedAtAwake, -1);  // templates get no callbacks
    // Passing true asks for inactive objects too, so finding nothing shows that templates are
    // hidden from scene searches and not merely inactive.
    EXPECT_EQ(FindObjectOfType<Spinner>(true), nullptr);

    SceneObject* copy = Instantiate(door);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Door(Clone)");
    EXPECT_EQ(copy->layer(), 5);
    EXPECT_EQ(copy->tag(), "Exit");
    EXPECT_TRUE(copy->transform()->localPosition() == Vector3(1, 2, 3));
    EXPECT_TRUE(copy->transform()->localEulerAngles() == Vector3(0, 90, 0));
    auto* s = copy->GetComponent<Spinner>();
    // 2.5 has an exact float form, so plain equality is enough here.
    EXPECT_EQ(s->speedAtAwake, 2.5f);  // fields are in place before Awake
    EXPECT_EQ(s->count, 3);
    EXPECT_TRUE(s->on);
    EXPECT_EQ(s->label, "门");
    EXPECT_TRUE(s->v2 == Vector2(1, 2));
    EXPECT_TRUE(s->v3 == Vector3(1, 2, 3));
    EXPECT_TRUE(s->v4 == Vector4(1, 2, 3, 4));
    // The colour text is RRGGBBAA in hexadecimal: FF0000 gives red 1, and the last pair 80 is 128,
    // hence an alpha of 128/255.
    EXPECT_TRUE(s->color == Color(1, 0, 0, 128 / 255.0f));
    EXPECT_EQ(s->mode, Spinner::Mode::Spin);
    EXPECT_EQ(s->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(s->flags, (std::vector<bool>{true, false}));

    SceneObject* slot = copy->transform()->Find("Slot")->sceneObject();
    auto* inner = slot->GetComponent<Spinner>();
    // The template's references named its own Slot; in the copy they must name the copy's Slot.
    // The next checks cover a component reference, one from child back to parent, and elements
    // inside a list.
    EXPECT_EQ(s->target.get(), slot);
    EXPECT_EQ(s->peer.get(), inner);
    EXPECT_EQ(inner->peer.get(), s);
    // Id 5 is known although its component was dropped, so the reference becomes empty. An id that
    // appears nowhere, like 99 in the malformed cases, fails the whole load instead.
    EXPECT_FALSE(inner->target);  // it named the left-out component
    ASSERT_EQ(s->points.size(), 2u);
    EXPECT_EQ(s->points[0].get(), slot->transform());
    // The null written in the JSON keeps its place in the list, so later elements would not shift.
    EXPECT_FALSE(s->points[1]);
    EXPECT_FALSE(slot->activeSelf());
    EXPECT_FALSE(inner->enabled());
    EXPECT_EQ(inner->speedAtAwake, -1);  // under an inactive object it has not woken

    // A second copy is separate; the template itself is untouched.
    SceneObject* second = Instantiate(door, Vector3(5, 0, 0), Quaternion::identity());
    // Were the references remapped once for the template instead of once for each copy, the second
    // door would point at the first one's Slot.
    EXPECT_NE(second->GetComponent<Spinner>()->target.get(), slot);
    EXPECT_TRUE(second->transform()->position() == Vector3(5, 0, 0));
    // Instantiating must not write into the source: the template's Spinner still points at the
    // template's own child.
    EXPECT_EQ(t->target.get(), door->transform()->GetChild(0)->sceneObject());

    LogCapture refused;
    // A template's tree may not take in scene objects. The call is refused with a log line, and
    // the copy stays a root.
    copy->transform()->SetParent(door->transform());
    EXPECT_EQ(copy->transform()->parent(), nullptr);
    EXPECT_TRUE(refused.HasSubstring("between a template and a scene"));
}

// References within the copied tree move to the copy, while those to anything outside it stay as
// they are. The source here is an ordinary scene object, so the rule is not special to templates.
TEST_F(TemplateTest, CopiesOfSceneObjectsKeepReferencesThatPointOutside) {
    SceneObject* outside = SceneObject::Create("Outside");
    SceneObject* original = SceneObject::Create("Original");
    SceneObject* child = SceneObject::Create("Child", original->transform());
    auto* s = original->AddComponent<Spinner>();
    s->target = outside;
    // A component that refers to itself must refer to the copy afterwards, not to the original.
    s->peer = s;
    // One list holds both an inner and an outer reference, so remapping has to decide for each
    // element.
    s->points = {child->transform(), outside->transform()};
    SceneObject* parent = SceneObject::Create("Parent");
    parent->transform()->SetPosition({0, 10, 0});
    original->transform()->SetLocalPosition({1, 0, 0});

    // Given a component, Instantiate copies the whole object that holds it and returns the
    // matching component of the copy, here placed under the given parent.
    auto* copySpinner = Instantiate(s, parent->transform());
    ASSERT_NE(copySpinner, nullptr);
    SceneObject* copy = copySpinner->sceneObject();
    EXPECT_EQ(copy->transform()->parent(), parent->transform());
    // The original's local (1, 0, 0) is applied under a parent at (0, 10, 0), which gives the
    // world position (1, 10, 0).
    EXPECT_TRUE(copy->transform()->position() == Vector3(1, 10, 0));  // local pose kept under the parent
    EXPECT_EQ(copySpinner->target.get(), outside);
    EXPECT_EQ(copySpinner->peer.get(), copySpinner);
    EXPECT_EQ(copySpinner->points[0].get(), copy->transform()->GetChild(0));
    EXPECT_EQ(copySpinner->points[1].get(), outside->transform());

    // The cast gives the null a type and so picks the overload for objects; null in gives null
    // out.
    EXPECT_EQ(Instantiate(static_cast<const SceneObject*>(nullptr)), nullptr);
}

// A malformed template fails as a whole: the result is null, and the log names the file and the
// path to the faulty value. That differs from an unknown component type or a missing asset, which
// leave a gap and let the load go on.
TEST_F(TemplateTest, MalformedTemplatesLogTheFieldAndMakeNothing) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Paths start at (root) and add a key or an index per step, so the second element of a list
    // field reads fields.numbers[1]. The cases go from broken JSON through wrong kinds of value to
    // references that parse well but name nothing usable.
    const Case cases[] = {
        {"{not json", "case.json: (file): not valid JSON"},
        {R"([1, 2])", "case.json: (root): expected an object"},
        {R"({"name": 5})", "case.json: (root).name: wrong kind of value"},
        {R"({"components": [{"type": "Spinner", "fields": {"speed": "fast"}}]})",
         "case.json: (root).components[0].fields.speed: expected a number"},
        {R"({"components": [{"type": "Spinner", "fields": {"count": 2.5}}]})",
         "case.json: (root).components[0].fields.count: expected a whole number"},
        {R"({"components": [{"type": "Spinner", "fields": {"numbers": [1, "x"]}}]})",
         "case.json: (root).components[0].fields.numbers[1]: expected a whole number"},
        {R"({"components": [{"type": "Spinner", "fields": {"target": {"ref": 99}}}]})",
         "case.json: (root).components[0].fields.target: no object or component with id 99"},
        {R"({"components": [{"type": "Spinner", "fields": {"peer": {"ref": 2}}}], "children": [{"id": 2}]})",
         "case.json: (root).components[0].fields.peer: id 2 is not of the field's type"},
        {R"({"id": 1, "children": [{"id": 1, "components": [{"type": "Spinner"}]}]})",
         "case.json: (root).children[0].id: id 1 is used twice"},
        {R"({"transform": {"type": "Spinner"}})", "case.json: (root).transform.type: 'Spinner' is not a transform type"},
        {R"({"layer": 40})", "case.json: (root).layer: expected 0..31"},
        {R"({"components": [{"type": "Spinner", "fields": {"v3": [1, 2]}}]})",
         "case.json: (root).components[0].fields.v3: expected 3 numbers"},
        {R"({"components": [{"type": "Spinner", "fields": {"color": "#12345"}}]})",
         "case.json: (root).components[0].fields.color: expected a colour"},
        {R"({"components": [{"type": "Spinner", "fields": {"target": {"template": "../outside"}}}]})",
         "case.json: (root).components[0].fields.target: template '../outside' could not be loaded"},
        {R"({"components": [{"type": "Image", "fields": {"sprite": 3}}]})",
         "case.json: (root).components[0].fields.sprite: expected an asset path or null"},
    };
    for (const Case& c : cases) {
        // A fresh capture per case keeps a message logged by an earlier case from satisfying this
        // one.
        LogCapture capture;
        EXPECT_EQ(Template::LoadFromText(c.text, "case.json"), nullptr) << c.text;
        EXPECT_TRUE(capture.HasSubstring(c.error)) << c.text;
        // Checked inside the loop, so a leaked component is pinned on the text that caused it.
        EXPECT_EQ(Spinner::live, 0) << c.text;
    }
    // Hostile numbers and nesting: logged, nothing made, nothing thrown.
    auto nested = [](int depth) {
        // Wraps an innermost {} in depth objects, which makes depth + 1 objects in all. Each
        // wrapper adds an object and an array, so the JSON itself is 2 * depth + 1 levels deep.
        std::string text;
        for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
        text += "{}";
        for (int i = 0; i < depth; ++i) text += "]}";
        return text;
    };
    // Each number gets past one stage and fails at the next or at the first. 1e999 is too large
    // for a double, so the parser rejects it; 1e300 fits a double but not a float;
    // 9223372036854775808 is 2^63, one more than a signed 64-bit integer holds. For nesting, 1000
    // wrappers exceed the parser's 256 levels, while 100 wrappers give 201 levels, which parse,
    // but 101 objects, one above the object limit.
    const std::pair<std::string, std::string> hostile[] = {
        {R"({"layer": 1e999})", "case.json: (file): not valid JSON"},
        {R"({"layer": 18446744073709551615})", "case.json: (root).layer: expected 0..31"},
        {R"({"components": [{"type": "Spinner", "fields": {"speed": 1e300}}]})",
         "case.json: (root).components[0].fields.speed: expected a number"},
        {R"({"components": [{"type": "Spinner", "fields": {"count": 9223372036854775808}}]})",
         "case.json: (root).components[0].fields.count: expected a whole number"},
        {nested(1000), "case.json: (file): not valid JSON: arrays and objects nested deeper than 256 levels"},
        {nested(Template::kMaxObjectDepth), "objects nested deeper than 100 levels"},
    };
    for (const auto& [text, error] : hostile) {
        LogCapture capture;
        // The nested texts run to thousands of characters, so a failure prints just their
        // beginning.
        EXPECT_EQ(Template::LoadFromText(text, "case.json"), nullptr) << text.substr(0, 60);
        EXPECT_TRUE(capture.HasSubstring(error)) << text.substr(0, 60);
        EXPECT_EQ(SceneObject::Find("n"), nullptr);
    }
    // One wrapper fewer gives exactly the permitted number of objects, which pins the limit from
    // the other side.
    SceneObject* deepest = Template::LoadFromText(nested(Template::kMaxObjectDepth - 1), "case.json");
    ASSERT_NE(deepest, nullptr);  // the deepest nesting allowed still loads

    LogCapture capture;
    EXPECT_EQ(Template::Load(Paths::PackageDir() / "nonexistent" / "door.json"), nullptr);
    EXPECT_TRUE(capture.HasSubstring("nonexistent/door.json: template file cannot be read"));
    // This file does not exist either, yet the message is about its folder: the place is judged
    // before a failed read is reported.
    EXPECT_EQ(Template::Load("/nonexistent/door.json"), nullptr);
    EXPECT_TRUE(capture.Has("/nonexistent/door.json: refused: templates load only from the package or data folder"));
}

// Names such as "Models/Apple" are relative to the package folder and carry no extension. Loading
// is cached by file, so every route to a file yields the same template object.
TEST_F(TemplateTest, TemplateReferencesLoadOtherFilesOnceAndRefuseLoops) {
    auto dir = Paths::PersistentDataDir() / "package-templates";
    std::filesystem::create_directories(dir / "Models");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before anything loads it.
    std::ofstream(dir / "Models" / "Apple.tpl") << R"({"name": "Apple"})";
    std::ofstream(dir / "Bowl.tpl")
        << R"({"name": "Bowl", "components": [{"type": "Spinner", "fields": {"target": {"template": "Models/Apple"}}}]})";
    std::ofstream(dir / "Loop.tpl")
        << R"({"name": "Loop", "components": [{"type": "Spinner", "fields": {"target": {"template": "Loop"}}}]})";
    // Must come before the first Load, since the reference inside Bowl is looked up in the package
    // folder.
    Paths::SetPackageDir(dir);

    SceneObject* bowl = Template::Load(dir / "Bowl.tpl");
    ASSERT_NE(bowl, nullptr);
    // The field holds the Apple template itself, not an instance of it.
    SceneObject* apple = bowl->GetComponent<Spinner>()->target.get();
    ASSERT_NE(apple, nullptr);
    EXPECT_EQ(apple->name(), "Apple");
    // Pointer equality shows that the reference and a direct Resolve share one loaded object; the
    // next line shows the same for loading Bowl twice.
    EXPECT_EQ(Template::Resolve("Models/Apple"), apple);
    EXPECT_EQ(Template::Load(dir / "Bowl.tpl"), bowl);
    // A copy keeps pointing at the template it names.
    EXPECT_EQ(Instantiate(bowl)->GetComponent<Spinner>()->target.get(), apple);

    LogCapture capture;
    // Loop names itself while it is still being loaded. That has to be noticed, or the load would
    // recurse without end; the outer load fails too.
    EXPECT_EQ(Template::Load(dir / "Loop.tpl"), nullptr);
    EXPECT_TRUE(capture.HasSubstring("the template refers to itself"));
}

// Assets given to components in code have no path to load them from again, so a copy has to take
// over the pointers themselves.
TEST_F(TemplateTest, AssetsSetFromCodeAreSharedByCopies) {
    auto texture = std::make_shared<Texture2D>(8, 4, "made");
    auto sprite = Sprite::Create(texture, Rect(0, 0, 8, 4), {0.5f, 0.5f});
    auto uiMaterial = std::make_shared<Material>("UI/Default", "Glow");
    auto font = std::make_shared<Font>("Narrow", 0.4f);
    auto clip = AudioClip::Create("ding", 100, 1, 44100);

    SceneObject* item = SceneObject::Create("Item");
    auto* image = item->AddComponent<Image>();
    image->SetSprite(sprite);
    image->SetMaterial(uiMaterial);
    item->AddComponent<AudioSource>()->SetClip(clip);
    // Each remaining component type sits on a child of its own, so GetComponentInChildren finds
    // exactly one candidate of each in the copy.
    SceneObject::Create("Raw", item->transform())->AddComponent<RawImage>()->SetTexture(texture);
    SceneObject::Create("Label", item->transform())->AddComponent<Text>()->SetFont(font);
    SceneObject::Create("Piece", item->transform())->AddComponent<SpriteRenderer>()->SetSprite(sprite);
    auto* meshRenderer = SceneObject::Create("Mesh", item->transform())->AddComponent<MeshRenderer>();
    auto own = meshRenderer->material();
    own->SetMainTexture(texture);

    SceneObject* copy = Instantiate(item);
    ASSERT_NE(copy, nullptr);
    // These compare pointers: an equal but separate sprite, material or clip would fail.
    EXPECT_EQ(copy->GetComponent<Image>()->sprite(), sprite);
    EXPECT_EQ(copy->GetComponent<Image>()->material(), uiMaterial);
    EXPECT_EQ(copy->GetComponent<AudioSource>()->clip(), clip);
    EXPECT_EQ(copy->GetComponentInChildren<RawImage>()->texture(), texture);
    EXPECT_EQ(copy->GetComponentInChildren<Text>()->font(), font);
    EXPECT_EQ(copy->GetComponentInChildren<SpriteRenderer>()->sprite(), sprite);
    // The original's own material instance, texture and all, is the copy's shared material.
    auto* copiedRenderer = copy->GetComponentInChildren<MeshRenderer>();
    EXPECT_EQ(copiedRenderer->sharedMaterial(), own);
    EXPECT_EQ(copiedRenderer->sharedMaterial()->mainTexture(), texture);
}

// A missing asset is milder than a malformed value: the field stays empty, one error is logged,
// and the template still loads.
TEST_F(TemplateTest, TemplateAssetPathsResolveToSharedAssetsAndMissingOnesLeaveTheFieldEmpty) {
    auto dir = Paths::PersistentDataDir() / "package-assets";
    std::filesystem::create_directories(dir / "UI");
    // Writes a real encoded PNG so that the sprite load has something to decode. Binary mode keeps
    // the bytes from being altered by newline translation.
    std::ofstream(dir / "UI" / "star.png", std::ios::binary) << ToString(Texture2D(4, 2).EncodeToPng());
    Paths::SetPackageDir(dir);

    LogCapture capture;
    SceneObject* icons = Template::LoadFromText(R"({"name": "Icons", "children": [
        {"components": [{"type": "Image", "fields": {"sprite": "UI/star", "color": "#FF0000FF"}}]},
        {"components": [{"type": "Image", "fields": {"sprite": "UI/none", "color": "#00FF00FF"}}]},
        {"components": [{"type": "SpriteRenderer", "fields": {"sprite": null}}]},
        {"components": [{"type": "RawImage", "fields": {"texture": ""}}]}]})",
                                                "icons.json");
    ASSERT_NE(icons, nullptr);
    EXPECT_TRUE(
        capture.Has("icons.json: (root).children[1].components[0].fields.sprite: no asset of the field's type at 'UI/none'; left empty"));
    // Exactly one error for the four children, so the null sprite counts as a proper value and
    // passes quietly.
    EXPECT_EQ(capture.Lines(LogLevel::Error).size(), 1u);

    auto star = Resources::Load<Sprite>("UI/star");
    ASSERT_NE(star, nullptr);
    auto* missing = icons->transform()->GetChild(1)->sceneObject()->GetComponent<Image>();
    EXPECT_EQ(missing->sprite(), nullptr);
    EXPECT_TRUE(missing->color() == Color::green());  // the rest of the object still loads
    SceneObject* copy = Instantiate(icons);
    // The same pointer that Resources::Load returns has come through template and copy, so the
    // sprite is loaded once and shared.
    EXPECT_EQ(copy->transform()->GetChild(0)->sceneObject()->GetComponent<Image>()->sprite(), star);
    EXPECT_EQ(copy->transform()->GetChild(2)->sceneObject()->GetComponent<SpriteRenderer>()->sprite(), nullptr);
    EXPECT_EQ(copy->transform()->GetChild(3)->sceneObject()->GetComponent<RawImage>()->texture(), nullptr);
}

TEST_F(TemplateTest, RegistryMakesComponentsByName) {
    SceneObject* o = SceneObject::Create("Named");
    // The overload taking a name returns the base type, hence the cast to see what was really
    // made.
    Component* c = o->AddComponent("Spinner");
    ASSERT_NE(dynamic_cast<Spinner*>(c), nullptr);
    EXPECT_EQ(ComponentRegistry::NameOf(*c), "Spinner");
    EXPECT_EQ(ComponentRegistry::NameOf(*o->transform()), "Transform");
    EXPECT_TRUE(ComponentRegistry::IsRegistered("Spinner"));

    LogCapture capture;
    EXPECT_EQ(o->AddComponent("Nothing"), nullptr);
    EXPECT_TRUE(capture.Has("AddComponent: unknown component type 'Nothing' on 'Named'"));
    // The first registration wins: the clash is logged, and Create below still makes a Spinner.
    // Had Behaviour taken over the name, the cast would give null.
    ComponentRegistry::Register<Behaviour>("Spinner");  // the name is taken by another type
    EXPECT_TRUE(capture.Has("component type name 'Spinner' is registered twice"));
    EXPECT_NE(dynamic_cast<Spinner*>(ComponentRegistry::Create("Spinner").get()), nullptr);
}
