// The PVP HUD's display of props passing between the players: the result of the player's
// interference props (a tip, or a floating text line and an emote on the opponent's card),
// the interception of the opponent's assist props, and the icon of an incoming interference
// prop flying in from the opponent's portrait before its effect lands.
#include <algorithm>

#include "core/RoutineRunner.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "match/MatchGameController.h"
#include "match/MatchServices.h"
#include "pvp/PVPUICtr.h"
#include "tables/CSVTables.h"
#include "engine/ui/Selectable.h"
#include "ui/AyncSpriteLoader.h"
#include "ui/LanguageManager.h"
#include "ui/TweenHelpers.h"

namespace tw = engine::tween;
using engine::Vector3;

ENGINE_REGISTER_COMPONENT(PVPInexactEnunciation);

namespace {

// Keeps its trailing slash because a prop's resName is appended directly to it.
constexpr const char* kPropIconFolder = "UI/Texture/Match/UIMatchGame/pvp/";

// Passing a null root through as null lets lookups be nested, with one check at the end.
engine::Transform* Child(engine::Transform* root, const char* path) { return root ? root->Find(path) : nullptr; }

template <typename T>
T* ComponentAt(engine::Transform* root, const char* path) {
    engine::Transform* t = Child(root, path);
    return t ? t->sceneObject()->GetComponent<T>() : nullptr;
}

// The tip runs as a routine on the match controller, so with no controller, or with an invalid
// routine, it is not started.
void RunTip(const std::string& text, std::function<void()> action) {
    MatchGameController* g = MatchGameController::Instance();
    engine::Routine tip = MatchGameController::Hud().TipTextShow(text, 0, std::move(action));
    if (g && tip.valid()) g->StartRoutine(std::move(tip));
}

// The action is taken by value so that it lives in the coroutine's frame across the wait; a
// reference to the caller's temporary would dangle by then. An empty action is allowed.
engine::Routine AfterSeconds(float seconds, std::function<void()> action) {
    co_await engine::WaitForSeconds{seconds};
    if (action) action();
}

// The first free icon of a pool, marked in use; a new one from the template under `layer`
// when none is free (in use from the start). None without a template.
// The first free entry of an in-use pool (`isDisplay` true: in use), or one made from `look`
// under `layer`, named `name`; marked in use.
engine::SceneObject* TakeIcon(std::vector<PvpChargingVfxObj>& pool, engine::Transform* layer, engine::Transform* look,
                              const char* name) {
    // Reuse goes by the flag alone and does not compare names, so a pool should hold icons of one
    // look. The caller places and activates the icon, and the flag stays set until FreeIcon clears
    // it.
    for (auto& e : pool)
        if (e.Obj && !e.isDisplay) {
            e.isDisplay = true;
            return e.Obj.get();
        }
    engine::SceneObject* made = layer && look ? engine::Instantiate(look->sceneObject(), layer) : nullptr;
    if (!made) return nullptr;
    made->SetName(name);
    // Only a new icon is scaled here. A reused one keeps the scale it was left with, which is why
    // FlyPropIcon restores it to one when parking.
    made->transform()->SetLocalScale(Vector3::one());
    pool.push_back({engine::Ref<engine::SceneObject>(made), true, Vector3{}, name});
    return made;
}

// Clears the in-use flag and nothing more; hiding the object is left to the caller.
void FreeIcon(std::vector<PvpChargingVfxObj>& pool, const engine::Ref<engine::SceneObject>& icon) {
    for (auto& e : pool)
        if (e.Obj == icon) e.isDisplay = false;
}

}  // namespace

