/*
 * Lists the player's skins in four tabs of paged cards. Refresh clears the pages of the shown tab
 * and calls SortItemBtn, which orders that tab's skins and passes them to AddCard; AddCard opens
 * pages as they fill and lets each SkinItem dress itself by its state and by how the skin is
 * obtained. Every tab has its own page number, page count and scroll position, so a tab reopened
 * later returns to its place. Drawing a card can also change the player's data: a video skin whose
 * count is full is granted on the spot.
 */
#include "screens/UIMatchSkin.h"

#include <algorithm>
#include <vector>

#include "core/AppManager.h"
#include "core/AssetManager.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/render/Animator.h"
#include "engine/render/Material.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "player/SkinSystem.h"
#include "screens/ScreenOpeners.h"
#include "screens/ScreenUtil.h"
#include "screens/UIMatchSkinInfo.h"
#include "tables/CSVTables.h"
#include "ui/AyncSpriteLoader.h"
#include "ui/NumChange.h"
#include "ui/UIWidgetBinds.h"

ENGINE_REGISTER_COMPONENT(SkinItem);

namespace {

// Stands in when the player has no skin chosen, and is treated as owned even if its unlock flag is
// not set.
constexpr int kDefaultSkin = 20001;
// The tab title replaces {0}, and the colour tags tell the selected tab from the others. DoStart
// and TabClick both wrap the plain titles in these.
constexpr const char* kSelectedTab = "<color=#ae6b2f>{0}</color>";
constexpr const char* kOtherTab = "<color=#f5c28b>{0}</color>";

// The first child's text of a badge.
engine::Text* ChildText(engine::SceneObject* badge) {
    // Gives null for a missing badge, a badge without children or a first child without a text, so
    // callers test the result before writing.
    if (!badge || badge->transform()->childCount() == 0) return nullptr;
    return badge->transform()->GetChild(0)->sceneObject()->GetComponent<engine::Text>();
}

}  // namespace

// ---- one card ----------------------------------------------------------------------------

void SkinItem::VisitFields(engine::FieldVisitor& v) {
    v.Field("skinName", skinName);
    v.Field("skinImage", skinImage);
    v.Field("skinBtn", skinBtn);
    v.Field("btnText", btnText);
    v.Field("animator", animator);
    v.Field("InUse", InUse);
    v.Field("Acquired", Acquired);
    v.Field("Adv", Adv);
    v.Field("InviteFriends", InviteFriends);
    v.Field("ChallengeRound", ChallengeRound);
}

void SkinItem::Start() {
    if (!skinBtn) return;
    // Refresh destroys cards while the screen stays open, so the handler tests its Ref before it
    // uses the card.
    engine::Ref<SkinItem> self(this);
    skinBtn->onClick.Add([self] {
        if (self) self->OnSkinBtnClick();
    });
}

// Stores the id, state and count before anything else, because the delayed material load and
// RefruUIItem both read them back. An id without a table row keeps these values but leaves the
// look of the card untouched.
void SkinItem::SetItemData(int skinId, SkinState state, int advNum) {
    Item_Id = skinId;
    skinState = state;
    SkinAdvNum = advNum;
    SkinCfg = CSVSkin::GetSkin(skinId);
    if (!SkinCfg) return;
    if (state == SkinState::Nohave) {
        // A locked skin shows its name only when it is earned by videos (getSkin 1); the others
        // stay hidden behind question marks.
        if (skinName) skinName->SetText(SkinCfg->getSkin() == 1 ? SkinCfg->advSkinNewName() : "????");
        // The grey look arrives later; a card granted meanwhile stays in colour.
        engine::Ref<SkinItem> self(this);
        KStore::AssetManager::Instance().LoadAssetAsync<engine::Material>(
            "UI/Materials/LoadInTime/UI_Gray",
            [self, skinId](KStore::AssetResult<engine::Material> m) {
                // The card may have been destroyed, given another skin or unlocked while the
                // material loaded. Each of these is checked, or a late answer would paint an owned
                // skin grey.
                if (self && m && self->skinImage && self->Item_Id == skinId && self->skinState == SkinState::Nohave)
                    self->skinImage->SetMaterial(m);
            },
            ".mat");
    } else if (skinName) {
        skinName->SetText(SkinCfg->skinName());
    }
    if (skinImage) AyncSpriteLoader::LoadHide(skinImage.get(), AyncSpriteLoader::FromPath(SkinCfg->skinImage(), ".png"));
    RefruUIItem(AppManager::GetSkinCSV(skinId), advNum);
}

