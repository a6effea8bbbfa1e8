/*
 * Shows one skin in detail, lets the player use or win it, and opens its recipe picture. SetData
 * paints the popup for the skin's state and leaves in BtnType what the main button will do;
 * SkinBtnClick dispatches on that value, so SetData has to run before a click. Videos, sharing and
 * buying finish in callbacks that may outlive the popup, so they carry the skin id and a handle to
 * test, and repaint only while the popup still shows that skin. Buying needs two server answers,
 * first for the gold and then for the skin.
 */
#include "screens/UIMatchSkinInfo.h"

#include <functional>
#include <set>
#include <string>

#include "core/AppManager.h"
#include "core/AssetManager.h"
#include "core/MainLoading.h"
#include "core/RoutineRunner.h"
#include "core/Util.h"
#include "engine/Routine.h"
#include "engine/Runtime.h"
#include "player/PlayerNet.h"
#include "Skin.pb.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/assets/Texture.h"
#include "engine/render/Material.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "player/SaveGameController.h"
#include "player/SkinSystem.h"
#include "screens/BottomBar.h"
#include "screens/ScreenOpeners.h"
#include "screens/ScreenUtil.h"
#include "screens/UIMatchSkinGift.h"
#include "sdk/OVSDKManager.h"
#include "sdk/QmrAnalytics.h"
#include "sdk/SDKManager.h"
#include "sdk/ScreenCapture.h"
#include "sdk/VeskSDKBase.h"
#include "tables/CSVTables.h"
#include "ui/AyncSpriteLoader.h"
#include "ui/UIManager.h"
#include "ui/UIWidgetBinds.h"

namespace {

using State = SkinItem::SkinState;
// SetData compares against this id to keep the recipe button hidden.
constexpr int kDefaultSkin = 20001;
// Carries no suffix; the load call in SetData passes ".mat" separately.
constexpr const char* kGray = "UI/Materials/LoadInTime/UI_Gray";

// The background has its own suffix because one style uses a .jpg; the close button has none
// because SetData loads it as .png for every style.
struct Backdrop {
    const char* background;
    const char* backgroundSuffix;
    const char* closeButton;
};

// The background and close button of a skin's style; none for a style without its own.
const Backdrop* BackdropOf(int skinType) {
    static const Backdrop kStyles[] = {
        {"UI/Texture/Match/ms_common_pic_01", ".png", "UI/Texture/Match/ms_btn_guanbi"},
        {"UI/Texture/Match/New/ms_common_pic_01b", ".png", "UI/Texture/Match/New/ms_btn_guanbi_2"},
        {"UI/Texture/Match/New/ms_common_pic_0c", ".png", "UI/Texture/Match/ms_btn_guanbi"},
        {"UI/Texture/Match/New/ms_common_pic_01c", ".jpg", "UI/Texture/Match/ms_btn_guanbi"},
    };
    // Styles count from 1 and the table from 0, so style 2 reads kStyles[1]. Style 0 or 5 gives
    // null, and SetData then leaves the present background and close button alone.
    return skinType >= 1 && skinType <= 4 ? &kStyles[skinType - 1] : nullptr;
}

// Returns a pointer into SkinSystem's own list, so a change made through it, such as a higher
// advNum, is a change to the player's data. Use it at once and don't keep it, as the list may
// change later. An id not in the list gives null.
SkinData* SkinDataOf(int id) {
    for (SkinData& s : SkinSystem::Instance().data->allSkinData)
        if (s.skinId == id) return &s;
    return nullptr;
}

// Does nothing when the collection is not open, so callbacks can call it without checking which
// screens are still up.
void RefreshCollection() {
    if (UIMatchSkin* skins = UIMatchSkin::Instance(); skins && !skins->IsClose()) skins->Refresh();
}

void CloseCollection() {
    if (UIManager* ui = UIManager::Instance()) ui->CloseUI(EUIType::UIMatchSkin);
}

// Leaves the popup's returnType alone, so with its default of 0 the popup's button simply closes
// it and leads to no other screen. The cast also covers a failed opening, since a null screen
// casts to null.
void ShowObtained(int id) {
    ScreenOpeners::Open("UIMatchGetSkin", [id](UIBase* ui) {
        if (auto* popup = dynamic_cast<UIMatchGetSkin*>(ui)) popup->Show(id);
    });
}

}  // namespace

