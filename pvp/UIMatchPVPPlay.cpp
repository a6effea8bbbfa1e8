/*
 * Runs the screen where a player picks one left and one right prop, then starts a duel by
 * matching, by opening a friend room or by joining one by number. It is built in a chain: DoStart
 * binds the widgets and clones hidden tiles from the prop table, AfterCounts fills in the owned
 * numbers, and AfterGuideKeys reveals the tiles and lets CheckGuidence run the guide or gifts. A
 * tile click ends in a popup or in OnPropChosen, which sets the two selection refs that
 * CheckSelection tests before a start. Server replies that touch the screen hold it weakly and are
 * dropped once it has closed.
 */
#include "pvp/UIMatchPVPPlay.h"

#include <algorithm>

#include "core/AssetManager.h"
#include "core/AudioCtr.h"
#include "core/RoutineRunner.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Random.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/render/Material.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "player/ItemManager.h"
#include "player/PlayeData.h"
#include "player/PlayerNet.h"
#include "pvp/PVPSystem.h"
#include "pvp/PvpScreenKit.h"
#include "pvp/UIMatchGetPVPProp.h"
#include "pvp/UIMatchPVPMarry.h"
#include "screens/ScreenOpeners.h"
#include "tables/CSVTables.h"
#include "ui/AyncSpriteLoader.h"
#include "ui/LanguageManager.h"
#include "ui/UIManager.h"

using engine::Log;

ENGINE_REGISTER_COMPONENT(pvpPropUIObj);

namespace {

constexpr const char* kIconRouth = "UI/Texture/Match/UIMatchGame/pvp/";
constexpr const char* kFixedPropPicture = "UI/Texture/Match/UIMatchPVPPlay/ms_pic_52";

struct PropIcon {
    int id;
    const char* icon;
};
// Maps prop ids to icon names without folder or extension; SetUp adds both. An id that is not
// listed, such as 1012, keeps the ms_icon_dongjie picture SetUp starts from.
constexpr PropIcon kIcons[] = {
    {1001, "ms_icon_bingfeng"}, {1002, "ms_icon_yincang"}, {1003, "ms_icon_yemu"},   {1004, "ms_icon_tianjiang"},
    {1005, "ms_icon_wuxiao"},   {1006, "ms_icon_zhuanhuan"}, {1007, "ms_icon_hezi"}, {1008, "ms_icon_feiji"},
    {1009, "ms_icon_xianxian"}, {1010, "ms_icon_dunpai"},   {1011, "ms_icon_mengbi"},
};

using PvpScreenKit::Click;
using PvpScreenKit::ParentOf;
using PvpScreenKit::Show;
std::string Colored(const char* colour, const std::string& text) { return engine::Format("<color={0}>{1}</color>", colour, text); }
PVPSystem& Session() { return PVPSystem::Instance(); }

}  // namespace

// ---- tiles -------------------------------------------------------------------------------------

void pvpPropUIObj::VisitFields(engine::FieldVisitor& v) {
    v.Field("propName", propName);
    v.Field("propCountText", propCountText);
    v.Field("propImage", propImage);
    v.Field("propBGBtn", propBGBtn);
    v.Field("propSelectInage", propSelectInage);
    v.Field("leftImage", leftImage);
    v.Field("rightImage", rightImage);
    v.Field("gouxuanObj", gouxuanObj);
    v.Field("bixuanObj", bixuanObj);
    v.Field("addImage", addImage);
}

// Reads the tick object itself, so there is no separate flag to keep in step. A fixed tile has its
// tick hidden by SetUp and reads as not ticked until something shows it.
bool pvpPropUIObj::Ticked() const { return gouxuanObj && gouxuanObj->activeSelf(); }

// Changes this tile's number and label only. The matching entry in the screen's propTiles and the
// server's count stay as they were.
void pvpPropUIObj::SetCount(int count) {
    propCount = count;
    if (propCountText) propCountText->SetText(std::to_string(count));
}

// Fills a fresh copy from its CSVProp row and hangs it in the right column. It returns before
// touching anything when the row or the screen is missing, so such a tile keeps its default ids
// and has no click handler. Run it once per copy, because it adds a handler to the button at the
// end.
void pvpPropUIObj::SetUp(int propId, UIMatchPVPPlay* screen) {
    auto row = CSVProp::GetProp(propId);
    if (!row || !screen) return;
    screenRoot_ = screen->Root();
    curPropID = row->propId();
    curPropType = row->propId();
    itemID = row->itemID();
    isBixuanProp = row->isMandatory() == 1;
    isZengsong = row->give() == 1;
    curClassifyType = row->classifyType();
    pvpPropExcelName = row->propName();
    if (propName) propName->SetText(pvpPropExcelName);
    middleInfo = row->propTips();
    // A gift's count comes from here and not from the server: BuildTiles leaves gifts out of the
    // count request and AfterCounts skips them, so the 1 stays.
    if (isZengsong) propCount = 1;
    Show(bixuanObj.get(), isBixuanProp);
    Show(gouxuanObj.get(), isZengsong);

    bool fixed = false, left = false;
    engine::Transform* parent = screen->PropParent(curClassifyType, curPropID, fixed, left);
    if (parent) transform()->SetParent(parent, false);
    // A fixed tile sits at one of two set places under middleDown, with its own background picture
    // and no count or tick. This has to come after the tick was shown for gifts above, or a fixed
    // gift would end up ticked.
    if (fixed) {
        transform()->SetLocalPosition(left ? middleDownLeftPos : middleDownRightPos);
        Show(ParentOf(propCountText.get()), false);
        Show(gouxuanObj.get(), false);
        if (propBGBtn && propBGBtn->image())
            AyncSpriteLoader::LoadOnly(propBGBtn->image(), AyncSpriteLoader::FromPath(kFixedPropPicture, ".png"));
    } else if (parent) {
        // The tile carries a background for each column and shows the one for its side. The
        // button's target graphic is moved to that image, so its state effects act on the picture
        // the player sees.
        engine::Image* side = left ? leftImage.get() : rightImage.get();
        Show(side, true);
        if (propBGBtn) propBGBtn->SetTargetGraphic(side);
        if (!left && propName) propName->SetText(Colored(rightPropNormalColor, pvpPropExcelName));
    }
    transform()->SetLocalScale({1, 1, 1});
    pvpPropServerName = PvpPropServerName(curPropID);
    curIconName = "ms_icon_dongjie";
    for (const auto& i : kIcons)
        if (i.id == curPropID) curIconName = i.icon;
    if (propImage) AyncSpriteLoader::LoadHide(propImage.get(), AyncSpriteLoader::FromPath(kIconRouth + curIconName, ".png"));
    if (propBGBtn) propBGBtn->onClick.Add([this] { OnPropBGBtnClick(); });
}