// Unlike TakeIcon, this pool mixes looks, so a free entry is reused only if its name matches.
// Returns null when nothing is free and the root or the template is missing. The taken object
// stays reserved until Free is called with it.
engine::SceneObject* VfxCreate::GetVFX(engine::Transform* root, const std::string& vfxName, engine::Transform* look,
                                       Vector3 worldPos, float scale) {
    engine::SceneObject* got = nullptr;
    for (auto& e : curVfxList)
        if (e.Obj && e.vfxName == vfxName && !e.isDisplay) {
            e.isDisplay = true;
            got = e.Obj.get();
            break;
        }
    if (!got) {
        got = root && look ? engine::Instantiate(look->sceneObject(), root) : nullptr;
        if (!got) return nullptr;
        got->SetName(vfxName);
        curVfxList.push_back({engine::Ref<engine::SceneObject>(got), true, Vector3{}, vfxName});
    }
    // Applied to reused objects as well, since CreatePlayer2GanRaoVfx leaves its icon enlarged to
    // 6 and away from its start.
    got->transform()->SetLocalScale(Vector3{scale, scale, scale});
    got->transform()->SetPosition(worldPos);
    got->SetActive(true);
    return got;
}

void VfxCreate::Free(const engine::Ref<engine::SceneObject>& obj) {
    for (auto& e : curVfxList)
        if (e.Obj == obj) e.isDisplay = false;
}

// Looks up only the references that are not already set, so assigned ones are kept. The text's
// rect and its label are two components of the same node.
void PVPInexactEnunciation::Awake() {
    engine::Transform* t = transform();
    if (!bgTrans) bgTrans = engine::RectTransform::Of(Child(t, "bgTrans"));
    if (!textTrans) textTrans = engine::RectTransform::Of(Child(t, "bgTrans/textTrans"));
    if (!propImage) propImage = ComponentAt<engine::Image>(t, "bgTrans/propImage");
    if (!infoText) infoText = ComponentAt<engine::Text>(t, "bgTrans/textTrans");
    if (!curCanvasGroup) curCanvasGroup = GetComponent<engine::CanvasGroup>();
}

// An unknown id gives an empty name inside the colour tags, so callers can join the result without
// a check.
std::string PVPUICtr::GetPropName(int propId) {
    auto row = CSVProp::GetProp(propId);
    return "<color=#f2383b>" + (row ? row->propName() : std::string()) + "</color>";
}

// Three outcomes: res 0 shows the defended tip and emote without using the callback; an
// interception shows a tip and lets the emote follow from the tip's action; otherwise one or two
// floating lines appear after a delay. The deferred steps hold a Ref, so they do nothing if the
// HUD has gone by then.
void PVPUICtr::displayPiaoziInfo(int type, int res, std::function<void()> isSuccessCallback, bool isUseByGanrao) {
    if (res == 0) {
        const std::string text = GetPropName(type) + "道具被对方防御";
        piaoziTexts.push_back(text);
        RunTip(text, nullptr);
        displayExpression(false, nullptr);
        return;
    }
    auto row = PropRow(type);
    // The prop's row may supply its own wording through a positive text id. Without one, the main
    // line falls back to a fixed sentence and the second line is left out.
    const std::string main = row && row->broadcastId1() > 0 ? LanguageManager::GetTextById(row->broadcastId1())
                                                             : std::string("成功干扰到了对方");
    const std::string second = row && row->broadcastId2() > 0 ? LanguageManager::GetTextById(row->broadcastId2())
                                                               : std::string();
    engine::Ref<PVPUICtr> self = this;
    if (isUseByGanrao) {
        const std::string text = "成功拦截了对方" + GetPropName(type);
        piaoziTexts.push_back(text);
        RunTip(text, [self, isSuccessCallback] {
            if (PVPUICtr* c = self.get()) c->displayExpression(true, isSuccessCallback);
        });
        return;
    }
    // The second line starts half a second after the first: with d at 1.4 they appear at 1.4 and
    // 1.9 seconds, which keeps their order whatever delay is drawn.
    const float d = engine::Random::Range(1.0f, 2.6f);
    KStore::RoutineRunner::Run(AfterSeconds(d, [self, type, main, isSuccessCallback] {
        PVPUICtr* c = self.get();
        if (!c) return;
        c->GetPiaozi(type, main, false);
        c->displayExpression(true, isSuccessCallback);
    }));
    if (!second.empty())
        KStore::RoutineRunner::Run(AfterSeconds(d + 0.5f, [self, second] {
            if (PVPUICtr* c = self.get()) c->GetPiaozi(-1, second, false);
        }));
}