// Shows one badge for the card's state and, for a locked skin, for the way it is obtained. The
// badge helper sets all five at once, so a card that changes state does not keep an old badge
// beside the new one.
void SkinItem::RefruUIItem(int getSkin, int advNum) {
    auto badges = [this](bool inUse, bool acquired, bool adv, bool invite, bool challenge) {
        ScreenUtil::Show(InUse.get(), inUse);
        ScreenUtil::Show(Acquired.get(), acquired);
        ScreenUtil::Show(Adv.get(), adv);
        ScreenUtil::Show(InviteFriends.get(), invite);
        ScreenUtil::Show(ChallengeRound.get(), challenge);
    };
    // The animation runs only on a locked skin that videos can unlock. It is set before the switch
    // because the owned states return from there.
    if (animator) animator->SetEnabled(skinState == SkinState::Nohave && getSkin == 1);
    switch (skinState) {
        case SkinState::Using: badges(true, false, false, false, false); return;
        case SkinState::Normal: badges(false, true, false, false, false); return;
        case SkinState::Nohave: break;
        default: return;
    }
    const int needed = SkinCfg ? SkinCfg->getSkinAdvNum() : 0;
    switch (getSkin) {
        case 1:
            badges(false, false, true, false, false);
            if (engine::Text* t = ChildText(Adv.get())) t->SetText(engine::Format("({0}/{1})", advNum, needed));
            // With 3 videos needed, a count of 2 shows (2/3) and goes no further, while 3 grants
            // the skin. A skin that needs 0 is granted the first time its card is drawn.
            if (SkinCfg && advNum >= needed) {
                // Every video watched: the skin is the player's now.
                SkinSystem::Instance().GetSkin(Item_Id);
                SkinSystem::Instance().SendMessage_SkinNew(Item_Id, 1, nullptr);
                // The grey may already be on the picture, so it is taken off here; a load still
                // under way is stopped by the state check in SetItemData.
                if (skinImage) skinImage->SetMaterial(nullptr);
                // Calls back into SetItemData, which calls RefruUIItem again. The nesting ends
                // there, because the Normal state returns from the first switch before the count
                // is looked at.
                SetItemData(Item_Id, SkinState::Normal, 0);
            }
            return;
        case 2: badges(false, false, false, true, false); return;
        case 3:
        case 4:
        case 5: {
            badges(false, false, false, false, true);
            // All three ways share one badge and differ in its text: 3 and 4 take theirs from the
            // language table, 5 uses a fixed one.
            const std::string text = getSkin == 3 ? ScreenUtil::Text(40043)
                                     : getSkin == 4 ? ScreenUtil::Text(40061)
                                                    : std::string("段位奖励获得");
            if (engine::Text* t = ChildText(ChallengeRound.get())) t->SetText(text);
            return;
        }
        default:
            // An unlisted way of obtaining the skin changes only the button text; the badges stay
            // as they were.
            if (btnText) btnText->SetText("通过XX获得");
            return;
    }
}

void SkinItem::OnSkinBtnClick() {
    ScreenUtil::Sound(3);
    // The values are copied because the info screen opens later, when a refresh may already have
    // destroyed this card.
    const int id = Item_Id, adv = SkinAdvNum;
    const SkinState state = skinState;
    ScreenOpeners::Open("UIMatchSkinInfo", [id, state, adv](UIBase* ui) {
        if (auto* info = dynamic_cast<UIMatchSkinInfo*>(ui)) info->SetData(id, state, adv);
    });
}

