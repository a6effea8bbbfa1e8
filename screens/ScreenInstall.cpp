// The client's screens by name, and the links that open them.
#include "match/MatchPopups.h"
#include "match/MatchServices.h"
#include "match/UIMatchGame.h"
#include "pvp/UIMatchGetPVPProp.h"
#include "pvp/UIMatchPVPMarry.h"
#include "pvp/UIMatchPVPPlay.h"
#include "screens/ScreenOpeners.h"
#include "screens/UIMatchHellModePlay.h"
#include "screens/UIMatchMain.h"
#include "screens/UIMatchMoreMode.h"
#include "screens/UIMatchPlay.h"
#include "screens/UIMatchPopups.h"
#include "screens/UIMatchResults.h"
#include "screens/UIMatchShare.h"
#include "screens/UIMatchPersonalData.h"
#include "screens/UIMatchSetting.h"
#include "screens/UIMatchShop.h"
#include "screens/UIMatchSkin.h"
#include "screens/UIMatchSkinGift.h"
#include "screens/UIMatchSkinInfo.h"
#include "sdk/AdScreens.h"
#include "player/ItemManager.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "player/SaveGameController.h"
#include "pvp/UIMatchPVPSegmentReward.h"
#include "pvp/UIMatchRankingScreens.h"
#include "pvp/UIMatchTopicScreens.h"
#include "sdk/SDKLinks.h"
#include "ui/UIManager.h"

