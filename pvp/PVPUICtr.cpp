/*
 * Draws and drives a running duel on the match screen: both players' cards and progress bars, the
 * pace colour, two gauges that charge up and two props with a single use. pvpInit has to run
 * first, as it binds the widgets, fills the slots and resets the counters, and DoUpdate does
 * nothing before that. A clear comes in through CurTimeAddCount, flies as an effect to a gauge and
 * counts as charge when it lands in AddCharging. Taps on a full gauge or an unused prop go through
 * OnGetPropBtnClick to the match controller, which carries out the prop. The opponent's record,
 * the level id and loaded portraits are shared with PVPSystem. Callbacks that may run late test a
 * Ref or are guarded by life_.
 */
#include "pvp/PVPUICtr.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "core/AudioCtr.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Reflection.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/RectTransform.h"
#include "match/MatchGameController.h"
#include "match/MatchPopups.h"
#include "match/MatchServices.h"
#include "match/UIMatchGame.h"
#include "player/ItemManager.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "player/Portrait.h"
#include "pvp/PVPSystem.h"
#include "pvp/UIMatchPVPPlay.h"
#include "screens/UIMatchPlay.h"
#include "tables/CSVTables.h"
#include "ui/AyncSpriteLoader.h"
#include "ui/LanguageManager.h"
#include "ui/UIManager.h"

using engine::Color;
using engine::Log;
using engine::Vector3;
namespace tw = engine::tween;

ENGINE_REGISTER_COMPONENT(PVPUICtr);