// ---- the detail --------------------------------------------------------------------------

UIMatchSkinInfo::UIMatchSkinInfo() {
    type = EUIType::UIMatchSkinInfo;
    asset_name = "UI_MatchSkinInfo";
}

void UIMatchSkinInfo::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    CloseBtn = b->Widget<engine::Button>("CloseBtn");
    SkinBtn = b->Widget<engine::Button>("SkinBtn");
    MenuBtn = b->Widget<engine::Button>("MenuBtn");
    SkinName = b->Widget<engine::Text>("SkinName");
    SkinInfo = b->Widget<engine::Text>("SkinInfo");
    SkinBtnText = b->Widget<engine::Text>("SkinBtnText");
    AdvText = b->Widget<engine::Text>("AdvText");
    SkinPrice = b->Widget<engine::Text>("SkinPrice");
    GetTips = b->Widget<engine::Text>("GetTips");
    txt_goto = b->Widget<engine::Text>("txt_goto");
    SkinIcon = b->Widget<engine::Image>("SkinIcon");
    Using = b->Widget<engine::Image>("Using");
    BG = b->Widget<engine::Image>("BG");
    InviteFriends = b->Widget<engine::SceneObject>("InviteFriends");
    Adv = b->Widget<engine::SceneObject>("Adv");
    ChallengeRound = b->Widget<engine::SceneObject>("ChallengeRound");
}

void UIMatchSkinInfo::OnEventListen() {
    if (CloseBtn) ListenWidgetEvent(CloseBtn->onClick, [this] { CloseBtnClick(); });
    if (SkinBtn) ListenWidgetEvent(SkinBtn->onClick, [this] { SkinBtnClick(); });
    if (MenuBtn) ListenWidgetEvent(MenuBtn->onClick, [this] { MenuBtnClick(); });
}