// ---- the collection ----------------------------------------------------------------------

UIMatchSkin::UIMatchSkin() {
    type = EUIType::UIMatchSkin;
    asset_name = "UI_MatchSkin";
}

void UIMatchSkin::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    CloseBtn = b->Widget<engine::Button>("CloseBtn");
    LeftBtn = b->Widget<engine::Button>("LeftBtn");
    RightBtn = b->Widget<engine::Button>("RightBtn");
    ClassicToggle = b->Widget<engine::Toggle>("ClassicToggle");
    SpecialToggle = b->Widget<engine::Toggle>("SpecialToggle");
    ActivityToggle = b->Widget<engine::Toggle>("ActivityToggle");
    ShopToggle = b->Widget<engine::Toggle>("ShopToggle");
    ClassicToggleUnchecked = b->Widget<engine::Image>("ClassicToggleUnchecked");
    ClassicToggleSelected = b->Widget<engine::Image>("ClassicToggleSelected");
    SpecialToggleUnchecked = b->Widget<engine::Image>("SpecialToggleUnchecked");
    SpecialToggleSelected = b->Widget<engine::Image>("SpecialToggleSelected");
    ActivityToggleUnchecked = b->Widget<engine::Image>("ActivityToggleUnchecked");
    ActivityToggleSelected = b->Widget<engine::Image>("ActivityToggleSelected");
    ShopToggleUnchecked = b->Widget<engine::Image>("ShopToggleUnchecked");
    ShopToggleSelected = b->Widget<engine::Image>("ShopToggleSelected");
    CurrentPage = b->Widget<engine::Text>("CurrentPage");
    ClassicText = b->Widget<engine::Text>("ClassicText");
    SpecialText = b->Widget<engine::Text>("SpecialText");
    ActivityText = b->Widget<engine::Text>("ActivityText");
    ShopText = b->Widget<engine::Text>("ShopText");
    GoldNum = b->Widget<engine::Text>("GoldNum");
    ClassicHorizontalLayout = b->Widget<engine::RectTransform>("ClassicHorizontalLayout");
    SpecialHorizontalLayout = b->Widget<engine::RectTransform>("SpecialHorizontalLayout");
    ActivityHorizontalLayout = b->Widget<engine::RectTransform>("ActivityHorizontalLayout");
    ShopHorizontalLayout = b->Widget<engine::RectTransform>("ShopHorizontalLayout");
    PanelObj = b->Widget<engine::SceneObject>("PanelObj");
    SkinItemTemplate = b->Widget<engine::SceneObject>("SkinItem");

    // The titles are kept without colour tags so that TabClick can wrap them again in either
    // colour. Refresh comes last, since it needs the lists, the page prefab and the card template
    // bound above.
    classicTxt = ScreenUtil::Text(40068);
    specialTxt = ScreenUtil::Text(40069);
    activityTxt = ScreenUtil::Text(40070);
    shopTxt = ScreenUtil::Text(40071);
    if (ClassicText) ClassicText->SetText(engine::Format(kSelectedTab, classicTxt));
    if (SpecialText) SpecialText->SetText(engine::Format(kOtherTab, specialTxt));
    if (ActivityText) ActivityText->SetText(engine::Format(kOtherTab, activityTxt));
    if (ShopText) ShopText->SetText(engine::Format(kOtherTab, shopTxt));
    Refresh();
}