namespace ScreenOpeners {

// Registering stores a name, an id and a callable; no screen is created until Open runs its
// opener. The hooks below likewise look up their screens and managers when they are called, so
// they can be set before any screen exists. The order of the registrations has no effect, as the
// table is keyed by name.
void Install() {
    // The string is the key that Open looks up, and the id is what NameOf searches for to get back
    // to that string. The name, the id and the template argument have to mean the same screen: the
    // compiler accepts a mismatch, and the wrong screen would then open.
    Register("UIMatchMain", EUIType::UIMatchMain, OpenerOf<UIMatchMain>());
    Register("UIMatchPlay", EUIType::UIMatchPlay, OpenerOf<UIMatchPlay>());
    Register("UIMatchMoreMode", EUIType::UIMatchMoreMode, OpenerOf<UIMatchMoreMode>());
    Register("UIMatchHellModePlay", EUIType::UIMatchHellModePlay, OpenerOf<UIMatchHellModePlay>());
    Register("UIMatchVictory", EUIType::UIMatchVictory, OpenerOf<UIMatchVictory>());
    Register("UIMatchFailure", EUIType::UIMatchFailure, OpenerOf<UIMatchFailure>());
    Register("UIMatchSelectSkin", EUIType::UIMatchSelectSkin, OpenerOf<UIMatchSelectSkin>());
    Register("UIMatchGetSkin", EUIType::UIMatchGetSkin, OpenerOf<UIMatchGetSkin>());
    Register("UIMatchGetItem", EUIType::UIMatchGetItem, OpenerOf<UIMatchGetItem>());
    Register("UIMatchGetGift", EUIType::UIMatchGetGift, OpenerOf<UIMatchGetGift>());
    Register("UIMatchAppraise", EUIType::UIMatchAppraise, OpenerOf<UIMatchAppraise>());
    Register("UIMatchPlayADV", EUIType::UIMatchPlayADV, OpenerOf<UIMatchPlayADV>());
    Register("UIMatchShare", EUIType::UIMatchShare, OpenerOf<UIMatchShare>());
    // The duel's screens before the fight.
    Register("UIMatchPVPPlay", EUIType::UIMatchPVPPlay, OpenerOf<UIMatchPVPPlay>());
    Register("UIMatchPVPMarry", EUIType::UIMatchPVPMarry, OpenerOf<UIMatchPVPMarry>());
    Register("UIMatchGetPVPProp", EUIType::UIMatchGetPVPProp, OpenerOf<UIMatchGetPVPProp>());
    Register("UIMatchPersonalData", EUIType::UIMatchPersonalData, OpenerOf<UIMatchPersonalData>());
    Register("UIMatchShop", EUIType::UIMatchShop, OpenerOf<UIMatchShop>());
    // The skin collection, a skin's detail and its recipe.
    Register("UIMatchSkin", EUIType::UIMatchSkin, OpenerOf<UIMatchSkin>());
    Register("UIMatchSkinInfo", EUIType::UIMatchSkinInfo, OpenerOf<UIMatchSkinInfo>());
    Register("UIMatchCookBook", EUIType::UIMatchCookBook, OpenerOf<UIMatchCookBook>());
    Register("UIMatchSetting", EUIType::UIMatchSetting, OpenerOf<UIMatchSetting>());
    Register("UIMatchModifyRegion", EUIType::UIMatchModifyRegion, OpenerOf<UIMatchModifyRegion>());
    // The rankings and the daily topic contest.
    Register("UIMatchRanking", EUIType::UIMatchRanking, OpenerOf<UIMatchRanking>());
    Register("UIMatchUnlimitedTimeRanking", EUIType::UIMatchUnlimitedTimeRanking, OpenerOf<UIMatchUnlimitedTimeRanking>());
    Register("UIMatchSelectCamp", EUIType::UIMatchSelectCamp, OpenerOf<UIMatchSelectCamp>());
    Register("UIMatchTodayTopicMain", EUIType::UIMatchTodayTopicMain, OpenerOf<UIMatchTodayTopicMain>());
    Register("UIMatchTeamAllocation", EUIType::UIMatchTeamAllocation, OpenerOf<UIMatchTeamAllocation>());
    Register("UIMatchPVPSegmentReward", EUIType::UIMatchPVPSegmentReward, OpenerOf<UIMatchPVPSegmentReward>());
    Register("UIMatchAscendingSegment", EUIType::UIMatchAscendingSegment, OpenerOf<UIMatchAscendingSegment>());
    // The match's own popups.
    Register("UIMatchGame", EUIType::UIMatchGame, OpenerOf<UIMatchGame>());
    Register("UIMatchPause", EUIType::UIMatchPause, OpenerOf<UIMatchPause>());
    Register("UIMatchResurrection", EUIType::UIMatchResurrection, OpenerOf<UIMatchResurrection>());
    Register("UIMatchResurrectionTip", EUIType::UIMatchResurrectionTip, OpenerOf<UIMatchResurrectionTip>());
    Register("UIMatchGetProp", EUIType::UIMatchGetProp, OpenerOf<UIMatchGetProp>());
    Register("UIMatchGift", EUIType::UIMatchGift, OpenerOf<UIMatchGift>());

    SDKLinks& sdk = SDKLinks::Get();
    // Writes the value to the player data in memory; no save is requested here.
    sdk.setPlayerOpenApprise = [](int v) { PlayeData::Instance().isOpenApprise = v; };
    sdk.saveGameNow = [] { SaveGameController::Instance().SaveGame(true); };
    // A video that ended without reward: the screens waiting on it take taps again.
    sdk.resetResultButtons = [] {
        // At most one result screen gets its buttons back, the failure screen being asked first.
        // The IsClose() test is needed beside the null check, so that a screen that has already
        // closed is left alone.
        if (UIMatchFailure* f = UIMatchFailure::Instance(); f && !f->IsClose()) f->resetBtn(true);
        else if (UIMatchVictory* v = UIMatchVictory::Instance(); v && !v->IsClose()) v->resetBtn(true);
        // This stands outside the if/else above, so the shop's flag is cleared whichever result
        // screen was reset, and also when neither was. It is cleared on a closed shop too, since
        // there is no IsClose() test.
        if (UIMatchShop* shop = UIMatchShop::Instance()) shop->videoPending = false;
    };
    // The items-received popup of the item grants.
    ItemManager::Instance().getItemPopup = [](const std::vector<ItemManager::RewardLine>& lines,
                                              std::function<void()> filled) {
        // The screen opens asynchronously, so the reward lines and the callback are captured by
        // value. The vector comes in by reference and may be gone by the time the popup is ready.
        Open("UIMatchGetItem", [lines, filled](UIBase* ui) {
            // A failed open passes a null pointer, and dynamic_cast turns null into null, so this
            // one test covers both a missing popup and a screen of another type.
            if (auto* popup = dynamic_cast<UIMatchGetItem*>(ui)) {
                // The popup is told the row count before the rows are created, and only when there
                // are several. Three lines give CheckLength(3) and then three CreateUIReward
                // calls; a single line goes straight to its one call.
                if (lines.size() > 1) popup->CheckLength(static_cast<int>(lines.size()));
                for (const auto& l : lines) popup->CreateUIReward(l.itemId, l.num, l.info);
            }
            // A popup that could not open still lets the grant's callers go on.
            if (filled) filled();
        });
    };
    // The gift-code replies reach the settings screen while it is open.
    PlayerSystem& player = PlayerSystem::Instance();
    // The countdown lives on the play screen, so with that screen closed there is nothing to zero
    // and the call does nothing.
    player.hooks.shakeTimeGone = [] {
        if (UIMatchPlay* p = UIMatchPlay::Instance(); p && !p->IsClose()) p->curShakeRemaingTime = 0;
    };
    // A reply may come after the player has left the settings, so the screen is looked up afresh
    // on each call instead of being captured.
    player.hideCdkPanel = [] {
        if (UIMatchSetting* s = UIMatchSetting::Instance(); s && !s->IsClose()) s->HideCdkPanel();
    };
    // A tip that arrives while the settings screen is closed is dropped, not kept for the next
    // time it opens.
    player.settingItemTip = [](const std::string& tip) {
        if (UIMatchSetting* s = UIMatchSetting::Instance(); s && !s->IsClose()) s->GetItemTipShow(tip);
    };
    // Only an open shop is redrawn.
    player.shopRefresh = [] {
        if (UIMatchShop* s = UIMatchShop::Instance(); s && !s->IsClose()) s->DoRefreUI();
    };
    // The offer acts through the play screen's own reward handlers, so without an open play screen
    // it is dropped.
    sdk.levelStartVideoOffer = [](int kind) {
        UIMatchPlay* play = UIMatchPlay::Instance();
        if (!play || play->IsClose()) return;
        // Only kind 1 leads to the shake prop. Every other value, 0 included, falls through to the
        // other reward.
        if (kind == 1) play->GetShakePropBtnRewardClick();
        else play->GetBaoZhuBtnRewardClick();
    };
}

}  // namespace ScreenOpeners