// Shows the emote on the opponent's card. The callback runs before returning, without waiting for
// the tweens or the picture, and also when the card or bubble is not found.
void PVPUICtr::displayExpression(bool isSuccess, std::function<void()> isSuccessCallback) {
    engine::Transform* card = Child(transform(), "PVPUpUIRoot/player2InfoObj");
    if (engine::Transform* bubble = Child(card, "expressionRoot")) {
        auto* rect = engine::RectTransform::Of(bubble);
        // The entrance plays only from hidden: the bubble starts at upY with zero scale and
        // reaches startY at 1.58 in 0.15 seconds. If it is already showing, just the picture
        // changes.
        if (!bubble->sceneObject()->activeSelf() && rect) {
            rect->SetAnchoredPosition({rect->anchoredPosition().x, upY});
            bubble->SetLocalScale(Vector3::zero());
            tw::LocalMoveY(bubble, startY, 0.15f);
            tw::Scale(bubble, 1.58f, 0.15f);
        }
        bubble->sceneObject()->SetActive(true);
        const int id = isSuccess ? 1003 : engine::Random::Range(1001, 1003);
        lastExpression = id;
        engine::Image* image = ComponentAt<engine::Image>(bubble, "expressionImage");
        if (!image) image = bubble->sceneObject()->GetComponent<engine::Image>();
        // Sprites are cached by emote id once loaded, so the table and the loader are needed only
        // until the first load completes.
        if (auto it = expressionDic.find(id); it != expressionDic.end()) {
            if (image) image->SetSprite(it->second);
        } else if (auto row = CSVPvpExpression::GetPvpExpression(id)) {
            if (image) {
                engine::Ref<PVPUICtr> self = this;
                AyncSpriteLoader::LoadHide(image, AyncSpriteLoader::FromPath(row->resRouth(), ".png"),
                                           [self, id](engine::Image* loaded) {
                                               PVPUICtr* c = self.get();
                                               if (c && loaded) c->expressionDic.emplace(id, loaded->sprite());
                                           });
            }
        } else {
            engine::Log::Info(engine::Format("表情[{0}]不存在，请查看pvpExpression 表", id));
        }
    }
    if (isSuccessCallback) isSuccessCallback();
}