void UIMatchSkin::OnEventListen() {
    if (CloseBtn) ListenWidgetEvent(CloseBtn->onClick, [this] { CloseBtnClick(); });
    if (LeftBtn) ListenWidgetEvent(LeftBtn->onClick, [this] { LeftBtnClick(); });
    if (RightBtn) ListenWidgetEvent(RightBtn->onClick, [this] { RightBtnClick(); });
    auto onTurnOn = [this](engine::Ref<engine::Toggle>& toggle, SKinInterfaceType tab) {
        if (!toggle) return;
        // A toggle reports being switched off as well as on. Reacting to both would let the tab
        // being left select itself again.
        ListenWidgetEvent<bool>(toggle->onValueChanged, [this, tab](bool on) {
            if (on) TabClick(tab);
        });
    };
    onTurnOn(ClassicToggle, SKinInterfaceType::Classic);
    onTurnOn(SpecialToggle, SKinInterfaceType::Special);
    onTurnOn(ActivityToggle, SKinInterfaceType::Activity);
    onTurnOn(ShopToggle, SKinInterfaceType::Shop);
}

// Returns a reference, so PageClick turns the page of the right tab by writing through it. Classic
// has no case of its own here or in the sister methods and is served by the default branch.
int& UIMatchSkin::CurrentPageOf(SKinInterfaceType tab) {
    switch (tab) {
        case SKinInterfaceType::Special: return playerCurrentPageforSpecial;
        case SKinInterfaceType::Activity: return playerCurrentPageforActivity;
        case SKinInterfaceType::Shop: return playerCurrentPageforShop;
        default: return playerCurrentPage;
    }
}

// AddCard raises this count as it opens pages, and Refresh sets it back to zero first, so it is
// valid only for the tab built last.
int& UIMatchSkin::PageCountOf(SKinInterfaceType tab) {
    switch (tab) {
        case SKinInterfaceType::Special: return allPageNumSpecial;
        case SKinInterfaceType::Activity: return allPageNumActivity;
        case SKinInterfaceType::Shop: return allPageNumShop;
        default: return allPageNum;
    }
}

// Holds the normalized position, 0 to 1, that PageClick stored last and SortItemBtn applies after
// a rebuild.
float& UIMatchSkin::ScrollOf(SKinInterfaceType tab) {
    switch (tab) {
        case SKinInterfaceType::Special: return horizontalNormalizedSpecial;
        case SKinInterfaceType::Activity: return horizontalNormalizedActivity;
        case SKinInterfaceType::Shop: return horizontalNormalizedShop;
        default: return horizontalNormalized;
    }
}

engine::RectTransform* UIMatchSkin::ListOf(SKinInterfaceType tab) const {
    switch (tab) {
        case SKinInterfaceType::Special: return SpecialHorizontalLayout.get();
        case SKinInterfaceType::Activity: return ActivityHorizontalLayout.get();
        case SKinInterfaceType::Shop: return ShopHorizontalLayout.get();
        default: return ClassicHorizontalLayout.get();
    }
}

// Finds the scroll view by walking up from the tab's list, so no separate widget has to be bound
// for it. A tab without a list gives null, which the callers check.
engine::ScrollRect* UIMatchSkin::ScrollViewOf(SKinInterfaceType tab) const {
    engine::RectTransform* list = ListOf(tab);
    return list ? list->sceneObject()->GetComponentInParent<engine::ScrollRect>(true) : nullptr;
}

void UIMatchSkin::Refresh() {
    if (GoldNum) GoldNum->SetText(NumChange::ChangeNum(PlayeData::Instance().gold));
    if (engine::RectTransform* list = ListOf(skinInterfaceType)) {
        // The old pages leave the layout at once and are destroyed at the end of the frame.
        std::vector<engine::SceneObject*> pages;
        // The pages are gathered first and removed in a second loop, so the walk by index does not
        // depend on how removal changes the child list. Old pages of another tab stay until that
        // tab is opened and refreshed in turn.
        for (int i = 0; i < list->childCount(); ++i) pages.push_back(list->GetChild(i)->sceneObject());
        for (engine::SceneObject* page : pages) {
            page->SetActive(false);
            engine::Destroy(page);
        }
    }
    for (auto tab : {SKinInterfaceType::Classic, SKinInterfaceType::Special, SKinInterfaceType::Activity,
                     SKinInterfaceType::Shop})
        PageCountOf(tab) = 0;
    SortItemBtn(skinInterfaceType);
}