// Paints the whole popup for one skin and may be called again on an open popup after a grant. The
// state picks the branch, and for a locked skin the table's obtain kind picks the texts, the badge
// and BtnType. advNum matters only for a locked video skin.
void UIMatchSkinInfo::SetData(int itemId, State state, int advNum) {
    using ScreenUtil::Show;
    // Stored before the row lookup and before any loading starts, because the material callback
    // below compares its captured id and the state against these fields.
    skinState = state;
    skinId = itemId;
    auto row = CSVSkin::GetSkin(itemId);
    if (!row) return;
    if (const Backdrop* look = BackdropOf(row->skinType())) {
        if (BG) AyncSpriteLoader::LoadHide(BG.get(), AyncSpriteLoader::FromPath(look->background, look->backgroundSuffix));
        if (engine::Image* close = CloseBtn ? CloseBtn->image() : nullptr)
            AyncSpriteLoader::LoadHide(close, AyncSpriteLoader::FromPath(look->closeButton, ".png"));
    }
    if (SkinIcon) AyncSpriteLoader::LoadHide(SkinIcon.get(), AyncSpriteLoader::FromPath(row->skinImage(), ".png"));

    if (state == State::Nohave) {
        // The obtain kind runs from 1 to 5, and BtnType is the kind plus one: kind 1 (videos)
        // gives 2, kind 5 (rank reward) gives 6. BtnType 1 is kept for using an owned skin. A new
        // kind needs a badge line, a case here and a case in SkinBtnClick.
        const int kind = row->getSkin();
        // A video skin shows its own teaser name and text from the table; the other locked kinds
        // show only question marks, so the dish is not revealed.
        if (kind == 1) {
            Show(GetTips.get(), false);
            if (SkinName) SkinName->SetText(row->advSkinNewName());
            if (SkinInfo) SkinInfo->SetText(row->advSkinNewIntroduction());
        } else {
            if (SkinName) SkinName->SetText("????");
            if (SkinInfo) SkinInfo->SetText(std::string(31, '?'));
        }
        // The grey look, unless the skin has been granted by the time it arrives.
        ScreenUtil::Alive<UIMatchSkinInfo> self(this);
        KStore::AssetManager::Instance().LoadAssetAsync<engine::Material>(
            kGray,
            [self, itemId](KStore::AssetResult<engine::Material> m) {
                // The load may finish late: the popup can be closed, show another skin, or have
                // had this one granted. In each case the grey material must not be applied, as it
                // would tint the wrong picture or an owned dish.
                if (self && m && self->SkinIcon && self->skinId == itemId && self->skinState == State::Nohave)
                    self->SkinIcon->SetMaterial(m);
            },
            ".mat");
        // The plain button caption makes way for the badge of the obtain kind; each call below
        // shows its widget for one kind and hides it for the others, so a repaint leaves no old
        // badge behind.
        Show(SkinBtnText.get(), false);
        Show(InviteFriends.get(), kind == 2);
        Show(Adv.get(), kind == 1);
        Show(AdvText.get(), kind == 1);
        Show(ChallengeRound.get(), kind == 3);
        Show(SkinPrice.get(), kind == 4);
        Show(txt_goto.get(), kind == 5);
        switch (kind) {
            case 1:
                // With advNum 2 and a required count of 5 the text reads 2/5.
                if (AdvText)
                    AdvText->SetText(engine::Format("观看<color=#e1463a>{0}/{1}</color>个广告就可以获得", advNum,
                                                    row->getSkinAdvNum()));
                BtnType = 2;
                break;
            case 2:
                if (GetTips) GetTips->SetText("邀请<color=#e1463a>未注册</color>好友注册游戏可以获得");
                BtnType = 3;
                break;
            case 3:
                if (GetTips) GetTips->SetText(ScreenUtil::Text(40056));
                BtnType = 4;
                break;
            case 4:
                // Kept in a field because Buy reads the price from here, not from the table again.
                thisSkinPrice = row->skinPrice();
                if (SkinPrice) SkinPrice->SetText(std::to_string(thisSkinPrice));
                if (GetTips) GetTips->SetText(ScreenUtil::Text(40062));
                BtnType = 5;
                break;
            case 5:
                thisSkinPrice = row->skinPrice();
                if (GetTips) GetTips->SetText("<color=#e1463a>段位奖励</color>获得");
                BtnType = 6;
                break;
            default: break;
        }
        // Kind 1 hid the tip above, since its progress text already tells what to do; kinds 2 to 5
        // have just filled it.
        if (kind >= 2 && kind <= 5) Show(GetTips.get(), true);
        // The recipe belongs to owned dishes, so a locked one offers no button for it.
        Show(MenuBtn.get(), false);
        return;
    }

    if (SkinName) SkinName->SetText(row->skinName());
    if (SkinInfo) SkinInfo->SetText(row->introduce());
    // Owned but not in use: the button gets its caption back and now selects the skin.
    if (state == State::Normal) {
        Show(SkinBtnText.get(), true);
        if (SkinBtnText) SkinBtnText->SetText("使用");
        Show(GetTips.get(), false);
        Show(InviteFriends.get(), false);
        BtnType = 1;
    } else if (state == State::Using) {
        Show(Using.get(), true);
        // The skin already in use needs no action, so the object holding the caption is hidden and
        // the button is made inactive.
        if (SkinBtnText)
            if (engine::Transform* holder = SkinBtnText->transform()->parent()) holder->sceneObject()->SetActive(false);
        if (SkinBtn) SkinBtn->SetInteractable(false);
        Show(InviteFriends.get(), false);
    } else {
        // The remaining state, Wait, leaves the badges and the button untouched.
        if (itemId == kDefaultSkin) Show(MenuBtn.get(), false);
        return;
    }
    Show(Adv.get(), false);
    Show(AdvText.get(), false);
    Show(ChallengeRound.get(), false);
    Show(SkinPrice.get(), false);
    Show(txt_goto.get(), false);
    // An owned dish has its recipe, except the starter dish.
    Show(MenuBtn.get(), itemId != kDefaultSkin);
}

