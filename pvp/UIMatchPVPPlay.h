#pragma once
// The PVP entry screen: the prop tiles of both sides with their owned counts, the choice of
// one interference and one assist prop, the random duel, the friend-room window (create,
// search by number), the ready button of an invite, the explanations, the novice guide and
// the gift props.
#include <map>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "player/PlayerSystem.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
class Image;
class InputField;
class Material;
class Text;
}  // namespace engine

class UIMatchPVPPlay;

// One prop tile.
class pvpPropUIObj : public engine::Behaviour {
public:
    int curPropID = 1001;
    int curPropType = -1;
    int itemID = -1;
    bool isBixuanProp = false;
    bool isZengsong = false;
    int curClassifyType = 1;
    std::string pvpPropExcelName = "?";
    std::string middleInfo;
    std::string pvpPropServerName;
    int propCount = 0;
    std::string curIconName = "ms_icon_dongjie";
    engine::Ref<engine::Text> propName, propCountText;
    engine::Ref<engine::Image> propImage, propSelectInage, leftImage, rightImage, addImage;
    engine::Ref<engine::Button> propBGBtn;
    engine::Ref<engine::SceneObject> gouxuanObj, bixuanObj;
    engine::Vector3 middleDownLeftPos{-170, -55, 0}, middleDownRightPos{170, -55, 0};
    static constexpr const char* selectPropColor = "#3d5e20";
    static constexpr const char* leftPropNormalColor = "#ae6b2f";
    static constexpr const char* rightPropNormalColor = "#2b71ad";

    // Sets the tile up from its prop-table row and places it on the screen.
    void SetUp(int propId, UIMatchPVPPlay* screen);
    void OnPropBGBtnClick();
    void SetCount(int count);
    bool Ticked() const;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Ref<engine::Object> screenRoot_;
};

class UIMatchPVPPlay : public SingletonUI<UIMatchPVPPlay> {
public:
    UIMatchPVPPlay();

    engine::Ref<engine::Button> CloseBtn, Playbtn, leftTipsBtn, rightTipsBtn, UpTipsBtn, TipsBackBtn, teamPlayBtn,
        teamCloseBtn, searchBtn, CreateRoomBtn, playReadyBtn;
    engine::Ref<engine::SceneObject> LeftContent, rightContent, middleDown, starRoot, propobj, Vfx_starObj, tipsMaskBG,
        ExplainObj, explainContent, appTeamWin, teamGrayImage;
    engine::Ref<engine::Text> playBtnText, loading, roomIDText, playReadyBtnText;
    engine::Ref<engine::Image> GrayImage, fingerImage1, fingerImage2, fingerImage3, readyGrayImage;
    engine::Ref<engine::InputField> teamInput;

    std::vector<engine::Ref<pvpPropUIObj>> pvpPropList;
    std::vector<std::string> pvpPropServerDataList;
    std::vector<std::string> pvpSpecialDataList;
    engine::Ref<pvpPropUIObj> curSelectLeftProp, curSelectRightProp;
    bool isHaveLeftRegularProp = false, isHaveRightRegularProp = false;
    PlayerSystem::StringMap cachekeys;
    std::map<int, int> newItemKeyDic;
    std::vector<engine::Ref<engine::Text>> explainObjList;
    int64_t roomID = 0;
    int64_t roomNumber = 0;
    // Gifts made on this screen: prop ids (the popup's check) and item ids (the grants).
    int rangeProp1 = -1, rangeProp2 = -1;
    int rangeItem1 = -1, rangeItem2 = -1;
    // Props whose gift has been taken in the popup on this screen (they count as owned).
    std::vector<int> takenGifts;
    std::vector<int> newPropList;
    float robotAbilitySpeed = 0;
    std::shared_ptr<engine::Material> gray;
    // The tile counts read for PlayerSystem.GetPVPPropData.
    std::vector<PvpPropTile> propTiles;

    static constexpr engine::Vector3 kPlayBtnCentre{0, -22, 0};

    // The show data of the current choices ("interference;assist;play count").
    static std::string CurrentShowData();
    // Opens the screen in invite mode for a friend's room.
    static void OpenForRoom(int64_t room);

    void SetPlayBtnData(bool isNormal, int64_t roomID);
    void SetPlayBtn();
    void OnPropChosen(pvpPropUIObj* tile);
    // The check before every start: both sides chosen, else the toast.
    bool CheckSelection();
    void PlayBtnClick();
    void TeamPlayBtnClick();
    void TeamCloseBtnClick();
    void SearchBtnClick();
    void CreateRoomBtnClick();
    void PlayReadyBtnClick();
    void OnRoomInputEnd(const std::string& text);
    // Closes; over the main menu with the more-modes screen not open, the more-modes screen
    // comes first and this screen closes once it is open.
    void CloseBtnClick();
    // Friend-room requests a template may bind: create (owner 0, `showData`, with the loading
    // overlay; its reply puts the session in TeamWait) and cancel. Each calls its callback on
    // its reply; a server notice is toasted, no reply toasts the network failure.
    void CreatePVPRoom(const std::string& showData, std::function<void()> successCallBack);
    void backPVPRoom(std::function<void()> backSuccessCallBack);
    // 1: no such room, 2: the room is full, otherwise an empty toast.
    static void displayTips(int tipsNum);
    void UpTipsBtnClick();
    void TipsBackBtnClick();
#ifdef PAIRTABLE_DEVTOOLS
    // The GM panel's robot duels.
    void OnPlayJiaRobotClick(float abilitySpeed);
    void OnPlayYiRobotClick(float abilitySpeed);
#endif
    // The novice guide and the gift props, run once the reads are done.
    void CheckGuidence();
    pvpPropUIObj* TileOf(int propId);
    engine::Transform* PropParent(int classify, int propId, bool& fixed, bool& left);

    void DoStart() override;
    void OnEventListen() override;
    void DoClose() override;

private:
    void BuildTiles();
    void AfterCounts();
    void AfterGuideKeys();
    void OpenMarry(std::function<void(class UIMatchPVPMarry*)> then);
    void StarVfxMove();
    void CheckSecondDay();
    void defeatNextFunc(int count);
    void GetNewProp();
    void CreateNoremalStarVFX(int propID, engine::Vector3 start, std::function<void(pvpPropUIObj*)> callBack,
                              std::function<void(pvpPropUIObj*)> vfxCallBack);
    engine::SceneObject* CretaeStarVfx();
    void GiftArrived(pvpPropUIObj* tile);
    // The explanation's lines, laid out anew at the end of the frame they are set in.
    engine::Routine ShowExplain();
    std::vector<std::string> explainPieces_;
    bool clickGuard_ = false;
};