// Orders the cards in four groups: the default skin with locked skins of way 2, locked video
// skins, other owned skins, and the remaining locked ones. Each card fits exactly one group, and
// inside a group the order of the player's list is kept. A list of default, owned A, video B,
// way-2 C and way-3 D comes out as default, C, B, A, D.
void UIMatchSkin::SortItemBtn(SKinInterfaceType tab) {
    struct Card {
        int id;
        SkinItem::SkinState state;
        int advNum;
        int getSkin;
    };
    // The cards in their four passes, taken from the list as it stands before any card is
    // filled: a video skin a card grants on the spot keeps its one place.
    const PlayeData& p = PlayeData::Instance();
    // A stored id of 0 means nothing was chosen, so the default skin is the one marked as in use.
    const int chosen = p.playerSkinId == 0 ? kDefaultSkin : p.playerSkinId;
    std::vector<Card> inTab;
    for (const SkinData& s : SkinSystem::Instance().data->allSkinData) {
        auto row = CSVSkin::GetSkin(s.skinId);
        // Skins without a table row and those belonging to another tab are skipped.
        if (!row || row->skinToggle() != static_cast<int>(tab)) continue;
        const bool owned = s.unlock || s.skinId == kDefaultSkin;
        const auto state = !owned ? SkinItem::SkinState::Nohave
                           : s.skinId == chosen ? SkinItem::SkinState::Using
                                                : SkinItem::SkinState::Normal;
        // An owned skin carries a count of 0, since its video progress no longer matters.
        inTab.push_back({s.skinId, state, owned ? 0 : s.advNum, row->getSkin()});
    }
    auto pass = [&inTab](auto take) {
        std::vector<Card> out;
        for (const Card& c : inTab)
            if (take(c, c.state == SkinItem::SkinState::Nohave)) out.push_back(c);
        return out;
    };
    std::vector<Card> order;
    for (auto&& part : {pass([](const Card& c, bool l) { return c.id == kDefaultSkin || (l && c.getSkin == 2); }),
                        pass([](const Card& c, bool l) { return l && c.getSkin == 1; }),
                        pass([](const Card& c, bool l) { return !l && c.id != kDefaultSkin; }),
                        pass([](const Card& c, bool l) { return l && c.getSkin != 1 && c.getSkin != 2; })})
        order.insert(order.end(), part.begin(), part.end());

    // Runs on across all four groups, so a group continues on the page the previous one left
    // partly filled.
    int placed = 0;
    for (const Card& c : order) {
        AddCard(tab, placed, c.id, c.state, c.advNum);
        if (c.state == SkinItem::SkinState::Nohave && (c.getSkin == 1 || c.getSkin == 2))
            PlayerSystem::Instance().Save(std::to_string(c.id), std::to_string(c.advNum));
    }

    engine::ScrollRect* scroll = ScrollViewOf(tab);
    if (scroll) {
        scroll->sceneObject()->SetActive(true);
        // The new pages have to be measured before the position is set, because a normalized
        // position is a share of the content's width. Without the rebuild it would be applied to
        // the old width.
        if (engine::RectTransform* list = ListOf(tab)) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(list);
        scroll->SetHorizontalNormalizedPosition(ScrollOf(tab));
    }
    ShowPageText();
}

void UIMatchSkin::AddCard(SKinInterfaceType tab, int& placed, int skinId, SkinItem::SkinState state, int advNum) {
    engine::RectTransform* list = ListOf(tab);
    if (!list || !PanelObj || !SkinItemTemplate) return;
    // A new page starts whenever the cards placed so far are a multiple of onePageNum. With 6 to a
    // page, the cards at 0, 6 and 12 open pages, so 13 cards make three. If the page cannot be
    // created, placed has not moved yet and the next card tries again.
    if (placed % onePageNum == 0) {
        engine::SceneObject* page = engine::Instantiate(PanelObj.get(), list);
        if (!page) return;
        page->SetActive(true);
        skinParent = page->transform();
        PageCountOf(tab) += 1;
    }
    // Counted before the copy is made, so a card that fails to copy still uses up its place on the
    // page.
    ++placed;
    if (!skinParent) return;
    engine::SceneObject* copy = engine::Instantiate(SkinItemTemplate.get(), skinParent.get());
    SkinItem* card = copy ? copy->GetComponent<SkinItem>() : nullptr;
    if (!card) return;
    copy->SetActive(true);
    card->SetItemData(skinId, state, advNum);
}