// Decides between information, an offer and a choice. A mandatory gift only opens the popup with
// false, a prop with none owned opens it with true, and the rest go to OnPropChosen. For example,
// a tile with count 0 whose id is in takenGifts is chosen, while the same tile without that entry
// gets the offer.
void pvpPropUIObj::OnPropBGBtnClick() {
    Click();
    UIMatchPVPPlay* screen = UIMatchPVPPlay::Instance();
    if (!screen) return;
    // The popup opens asynchronously and the tile may be gone by then, so the callbacks hold a Ref
    // and test it before handing the tile over.
    engine::Ref<pvpPropUIObj> self(this);
    auto popup = [self](bool offer) {
        if (UIManager* ui = UIManager::Instance())
            ui->OpenUIAsync<UIMatchGetPVPProp>([self, offer](UIMatchGetPVPProp* p) {
                if (p && self) p->SetData(offer, self.get());
            });
    };
    if (isBixuanProp && isZengsong) {
        popup(false);
        return;
    }
    // A gift taken on this screen counts as owned.
    const bool taken = std::find(screen->takenGifts.begin(), screen->takenGifts.end(), curPropID) != screen->takenGifts.end();
    if (propCount <= 0 && !taken) {
        popup(true);
        return;
    }
    screen->OnPropChosen(this);
}

// Makes the tile the selection of its side, replacing the earlier one, so at most one tile per
// side is selected. Clicking the selected tile again opens its popup and leaves it selected; there
// is no way here to clear a side. GiftArrived also gets here through the tile's click handler.
void UIMatchPVPPlay::OnPropChosen(pvpPropUIObj* tile) {
    const bool left = tile->curClassifyType == 1;
    // A reference, so the assignment further down writes straight to the member of the right side.
    // The old tile has to be restored before that assignment, while the reference still leads to
    // it.
    engine::Ref<pvpPropUIObj>& side = left ? curSelectLeftProp : curSelectRightProp;
    if (side) {
        if (side->curPropID == tile->curPropID) {
            engine::Ref<pvpPropUIObj> self(tile);
            if (UIManager* ui = UIManager::Instance())
                ui->OpenUIAsync<UIMatchGetPVPProp>([self](UIMatchGetPVPProp* p) {
                    if (p && self) p->SetData(false, self.get());
                });
        } else {
            // Undoes on the old tile what is done to the new one at the end of this method: tick,
            // highlight, hidden count and name colour. A visual added to one place needs its
            // reverse in the other.
            Show(side->gouxuanObj.get(), false);
            Show(side->propSelectInage.get(), false);
            Show(ParentOf(side->propCountText.get()), true);
            if (side->propName)
                side->propName->SetText(Colored(left ? pvpPropUIObj::leftPropNormalColor : pvpPropUIObj::rightPropNormalColor,
                                                side->pvpPropExcelName));
        }
    }
    side = tile;
    Show(left ? fingerImage1.get() : fingerImage2.get(), false);
    // The number in the button labels. The current tile is already stored, so at least one side is
    // filled: picking 1003 first gives "(1/2)", and adding 1009 on the other side gives "(2/2)"
    // and lifts the grey covers.
    int chosen = 1;
    if (curSelectLeftProp && curSelectRightProp) {
        Show(GrayImage.get(), false);
        Show(teamGrayImage.get(), false);
        Show(readyGrayImage.get(), false);
        // The third finger belongs to the first-duel guide, so it appears only in state "1-0" and
        // only when both sides are chosen.
        if (PlayeData::Instance().firstPlayPVP == "1-0") Show(fingerImage3.get(), true);
        chosen = 2;
    }
    Show(tile->gouxuanObj.get(), true);
    Show(tile->propSelectInage.get(), true);
    if (tile->propName) tile->propName->SetText(Colored(pvpPropUIObj::selectPropColor, tile->pvpPropExcelName));
    Show(ParentOf(tile->propCountText.get()), false);
    if (playBtnText) playBtnText->SetText(engine::Format("匹配对战 ({0}/2)", chosen));
    if (playReadyBtnText) playReadyBtnText->SetText(engine::Format("准备完毕 ({0}/2)", chosen));
}

// ---- screen ------------------------------------------------------------------------------------

UIMatchPVPPlay::UIMatchPVPPlay() {
    type = EUIType::UIMatchPVPPlay;
    asset_name = "UI_MatchPVPPlay";
}

// Builds the text sent with a match or room request: left server name, right server name and play
// count, joined by semicolons. With a play count of 7 and only a left prop chosen it reads
// "left;;7", so the three positions stay fixed even when a side is empty.
std::string UIMatchPVPPlay::CurrentShowData() {
    std::string left, right;
    if (UIMatchPVPPlay* s = Instance()) {
        if (s->curSelectLeftProp) left = s->curSelectLeftProp->pvpPropServerName;
        if (s->curSelectRightProp) right = s->curSelectRightProp->pvpPropServerName;
    }
    return left + ";" + right + ";" + std::to_string(PlayeData::Instance().PVPModePlayCount);
}