void UIMatchSkinInfo::CloseBtnClick() {
    ScreenUtil::Sound(3);
    Close();
}

// BtnType was set by the last SetData, so a click does what the popup currently shows. A value
// without a case only plays the sound.
void UIMatchSkinInfo::SkinBtnClick() {
    ScreenUtil::Sound(3);
    switch (BtnType) {
        case 1: UseSkin(); break;
        case 2: WatchVideo(); break;
        case 3: Share(); break;
        case 4: LeaveTheCollection(); break;
        case 5: Buy(); break;
        case 6: {
            // The rank tab is selected before the collection closes, so the player lands on it. If
            // the bar can't be found, a warning is logged and the collection closes all the same.
            MainLoading* loading = MainLoading::Instance();
            BtnSelected* bar = loading && loading->Bottonmenu
                                   ? loading->Bottonmenu->GetComponentInChildren<BtnSelected>(true)
                                   : nullptr;
            if (bar) bar->OnBtnRankClick();
            else engine::Log::Warning("UIMatchSkinInfo: no bottom bar for the segment tab");
            LeaveTheCollection();
            break;
        }
        default: break;
    }
}

// The local player data changes first so that the refreshed collection already marks this skin as
// in use. The server is told afterwards, with no callback, so the screen does not wait for an
// answer.
void UIMatchSkinInfo::UseSkin() {
    PlayeData::Instance().playerSkinId = skinId;
    RefreshCollection();
    PlayerSystem::Instance().SendMessage_PlayerEdit(3, "", skinId, nullptr);
    Close();
}

void UIMatchSkinInfo::WatchVideo() {
    OVSDKManager& analytics = OVSDKManager::Instance();
    switch (skinId) {
        case 20014: analytics.Reward_video_type = 8; analytics.Reward_video_explain = "一品锅获得"; break;
        case 20011: analytics.Reward_video_type = 7; analytics.Reward_video_explain = "香辣小龙虾获得"; break;
        case 20006: analytics.Reward_video_type = 6; analytics.Reward_video_explain = "西红柿炒鸡蛋获得"; break;
        default: break;
    }
    analytics.SendV3_Tap_reward_video();
    // Copied because the popup may be gone or show another skin when the video ends; the reward
    // must go to the skin the video was started for.
    const int id = skinId;
    ScreenUtil::Alive<UIMatchSkinInfo> self(this);
    SDKManager::Instance().ShowADVideo(QmrAnalytics::eAdvType::ResurrectionAdv, [self, id] {
        ScreenUtil::Sound(3);
        SkinData* data = SkinDataOf(id);
        auto row = CSVSkin::GetSkin(id);
        if (!data || !row) return;
        data->advNum += 1;
        // The count is saved under the skin id as its key after every video, so progress towards
        // the required count is kept before the skin is won.
        PlayerSystem::Instance().Save(std::to_string(id), std::to_string(data->advNum));
        // The video counts even when the popup closed meanwhile.
        const bool granted = data->advNum >= row->getSkinAdvNum();
        // The count has already been raised: with 3 videos required and 2 watched before, this one
        // makes 3 and grants the skin, while a count of 2 only updates the progress text.
        if (granted) {
            SkinSystem::Instance().GetSkin(id);
            SkinSystem::Instance().SendMessage_SkinNew(id, 1, nullptr);
            ShowObtained(id);
        }
        if (UIMatchSkinInfo* info = self.get(); info && info->skinId == id) {
            if (granted) {
                // SetData below is passed this field, so it has to change first for the popup to
                // be painted as owned. SetData doesn't remove the grey material, hence the
                // explicit reset.
                info->skinState = State::Normal;
                if (info->SkinIcon) info->SkinIcon->SetMaterial(nullptr);
            }
            info->SetData(id, info->skinState, data->advNum);
        }
        RefreshCollection();
        SaveGameController::Instance().SaveGame(true);
    }, false);
}