// Shows one floating line through its whole life: take a hidden line or make one, fill it, slide
// it in, hold it, then let it rise and fade. A propID of -1 means text without an icon.
void PVPUICtr::GetPiaozi(int propID, const std::string& info, bool isUseByGanrao) {
    PVPInexactEnunciation* line = nullptr;
    // A line's active state doubles as its in-use mark: hidden lines are free, and the end of the
    // rise hides the line again.
    for (const auto& entry : piaoziObjList)
        if (entry && !entry->sceneObject()->activeSelf()) {
            line = entry.get();
            break;
        }
    engine::Transform* root = Child(transform(), "piaoziRoot");
    if (!line) {
        engine::Transform* look = Child(root, "piaoziObj");
        engine::SceneObject* made = look ? engine::Instantiate(look->sceneObject(), root) : nullptr;
        line = made ? made->GetComponent<PVPInexactEnunciation>() : nullptr;
        if (!line) {
            engine::Log::Error("pvp飘字 错误");
            return;
        }
        made->SetName("piaozi");
        made->transform()->SetLocalPosition(Vector3::zero());
        made->transform()->SetLocalScale(Vector3::one());
        piaoziObjList.emplace_back(line);
    }
    // Stacked 43 units apart below the first place, sliding in from the right.
    curpiaoziCreatePos += 1;
    engine::Transform* t = line->transform();
    // The counter was raised just above, so with a start y of 100 and a counter of 2 the line sits
    // at 100 - 86 = 14.
    const float y = piaoziStartPos.y - 43 * curpiaoziCreatePos;
    t->SetLocalPosition({400, y, piaoziStartPos.z});
    // A reused line was faded on its way out, so its alpha has to be restored.
    if (auto* group = line->curCanvasGroup.get()) group->SetAlpha(1);
    line->sceneObject()->SetActive(true);

    std::string text;
    float extra = 0;
    engine::Image* icon = line->propImage.get();
    if (propID == -1) {
        if (icon) icon->sceneObject()->SetActive(false);
        text = info + "   ";
        // Without the icon the background is made 20 narrower.
        extra = -20;
    } else {
        auto row = CSVProp::GetProp(propID);
        if (!row) engine::Log::Info(engine::Format("setPizoziData _csv :{0} is null ", propID));
        const std::string name = row ? row->propName() : std::string();
        // The flag decides whether the prop's name follows the message or leads it.
        text = isUseByGanrao ? info + "<color=#ffd83e>" + name + "</color>   "
                             : "<color=#ffd83e>" + name + "</color>" + info + "   ";
        if (icon) {
            icon->sceneObject()->SetActive(true);
            // The sprite is cached by prop id after its first load, as with the emotes.
            if (auto it = piaoziDic.find(propID); it != piaoziDic.end()) {
                icon->SetSprite(it->second);
            } else if (row) {
                engine::Ref<PVPUICtr> self = this;
                AyncSpriteLoader::LoadHide(icon, AyncSpriteLoader::FromPath(kPropIconFolder + row->resName(), ".png"),
                                           [self, propID](engine::Image* loaded) {
                                               PVPUICtr* c = self.get();
                                               if (c && loaded) c->piaoziDic.emplace(propID, loaded->sprite());
                                           });
            }
        }
    }
    piaoziTexts.push_back(text);
    if (engine::Text* label = line->infoText.get()) {
        label->SetText(text);
        // The width must be measured after the text is set, as the layout below depends on it. For
        // a width of 200 with an icon, the text goes to x -100 and the background is 260 wide at x
        // -125; without an icon it is 240 wide at x -115.
        const float w = label->preferredWidth();
        if (auto* rt = line->textTrans.get()) rt->SetAnchoredPosition({-0.5f * w, rt->anchoredPosition().y});
        if (auto* bg = line->bgTrans.get()) {
            const float width = w + 60 + extra;
            bg->SetSizeDelta({width, bg->sizeDelta().y});
            bg->SetAnchoredPosition({-0.5f * width + 5, bg->anchoredPosition().y});
        }
    }

    engine::Ref<PVPUICtr> self = this;
    engine::Ref<PVPInexactEnunciation> entry = line;
    // The slide takes 0.5 seconds and the line then stays for 4. Both objects are checked again
    // after the wait, since either may have been destroyed meanwhile.
    tw::LocalMoveX(t, 1, 0.5f)->OnComplete([self, entry, y] {
        if (!entry) return;
        KStore::RoutineRunner::Run(AfterSeconds(4, [self, entry, y] {
            PVPInexactEnunciation* e = entry.get();
            PVPUICtr* c = self.get();
            if (!e || !c) return;
            // The place is given back when the rise begins, not when it ends, so a new line can be
            // stacked while this one is still fading.
            c->curpiaoziCreatePos -= 1;
            tw::LocalMoveY(e->transform(), y + 130, 1.5f)->OnComplete([self, entry] {
                if (PVPInexactEnunciation* done = entry.get()) done->sceneObject()->SetActive(false);
                // The emote leaves together with the line. Hiding it also lets the next
                // displayExpression play the entrance again.
                if (PVPUICtr* owner = self.get())
                    if (engine::Transform* bubble = Child(owner->transform(), "PVPUpUIRoot/player2InfoObj/expressionRoot"))
                        bubble->sceneObject()->SetActive(false);
            });
            if (auto* group = e->curCanvasGroup.get()) TweenExtension::DOFade(group, 0.3f, 1.5f);
        }));
    });
}