void UIMatchPVPPlay::OpenForRoom(int64_t room) {
    if (UIManager* ui = UIManager::Instance())
        ui->OpenUIAsync<UIMatchPVPPlay>([room](UIMatchPVPPlay* s) {
            if (s) s->SetPlayBtnData(false, room);
        });
}

void UIMatchPVPPlay::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    for (auto [name, field] : {std::pair{"CloseBtn", &CloseBtn}, {"Playbtn", &Playbtn}, {"leftTipsBtn", &leftTipsBtn},
                               {"rightTipsBtn", &rightTipsBtn}, {"UpTipsBtn", &UpTipsBtn}, {"TipsBackBtn", &TipsBackBtn},
                               {"teamPlayBtn", &teamPlayBtn}, {"teamCloseBtn", &teamCloseBtn}, {"searchBtn", &searchBtn},
                               {"CreateRoomBtn", &CreateRoomBtn}, {"playReadyBtn", &playReadyBtn}})
        *field = b->Widget<engine::Button>(name);
    for (auto [name, field] : {std::pair{"LeftContent", &LeftContent}, {"rightContent", &rightContent},
                               {"middleDown", &middleDown}, {"starRoot", &starRoot}, {"propobj", &propobj},
                               {"Vfx_starObj", &Vfx_starObj}, {"tipsMaskBG", &tipsMaskBG}, {"ExplainObj", &ExplainObj},
                               {"explainContent", &explainContent}, {"appTeamWin", &appTeamWin},
                               {"teamGrayImage", &teamGrayImage}})
        *field = b->Widget<engine::SceneObject>(name);
    for (auto [name, field] : {std::pair{"playBtnText", &playBtnText}, {"loading", &loading},
                               {"roomIDText", &roomIDText}, {"playReadyBtnText", &playReadyBtnText}})
        *field = b->Widget<engine::Text>(name);
    for (auto [name, field] : {std::pair{"GrayImage", &GrayImage}, {"fingerImage1", &fingerImage1},
                               {"fingerImage2", &fingerImage2}, {"fingerImage3", &fingerImage3},
                               {"readyGrayImage", &readyGrayImage}})
        *field = b->Widget<engine::Image>(name);
    teamInput = b->Widget<engine::InputField>("teamInput");
    // Keeps the search button's starting material before OnRoomInputEnd replaces it, so that
    // TeamCloseBtnClick can put it back.
    if (searchBtn && searchBtn->image()) gray = searchBtn->image()->material();
    // Needs the widgets bound above: the tile template, the two columns and middleDown are all
    // read while the tiles are made.
    BuildTiles();
    Session().RoomResetting();
    if (auto row = CSVText::GetText(40099)) {
        explainPieces_.clear();
        const std::string& t = row->text();
        size_t start = 0;
        // Splits the explanation at each '~' and keeps empty pieces: "a~b" gives two lines and
        // "a~" gives "a" and an empty one. The last piece is stored before the break, so a text
        // without '~' still yields one piece.
        for (;;) {
            size_t at = t.find('~', start);
            explainPieces_.push_back(t.substr(start, at == std::string::npos ? std::string::npos : at - start));
            if (at == std::string::npos) break;
            start = at + 1;
        }
    }
}

void UIMatchPVPPlay::OnEventListen() {
    auto listen = [this](engine::Ref<engine::Button>& button, std::function<void()> action) {
        if (button) ListenWidgetEvent(button->onClick, std::move(action));
    };
    listen(CloseBtn, [this] { CloseBtnClick(); });
    listen(Playbtn, [this] { PlayBtnClick(); });
    listen(teamPlayBtn, [this] { TeamPlayBtnClick(); });
    listen(teamCloseBtn, [this] { TeamCloseBtnClick(); });
    listen(searchBtn, [this] { SearchBtnClick(); });
    listen(CreateRoomBtn, [this] { CreateRoomBtnClick(); });
    listen(playReadyBtn, [this] { PlayReadyBtnClick(); });
    listen(TipsBackBtn, [this] { TipsBackBtnClick(); });
    // Tested once, when the listeners are attached, so DoStart must have split the text by then.
    // With no pieces the tips button does nothing, and the mask is not opened over an empty list.
    if (!explainPieces_.empty()) listen(UpTipsBtn, [this] { UpTipsBtnClick(); });
    listen(leftTipsBtn, [] {
        Click();
        PlayerNet::Toast(LanguageManager::GetTextById(40101));
    });
    listen(rightTipsBtn, [] {
        Click();
        PlayerNet::Toast(LanguageManager::GetTextById(40102));
    });
    if (teamInput)
        ListenWidgetEvent<const std::string&>(teamInput->onEndEdit, [this](const std::string& t) { OnRoomInputEnd(t); });
}

// BuildTiles gives PlayerSystem a raw pointer to this screen's propTiles. It has to be cleared on
// closing, or PlayerSystem would be left pointing at a list that goes away with the screen.
void UIMatchPVPPlay::DoClose() { PlayerSystem::Instance().pvpPropList = nullptr; }

// Chooses the container for a tile and reports through fixed and left how SetUp should dress it.
// Prop 1003 with class 1 goes to LeftContent. A class other than 1 or 2 gives null for an ordinary
// prop, and SetUp then leaves the tile under its current parent.
engine::Transform* UIMatchPVPPlay::PropParent(int classify, int propId, bool& fixed, bool& left) {
    fixed = false;
    left = classify == 1;
    auto t = [](engine::Ref<engine::SceneObject>& o) { return o ? o->transform() : nullptr; };
    // The two fixed props are tested before the columns, since 1005 with class 1 would otherwise
    // land in LeftContent. 1005 with class 2 and 1010 with class 1 are still treated as ordinary
    // tiles of those columns.
    if (propId == 1005 && classify != 2) {
        fixed = left = true;
        return t(middleDown);
    }
    if (propId == 1010 && classify != 1) {
        fixed = true;
        left = false;
        return t(middleDown);
    }
    if (classify == 1) return t(LeftContent);
    if (classify == 2) return t(rightContent);
    return nullptr;
}

