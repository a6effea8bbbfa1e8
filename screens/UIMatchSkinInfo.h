#pragma once
// The detail of one skin, opened from a card of the collection: its picture, name and
// introduction on a background of its style, and one action button by its state and how it
// is won (use it, watch a video towards it, share for it, buy it with gold, or go where it is
// won). The recipe popup shows the dish's recipe picture and saves it to the gallery.
#include <string>

#include "engine/Object.h"
#include "engine/Ref.h"
#include "screens/UIMatchSkin.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class UIMatchSkinInfo : public SingletonUI<UIMatchSkinInfo> {
public:
    UIMatchSkinInfo();

    int skinId = 0;
    SkinItem::SkinState skinState = SkinItem::SkinState::Wait;
    // 1 use, 2 video, 3 share, 4 challenge, 5 buy with gold, 6 segment reward.
    int BtnType = 0;
    int thisSkinPrice = 0;
    // A gold buy is on its way (spend, then the skin's report).
    bool buying = false;
    // The pause before a skin report or a refund that got no reply is sent again.
    static constexpr float kReportAgainSeconds = 2.0f;

    engine::Ref<engine::Button> CloseBtn, SkinBtn, MenuBtn;
    engine::Ref<engine::Text> SkinName, SkinInfo, SkinBtnText, AdvText, SkinPrice, GetTips, txt_goto;
    engine::Ref<engine::Image> SkinIcon, Using, BG;
    engine::Ref<engine::SceneObject> InviteFriends, Adv, ChallengeRound;

    void SetData(int itemId, SkinItem::SkinState state, int advNum);
    void CloseBtnClick();
    void SkinBtnClick();
    void MenuBtnClick();

    void DoStart() override;
    void OnEventListen() override;

private:
    void UseSkin();
    void WatchVideo();
    void Share();
    void Buy();
    void LeaveTheCollection();
    // The grant's common end: the skin owned and shown as owned, the obtained popup, the
    // collection rebuilt and the save written.
    void ShowGranted(int id);
};

class UIMatchCookBook : public SingletonUI<UIMatchCookBook> {
public:
    UIMatchCookBook();

    int skinId = 0;
    engine::Ref<engine::Button> CloseBtn, PreservationBtn;
    engine::Ref<engine::Image> CookBookImage;
    engine::Ref<engine::SceneObject> Group;

    // Loads the recipe picture at `path` + ".jpg", keeps the image's width and gives it the
    // picture's height for that width, then shows the recipe.
    void SetCookBookImageSize(const std::string& path);
    void CloseBtnClick();
    void PreservationBtnClick();
    void RefreshInterface() {}

    void DoStart() override;
    void OnEventListen() override;
};