// Flies the prop's icon from the opponent's portrait to the layer's origin in 1 second, then
// enlarges it for 0.5 before running the action. That sum is the 1.5 seconds waited when there is
// no icon.
void PVPUICtr::CreatePlayer2GanRaoVfx(int propID, std::function<void()> action) {
    ++incomingFlights;
    engine::Transform* layer = Child(transform(), "vfxRoot");
    engine::Transform* look = Child(transform(), "vfxRoot/pvpPlayer2_vfxImage");
    engine::Transform* portrait = Child(transform(), "PVPUpUIRoot/player2InfoObj/playerIcon");
    engine::SceneObject* icon = curVfxCreate.GetVFX(layer, "pvpPlayer2_vfxImage", look,
                                                     portrait ? portrait->position() : Vector3{}, 1);
    if (!icon) {
        // No icon to fly: the effect lands after the flight's time all the same.
        StartRoutine(AfterSeconds(1.5f, std::move(action)));
        return;
    }
    engine::Transform* t = icon->transform();
    auto* image = icon->GetComponent<engine::Image>();
    if (image) {
        // The previous flight faded this image out, so a reused icon would stay invisible without
        // the reset.
        image->SetColor(engine::Color::white());
        if (auto row = CSVProp::GetProp(propID))
            AyncSpriteLoader::LoadOnly(image, AyncSpriteLoader::FromPath(kPropIconFolder + row->resName(), ".png"));
        else
            engine::Log::Info(engine::Format("目标道具数据id:{0}不存在，请检查Prop表", propID));
    }
    engine::Ref<PVPUICtr> self = this;
    engine::Ref<engine::SceneObject> ref(icon);
    engine::Ref<engine::Image> picture(image);
    tw::LocalMove(t, Vector3::zero(), 1)->OnComplete([self, ref, picture, action] {
        engine::SceneObject* o = ref.get();
        // If the icon was destroyed on the way, the action still runs, so the prop's effect is not
        // lost with its picture.
        if (!o) {
            if (action) action();
            return;
        }
        if (engine::Image* i = picture.get()) TweenExtension::DoAlpha(i, 0, 0.25f);
        // The fade takes half as long as the growth, so the icon is already invisible when it is
        // freed and hidden.
        tw::Scale(o->transform(), 6, 0.5f)->OnComplete([self, ref, action] {
            if (PVPUICtr* c = self.get()) c->curVfxCreate.Free(ref);
            if (engine::SceneObject* done = ref.get()) done->SetActive(false);
            if (action) action();
        });
    });
}

// Hands out a placed, visible icon that is marked in use, or null without a template. It is meant
// to go on to one of the PropFlyVFXMove methods, whose flight ends by freeing it.
engine::SceneObject* PVPUICtr::GetPropFlyObj(Vector3 vfxStartPos) {
    engine::SceneObject* icon = TakeIcon(propFlyVFXList, Child(transform(), "vfxRoot"),
                                         Child(transform(), "vfxRoot/propObjFlyVFX"), "propObjFlyVFX");
    if (!icon) return nullptr;
    icon->transform()->SetPosition(vfxStartPos);
    icon->SetActive(true);
    return icon;
}

void PVPUICtr::PropFlyVFXMove(engine::SceneObject* vfx, PVPPropDataObj& target) {
    FlyPropIcon(vfx, target, "PVPUpUIRoot/player2InfoObj/playerIcon", true);
}
// Same destination as PropFlyVFXMove, but the opponent's card does not bounce on arrival.
void PVPUICtr::PropFlyVFXMoveLeft(engine::SceneObject* vfx, PVPPropDataObj& target) {
    FlyPropIcon(vfx, target, "PVPUpUIRoot/player2InfoObj/playerIcon", false);
}
void PVPUICtr::PropFlyVFXMoveRight(engine::SceneObject* vfx, PVPPropDataObj& target) {
    FlyPropIcon(vfx, target, "PVPUpUIRoot/player1InfoObj/playerIcon", false);
}