// Makes the tiles, then a parallel list of plain records for PlayerSystem, and asks for the owned
// counts. Entry i of propTiles belongs to entry i of pvpPropList, and AfterCounts relies on that,
// so neither list may be reordered or filtered alone.
void UIMatchPVPPlay::BuildTiles() {
    auto rows = CSVProp::GetAllDic(true);
    if (!rows || rows->Empty() || !propobj) {
        Log::Error("无目标 CSVProp 表格");
        return;
    }
    for (const auto& [key, row] : *rows) {
        if (!row) continue;
        engine::SceneObject* copy = KStore::AssetManager::Instance().Instantiate(propobj.get(), true);
        if (!copy) continue;
        pvpPropUIObj* tile = copy->GetComponent<pvpPropUIObj>();
        if (!tile) continue;
        // Copies stay hidden until AfterGuideKeys, so the player can't click a tile whose count
        // has not arrived.
        copy->SetActive(false);
        tile->SetUp(row->propId(), this);
        pvpPropList.push_back(tile);
        if (!tile->isZengsong) pvpPropServerDataList.push_back(tile->pvpPropServerName);
    }
    propTiles.clear();
    for (auto& t : pvpPropList) {
        engine::Ref<pvpPropUIObj> ref = t;
        // The record reaches the tile's label through a Ref, so a text written after the tile is
        // gone is ignored.
        propTiles.push_back({t->pvpPropServerName, t->isZengsong, t->propCount, [ref](const std::string& text) {
                                 if (ref && ref->propCountText) ref->propCountText->SetText(text);
                             }});
    }
    // Must be set before the request below, and only after propTiles is complete: the list is
    // shared by address, not copied.
    PlayerSystem::Instance().pvpPropList = &propTiles;
    std::weak_ptr<UIBase> weak = shared_from_this();
    PlayerSystem::Instance().GetPVPPropData(pvpPropServerDataList, [weak] {
        auto s = std::static_pointer_cast<UIMatchPVPPlay>(weak.lock());
        if (s && !s->IsClose()) s->AfterCounts();
    });
}

// Copies the counts from the shared records back into the tiles and notes whether each side has an
// owned prop, which CheckSecondDay uses to decide on gifts. Gifts are skipped, so they don't count
// as owned here. The guide keys are requested only afterwards, so both facts are ready when
// CheckGuidence runs.
void UIMatchPVPPlay::AfterCounts() {
    for (size_t i = 0; i < pvpPropList.size() && i < propTiles.size(); ++i) {
        pvpPropUIObj* t = pvpPropList[i].get();
        if (!t || t->isZengsong) continue;
        t->propCount = propTiles[i].propCount;
        Show(t->addImage.get(), t->propCount <= 0);
        if (t->propCountText) t->propCountText->SetText(std::to_string(t->propCount));
        // Class 1 sets the left flag and any other class sets the right one. The flags are only
        // ever raised here, and one prop with a count above 0 is enough.
        if (t->propCount > 0) (t->curClassifyType == 1 ? isHaveLeftRegularProp : isHaveRightRegularProp) = true;
    }
    pvpSpecialDataList = {PlayerSystem::firstPlayPVP_Name,        PlayerSystem::pvpDefeatEveryDay_Name,
                          PlayerSystem::pvpDefeat1SendProp_Name,  PlayerSystem::pvpDefeat2SendProp_Name,
                          PlayerSystem::firstPlayPVP_sendProp_Name, PlayerSystem::pvp_wx_PropShareEveryday_Name};
    std::weak_ptr<UIBase> weak = shared_from_this();
    PlayerSystem::Instance().SendMessage_PlayerDataBatchGetPVPSpecialData(pvpSpecialDataList, [weak] {
        auto s = std::static_pointer_cast<UIMatchPVPPlay>(weak.lock());
        if (s && !s->IsClose()) s->AfterGuideKeys();
    });
}

void UIMatchPVPPlay::AfterGuideKeys() {
    // A record that never held the guide state is a player who has never fought a duel.
    if (PlayeData::Instance().firstPlayPVP.empty()) PlayeData::Instance().firstPlayPVP = "1-0";
    for (auto& t : pvpPropList)
        if (t) t->sceneObject()->SetActive(true);
    Show(loading.get(), false);
    // The columns are laid out at once and not left for later, because CheckGuidence reads tile
    // positions right after this to aim the stars and fingers.
    for (auto* list : {LeftContent.get(), rightContent.get()})
        if (list)
            if (auto* rect = dynamic_cast<engine::RectTransform*>(list->transform()))
                engine::LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
    CheckGuidence();
}

// Linear search by prop id that returns null when no tile has it, so callers test the result
// before use.
pvpPropUIObj* UIMatchPVPPlay::TileOf(int propId) {
    for (auto& t : pvpPropList)
        if (t && t->curPropID == propId) return t.get();
    return nullptr;
}

// Switches the buttons between normal play and answering a room invitation. In room mode the
// number is kept in roomID, which PlayReadyBtnClick searches for and joins. An id of -1 means no
// number, and leaves roomID and its label as they are.
void UIMatchPVPPlay::SetPlayBtnData(bool isNormal, int64_t id) {
    engine::SceneObject* roomPanel = ParentOf(roomIDText.get(), 2);
    if (isNormal) {
        Show(Playbtn.get(), true);
        Show(teamPlayBtn.get(), true);
        Show(playReadyBtn.get(), false);
        Show(roomPanel, false);
        return;
    }
    Show(Playbtn.get(), false);
    Show(teamPlayBtn.get(), false);
    Show(CloseBtn.get(), false);
    Show(playReadyBtn.get(), true);
    if (id != -1) {
        roomID = id;
        if (roomIDText) roomIDText->SetText(engine::Format("房间号:{0}", id));
    }
    Show(roomPanel, true);
}