// The skin is granted as soon as the share callback reports success; a failure shows a toast and
// changes nothing.
void UIMatchSkinInfo::Share() {
    const int id = skinId;
    ScreenUtil::Alive<UIMatchSkinInfo> self(this);
    SDKManager::Instance().CurrentVeskSDK().ShareMessage(nullptr, "", [self, id](bool ok) {
        if (!ok) {
            ScreenUtil::Toast("分享失败，请重新再试");
            return;
        }
        SkinSystem::Instance().GetSkin(id);
        SkinSystem::Instance().SendMessage_SkinNew(id, 2, nullptr);
        // While the popup still shows this skin, ShowGranted repaints it and does the rest.
        // Otherwise the obtained popup, the refresh and the save are done here without it, so
        // closing the detail early doesn't lose the reward.
        if (UIMatchSkinInfo* info = self.get(); info && info->skinId == id) info->ShowGranted(id);
        else {
            ShowObtained(id);
            RefreshCollection();
            SaveGameController::Instance().SaveGame(true);
        }
    }, 0);
}

namespace {

// A skin paid for whose report the server has not answered yet: a further buy of it waits.
std::set<int>& SkinsBeingReported() {
    // Static, so the entry outlives the popup: closing and reopening the detail can't start a
    // second purchase while the first is still being reported.
    static std::set<int> ids;
    // The initialiser of a static runs once, so the hook is registered a single time however often
    // this function is called. It empties the set when the runtime resets.
    static const bool once = (engine::Runtime::AddResetHook([] { ids.clear(); }), true);
    (void)once;
    return ids;
}

// The function is taken by value because a coroutine copies its parameters into its frame; a
// reference could dangle by the time the wait ends. The wait counts real time, so game time
// scaling doesn't stretch it.
engine::Routine AfterPause(std::function<void()> then) {
    co_await engine::WaitForSecondsRealtime{UIMatchSkinInfo::kReportAgainSeconds};
    then();
}

// Reports a skin bought with gold (way 4) until the server answers: a report that gets no
// reply is sent again after a pause; the answer is either the skin taken or a refusal.
void ReportBoughtSkin(int id, bool first, std::function<void()> taken,
                      std::function<void(const std::string&)> refused, std::function<void()> unanswered) {
    PBNS::C2SSkinNew req;
    req.mutable_skininfo()->set_id(id);
    req.mutable_skininfo()->set_getway(4);
    // Only the first attempt covers the screen with the loading display; the resends run in the
    // background.
    if (first) PlayerNet::ShowLoading();
    PlayerNet::Post(req, [id, first, taken, refused, unanswered](PlayerNet::Reply reply) {
        if (first) PlayerNet::HideLoading();
        // Three outcomes are told apart in order: the expected reply means the skin is taken, a
        // push message means a refusal with its text, and anything else counts as no answer and
        // leads to a resend.
        if (PlayerNet::As<PBNS::S2CSkinNew>(reply)) {
            taken();
            return;
        }
        if (const auto* push = PlayerNet::Push(reply)) {
            refused(push->resultinfo());
            return;
        }
        engine::Log::Warning("皮肤购买上报无应答，稍后重发: " + std::to_string(id));
        Util::Evaluate(unanswered);
        // Passes no unanswered callback, so the button is released after the first attempt only.
        // By a later resend the popup may be busy with another purchase, whose buying flag must
        // not be cleared from here.
        KStore::RoutineRunner::Run(AfterPause([id, taken, refused] { ReportBoughtSkin(id, false, taken, refused, nullptr); }));
    });
}

// Gives back the gold of a purchase the server refused, until the server answers.
void RefundGold(int price) {
    // Sends the price as a positive amount, the counterpart of the negative one in Buy: a price of
    // 300 goes out as "300_1" here and as "-300_2" there.
    PlayerSystem::Instance().SendMessage_PlayerEdit(7, engine::Format("{0}_1", price), 0, nullptr,
                                                    [price](const std::string& message) {
                                                        // A message means the server answered with a
                                                        // refusal, so the refund ends with a log entry. An
                                                        // empty one means no answer came, and the same
                                                        // refund is sent again after the pause.
                                                        if (!message.empty()) {
                                                            engine::Log::Error("皮肤退款被拒绝: " + message);
                                                            return;
                                                        }
                                                        KStore::RoutineRunner::Run(AfterPause([price] { RefundGold(price); }));
                                                    });
}

}  // namespace