namespace {
// Turns 0 to 255 channels into the engine's 0 to 1 range with full opacity, so Rgb(255, 169, 0)
// becomes about (1, 0.66, 0).
Color Rgb(int r, int g, int b) { return Color{r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

// A missing controller counts as a finished match too, so the click handlers that ask here refuse
// a prop in both cases.
bool MatchOver() {
    MatchGameController* g = MatchGameController::Instance();
    return !g || g->activeObjectsList.empty();
}

// Looks up a widget by its path below `root`. A null root, a missing path or a missing component
// gives an empty Ref, which is why the users of the bound widgets test them before drawing. A
// SceneObject is not a component, so it is taken from the transform directly.
template <typename T>
engine::Ref<T> Under(engine::Transform* root, const std::string& path) {
    engine::Transform* t = root ? root->Find(path) : nullptr;
    if (!t) return {};
    if constexpr (std::is_same_v<T, engine::SceneObject>) return engine::Ref<T>(t->sceneObject());
    else return engine::Ref<T>(t->sceneObject()->GetComponent<T>());
}
}  // namespace

// Pace colours from slow to fast, indexed by the recent number of clears. CheckColor clamps its
// index to 0 to 6, so the array and that range must change together.
const Color PVPUICtr::kPace[7] = {Rgb(0, 255, 213), Rgb(0, 255, 165), Rgb(0, 255, 82), Rgb(176, 255, 0),
                                  Rgb(255, 245, 0), Rgb(255, 169, 0), Rgb(255, 47, 0)};
const Color PVPUICtr::huise{168 / 255.0f, 168 / 255.0f, 168 / 255.0f, 1};

// Loads the slot for the prop in `propID`, which must be set before the call, and clears what the
// last duel left in it. The running pulse is the exception: this resets only the flag, so pvpInit
// stops the routine beforehand.
void PVPPropDataObj::PropInit() {
    auto row = CSVProp::GetProp(propID);
    if (!row) {
        Log::Info(engine::Format("获取双人PK模式道具id错误：propID：{0},请检查Prop表格是否存在此id数据", propID));
        return;
    }
    classifyType = row->classifyType();
    curPVPPropType = static_cast<PVPPropType>(row->propId());
    propName = row->propName();
    curServerName = GetServerName(propID);
    itemID = GetItemId(propID);
    if (engine::Image* icon = PropIcon.get())
        AyncSpriteLoader::LoadHide(icon, AyncSpriteLoader::FromPath("UI/Texture/Match/UIMatchGame/pvp/" + row->resName(), ".png"));
    effectiveTime = row->effectiveTime();
    // One use per duel for a regular prop; RegularClick takes it down to 0 and refuses further
    // taps. The charging slots don't check this number, their gauge decides instead.
    propUseCount = 1;
    if (engine::Text* count = usePropCount_Text.get()) count->SetText("1");
    // A bar still running from the last duel ends here, without greying the new one.
    if (progressTween) progressTween->Kill();
    progressTween = nullptr;
    // The bar's holder stays hidden until RunRemainingTime shows it again when the prop is used.
    if (engine::Image* bar = useProgress.get()) {
        bar->SetFillAmount(0);
        if (engine::Transform* holder = bar->transform()->parent()) holder->sceneObject()->SetActive(false);
    }
    if (engine::Image* gauge = chargingProgress.get()) gauge->SetFillAmount(0);
    curChargingNum = 0;
    isFull = greyed = isPressedUp = pulsing = false;
    if (chargingOneVFx) chargingOneVFx->SetActive(false);
    PlayChagingTotalVfx(false);
}

// Ids outside 1001 to 1011 give "asd" here, not an empty text, so testing the result for emptiness
// does not detect an unknown prop.
std::string PVPPropDataObj::GetServerName(int _pvpPropType) {
    switch (_pvpPropType) {
        case 1001: return "IceboundProp";
        case 1002: return "MetamorphosisProp";
        case 1003: return "NightFallsProp";
        case 1004: return "FallProp";
        case 1005: return "BoosterInvalidProp";
        case 1006: return "HenshinProp";
        case 1007: return "JumpProp";
        case 1008: return "AutoFlyInProp";
        case 1009: return "GlowProp";
        case 1010: return "ImmuneInterferenceProp";
        case 1011: return "HoodwinkTheTruthProp";
        default: return "asd";
    }
}

// A result of 0 means that nothing can be taken from the player's items: pvpInit charges a slot
// only when its item id is above 0.
int PVPPropDataObj::GetItemId(int _pvpPropType) {
    switch (_pvpPropType) {
        case 1001: return 80002;
        case 1002: return 80003;
        case 1003: return 80004;
        case 1004: return 80005;
        case 1006: return 80006;
        case 1007: return 80007;
        case 1008: return 80008;
        case 1009: return 80009;
        case 1011: return 80011;
        default: return 0;  // 1005, 1010 and unknown types: no item
    }
}

// Books the use as a grant of -1 through the item manager's shared dictionary. That dictionary is
// cleared first, otherwise entries left by an earlier grant would be booked again with this one.
void PVPPropDataObj::DeductUseCount() {
    ItemManager& items = ItemManager::Instance();
    items.testRewardDic.Clear();
    items.testRewardDic.Set(itemID, -1);
    items.ShowRewardAndGet(items.testRewardDic, false, nullptr, nullptr);
}

// Lights the charge stages up to `num` and restarts their particles. The first three children are
// the stages: with num = 1, children 0 and 1 are on and child 2 is off. Later children keep their
// own active state and are replayed only if they are on.
void PVPPropDataObj::PlayChargingOneVfx(int num) {
    engine::SceneObject* vfx = chargingOneVFx.get();
    if (!vfx) return;
    vfx->SetActive(true);
    engine::Transform* t = vfx->transform();
    for (int i = 0; i < t->childCount(); ++i) {
        engine::SceneObject* child = t->GetChild(i)->sceneObject();
        if (i <= 2) child->SetActive(i <= num);
        if (!child->activeSelf()) continue;
        if (auto* particles = child->GetComponent<engine::ParticleSystem>()) particles->Play();
    }
}

void PVPPropDataObj::PlayChagingTotalVfx(bool isplay) {
    if (chargingFullVfx) chargingFullVfx->SetActive(isplay);
}

// Puts a line break after each UTF-8 character so that the text reads downwards; "AB" becomes "A",
// break, "B", break. The lead byte tells the length, for instance 0xE5 starts three bytes. A stray
// byte counts as one character.
std::string PVPPlayerInfoObj::Vertical(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        // A text cut off inside a character would otherwise make the step run past its end.
        n = std::min(n, text.size() - i);
        out.append(text, i, n);
        out += '\n';
        i += n;
    }
    return out;
}

// An unknown region leaves the card's place text as it was, while the name is still replaced.
void PVPPlayerInfoObj::SetNames(int regionId, const std::string& name) {
    if (auto row = CSVRegion::GetRegion(regionId)) {
        location = row->province();
        if (regionName) regionName->SetText(Vertical(location));
    }
    playerName_s = name;
    if (playerName) playerName->SetText(playerName_s);
}

// A portrait already in the record is shown at once. Otherwise it is loaded, and `isPlayer1`
// decides which side's record in PVPSystem receives the sprite, so a later call finds it there.
void PVPPlayerInfoObj::SetPlayerData(int _regionID, const std::string& _playerName,
                                     PVPSystem::PVPPlayerData& playerData, bool isPlayer1) {
    SetNames(_regionID, _playerName);
    if (playerData.sprite) {
        if (engine::Image* icon = playerIcon.get()) {
            icon->sceneObject()->SetActive(true);
            icon->SetSprite(playerData.sprite);
        }
        return;
    }
    GetPlayerIcon(playerData.showIconUrl, isPlayer1);
}

// For the player's own card only: the loaded portrait goes into the own record, since the side is
// fixed to player 1.
void PVPPlayerInfoObj::SetPlayerData(int _regionID, const std::string& _playerName, const std::string& _playerIconUrl) {
    SetNames(_regionID, _playerName);
    GetPlayerIcon(_playerIconUrl, true);
}

// The callback captures just the side flag and reaches the record through the singleton, so it
// does not depend on this card still existing when the portrait arrives.
void PVPPlayerInfoObj::GetPlayerIcon(const std::string& url, bool isPlayer1) {
    Portrait::Load(playerIcon.get(), url, true, [isPlayer1](std::shared_ptr<engine::Sprite> sprite) {
        PVPSystem& s = PVPSystem::Instance();
        (isPlayer1 ? s.myPVPData : s.player2PVPData).sprite = std::move(sprite);
    });
}

void PVPUICtr::PVPPlayerInfoInit() {
    PlayeData& p = PlayeData::Instance();
    PVPSystem& s = PVPSystem::Instance();
    // The matchmaking screen has usually loaded the player's portrait into the record;
    // otherwise it comes from the player's portrait text.
    if (s.myPVPData.sprite) player1InfoObj.SetPlayerData(p.provinceId, p.nickName, s.myPVPData, true);
    else player1InfoObj.SetPlayerData(p.provinceId, p.nickName, Portrait::OwnText());
    player2InfoObj.SetPlayerData(s.player2PVPData.provinceId, s.player2PVPData.playerName, s.player2PVPData, false);
    for (const char* path : {"PVPUpUIRoot/player1InfoObj", "PVPUpUIRoot/player2InfoObj"})
        if (engine::Transform* card = transform()->Find(path)) card->sceneObject()->SetActive(true);
    // Both sides start with the same number of pairs to clear, 100 when the level has no row.
    // refreshPrrogress moves the two targets apart later.
    const auto level = CSVPvp_level::GetPvp_level(s.levelExcelId);
    pvp_LTargetLevelCount = pvp_RTargetLevelCount = level ? level->model_num() : 100;
}

// Finds the controller kept on the match HUD, or creates the component on the HUD's PVP root at
// first use and keeps it there. The result is null while the HUD or that root is missing, so
// callers must test it.
PVPUICtr* PVPUICtr::Instance() {
    UIMatchGame* hud = UIMatchGame::Instance();
    if (!hud) return nullptr;
    if (PVPUICtr* kept = hud->curPVPUICtr.get()) return kept;
    engine::SceneObject* root = hud->PVPCtrRoot.get();
    if (!root) return nullptr;
    PVPUICtr* c = root->GetComponent<PVPUICtr>();
    if (!c) c = root->AddComponent<PVPUICtr>();
    hud->curPVPUICtr = c;
    return c;
}

void PVPUICtr::Awake() {
    PlayeData& p = PlayeData::Instance();
    // The mark moves from "1-0" to "1-1" and is saved right here, before the guide has been shown.
    // Leaving the first duel before a gauge fills therefore does not bring the guide back in a
    // later one.
    if (p.firstPlayPVP == "1-0") {
        isNeedForceUseProp = true;
        p.firstPlayPVP = "1-1";
        PlayerSystem::Instance().SendMessage_PlayerDataSave("firstPlayPVP", "1-1", false, nullptr, nullptr, false);
    }
    ReadPropRows();
}

void PVPUICtr::ReadPropRows() {
    // Rows are read once. If the table gave nothing the dictionary stays empty, and the next
    // PropRow call tries again.
    if (!CSVProp_Dic.empty()) return;
    if (auto rows = CSVProp::GetAllDic(true))
        for (const auto& [key, row] : *rows)
            if (row) CSVProp_Dic[static_cast<int64_t>(key)] = row;
}

std::shared_ptr<CSVProp> PVPUICtr::PropRow(int propId) {
    ReadPropRows();
    auto it = CSVProp_Dic.find(propId);
    return it == CSVProp_Dic.end() ? nullptr : it->second;
}

// The bar tweens' completion callbacks hold a bare `this` and pointers to slots inside it. They
// were handed to life_, which therefore has to end together with the component.
void PVPUICtr::OnDestroy() { life_.End(); }

void PVPUICtr::VisitFields(engine::FieldVisitor& v) {
    // The value visited here serves only as a fallback, as pvpInit overwrites it whenever the game
    // config row exists.
    v.Field("pvpPropCharginglimit", pvpPropCharginglimit);
    v.Field("chargingVFXMoveTime", chargingVFXMoveTime);
}

// Counts above the scale keep the last colour: 9 clears give the same as 6.
Color PVPUICtr::CheckColor(int count) { return kPace[std::clamp(count, 0, 6)]; }

// Fills the widget references from the prefab's paths. pvpInit calls it until the slots are wired,
// and before PropInit, which already draws into these widgets.
void PVPUICtr::BindWidgets() {
    engine::Transform* root = transform();
    for (auto [card, path] : {std::pair{&player1InfoObj, "PVPUpUIRoot/player1InfoObj/"},
                              std::pair{&player2InfoObj, "PVPUpUIRoot/player2InfoObj/"}}) {
        const std::string base = path;
        card->regionName = Under<engine::Text>(root, base + "regionName");
        card->playerName = Under<engine::Text>(root, base + "playerName");
        card->playerIcon = Under<engine::Image>(root, base + "playerIcon");
        // The bar sits in its background holder.
        card->progressImage = Under<engine::Image>(root, base + "progressBG/progressImage");
        if (!card->progressImage) card->progressImage = Under<engine::Image>(root, base + "progressImage");
        card->expressionRoot = Under<engine::SceneObject>(root, base + "expressionRoot");
        card->expressionImage = Under<engine::Image>(root, base + "expressionRoot/expressionImage");
    }
    player1Bar_ = player1InfoObj.progressImage;
    player2Bar_ = player2InfoObj.progressImage;
    upLianji_ = Under<engine::Text>(root, "PVPUpUIRoot/pvpUpLianjiObj");
    remainingTime_ = Under<engine::Text>(root, "PVPUpUIRoot/PvpRemaingTime");
    struct Named {
        PVPPropDataObj* slot;
        const char* name;
    };
    for (const Named& n : {Named{&pvpLChargingData, "pvpLChargingData"}, Named{&pvpLRegularData, "pvpLRegularData"},
                           Named{&pvpRRegularData, "pvpRRegularData"}, Named{&pvpRChargingData, "pvpRChargingData"}}) {
        const std::string base = std::string("PVPBtnRoot/") + n.name;
        n.slot->propBtn = Under<engine::Button>(root, base);
        n.slot->propBtnRectTrans = Under<engine::RectTransform>(root, base);
        n.slot->PropIcon = Under<engine::Image>(root, base + "/PropIcon");
        n.slot->chargingProgress = Under<engine::Image>(root, base + "/chargingProgress");
        n.slot->useProgress = Under<engine::Image>(root, base + "/useProgressRoot/useProgress");
        n.slot->usePropCount_Text = Under<engine::Text>(root, base + "/usePropCount_Text");
        n.slot->chargingOneVFx = Under<engine::SceneObject>(root, base + "/chargingOneVFx");
        n.slot->chargingFullVfx = Under<engine::SceneObject>(root, base + "/chargingFullVfx");
        // Notes every image with the colour it has now, which DrawSlot puts back later. It must
        // run while no slot is greyed, or the grey would be kept as the image's own colour.
        n.slot->images.clear();
        if (engine::Button* b = n.slot->propBtn.get())
            for (engine::Image* image : b->sceneObject()->GetComponentsInChildren<engine::Image>(true))
                n.slot->images.emplace_back(image, image->color());
    }
}

// ---- set-up ------------------------------------------------------------------------------------

void PVPUICtr::pvpInit(int prop1Id, int prop2Id, int prop3Id, int prop4Id) {
    // Sets up a duel and is called again for the next one on the same screen. The order matters:
    // widgets are bound before the slots are filled, old pulses end before PropInit resets their
    // flags, and RefreshData comes after both because it draws the slots.
    auto config = CSVGame_config::GetGame_config(1);
    if (config) pvpPropCharginglimit = static_cast<float>(config->pvpPropCharginglimit());
    const auto level = CSVPvp_level::GetPvp_level(PVPSystem::Instance().levelExcelId);
    pvp_LTargetLevelCount = pvp_RTargetLevelCount = level ? level->model_num() : 100;
    // The match lasts 900 seconds when there is no config row. DoUpdate replaces the remaining
    // time with the controller's clock as soon as a match is running.
    curTimeRemaining = totalGameTime = config ? static_cast<float>(config->pvpMode_gameTime()) : 900;
    if (!slotsWired) BindWidgets();
    if (engine::Transform* line = transform()->Find("piaoziRoot/piaoziObj")) piaoziStartPos = line->localPosition();
    // A routine left from the last duel would go on scaling the button, and its handle would be
    // lost when the gauge fills again.
    StopPulse(pvpLChargingData);
    StopPulse(pvpRChargingData);
    for (auto [slot, id] : {std::pair{&pvpLChargingData, prop1Id}, std::pair{&pvpLRegularData, prop2Id},
                            std::pair{&pvpRRegularData, prop3Id}, std::pair{&pvpRChargingData, prop4Id}}) {
        // PropInit reads the id from the slot, so it has to be stored first.
        slot->propID = id;
        slot->PropInit();
    }
    // Click handlers are added once for the life of the screen. If a second duel added them again,
    // one tap would run twice, and two toggles in a row would leave the charging direction
    // unchanged.
    if (!slotsWired) {
        slotsWired = true;
        engine::Ref<PVPUICtr> self = this;
        auto wire = [self](PVPPropDataObj& slot, void (PVPUICtr::*click)()) {
            if (engine::Button* b = slot.propBtn.get())
                b->onClick.Add([self, click] {
                    if (PVPUICtr* c = self.get()) (c->*click)();
                });
        };
        wire(pvpLChargingData, &PVPUICtr::OnPvpLeftChargingBtnClick);
        wire(pvpRChargingData, &PVPUICtr::OnPvpRightChargingBtnClick);
        wire(pvpLRegularData, &PVPUICtr::OnPvpProp1Click);
        wire(pvpRRegularData, &PVPUICtr::OnPvpProp2Click);
    }
    // The curve anchors' places, where every handle starts from.
    if (engine::Transform* a = transform()->Find("vfxRoot/leftBeizerPoint")) pvpLeftChargingBtn_startPos = a->position();
    if (engine::Transform* a = transform()->Find("vfxRoot/RightBeizerPoint")) pvpRightChargingBtn_startPos = a->position();
    PVPPlayerInfoInit();
    if (UIMatchGame* hud = UIMatchGame::Instance()) {
        // The HUD's frozen and glow buttons are hidden for a duel.
        for (auto* b : {hud->frozenPropBtn.get(), hud->glowPropBtn.get()})
            if (b) b->sceneObject()->SetActive(false);
    }
    if (engine::Transform* t = transform()->Find("PVPBtnRoot")) t->sceneObject()->SetActive(true);
    if (engine::Transform* t = transform()->Find("PVPUpUIRoot")) t->sceneObject()->SetActive(true);
    RefreshData();
    // The two charging props are taken for the duel: only an owned one (a gift tile's is not).
    // Both go in one grant: two grants at once would share the item manager's reads.
    std::vector<PVPPropDataObj*> take;
    // Remembers which items this duel really took, so it is emptied before the slots are checked.
    takenItems.clear();
    for (PVPPropDataObj* slot : {&pvpLChargingData, &pvpRChargingData}) {
        // A slot counts as owned unless the entry screen has a tile for its prop that is a gift or
        // has none left. Without that screen or without a matching tile it stays owned.
        bool owned = true;
        if (UIMatchPVPPlay* entry = UIMatchPVPPlay::Instance())
            for (const auto& tile : entry->pvpPropList)
                if (tile && tile->curPropID == slot->propID) owned = tile->propCount > 0 && !tile->isZengsong;
        if (owned && slot->itemID > 0) {
            take.push_back(slot);
            takenItems.push_back(slot->itemID);
        }
    }
    if (take.size() == 1) {
        take[0]->DeductUseCount();
    } else if (!take.empty()) {
        ItemManager& items = ItemManager::Instance();
        items.testRewardDic.Clear();
        for (const PVPPropDataObj* slot : take) items.testRewardDic.Set(slot->itemID, -1);
        items.ShowRewardAndGet(items.testRewardDic, false, nullptr, nullptr);
    }
}

// Puts the counters, bars and charging direction back to the start of a duel. The gauges are drawn
// at 0 here because PropInit has already emptied their charge. `isInit` is set last, so DoUpdate
// cannot work on half-reset values.
void PVPUICtr::RefreshData() {
    CountCurTime = 0;
    targetCountTime = 1;
    player1Count.clear();
    netPlayer_levelScore = 0;
    player1Fill = player2Fill = 0;
    isOpenLeftCharging = isOpenRightCharging = false;
    chargingWays = 0;
    pvpLChargingData.isPressedUp = pvpRChargingData.isPressedUp = false;
    modifyPvpChargingBtnPos();
    pvpLRegularData.greyed = pvpRRegularData.greyed = false;
    for (PVPPropDataObj* s : {&pvpLChargingData, &pvpLRegularData, &pvpRRegularData, &pvpRChargingData}) DrawSlot(*s);
    SetFillNow(pvpLChargingData);
    SetFillNow(pvpRChargingData);
    player1Color = player2Color = kPace[0];
    upLianjiShown = false;
    player2Offline = false;
    DrawBars();
    isInit = true;
}

// ---- pace and bars ------------------------------------------------------------------------------

void PVPUICtr::DoUpdate() {
    // Runs each frame and closes a second whenever the counted time passes `targetCountTime`.
    // Clears are stored under the second in progress, and the pace is the sum of the latest of
    // these buckets.
    if (!isInit) return;
    // Unscaled time keeps the pace in real seconds even if the game's time scale changes.
    CountCurTime += engine::Time::unscaledDeltaTime();
    if (CountCurTime > static_cast<float>(targetCountTime)) {
        const int k = targetCountTime;
        int sum = 0;
        // At second 3 the buckets 0 to 3 are summed, at second 12 the buckets 2 to 12. A second
        // without a clear adds 0.
        for (int i = std::max(0, k - 10); i <= k; ++i) sum += player1Count[i];
        playerEliminationNumIn10s = sum;
        modifySliderColor(0, sum);
        // Jumps to the second now in progress instead of adding one. If a slow frame moves the
        // time from 3.9 to 6.2, second 4 is closed and 7 comes next, so there is no run of
        // catch-up sums.
        targetCountTime = static_cast<int>(std::floor(CountCurTime)) + 1;
    }
    if (MatchGameController* g = MatchGameController::Instance()) {
        curTimeRemaining = static_cast<float>(g->currentTime);
        DisplayGameTime();
    }
}

void PVPUICtr::DisplayGameTime() {
    if (engine::Text* t = remainingTime_.get())
        t->SetText(UIMatchPlay::GetTimeNoChineseByMinutes(std::max(0.0f, curTimeRemaining)));
}

// Colours one side's bar by its pace; a value other than 0 in `isNetPlayer` means the opponent.
// The opponent's fill is refreshed here as well, while the player's own fill changes in
// CurTimeAddCount and refreshPrrogress. An offline side is drawn grey, yet the returned colour is
// still that of the pace.
Color PVPUICtr::modifySliderColor(int isNetPlayer, int totalCount) {
    const Color c = CheckColor(totalCount);
    if (isNetPlayer) {
        player2Fill = pvp_RTargetLevelCount > 0 ? static_cast<float>(netPlayer_levelScore) / pvp_RTargetLevelCount : 0;
        player2Color = player2Offline ? huise : c;
    } else {
        player1Color = player1Offline ? huise : c;
    }
    DrawBars();
    return c;
}

// Changes how many pairs a side has to clear and recomputes its share. With 30 cleared of 100,
// adding 20 to the target moves the bar back from 0.3 to 30 / 120 = 0.25.
void PVPUICtr::refreshPrrogress(int addNum, int isPlayer1) {
    if (isPlayer1) {
        pvp_LTargetLevelCount += addNum;
        const int score = MatchGameController::Instance() ? MatchGameController::Instance()->levelScore : 0;
        player1Fill = pvp_LTargetLevelCount > 0 ? static_cast<float>(score) / pvp_LTargetLevelCount : 0;
    } else {
        pvp_RTargetLevelCount += addNum;
        player2Fill = pvp_RTargetLevelCount > 0 ? static_cast<float>(netPlayer_levelScore) / pvp_RTargetLevelCount : 0;
    }
    DrawBars();
}

void PVPUICtr::SetOffline(bool offline) {
    player2Offline = offline;
    UIMatchGame* hud = UIMatchGame::Instance();
    if (engine::SceneObject* wifi = hud ? hud->player2wifi.get() : nullptr) {
        if (offline) {
            if (auto* rt = wifi->GetComponent<engine::RectTransform>()) {
                // The offline marker is as wide as the opponent's progress on a length of 270: 50
                // of 100 cleared gives 135. A target of 0 gives no width rather than a division by
                // zero.
                const float w = pvp_RTargetLevelCount > 0
                                    ? static_cast<float>(netPlayer_levelScore) / pvp_RTargetLevelCount * 270
                                    : 0;
                rt->SetSizeDelta({w, 22});
            }
        }
        wifi->SetActive(offline);
    }
    // Coming back online does not restore the colour here; the bar stays grey until
    // modifySliderColor next runs for the opponent.
    if (offline) player2Color = huise;
    DrawBars();
}

// Draws the kept fill and colour of both sides. Callers change those fields first and then call
// this, which also works while a bar is not bound.
void PVPUICtr::DrawBars() {
    if (engine::Image* b = player1Bar_.get()) {
        b->SetFillAmount(player1Fill);
        b->SetColor(player1Color);
    }
    if (engine::Image* b = player2Bar_.get()) {
        b->SetFillAmount(player2Fill);
        b->SetColor(player2Color);
    }
}

void PVPUICtr::CurTimeAddCount(int combo) {
    const int k = targetCountTime;
    // Longer combos charge more: combo 1 gives 1, combo 4 gives 2.5, and from combo 11 on it stays
    // at 6.
    const float amount = std::clamp(0.5f * static_cast<float>(combo) + 0.5f, 0.0f, 6.0f);
    const int score = MatchGameController::Instance() ? MatchGameController::Instance()->levelScore : 0;
    player1Fill = pvp_LTargetLevelCount > 0 ? static_cast<float>(score) / pvp_LTargetLevelCount : 0;
    DrawBars();
    SetPlayerChargingValue(chargingWays, amount);
    // Counts the clear for the second in progress; DoUpdate adds it to the pace when that second
    // closes.
    ++player1Count[k];
}

void PVPUICtr::PVPUpLianji(int lianjiNum) {
    upLianjiShown = true;
    upLianjiText = engine::Format("x{0}", lianjiNum);
    if (engine::Text* t = upLianji_.get()) {
        t->sceneObject()->SetActive(true);
        t->SetText(upLianjiText);
    }
}

// ---- charging ----------------------------------------------------------------------------------

void PVPUICtr::SetPlayerChargingValue(int ways, float value) {
    // Chooses where a charge goes. With one side selected it goes there, unless that gauge is full
    // and the other is not, in which case the other takes it. If both are full it still flies to
    // the selected side, and AddCharging drops it on landing.
    const bool lFull = IsFull(pvpLChargingData), rFull = IsFull(pvpRChargingData);
    if (ways == 1) {
        if (!lFull || rFull) LeftChargingDoing(value);
        else RightChargingDoing(value);
    } else if (ways == 2) {
        if (!rFull || lFull) RightChargingDoing(value);
        else LeftChargingDoing(value);
    } else {
        // With no side selected each gauge gets half, and a half sent to a full gauge is not
        // passed on to the other.
        HalfChargingDoing(value);
    }
}

void PVPUICtr::LeftChargingDoing(float value) { ChargeFlight(true, value, true); }

void PVPUICtr::RightChargingDoing(float value) { ChargeFlight(false, value, true); }

void PVPUICtr::HalfChargingDoing(float value) {
    ChargeFlight(true, value * 0.5f, false);
    ChargeFlight(false, value * 0.5f, false);
}

// Sends the charge to a gauge as a flying effect. The value is added by the first flight's
// callback, so the gauge grows on landing; the decorating second flight has no callback, otherwise
// one clear would charge twice.
void PVPUICtr::ChargeFlight(bool left, float value, bool decorated) {
    engine::Ref<PVPUICtr> self = this;
    const Vector3 to = ChargingButtonPosition(left);
    VFXMove(to, rangeCharingMiddlePos(left, true), chargingVFXMoveTime, left, [self, left, value] {
        if (PVPUICtr* c = self.get()) c->AddCharging(left ? c->pvpLChargingData : c->pvpRChargingData, value);
    });
    if (decorated) VFXMove(to, rangeCharingMiddlePos(left, false), chargingVFXMoveTime, left, nullptr);
}

Vector3 PVPUICtr::ChargingButtonPosition(bool left) const {
    const PVPPropDataObj& slot = left ? pvpLChargingData : pvpRChargingData;
    return slot.propBtn ? slot.propBtn->transform()->position() : Vector3{};
}

// Gives the middle point that bends a flight's curve: raised by a random height for the flight
// that carries the charge, shifted by a fixed offset for the decorating one. Without an anchor it
// returns the button's own place, which makes the path straight.
Vector3 PVPUICtr::rangeCharingMiddlePos(bool isLeft, bool isAdd) {
    engine::Transform* anchor = transform()->Find(isLeft ? "vfxRoot/leftBeizerPoint" : "vfxRoot/RightBeizerPoint");
    if (!anchor) return ChargingButtonPosition(isLeft);
    // The anchor itself is moved below, so it goes back to its start first; otherwise the offsets
    // of successive flights would add up.
    anchor->SetPosition(isLeft ? pvpLeftChargingBtn_startPos : pvpRightChargingBtn_startPos);
    Vector3 local = anchor->localPosition();
    if (isAdd) {
        local.y += engine::Random::Range(0.0f, addOffect);
    } else {
        const Vector3 offset = isLeft ? _newMiddlePos : _newMiddlePos2;
        local.x += offset.x;
        local.y += offset.y;
    }
    anchor->SetLocalPosition(local);
    return anchor->position();
}

// Computes the door's place on the canvas once and keeps it. A zero vector means not known yet, so
// the lookup is repeated until controller, door and HUD are all there.
Vector3 PVPUICtr::GetStartPos() {
    if (TargetStartPos == Vector3{}) {
        MatchGameController* g = MatchGameController::Instance();
        UIMatchGame* hud = UIMatchGame::Instance();
        if (g && g->doorPos && hud) TargetStartPos = hud->WorldPointToUILocalPoint(g->doorPos->position());
    }
    return TargetStartPos;
}

// Flies one effect along a curve from the door to `to` and runs the callback at the end. Effects
// are reused: `isDisplay` true marks an entry that is free, and a new copy is made only when none
// is.
void PVPUICtr::VFXMove(Vector3 to, Vector3 _middle, float _time, bool isLeft, std::function<void()> _callBack) {
    engine::Transform* root = transform()->Find("vfxRoot");
    engine::Transform* look = transform()->Find("vfxRoot/chargingTuiweiVfx");
    // The door's point is in the front canvas's own space; the effect goes there in the world.
    UIRoot* uiRoot = UIManager::Instance() ? UIManager::Instance()->Root() : nullptr;
    engine::Canvas* top = uiRoot ? uiRoot->canvas_main_front.get() : nullptr;
    const Vector3 doorLocal = GetStartPos();
    PvpChargingVfxObj* entry = nullptr;
    for (auto& e : chargingVFXList)
        if (e.Obj && e.isDisplay) {
            entry = &e;
            break;
        }
    if (!entry && root && look) {
        if (engine::SceneObject* made = engine::Instantiate(look->sceneObject(), root)) {
            made->SetName("chargingTuiweiVfx");
            made->transform()->SetLocalScale(Vector3::one());
            chargingVFXList.push_back({engine::Ref<engine::SceneObject>(made), true, Vector3{}, "chargingTuiweiVfx"});
            entry = &chargingVFXList.back();
        }
    }
    if (!entry) {
        // Nothing to fly: the charge lands after the flight's time all the same.
        StartRoutine(After(_time, std::move(_callBack)));
        return;
    }
    engine::SceneObject* vfx = entry->Obj.get();
    engine::Transform* t = vfx->transform();
    // A tween still attached to a reused effect would pull it away from the new path.
    tw::Tweens::Kill(t);
    if (top) t->SetPosition(top->transform()->TransformPoint(doorLocal));
    // Read after the effect was placed at the door, so the completion step sends it back to the
    // start of its flight.
    entry->startPos = t->localPosition();
    vfx->SetActive(true);
    entry->isDisplay = false;
    const Vector3 begin = t->position();
    std::vector<Vector3> points = CalculateBezierPoints(begin, _middle, to);
    (isLeft ? leftBeizerPpintList : RightBeizerPpintList) = points;
    // The curve lies in the plane of the canvas.
    for (Vector3& p : points) p.z = begin.z;
    engine::Ref<engine::SceneObject> ref(vfx);
    engine::Ref<PVPUICtr> self = this;
    const Vector3 home = entry->startPos;
    // The entry becomes free one second after the flight's time, leaving room for the completion
    // step to hide the effect before it is used again. It is looked up by its object because the
    // list may have grown in the meantime.
    StartRoutine(After(_time + 1, [self, ref] {
        if (PVPUICtr* c = self.get())
            for (auto& e : c->chargingVFXList)
                if (e.Obj == ref) e.isDisplay = true;
    }));
    tw::Path(t, std::move(points), _time)->SetEase(tw::Ease::InOutQuint)->OnComplete([ref, home, _callBack] {
        if (engine::SceneObject* o = ref.get()) {
            o->SetActive(false);
            o->transform()->SetLocalPosition(home);
        }
        // Runs even when the effect object is gone, so a charge does not depend on its picture.
        if (_callBack) _callBack();
    });
}

// Adds landed charge to a gauge. Anything beyond the limit is lost: with a limit of 10, a gauge at
// 9 that receives 2.5 stands at 10 and is full. A charge that lands on a full gauge is ignored,
// which covers flights that were under way when it filled.
void PVPUICtr::AddCharging(PVPPropDataObj& slot, float value) {
    if (IsFull(slot)) return;
    slot.curChargingNum += value;
    if (slot.curChargingNum >= pvpPropCharginglimit) {
        slot.curChargingNum = pvpPropCharginglimit;
        slot.isFull = true;
        slot.PlayChagingTotalVfx(true);
        StopPulse(slot);
        slot.pulsing = true;
        slot.pulseRoutine = StartRoutine(Pulse(&slot));
        if (isNeedForceUseProp) {
            // The first duel's guide: the table waits until the lit gauge is tapped.
            isNeedForceUseProp = false;
            if (MatchGameController* g = MatchGameController::Instance()) g->HoldTouch("pvp-guide");
            // ChargingClick lets the table go only when the gauge noted here is tapped, so the
            // side must be recorded together with the hold.
            guideSlotLeft = &slot == &pvpLChargingData;
            guideWaiting = true;
            CheckForceUseProp(slot.propBtn.get());
        }
    } else {
        slot.PlayChargingOneVfx(CheckChargingLevel(slot.curChargingNum, pvpPropCharginglimit));
    }
    DrawSlot(slot);
    MoveFill(slot);
}

float PVPUICtr::ChargeFill(const PVPPropDataObj& slot) const {
    return pvpPropCharginglimit > 0 ? slot.curChargingNum / pvpPropCharginglimit : 0;
}

// Meant for the two charging slots only, as every slot other than the left one is given the right
// gauge's tween.
std::shared_ptr<engine::tween::Tween>& PVPUICtr::FillTween(const PVPPropDataObj& slot) {
    return &slot == &pvpLChargingData ? leftChargingBtnTweener : rightChargingBtnTweener;
}

void PVPUICtr::SetFillNow(PVPPropDataObj& slot) {
    std::shared_ptr<engine::tween::Tween>& move = FillTween(slot);
    // A move still running would overwrite the value set below on its next step.
    if (move) move->Kill();
    move = nullptr;
    if (engine::Image* fill = slot.chargingProgress.get()) fill->SetFillAmount(ChargeFill(slot));
}

// Glides the gauge to its present charge. Charges can land faster than the move takes, so an
// earlier move is ended and the new one starts from wherever the bar stands.
void PVPUICtr::MoveFill(PVPPropDataObj& slot) {
    std::shared_ptr<engine::tween::Tween>& move = FillTween(slot);
    if (move) move->Kill();
    move = nullptr;
    engine::Image* fill = slot.chargingProgress.get();
    if (!fill) return;
    // The move ends on the charge the gauge has then, exactly.
    PVPPropDataObj* target = &slot;
    move = life_.Track(engine::tween::FillAmount(fill, ChargeFill(slot), tweenerMoveTime));
    if (move)
        move->OnComplete(life_.Guard([this, target] {
            if (engine::Image* image = target->chargingProgress.get()) image->SetFillAmount(ChargeFill(*target));
        }));
}

// A full gauge's slot breathes until its prop is used.
engine::Routine PVPUICtr::Pulse(PVPPropDataObj* slot) {
    // The scale swings between 1 and 1.08 every 0.8 seconds: at t = 0 the cosine is 1 and the
    // scale 1, at t = 0.4 it is -1 and the scale 1 + 0.04 * 2 = 1.08. The loop has no end of its
    // own, so the routine's handle must be kept for StopPulse.
    constexpr float kPeriod = 0.8f, kDepth = 0.08f;
    float t = 0;
    for (;;) {
        if (engine::Button* b = slot->propBtn.get()) {
            const float s = 1 + kDepth * 0.5f * (1 - std::cos(t / kPeriod * 6.2831853f));
            b->transform()->SetLocalScale({s, s, 1});
        }
        co_await engine::NextFrame{};
        t += engine::Time::deltaTime();
    }
}

void PVPUICtr::StopPulse(PVPPropDataObj& slot) {
    if (slot.pulseRoutine) StopRoutine(slot.pulseRoutine);
    slot.pulseRoutine = {};
    slot.pulsing = false;
    // The routine may stop in mid-breath, so the button is put back to its normal size.
    if (engine::Button* b = slot.propBtn.get()) b->transform()->SetLocalScale({1, 1, 1});
}

// Gives the highest stage PlayChargingOneVfx should light, 0 to 2. The charge itself is compared
// with the steps, not its share of the limit.
int PVPUICtr::CheckChargingLevel(float cur, float) const {
    if (cur < chargingLevel1) return 0;
    if (cur < chargingLevel2) return 1;
    return 2;
}

void PVPUICtr::CheckChargingWays() {
    chargingWays = isOpenLeftCharging && !isOpenRightCharging ? 1 : (isOpenRightCharging && !isOpenLeftCharging ? 2 : 0);
}

// Opens or closes one side as the charging target, and at most one side is open. With the right
// side open, a tap on the left closes the right and sets way 1; a second tap on the left gives way
// 0, where the charge is split.
void PVPUICtr::Toggle(bool left) {
    bool& mine = left ? isOpenLeftCharging : isOpenRightCharging;
    bool& other = left ? isOpenRightCharging : isOpenLeftCharging;
    mine = !mine;
    if (other) {
        other = false;
        (left ? pvpRChargingData : pvpLChargingData).isPressedUp = false;
    }
    (left ? pvpLChargingData : pvpRChargingData).isPressedUp = mine;
    chargingWays = mine ? (left ? 1 : 2) : 0;
    modifyPvpChargingBtnPos();
}

void PVPUICtr::modifyPvpChargingBtnPos() {
    for (PVPPropDataObj* s : {&pvpLChargingData, &pvpRChargingData})
        if (engine::RectTransform* rt = s->propBtnRectTrans.get()) {
            auto p = rt->anchoredPosition();
            // The selected button stands 25 higher; its horizontal place is kept.
            rt->SetAnchoredPosition({p.x, s->isPressedUp ? 25.0f : 0.0f});
        }
}

void PVPUICtr::CheckForceUseProp(engine::Button* btn) {
    UIManager* ui = UIManager::Instance();
    if (!ui || !btn) return;
    // The guide opens later, and the button may be gone by then, so the callbacks test this Ref.
    engine::Ref<engine::Button> target(btn);
    ui->OpenUIAsync<UIMatchGuide>([target](UIMatchGuide* guide) {
        engine::Button* b = target.get();
        if (!guide || !b) return;
        const Vector3 at = b->transform()->position();
        auto* rect = engine::RectTransform::Of(b->transform());
        guide->UseLightMash(
            at, rect ? rect->rect().size() : engine::Vector2{100, 100}, true,
            [target] {
                // As a tap on the gauge: its prop is used and the table is free again.
                if (engine::Button* pressed = target.get()) pressed->onClick.Invoke();
            },
            [at] {
                if (auto* open = UIMatchGuide::Instance())
                    open->UseGuideHand(UIMatchGuide::TipsPosType::FromUI, at, Vector3::zero(), true);
            },
            Vector3::zero());
    });
}

void PVPUICtr::ChargingClick(PVPPropDataObj& slot, bool left) {
    // Played before the checks, so a tap that is refused is heard too.
    if (AudioCtr* audio = AudioCtr::Instance()) audio->playerTargetSoundEffect(25);
    if (MatchOver()) {
        Log::Info("游戏结束，禁止用道具");
        return;
    }
    // A tap has two meanings: on a full gauge it uses the prop, otherwise it switches the charging
    // direction. The gauge is emptied before the prop runs, so another tap cannot use the same
    // charge again.
    if (IsFull(slot)) {
        slot.curChargingNum = 0;
        slot.isFull = false;
        slot.PlayChagingTotalVfx(false);
        if (slot.chargingOneVFx) slot.chargingOneVFx->SetActive(false);
        StopPulse(slot);
        // Only the gauge the guide pointed at frees the table, under the same key that AddCharging
        // used for the hold.
        if (guideWaiting && guideSlotLeft == left) {
            guideWaiting = false;
            if (MatchGameController* g = MatchGameController::Instance()) g->ReleaseTouch("pvp-guide");
        }
        DrawSlot(slot);
        SetFillNow(slot);
        OnGetPropBtnClick(slot.propID, nullptr);
        if (slot.classifyType == 1 && slot.propBtn) PropFlyVFXMove(GetPropFlyObj(slot.propBtn->transform()->position()), slot);
        return;
    }
    Toggle(left);
}

void PVPUICtr::OnPvpLeftChargingBtnClick() { ChargingClick(pvpLChargingData, true); }
void PVPUICtr::OnPvpRightChargingBtnClick() { ChargingClick(pvpRChargingData, false); }
void PVPUICtr::OnPvpProp1Click() { RegularClick(pvpLRegularData); }
void PVPUICtr::OnPvpProp2Click() { RegularClick(pvpRRegularData); }

void PVPUICtr::RegularClick(PVPPropDataObj& slot) {
    if (MatchOver()) {
        Log::Info("游戏结束，禁止用道具");
        return;
    }
    // The single use of the duel is spent at the tap, before the prop runs, so quick taps cannot
    // use it twice.
    if (slot.propUseCount <= 0) return;
    slot.propUseCount = std::max(0, slot.propUseCount - 1);
    DrawSlot(slot);
    RunRemainingTime(slot);
    OnGetPropBtnClick(slot.propID, nullptr);
    if (!slot.propBtn) return;
    const Vector3 from = slot.propBtn->transform()->position();
    // The flying effect depends on slot and class: class 1 flies from the left slot, class 2 from
    // the right. Other combinations still use the prop, just without a flight.
    if (&slot == &pvpLRegularData && slot.classifyType == 1) PropFlyVFXMoveLeft(GetPropFlyObj(from), slot);
    if (&slot == &pvpRRegularData && slot.classifyType == 2) PropFlyVFXMoveRight(GetPropFlyObj(from), slot);
}

// Shows how long a used prop still works. The slot turns grey when the bar has run out, not at the
// tap.
void PVPUICtr::RunRemainingTime(PVPPropDataObj& slot) {
    engine::Image* bar = slot.useProgress.get();
    if (!bar) {
        Log::Info("目标道具进度条为空");
        return;
    }
    engine::Transform* holder = bar->transform()->parent();
    if (holder) holder->sceneObject()->SetActive(true);
    if (slot.progressTween) slot.progressTween->Kill();
    bar->SetFillAmount(1);
    // An effect time of 0 is raised to 0.01 seconds, so the bar still runs to its end and the
    // completion step greys the slot.
    slot.progressTween = life_.Track(tw::FillAmount(bar, 0, std::max(0.01f, slot.effectiveTime)));
    if (!slot.progressTween) return;
    // The bar tells the time left, so it runs down evenly.
    slot.progressTween->SetEase(tw::Ease::Linear);
    PVPPropDataObj* target = &slot;
    slot.progressTween->OnComplete(life_.Guard([this, target] {
        target->progressTween = nullptr;
        if (engine::Image* image = target->useProgress.get())
            if (engine::Transform* h = image->transform()->parent()) h->sceneObject()->SetActive(false);
        target->greyed = true;
        DrawSlot(*target);
    }));
}

void PVPUICtr::DrawSlot(PVPPropDataObj& slot) {
    if (engine::Text* t = slot.usePropCount_Text.get()) t->SetText(std::to_string(slot.propUseCount));
    // Used up: every image of the slot, shown or hidden, grey; otherwise their own colours.
    for (auto& [image, own] : slot.images)
        if (engine::Image* i = image.get()) i->SetColor(slot.greyed ? huise : own);
}

#ifdef PAIRTABLE_DEVTOOLS
// Fills both gauges at once by adding a whole limit to each, without any flight. It exists only in
// builds with PAIRTABLE_DEVTOOLS.
void PVPUICtr::GMAddCharging() {
    if (!isInit) return;
    AddCharging(pvpLChargingData, pvpPropCharginglimit);
    AddCharging(pvpRChargingData, pvpPropCharginglimit);
}
#endif

// ---- using a prop -------------------------------------------------------------------------------

void PVPUICtr::OnGetPropBtnClick(int type, std::function<void()> isSuccessCallBack) {
    // Passes the prop on to the match controller, and does nothing without one. Props 1001 to 1004
    // and 1011 report back through `shown`, which displays success or failure and hands on
    // `isSuccessCallBack`; for the other ids that callback is not used.
    MatchGameController* g = MatchGameController::Instance();
    if (!g) return;
    engine::Ref<PVPUICtr> self = this;
    auto shown = [self, type, isSuccessCallBack](bool ok) {
        if (PVPUICtr* c = self.get()) c->displayPiaoziInfo(type, ok ? 1 : 0, isSuccessCallBack, false);
    };
    switch (type) {
        case 1001: g->IceboundPropClick(shown); break;
        case 1002: g->MetamorphosisPropClick(shown); break;
        case 1003: g->NightFallsPropClick(shown); break;
        case 1004: g->AnUnexpectedGladnessPropClick(shown); break;
        case 1005: g->BoosterInvalidClick([](bool) {}); break;
        case 1006: g->HenshinPropClick(); break;
        case 1007: g->JumpPropClick(); break;
        case 1008: g->AutoFlyInPropClick(); break;
        case 1009: g->GlowPropClick(); break;
        case 1010: g->ImmuneInterferenceClick(); break;
        case 1011: g->HoodwinkTheTruthPropClick(shown); break;
        default: break;
    }
}

// Both parameters are taken by value, so the coroutine owns the action through the wait and the
// caller's copy may be gone.
engine::Routine PVPUICtr::After(float seconds, std::function<void()> action) {
    co_await engine::WaitForSeconds{seconds};
    if (action) action();
}

// Samples the quadratic curve from `b` over the handle `h` to `e`. Distances use x and y only, and
// the samples carry z = 0; VFXMove then gives the whole path the depth of its start.
std::vector<Vector3> PVPUICtr::CalculateBezierPoints(Vector3 b, Vector3 h, Vector3 e) {
    auto dist2d = [](Vector3 p, Vector3 q) {
        const double dx = double(p.x) - q.x, dy = double(p.y) - q.y;
        return std::sqrt(dx * dx + dy * dy);
    };
    const double L = dist2d(b, h) + dist2d(h, e);
    // Longer flights get more samples, with a lower bound of 7 steps. A length of 400 gives 10
    // steps and 11 points, a length of 100 gives 7 steps and 8 points.
    const double n = std::max(L / 40.0, 7.0);
    std::vector<Vector3> out;
    double t = 0;
    for (int k = 0; k < n; ++k) {
        const double u = 1 - t;
        out.push_back(Vector3{static_cast<float>(u * u * b.x + 2 * t * u * h.x + t * t * e.x),
                              static_cast<float>(u * u * b.y + 2 * t * u * h.y + t * t * e.y), 0});
        t += 1 / n;
    }
    // The loop stops short of t = 1, so the end is added exactly and the effect arrives on the
    // button rather than just before it.
    out.push_back(e);
    return out;
}