// Leaves the match button alone in the centre. Call it after SetPlayBtnData(true, -1), which shows
// the team button that this hides again.
void UIMatchPVPPlay::SetPlayBtn() {
    if (Playbtn) {
        if (auto* rect = dynamic_cast<engine::RectTransform*>(Playbtn->transform()))
            rect->SetAnchoredPosition3D(kPlayBtnCentre);
    }
    Show(Playbtn.get(), true);
    Show(teamPlayBtn.get(), false);
}

// The gate before each start. True guarantees that both selection refs are set, which is why
// callers read curPropID straight after it without a test. Otherwise a toast names what is still
// to be chosen.
bool UIMatchPVPPlay::CheckSelection() {
    if (curSelectLeftProp && curSelectRightProp) return true;
    if (!curSelectLeftProp && !curSelectRightProp) PlayerNet::Toast("请分别选择1个干扰道具和助消道具");
    else if (!curSelectLeftProp) PlayerNet::Toast("请继续选择1个干扰道具");
    else PlayerNet::Toast("请继续选择1个助消道具");
    return false;
}

void UIMatchPVPPlay::OpenMarry(std::function<void(UIMatchPVPMarry*)> then) {
    if (UIManager* ui = UIManager::Instance())
        ui->OpenUIAsync<UIMatchPVPMarry>([then](UIMatchPVPMarry* m) {
            if (m) then(m);
        });
}

void UIMatchPVPPlay::PlayBtnClick() {
    Click();
    if (!CheckSelection()) return;
    // The ids are taken as plain numbers now, so the callback needs neither the tiles nor this
    // screen once the matchmaking screen has opened.
    const int left = curSelectLeftProp->curPropID, right = curSelectRightProp->curPropID;
    OpenMarry([left, right](UIMatchPVPMarry* m) {
        // The four props are always in this order: the fixed 1005, the left choice, the right
        // choice and the fixed 1010. The other ways into the matchmaking screen pass them the same
        // way.
        m->SetPlayerSelectProp(1005, left, right, 1010);
        m->SetMyData(false, 1.0f);
    });
    // Sent without waiting for the matchmaking screen to open. The status update is chained to the
    // callback of the application, so it does not go out ahead of it.
    Session().SendMessage_Apply(CurrentShowData(), [] { Session().SendMessage_UpdateAndActionInMate(); });
}

void UIMatchPVPPlay::TeamPlayBtnClick() {
    Click();
    if (!CheckSelection()) return;
    Show(appTeamWin.get(), true);
}

// Unlocks the search once something has been typed. Whether it is a usable number is checked
// later, in SearchBtnClick; an empty text leaves the button as it was.
void UIMatchPVPPlay::OnRoomInputEnd(const std::string& text) {
    if (text.empty() || !searchBtn) return;
    if (searchBtn->image()) searchBtn->image()->SetMaterial(nullptr);
    searchBtn->SetInteractable(true);
}

void UIMatchPVPPlay::TeamCloseBtnClick() {
    Show(appTeamWin.get(), false);
    // Cleared without a notification, so resetting the field does not run the input's own
    // listeners while the button is being locked again.
    if (teamInput) teamInput->SetTextWithoutNotify("");
    if (searchBtn) {
        if (searchBtn->image()) searchBtn->image()->SetMaterial(gray);
        searchBtn->SetInteractable(false);
    }
}

// Looks the room up and, if it is found, opens the matchmaking screen with the join button
// showing. Nothing is joined yet; that is left to the button. If it is not found, the input window
// stays open for another number.
void UIMatchPVPPlay::SearchBtnClick() {
    Click();
    if (!CheckSelection()) return;
    const std::string text = teamInput ? teamInput->text() : std::string();
    int64_t number = 0;
    // Only a strict whole number is searched; anything else is asked again.
    if (text.empty() || !PvpText::ParseWhole(text, number) || number <= 0) {
        if (!text.empty()) Log::Error("roomNumber " + PvpText::Capped(text, PvpText::kMaxPart));
        PlayerNet::Toast("请输入房间号");
        return;
    }
    roomNumber = number;
    const int left = curSelectLeftProp->curPropID, right = curSelectRightProp->curPropID;
    std::weak_ptr<UIBase> weak = shared_from_this();
    Session().SendMessage_TeamSearch(number, [weak, number, left, right](bool found) {
        auto s = std::static_pointer_cast<UIMatchPVPPlay>(weak.lock());
        if (!found || !s || s->IsClose()) return;
        s->OpenMarry([number, left, right](UIMatchPVPMarry* m) {
            m->IsTeamInit();
            m->roomNumber = number;
            if (m->roomNumberTxt) m->roomNumberTxt->SetText("房间号:" + std::to_string(number));
            Show(m->roomidRoot.get(), true);
            Show(m->dismantleTheRoomBtn.get(), true);
            m->SetPlayerSelectProp(1005, left, right, 1010);
            m->SetPlayer1Data();
            Show(m->cancelBtn.get(), false);
            Show(m->joinRoomBtn.get(), true);
        });
        s->TeamCloseBtnClick();
    });
}

// Creates the room on the server first and opens the matchmaking screen as its owner only when
// that succeeds. The 0 passed as room number asks for a new room; PlayReadyBtnClick passes a real
// number to the same request in order to join.
void UIMatchPVPPlay::CreateRoomBtnClick() {
    Click();
    if (!CheckSelection()) return;
    const int left = curSelectLeftProp->curPropID, right = curSelectRightProp->curPropID;
    std::weak_ptr<UIBase> weak = shared_from_this();
    Session().SendMessage_TeamCreateOrJion(CurrentShowData(), 0, [weak, left, right] {
        auto s = std::static_pointer_cast<UIMatchPVPPlay>(weak.lock());
        if (!s || s->IsClose()) return;
        s->OpenMarry([left, right](UIMatchPVPMarry* m) {
            m->isRoomOwner = true;
            m->IsTeamInit();
            m->SetPlayerSelectProp(1005, left, right, 1010);
            m->CreateRoom(0);
        });
        s->TeamCloseBtnClick();
    });
}