// The gold is spent first; the skin is reported and owned only once the server has taken
// the gold, so a refused spend leaves no unpaid skin behind. A report without a reply is
// sent again until answered (the button is free meanwhile, the skin's buy waits); a refused
// report gives the gold back.
void UIMatchSkinInfo::Buy() {
    // Two guards with different spans: buying blocks this popup from the spend until the first
    // outcome, while the set blocks this one skin, in any popup, until its report is settled.
    if (buying) return;
    if (SkinsBeingReported().count(skinId)) {
        engine::Log::Info("皮肤购买上报中: " + std::to_string(skinId));
        return;
    }
    if (PlayeData::Instance().gold <= thisSkinPrice) {
        ScreenUtil::Toast("金币不足");
        return;
    }
    buying = true;
    // Both are copied because the fields may belong to another skin by the time the server
    // answers, and a refund has to match what was really paid.
    const int id = skinId;
    const int price = thisSkinPrice;
    ScreenUtil::Alive<UIMatchSkinInfo> self(this);
    // Handles a spend that did not go through. No skin was reported, so it is enough to show the
    // message, if there is one, and free the button.
    auto release = [self](const std::string& message) {
        if (!message.empty()) ScreenUtil::Toast(message);
        if (self) self->buying = false;
    };
    PlayerSystem::Instance().SendMessage_PlayerEdit(
        7, engine::Format("{0}_2", -price), 0,
        [self, id, price] {
            // Entered before the report goes out and removed by both final outcomes, taken and
            // refused. An unanswered report leaves the id in, since its resend is still under way.
            SkinsBeingReported().insert(id);
            auto taken = [self, id] {
                SkinsBeingReported().erase(id);
                // Granted before the popup is looked at, so the paid skin is owned even when the
                // detail has been closed.
                SkinSystem::Instance().GetSkin(id);
                if (UIMatchSkinInfo* info = self.get(); info && info->skinId == id) {
                    info->buying = false;
                    info->ShowGranted(id);
                } else {
                    ShowObtained(id);
                    RefreshCollection();
                    SaveGameController::Instance().SaveGame(true);
                }
            };
            auto refused = [self, id, price](const std::string& message) {
                SkinsBeingReported().erase(id);
                if (!message.empty()) ScreenUtil::Toast(message);
                // The gold was already taken by the first exchange, so a refused skin has to
                // return it; the amount is the captured price.
                RefundGold(price);
                if (self) self->buying = false;
            };
            // Frees the button so the player isn't held up by a silent server; the skin itself
            // stays blocked through the set.
            auto unanswered = [self] {
                if (self) self->buying = false;
            };
            ReportBoughtSkin(id, true, taken, refused, unanswered);
        },
        release);
}

// Shared end of a successful share or purchase while the popup is open. It grants the skin before
// the repaint and the refresh, so that the collection, which rebuilds from the skin list, shows it
// as owned.
void UIMatchSkinInfo::ShowGranted(int id) {
    SkinSystem::Instance().GetSkin(id);
    ShowObtained(id);
    if (SkinIcon) SkinIcon->SetMaterial(nullptr);
    skinState = State::Normal;
    // The video count can be 0 here because the owned branch doesn't read it.
    SetData(id, State::Normal, 0);
    RefreshCollection();
    SaveGameController::Instance().SaveGame(true);
}

