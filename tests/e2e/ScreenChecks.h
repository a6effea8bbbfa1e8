#pragma once
// What a player would find wrong on a screen, looked at by its tree of widgets: icons drawn
// as plain coloured squares (without a picture, or with a one-colour stand-in), and texts
// that run into one another. The every-screen test and the screen walk share them; the
// screen walk also looks for dialogs drawn under another screen, for result-screen widgets a
// mode leaves as the template has them, and for pictures lying on a result screen's texts.
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ScreenLook.h"
#include "core/MainLoading.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/assets/Texture.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "ui/UIBase.h"
#include "ui/UIManager.h"

namespace e2e::checks {

using engine::Rect;

// A widget and where the player sees it.
struct Seen {
    engine::Component* widget = nullptr;
    Rect rect;
};

// The texts under `root` that show something to read, where they show.
inline std::vector<Seen> Texts(engine::SceneObject* root) {
    std::vector<Seen> seen;
    for (engine::Text* t : root->GetComponentsInChildren<engine::Text>()) {
        if (!t->enabled() || t->color().a <= 0.05f) continue;
        if (t->text().find_first_not_of(" \t\r\n") == std::string::npos) continue;
        if (auto r = ScreenLookTest::Shown(*t)) seen.push_back({t, *r});
    }
    return seen;
}

// The path of a widget below `root` ("/A/B/C").
inline std::string PathOf(const engine::Component& c, const engine::SceneObject* root) {
    std::string path;
    for (engine::Transform* t = c.transform(); t && t->sceneObject() != root; t = t->parent())
        path = "/" + t->sceneObject()->name() + path;
    return path;
}

// The images without a picture that `pick` takes (by the image and where it shows), which
// nothing drawn after them that `covers` lies on, with where they show; in drawing order.
template <typename Pick, typename Covers>
std::vector<std::pair<engine::Image*, Rect>> UncoveredBareImages(engine::SceneObject* root, Pick pick, Covers covers) {
    const std::vector<engine::Graphic*> drawn = root->GetComponentsInChildren<engine::Graphic>();
    std::vector<std::pair<engine::Image*, Rect>> found;
    for (auto it = drawn.begin(); it != drawn.end(); ++it) {
        auto* image = dynamic_cast<engine::Image*>(*it);
        if (!image || !image->enabled() || image->sprite()) continue;
        const auto r = ScreenLookTest::Shown(*image);
        if (!r || !pick(*image, *r)) continue;
        const bool covered = std::any_of(it + 1, drawn.end(), [&](engine::Graphic* g) {
            if (!g->enabled() || !covers(*g)) return false;
            const auto o = ScreenLookTest::Shown(*g);
            return o && ScreenLookTest::Overlap(*o, *r);
        });
        if (!covered) found.emplace_back(image, *r);
    }
    return found;
}

// The small square pictures drawn as a plain coloured square: an image without a picture,
// no button's face, with nothing drawn on it (an icon slot given only a colour); one line
// each, `label` and the image's path.
inline std::vector<std::string> PlainSquares(engine::SceneObject* root, const std::string& label) {
    std::vector<std::string> plain;
    const auto pick = [](engine::Image& image, const Rect& r) {
        return image.color().a * image.canvasRendererAlpha() >= 0.9f && !image.sceneObject()->GetComponent<engine::Selectable>() &&
               r.width >= 24 && r.width <= 140 && r.height >= r.width * 0.8f && r.height <= r.width * 1.25f;
    };
    for (const auto& [image, r] : UncoveredBareImages(root, pick, [](engine::Graphic&) { return true; }))
        plain.push_back(label + PathOf(*image, root));
    return plain;
}

// The small pictures whose sprite is one flat colour inside its frame: the stand-in made
// for a sprite nothing draws (a name the content leaves without a picture); one line each.
inline std::vector<std::string> FlatPictures(engine::SceneObject* root, const std::string& label) {
    std::vector<std::string> flat;
    for (engine::Image* image : root->GetComponentsInChildren<engine::Image>()) {
        const auto& sprite = image->sprite();
        const engine::Texture2D* tex = sprite ? sprite->GetTexture().get() : nullptr;
        if (!tex || !image->enabled() || image->color().a * image->canvasRendererAlpha() < 0.9f) continue;
        const auto r = ScreenLookTest::Shown(*image);
        if (!r || r->width < 24 || r->width > 140 || r->height < r->width * 0.8f || r->height > r->width * 1.25f) continue;
        const int w = tex->Width(), h = tex->Height();
        if (w < 4 || h < 4) continue;
        const engine::Color first = tex->GetPixel(1, 1);
        bool same = first.a > 0.9f;
        for (int i = 0; i <= 8 && same; ++i)
            for (int j = 0; j <= 8 && same; ++j) {
                const engine::Color c = tex->GetPixel(1 + (w - 3) * i / 8, 1 + (h - 3) * j / 8);
                same = std::abs(c.r - first.r) + std::abs(c.g - first.g) + std::abs(c.b - first.b) + std::abs(c.a - first.a) < 0.02f;
            }
        if (same) flat.push_back(label + PathOf(*image, root));
    }
    return flat;
}

// The part of the text's screen rect its lines take (its preferred size, placed by its
// alignment).
inline Rect InkBox(const engine::Text& text, const Rect& onScreen) {
    const Rect local = engine::RectTransform::Of(text.transform())->rect();
    const float scale = local.width > 0 ? onScreen.width / local.width : 1;
    const float w = std::min(onScreen.width, text.preferredWidth() * scale);
    const float h = std::min(onScreen.height, text.preferredHeight() * scale);
    const int anchor = static_cast<int>(text.alignment());
    const int column = anchor % 3, row = anchor / 3;
    const float x = column == 0 ? onScreen.xMin() : column == 1 ? onScreen.center().x - w / 2 : onScreen.xMax() - w;
    const float y = row == 0 ? onScreen.yMax() - h : row == 1 ? onScreen.center().y - h / 2 : onScreen.yMin();
    return {x, y, w, h};
}

// The texts under `root` that run into one another, by the boxes their lines take, one
// line a pair.
inline std::vector<std::string> CrossingTexts(engine::SceneObject* root, const std::string& label) {
    std::vector<std::pair<Seen, Rect>> inks;
    for (const Seen& s : Texts(root)) inks.emplace_back(s, InkBox(*static_cast<engine::Text*>(s.widget), s.rect));
    std::vector<std::string> crossing;
    for (size_t i = 0; i < inks.size(); ++i)
        for (size_t j = i + 1; j < inks.size(); ++j) {
            if (!ScreenLookTest::Overlap(inks[i].second, inks[j].second)) continue;
            crossing.push_back(label + PathOf(*inks[i].first.widget, root) + " \"" +
                               static_cast<engine::Text*>(inks[i].first.widget)->text() + "\" and " +
                               PathOf(*inks[j].first.widget, root) + " \"" +
                               static_cast<engine::Text*>(inks[j].first.widget)->text() + "\"");
        }
    return crossing;
}

// ---- dialogs drawn under other screens -------------------------------------------------

// Where a graphic is drawn among the canvases: by its sorting canvas's layer, then order
// (later on top), as the renderer and the event system sort them.
inline std::pair<int, int> DrawnAt(const engine::Graphic& g) {
    const engine::Canvas* c = g.canvas();
    const engine::Canvas* s = c ? c->sortingCanvas() : nullptr;
    if (!s) return {std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};
    return {engine::SortingLayer::GetLayerValueFromName(s->sortingLayerName()), s->sortingOrder()};
}

// Whether the graphic puts something on the screen where it is shown.
inline bool Draws(engine::Graphic& g) {
    if (!g.enabled() || g.color().a * g.canvasRendererAlpha() <= 0.05f) return false;
    if (auto* t = dynamic_cast<engine::Text*>(&g); t && t->text().find_first_not_of(" \t\r\n") == std::string::npos) return false;
    return ScreenLookTest::Shown(g).has_value();
}

// The boxes under `root` shown empty: a drawn image without a picture of its own whose
// children draw nothing (a panel whose figure the mode hides while the panel stays). One
// line each.
inline std::vector<std::string> EmptyBoxes(engine::SceneObject* root, const std::string& label) {
    std::vector<std::string> empty;
    for (engine::Image* box : root->GetComponentsInChildren<engine::Image>()) {
        if (box->sprite() || box->sceneObject()->transform()->childCount() == 0 || !Draws(*box)) continue;
        bool filled = false;
        for (engine::Graphic* g : box->sceneObject()->GetComponentsInChildren<engine::Graphic>())
            if (g != box && Draws(*g)) filled = true;
        if (!filled) empty.push_back(label + PathOf(*box, root));
    }
    return empty;
}

// The buttons under `root` that show figures and nothing else (a lone "0": neither a word
// nor a picture says what pressing does), one line each.
inline std::vector<std::string> FigureOnlyButtons(engine::SceneObject* root, const std::string& label) {
    std::vector<std::string> found;
    for (engine::Button* b : root->GetComponentsInChildren<engine::Button>()) {
        if (!b->enabled() || !b->sceneObject()->activeInHierarchy() || !ScreenLookTest::Shown(*b)) continue;
        std::string shown;
        bool says = false;
        for (engine::Graphic* g : b->sceneObject()->GetComponentsInChildren<engine::Graphic>()) {
            if (g->sceneObject() == b->sceneObject() || !Draws(*g)) continue;
            if (auto* t = dynamic_cast<engine::Text*>(g)) {
                shown += t->text();
                says = says || t->text().find_first_not_of("0123456789+-.:/% \t\r\n") != std::string::npos;
            } else if (auto* image = dynamic_cast<engine::Image*>(g); image && image->sprite()) {
                says = true;
            }
        }
        if (!shown.empty() && !says) found.push_back(label + PathOf(*b, root) + " \"" + shown + "\"");
    }
    return found;
}

// The texts under `root` that a picture lies on or under: a drawn graphic other than a text
// (CrossingTexts looks at those), neither above the text in the tree nor a backdrop that
// holds all its lines, that meets the box the text's lines take. One line a pair.
inline std::vector<std::string> PicturesOnTexts(engine::SceneObject* root, const std::string& label) {
    std::vector<std::string> found;
    const std::vector<engine::Graphic*> drawn = root->GetComponentsInChildren<engine::Graphic>();
    for (const Seen& s : Texts(root)) {
        auto* text = static_cast<engine::Text*>(s.widget);
        const Rect ink = InkBox(*text, s.rect);
        for (engine::Graphic* g : drawn) {
            if (dynamic_cast<engine::Text*>(g) || !Draws(*g)) continue;
            bool above = false;
            for (engine::Transform* t = text->transform(); t && !above; t = t->parent()) above = t == g->transform();
            const Rect r = *ScreenLookTest::Shown(*g);
            if (above || ScreenLookTest::Inside(ink, r) || !ScreenLookTest::Overlap(ink, r)) continue;
            found.push_back(label + PathOf(*g, root) + " lies on " + PathOf(*text, root) + " \"" + text->text() + "\"");
        }
    }
    return found;
}

// What is drawn over the shown dialog `dialog` by the widgets of other trees: one line for
// each tree that does, naming its first such widget.
inline std::vector<std::string> DrawnOver(engine::SceneObject* dialog, const std::string& label) {
    std::vector<std::string> over;
    if (!dialog || !dialog->activeInHierarchy()) return over;
    std::vector<std::pair<std::pair<int, int>, Rect>> own;
    for (engine::Graphic* g : dialog->GetComponentsInChildren<engine::Graphic>())
        if (Draws(*g)) own.emplace_back(DrawnAt(*g), *ScreenLookTest::Shown(*g));
    if (own.empty()) return over;
    const auto inDialog = [dialog](engine::Transform* t) {
        for (; t; t = t->parent())
            if (t == dialog->transform()) return true;
        return false;
    };
    for (engine::Canvas* root : engine::Canvas::allCanvases()) {
        if (!root->isRootCanvas() || !root->sceneObject()->activeInHierarchy()) continue;
        for (engine::Graphic* g : root->sceneObject()->GetComponentsInChildren<engine::Graphic>()) {
            if (inDialog(g->transform()) || !Draws(*g)) continue;
            const auto at = DrawnAt(*g);
            const Rect r = *ScreenLookTest::Shown(*g);
            const bool drawnOver = std::any_of(own.begin(), own.end(), [&](const auto& o) {
                return at > o.first && ScreenLookTest::Overlap(r, o.second);
            });
            if (!drawnOver) continue;
            over.push_back(label + " is drawn under " + root->sceneObject()->name() + PathOf(*g, root->sceneObject()));
            break;
        }
    }
    return over;
}

// The dialogs a player must answer that are shown (the loading overlay's two-button box,
// the message box, the confirm), each with what is drawn over it.
inline std::vector<std::string> DialogsDrawnUnder() {
    std::vector<std::string> under;
    if (MainLoading* m = MainLoading::Instance(); m && m->DialogBox)
        for (auto& line : DrawnOver(m->DialogBox.get(), "MainLoading/DialogBox")) under.push_back(line);
    if (UIManager* ui = UIManager::Instance())
        for (const auto& s : ui->UIList())
            if (s && !s->IsClose() && s->Root() && (s->ClassName() == "UIMessageBox" || s->ClassName() == "UITwiceConfirm"))
                for (auto& line : DrawnOver(s->Root(), s->ClassName())) under.push_back(line);
    return under;
}

// ---- result-screen widgets a mode leaves stale ------------------------------------------

// The first object named `name` in the tree under `root` (itself included).
inline engine::SceneObject* Named(engine::SceneObject* root, const std::string& name) {
    if (root->name() == name) return root;
    for (int i = 0; i < root->transform()->childCount(); ++i)
        if (engine::SceneObject* o = Named(root->transform()->GetChild(i)->sceneObject(), name)) return o;
    return nullptr;
}

// The widgets among `content` (by template name) that a player sees on the screen under
// `root` although the mode's view uses neither them nor an object above them (`uses`: what
// the view fills or shows): a text or picture left as the template has it. One line each.
inline std::vector<std::string> StaleWidgets(engine::SceneObject* root, const std::string& label,
                                             const std::vector<std::string>& content, const std::set<std::string>& uses) {
    std::vector<std::string> stale;
    for (const std::string& name : content) {
        engine::SceneObject* o = Named(root, name);
        if (!o || !o->activeInHierarchy()) continue;
        bool used = false;
        for (engine::Transform* t = o->transform(); t && !used; t = t->parent()) {
            used = uses.count(t->sceneObject()->name()) > 0;
            if (t->sceneObject() == root) break;
        }
        if (used) continue;
        for (engine::Graphic* g : o->GetComponentsInChildren<engine::Graphic>()) {
            if (!Draws(*g)) continue;
            auto* t = dynamic_cast<engine::Text*>(g);
            stale.push_back(label + PathOf(*g, root) + (t ? " \"" + t->text() + "\"" : std::string(" (a picture)")));
            break;
        }
    }
    return stale;
}

}  // namespace e2e::checks