// Flies the icon from where it stands to a portrait, wearing the sprite of the prop's button. It
// does nothing if the icon, portrait or button is missing, so a null from GetPropFlyObj can be
// passed in.
void PVPUICtr::FlyPropIcon(engine::SceneObject* vfx, PVPPropDataObj& target, const char* portraitPath, bool bump) {
    engine::Transform* portrait = Child(transform(), portraitPath);
    engine::Transform* slot = target.propBtn ? target.propBtn->transform() : nullptr;
    if (!vfx || !portrait || !slot) return;
    auto* image = vfx->GetComponent<engine::Image>();
    if (image && target.PropIcon) image->SetSprite(target.PropIcon->sprite());
    engine::Ref<PVPUICtr> self = this;
    engine::Ref<engine::SceneObject> icon(vfx);
    engine::Ref<engine::Transform> home(slot), face(portrait);
    // Back home for its next flight, free again a second later.
    auto park = [self, icon, home] {
        engine::SceneObject* o = icon.get();
        PVPUICtr* c = self.get();
        if (!o || !c) return;
        // The release runs on the HUD, not on the icon, which is hidden right after this. The
        // extra second keeps the icon from being taken again at once.
        c->StartRoutine(AfterSeconds(1, [self, icon] {
            if (PVPUICtr* owner = self.get()) FreeIcon(owner->propFlyVFXList, icon);
        }));
        o->SetActive(false);
        if (engine::Transform* h = home.get()) o->transform()->SetPosition(h->position());
        // The flight leaves the icon at 0.65, or at 0 after a bump, and TakeIcon does not rescale
        // reused icons.
        o->transform()->SetLocalScale(Vector3::one());
    };
    tw::Scale(vfx->transform(), 0.65f, 1);
    tw::Move(vfx->transform(), portrait->position(), 1)->OnComplete([icon, face, park, bump] {
        engine::SceneObject* o = icon.get();
        if (!o) return;
        // Without a bump the icon is parked on arrival; with one it first shrinks to nothing and
        // the card reacts afterwards.
        if (!bump) return park();
        tw::Scale(o->transform(), 0, 0.3f)->OnComplete([face, park] {
            park();
            engine::Transform* card = face ? face->parent() : nullptr;
            if (!card) return;
            // Another icon may arrive while the card is still bouncing. Stopping that tween and
            // resetting the scale makes each bounce start from one, go to 1.2 and return within
            // 0.2 seconds.
            tw::Tweens::Kill(card);
            card->SetLocalScale(Vector3::one());
            auto seq = tw::Tweens::NewSequence();
            seq->Append(tw::Scale(card, 1.2f, 0.1f));
            seq->Append(tw::Scale(card, 1.0f, 0.1f));
        });
    });
}

// The same colour as the #ffd83e used for prop names in GetPiaozi: d8 is 216 and 3e is 62.
const engine::Color PVPUICtr::_color_Uplianji{255 / 255.0f, 216 / 255.0f, 62 / 255.0f, 1};

// Shows a combo number such as "x5" that rises and fades for 1.5 seconds, then hides and frees
// itself. The name is given only to a newly made object; a reused one keeps its own. Returns null
// if none can be made.
engine::SceneObject* PVPUICtr::GetUpVFX(const std::string& _vfxName, int lianJiNum, Vector3 _startPos) {
    engine::SceneObject* number = TakeIcon(SpecialVfxList, Child(transform(), "vfxRoot"),
                                           Child(transform(), "PVPUpUIRoot/pvpUpLianjiObj"), _vfxName.c_str());
    if (!number) return nullptr;
    engine::Transform* t = number->transform();
    // Tweens left from an earlier use would go on moving the reused number, so they are stopped
    // before it is placed.
    tw::Tweens::Kill(t);
    t->SetPosition(_startPos);
    number->SetActive(true);
    auto* text = number->GetComponent<engine::Text>();
    if (text) {
        tw::Tweens::Kill(text);
        // The last use faded the text, so its colour is restored before the new fade starts.
        text->SetColor(_color_Uplianji);
        text->SetText(engine::Format("x{0}", lianJiNum));
        TweenExtension::DoTextColor(text, 0, 1.5f);
    }
    engine::Ref<PVPUICtr> self = this;
    engine::Ref<engine::SceneObject> ref(number);
    // The target is read after the world position was set, so the rise is 20 local units from the
    // new start.
    tw::LocalMoveY(t, t->localPosition().y + 20, 1.5f)->OnComplete([self, ref] {
        if (ref) ref->SetActive(false);
        if (PVPUICtr* c = self.get()) FreeIcon(c->SpecialVfxList, ref);
    });
    return number;
}