void UIMatchSkinInfo::LeaveTheCollection() {
    CloseCollection();
    Close();
}

void UIMatchSkinInfo::MenuBtnClick() {
    ScreenUtil::Sound(3);
    auto row = CSVSkin::GetSkin(skinId);
    if (!row) return;
    // Taken by value, since the recipe opens through a callback that may run after this popup is
    // gone.
    const int id = skinId;
    const std::string path = row->cookBookPath();
    ScreenOpeners::Open("UIMatchCookBook", [id, path](UIBase* ui) {
        auto* book = dynamic_cast<UIMatchCookBook*>(ui);
        if (!book) return;
        // The recipe screen needs the id later: its save button looks up the table row by it.
        book->skinId = id;
        book->SetCookBookImageSize(path);
    });
}

// ---- the recipe --------------------------------------------------------------------------

UIMatchCookBook::UIMatchCookBook() {
    type = EUIType::UIMatchCookBook;
    asset_name = "UI_MatchCookBook";
}

void UIMatchCookBook::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    CloseBtn = b->Widget<engine::Button>("CloseBtn");
    PreservationBtn = b->Widget<engine::Button>("PreservationBtn");
    CookBookImage = b->Widget<engine::Image>("CookBookImage");
    Group = b->Widget<engine::SceneObject>("Group");
}

void UIMatchCookBook::OnEventListen() {
    if (CloseBtn) ListenWidgetEvent(CloseBtn->onClick, [this] { CloseBtnClick(); });
    if (PreservationBtn) ListenWidgetEvent(PreservationBtn->onClick, [this] { PreservationBtnClick(); });
}

// Loads the picture as a texture first, only to learn its proportions, then sets the sprite and
// fits the height of the image to it. Group is shown last, after the size is set, so the layout
// doesn't appear at the wrong height; when loading fails it isn't shown from here.
void UIMatchCookBook::SetCookBookImageSize(const std::string& path) {
    ScreenUtil::Alive<UIMatchCookBook> self(this);
    KStore::AssetManager::Instance().LoadAssetAsync<engine::Texture2D>(
        path,
        [self, path](KStore::AssetResult<engine::Texture2D> picture) {
            UIMatchCookBook* book = self.get();
            if (!book) return;
            // A width of 0 is refused as well, because the height below is divided by it.
            if (!picture || picture->Width() <= 0) {
                engine::Log::Error("菜谱图片加载失败: " + path);
                return;
            }
            if (book->CookBookImage) {
                AyncSpriteLoader::LoadHide(book->CookBookImage.get(), AyncSpriteLoader::FromPath(path, ".jpg"));
                auto* rect = dynamic_cast<engine::RectTransform*>(book->CookBookImage->transform());
                if (rect) {
                    const float width = rect->rect().width;
                    // Keeps the width from the layout and scales the height to the picture: a rect
                    // 600 wide with a 1000 by 2000 picture becomes 1200 high. The cast to float
                    // avoids integer division.
                    const float height = width * static_cast<float>(picture->Height()) / static_cast<float>(picture->Width());
                    rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, height);
                }
            }
            ScreenUtil::Show(book->Group.get(), true);
        },
        ".jpg");
}

void UIMatchCookBook::CloseBtnClick() {
    ScreenUtil::Sound(3);
    Close();
}

void UIMatchCookBook::PreservationBtnClick() {
    ScreenUtil::Sound(3);
    auto row = CSVSkin::GetSkin(skinId);
    if (!row) return;
    // Saves the picture by its table path, not the scaled image on screen, so it works from skinId
    // alone and needs MenuBtnClick to have set it.
    Utility::ScreenCapture::BaoCunTuPian(row->cookBookPath());
}