// Answers an invitation in two steps: search for the room, then join it. Each reply checks the
// screen again, because it may have been closed between the two.
void UIMatchPVPPlay::PlayReadyBtnClick() {
    Click();
    if (!CheckSelection()) return;
    const int left = curSelectLeftProp->curPropID, right = curSelectRightProp->curPropID;
    const int64_t room = roomID;
    std::weak_ptr<UIBase> weak = shared_from_this();
    Session().SendMessage_TeamSearch(room, [weak, room, left, right](bool found) {
        auto s = std::static_pointer_cast<UIMatchPVPPlay>(weak.lock());
        if (!s || s->IsClose()) return;
        if (!found) {
            // The room is gone, so the screen falls back to ordinary matching. The player's
            // selection is kept and the centred match button can be used at once.
            s->SetPlayBtnData(true, -1);
            s->SetPlayBtn();
            return;
        }
        Session().SendMessage_TeamCreateOrJion(CurrentShowData(), room, [weak, room, left, right] {
            auto s2 = std::static_pointer_cast<UIMatchPVPPlay>(weak.lock());
            if (!s2 || s2->IsClose()) return;
            s2->OpenMarry([room, left, right](UIMatchPVPMarry* m) {
                m->IsTeamInit();
                m->SetPlayer1Data();
                m->SetPlayerSelectProp(1005, left, right, 1010);
                m->JoinRoom(room);
                m->ShowJoined();
                Show(m->cancelBtn.get(), false);
            });
        });
    });
}

// Back where the player came from: the more-modes screen or the menu under this one; with
// neither under it (the way back from a duel opened it alone) the menu opens first.
void UIMatchPVPPlay::CloseBtnClick() {
    Click();
    UIManager* ui = UIManager::Instance();
    if (!ui || ui->IsHasUI(EUIType::UIMatchMain) || ui->IsHasUI(EUIType::UIMatchMoreMode)) {
        Close();
        return;
    }
    std::weak_ptr<UIBase> weak = shared_from_this();
    // This screen closes only after the menu has really opened. If opening fails it stays, so the
    // player is not left without a screen.
    ScreenOpeners::Open("UIMatchMain", [weak](UIBase* opened) {
        auto s = weak.lock();
        if (opened && s && !s->IsClose()) s->Close();
    });
}

namespace {
// The reply of a friend-room request: the expected message, or a notice toasted, or the
// network failure toasted when none came.
template <class T>
const T* RoomReply(const PlayerNet::Reply& reply) {
    if (const T* r = PlayerNet::As<T>(reply)) return r;
    if (const auto* push = PlayerNet::Push(reply)) PlayerNet::Toast(push->resultinfo());
    else PlayerNet::Toast(PlayerNet::kNetworkFailText);
    return nullptr;
}
}  // namespace

// Asks for a new room, with owner id 0, while the loading cover is up. The callback runs only on
// the expected reply, after the session status has become TEAM_WAIT, so it can rely on that
// status.
void UIMatchPVPPlay::CreatePVPRoom(const std::string& showData, std::function<void()> successCallBack) {
    PBNS::C2STeamCreateOrJoin req;
    req.set_roomowneruid(0);
    req.set_showdata(showData);
    PlayerNet::ShowLoading();
    PlayerNet::Post(req, [successCallBack](PlayerNet::Reply reply) {
        // Taken down before the reply is looked at, so the cover also goes away when the request
        // fails.
        PlayerNet::HideLoading();
        if (!RoomReply<PBNS::S2CTeamCreateOrJoin>(reply)) return;
        Session().currentPvpStatus = PBNS::TEAM_WAIT;
        if (successCallBack) successCallBack();
    });
}

void UIMatchPVPPlay::backPVPRoom(std::function<void()> backSuccessCallBack) {
    PlayerNet::Post(PBNS::C2STeamCancel(), [backSuccessCallBack](PlayerNet::Reply reply) {
        if (!RoomReply<PBNS::S2CTeamCancel>(reply)) return;
        if (backSuccessCallBack) backSuccessCallBack();
    });
}

void UIMatchPVPPlay::displayTips(int tipsNum) {
    PlayerNet::Toast(tipsNum == 1 ? "无该房间号，可能房间已解散" : tipsNum == 2 ? "房间已满人" : "");
}

void UIMatchPVPPlay::UpTipsBtnClick() {
    Show(tipsMaskBG.get(), true);
    KStore::RoutineRunner::Run(ShowExplain());
}

// Fills the explanation list, making lines on the first opening and reusing them later. With three
// pieces, the first run creates three lines and the second only sets their texts and shows them,
// since TipsBackBtnClick hides lines without destroying them.
engine::Routine UIMatchPVPPlay::ShowExplain() {
    std::weak_ptr<UIBase> weak = shared_from_this();
    if (!ExplainObj || !explainContent) co_return;
    for (size_t i = 0; i < explainPieces_.size(); ++i) {
        if (i < explainObjList.size() && explainObjList[i]) {
            explainObjList[i]->SetText(explainPieces_[i]);
            explainObjList[i]->sceneObject()->SetActive(true);
            continue;
        }
        engine::SceneObject* line = KStore::AssetManager::Instance().Instantiate(ExplainObj.get(), explainContent->transform(), true);
        if (!line) continue;
        line->transform()->SetLocalScale({1, 1, 1});
        auto* text = line->GetComponentInChildren<engine::Text>(true);
        if (text) text->SetText(explainPieces_[i]);
        line->SetActive(true);
        explainObjList.push_back(text);
    }
    engine::Ref<engine::VerticalLayoutGroup> layout = explainContent->GetComponent<engine::VerticalLayoutGroup>();
    if (!layout) co_return;
    // The layout group is switched off for the rest of the frame and on again at its end, so that
    // it arranges the lines after their new texts are in place.
    layout->SetEnabled(false);
    co_await engine::WaitForEndOfFrame{};
    // The screen may have gone during the wait. Past this point only the local Ref is used, not
    // the members.
    if (weak.expired()) co_return;
    if (engine::VerticalLayoutGroup* l = layout.get()) l->SetEnabled(true);
}