void UIMatchSkin::ShowPageText() {
    if (CurrentPage)
        CurrentPage->SetText(engine::Format("{0}/{1}", CurrentPageOf(skinInterfaceType), PageCountOf(skinInterfaceType)));
}

void UIMatchSkin::TabClick(SKinInterfaceType tab) {
    // Choosing the tab already shown changes nothing; going on would destroy and rebuild all its
    // cards.
    if (tab == skinInterfaceType) return;
    ScreenUtil::Sound(3);
    struct TabWidgets {
        SKinInterfaceType tab;
        engine::Text* text;
        const std::string* title;
        engine::Image* unchecked;
        engine::Image* selected;
    };
    const TabWidgets all[] = {
        {SKinInterfaceType::Classic, ClassicText.get(), &classicTxt, ClassicToggleUnchecked.get(), ClassicToggleSelected.get()},
        {SKinInterfaceType::Special, SpecialText.get(), &specialTxt, SpecialToggleUnchecked.get(), SpecialToggleSelected.get()},
        {SKinInterfaceType::Activity, ActivityText.get(), &activityTxt, ActivityToggleUnchecked.get(),
         ActivityToggleSelected.get()},
        {SKinInterfaceType::Shop, ShopText.get(), &shopTxt, ShopToggleUnchecked.get(), ShopToggleSelected.get()},
    };
    // Every tab is set, not just the old and the new one, so exactly one ends up highlighted
    // whatever was shown before.
    for (const TabWidgets& w : all) {
        const bool shown = w.tab == tab;
        if (w.text) w.text->SetText(engine::Format(shown ? kSelectedTab : kOtherTab, *w.title));
        if (engine::ScrollRect* scroll = ScrollViewOf(w.tab)) scroll->sceneObject()->SetActive(shown);
        ScreenUtil::Show(w.selected, shown);
        ScreenUtil::Show(w.unchecked, !shown);
    }
    // Has to change before Refresh, which reads it to decide whose pages to clear and which skins
    // to list.
    skinInterfaceType = tab;
    Refresh();
}

void UIMatchSkin::PageClick(int step) {
    ScreenUtil::Sound(3);
    // A reference into the tab's own counter, so the step added below is still there when the tab
    // is opened again.
    int& page = CurrentPageOf(skinInterfaceType);
    const int count = PageCountOf(skinInterfaceType);
    // Stops at both ends: going back needs a page above 1, going forward a page below the count.
    // Otherwise nothing moves and the page text is simply written again.
    if ((step < 0 && page > 1) || (step > 0 && page < count)) {
        engine::ScrollRect* scroll = ScrollViewOf(skinInterfaceType);
        float& remembered = ScrollOf(skinInterfaceType);
        // Starts from where the view really is, which may differ from the remembered position
        // after a drag by hand.
        const float from = scroll ? scroll->horizontalNormalizedPosition() : remembered;
        // The positions 0 and 1 are the first and the last page, so the pages lie 1 / (count - 1)
        // apart. With 5 pages a step is 0.25, taking 0.25 to 0.5; the clamp catches a step that
        // would pass an end. The result is stored for the next rebuild as well as applied now.
        remembered = std::clamp(from + static_cast<float>(step) / static_cast<float>(count - 1), 0.0f, 1.0f);
        if (scroll) scroll->SetHorizontalNormalizedPosition(remembered);
        page += step;
    }
    ShowPageText();
}

void UIMatchSkin::CloseBtnClick() {
    ScreenUtil::Sound(3);
    Close();
}