void UIMatchPVPPlay::TipsBackBtnClick() {
    for (auto& t : explainObjList)
        if (t) t->sceneObject()->SetActive(false);
    Show(tipsMaskBG.get(), false);
}

#ifdef PAIRTABLE_DEVTOOLS
namespace {
// Starts a match against a robot straight away, without applying to the server. The session and
// the status are filled first, then the player's card, then the robot's. Kind 1 also gives the
// player the entered speed; any other kind leaves the player at 1.0.
void DebugRobot(UIMatchPVPPlay* s, int kind, float abilitySpeed) {
    Click();
    if (!s->CheckSelection()) return;
    const int left = s->curSelectLeftProp->curPropID, right = s->curSelectRightProp->curPropID;
    if (UIManager* ui = UIManager::Instance())
        ui->OpenUIAsync<UIMatchPVPMarry>([kind, abilitySpeed, left, right](UIMatchPVPMarry* m) {
            if (!m) return;
            m->currentPvpStatus = PBNS::FIGHT_ROBOT;
            Session().levelExcelId = 10001;
            Session().robotType = kind;
            Session().isGmRobot = true;
            m->SetPlayerSelectProp(1005, left, right, 1010);
            m->SetMyData(true, kind == 1 ? abilitySpeed : 1.0f);
            m->robotAbilitySpeed = PVPSystem::RobotSpeed(kind, abilitySpeed);
            if (kind == 1) m->SetRobot1(m->robotAbilitySpeed);
            else m->SetRobot2(m->robotAbilitySpeed);
        });
}
}  // namespace
void UIMatchPVPPlay::OnPlayJiaRobotClick(float abilitySpeed) { DebugRobot(this, 1, abilitySpeed); }
void UIMatchPVPPlay::OnPlayYiRobotClick(float abilitySpeed) { DebugRobot(this, 2, abilitySpeed); }
#endif

// ---- the novice guide and the gift props ------------------------------------------------------------

void UIMatchPVPPlay::CheckGuidence() {
    PlayeData& p = PlayeData::Instance();
    // A reference to the live value, which CheckSecondDay may move from "2-0" to "2-1" while this
    // method runs. The else-if chain keeps that change from also triggering the last branch in the
    // same pass.
    const std::string& state = p.firstPlayPVP;
    if (state == "1-0") {
        if (p.firstPlayPVPSendProp <= 0) {
            // The flag is raised and saved in the grant's callback, so if the callback does not
            // run, the gift is still due the next time the screen opens.
            ItemManager::Instance().ShowRewardAndGet({{80004, 1}, {80009, 1}}, false, nullptr, [] {
                PlayeData& q = PlayeData::Instance();
                q.firstPlayPVPSendProp += 1;
                PlayerSystem::Instance().Save(PlayerSystem::firstPlayPVP_sendProp_Name, "1");
            });
        }
        StarVfxMove();
    } else if (state == "2-0") {
        CheckSecondDay();
    } else if (state == "1-1" || state == "2-1") {
        if (p.pvpDefeatEveryDay == 1 && p.pvpDefeat1SendProp == 0) defeatNextFunc(1);
    }
}

// Makes one visible star at the centre of starRoot, or returns null if a widget or the copy is
// missing. Callers set the start position themselves and hide the star on arrival.
engine::SceneObject* UIMatchPVPPlay::CretaeStarVfx() {
    if (!Vfx_starObj || !starRoot) return nullptr;
    engine::SceneObject* star = KStore::AssetManager::Instance().Instantiate(Vfx_starObj.get(), true);
    if (!star) return nullptr;
    star->transform()->SetParent(starRoot->transform(), false);
    star->transform()->SetLocalScale({40, 40, 40});
    star->transform()->SetLocalPosition({0, 0, 0});
    star->SetActive(true);
    return star;
}

// Flies one star from the match button to tile 1003 and one to 1009, with a finger waiting at
// each. If either tile is missing neither star flies, and the log names the first one not found.
void UIMatchPVPPlay::StarVfxMove() {
    pvpPropUIObj* a = TileOf(1003);
    pvpPropUIObj* b = a ? TileOf(1009) : nullptr;
    if (!a || !b) {
        Log::Error(engine::Format("引导道具为空:{0}", a ? 1009 : 1003));
        return;
    }
    const engine::Vector3 start = Playbtn ? Playbtn->transform()->position() : engine::Vector3{};
    auto fly = [this, start](pvpPropUIObj* tile, engine::Ref<engine::Image> finger, bool left) {
        if (finger) ParentOf(finger.get())->transform()->SetPosition(tile->transform()->position());
        engine::SceneObject* star = CretaeStarVfx();
        if (!star) return;
        star->transform()->SetPosition(start);
        const engine::Vector3 to = tile->transform()->position();
        // Time grows with distance, so each star moves at the same 8 units per second: a tile 16
        // units away is reached after 2 seconds.
        const float time = (to - start).magnitude() * 0.125f;
        engine::Ref<engine::SceneObject> s = star;
        std::weak_ptr<UIBase> weak = shared_from_this();
        engine::tween::Move(star->transform(), to, time)->OnComplete([s, finger, weak, left] {
            if (s) s->SetActive(false);
            auto self = std::static_pointer_cast<UIMatchPVPPlay>(weak.lock());
            if (!self || self->IsClose()) return;
            // The player may have chosen on this side while the star was flying; the finger would
            // then point at something already done.
            if (!(left ? self->curSelectLeftProp : self->curSelectRightProp)) Show(finger.get(), true);
        });
    };
    fly(a, fingerImage1, true);
    fly(b, fingerImage2, false);
}

void UIMatchPVPPlay::CheckSecondDay() {
    const engine::Vector3 start = Playbtn ? Playbtn->transform()->position() : engine::Vector3{};
    auto gift = [this, start](int lo, int& prop, int& item) {
        // The upper bound is left out, as the indexing in GetNewProp also needs. The left gift is
        // thus one of 1001 to 1004 and the right one of 1006 to 1009, which keeps the fixed props
        // 1005 and 1010 out of the draw.
        const int id = engine::Random::Range(lo, lo + 4);
        // The first callback runs before this call returns, so the item ids are already set when
        // the grant list is built below. The second runs only when the star lands.
        CreateNoremalStarVFX(id, start, [&prop, &item](pvpPropUIObj* t) {
            prop = t->curPropID;
            item = t->itemID;
        }, [this](pvpPropUIObj* t) { GiftArrived(t); });
    };
    if (!isHaveLeftRegularProp) gift(1001, rangeProp1, rangeItem1);
    if (!isHaveRightRegularProp) gift(1006, rangeProp2, rangeItem2);
    ItemManager::ItemMap items;
    // Adding instead of assigning makes two gifts with the same item id count as 2 in one entry.
    if (rangeItem1 > 0) items[rangeItem1] += 1;
    if (rangeItem2 > 0) items[rangeItem2] += 1;
    auto saveState = [] {
        PlayeData::Instance().firstPlayPVP = "2-1";
        PlayerSystem::Instance().Save(PlayerSystem::firstPlayPVP_Name, "2-1");
    };
    // The state moves on once the gift has been granted; a failed grant leaves it due.
    if (items.Empty()) saveState();
    else ItemManager::Instance().ShowRewardAndGet(items, false, nullptr, saveState);
}

// Draws one prop the player has none of, leaving gifts out. With 1002, 1004 and 1007 missing, the
// index is 0, 1 or 2. If nothing is missing, rangeProp1 keeps its earlier value.
void UIMatchPVPPlay::GetNewProp() {
    newPropList.clear();
    for (auto& t : pvpPropList)
        if (t && !t->isZengsong && t->propCount <= 0) newPropList.push_back(t->curPropID);
    if (!newPropList.empty())
        rangeProp1 = newPropList[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(newPropList.size())))];
}

void UIMatchPVPPlay::defeatNextFunc(int) {
    GetNewProp();
    if (rangeProp1 <= 0) {
        Log::Error(engine::Format("无目标道具:{0}", rangeProp1));
        return;
    }
    const engine::Vector3 start = Playbtn ? Playbtn->transform()->position() : engine::Vector3{};
    CreateNoremalStarVFX(rangeProp1, start, [this](pvpPropUIObj* t) { rangeItem1 = t->itemID; },
                         [this](pvpPropUIObj* t) { GiftArrived(t); });
    // The item id was filled in by the callback during the call above. If no tile was found it may
    // still be 0, and then nothing is granted and the flag stays unset.
    if (rangeItem1 <= 0) return;
    ItemManager::Instance().ShowRewardAndGet({{rangeItem1, 1}}, false, nullptr, [] {
        // The flag is kept only once the grant is confirmed.
        PlayeData::Instance().pvpDefeat1SendProp = 1;
        PlayerSystem::Instance().Save(PlayerSystem::pvpDefeat1SendProp_Name, "1");
    });
}

// Flies a star to a tile and reports twice: callBack at once with the tile, vfxCallBack on
// arrival. Without a star the second is called straight away, so the gift is still shown as
// received. If the tile is missing, neither is called.
void UIMatchPVPPlay::CreateNoremalStarVFX(int propID, engine::Vector3 start,
                                          std::function<void(pvpPropUIObj*)> callBack,
                                          std::function<void(pvpPropUIObj*)> vfxCallBack) {
    pvpPropUIObj* tile = TileOf(propID);
    if (!tile) {
        Log::Error(engine::Format("引导道具为空:{0}", propID));
        return;
    }
    if (callBack) callBack(tile);
    engine::SceneObject* star = CretaeStarVfx();
    engine::Ref<pvpPropUIObj> t = tile;
    if (!star) {
        if (vfxCallBack) vfxCallBack(tile);
        return;
    }
    star->transform()->SetPosition(start);
    const engine::Vector3 to = tile->transform()->position();
    engine::Ref<engine::SceneObject> s = star;
    engine::tween::Move(star->transform(), to, (to - start).magnitude() * 0.125f)->OnComplete([s, t, vfxCallBack] {
        if (s) s->SetActive(false);
        if (t && vfxCallBack) vfxCallBack(t.get());
    });
}

// Swells the tile to 1.2 and back to 1.0 over 0.2 seconds, then shows the gift as owned and
// selects it. The Ref is tested after each step because the tile may be destroyed during the
// animation.
void UIMatchPVPPlay::GiftArrived(pvpPropUIObj* tile) {
    engine::Ref<pvpPropUIObj> t = tile;
    engine::tween::Scale(tile->transform(), 1.2f, 0.1f)->OnComplete([t] {
        if (!t) return;
        engine::tween::Scale(t->transform(), 1.0f, 0.1f)->OnComplete([t] {
            if (!t) return;
            // Must come before the simulated click. With the count still at 0, OnPropBGBtnClick
            // would open the offer popup instead of choosing the prop.
            t->SetCount(1);
            Show(t->addImage.get(), false);
            t->OnPropBGBtnClick();
        });
    });
}
