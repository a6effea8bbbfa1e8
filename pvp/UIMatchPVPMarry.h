#pragma once
// The matchmaking screen: the player's card, the search with its dots and prop
// explanations, the opponent's card once paired, the 1.5 s start decision and the hand-over
// into the match; in friend-room mode the room's cards, its buttons and the room poll.
#include <string>
#include <vector>

#include "Pvp.pb.h"
#include "engine/Ref.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
class Image;
class SceneObject;
class Text;
}  // namespace engine

class UIMatchPVPMarry : public SingletonUI<UIMatchPVPMarry> {
public:
    UIMatchPVPMarry();

    static constexpr const char* kPvpPropIconRouth = "UI/Texture/Match/UIMatchGame/pvp/";
    static constexpr const char* kGrayMaterial = "UI/Materials/LoadInTime/UI_Gray";

    engine::Ref<engine::Text> UpTips, playerProvince, playerName, playerAbilitySpeed, playerPvpScore, myProp1Name,
        myProp2Name, myPVPModePlayCount, player2Province, player2Name, player2AbilitySpeed, player2PvpScore,
        player2Prop1Name, player2Prop2Name, player2PVPModePlayCount, tipsPropName, tipsPropInfo, roomNumberTxt;
    engine::Ref<engine::Image> VS, playerIcon, myProp1Image, myProp2Image, player2Icon, player2InfoIconUnknown,
        player2Prop1Image, player2Prop2Image, seek, tipsPropImage;
    engine::Ref<engine::Button> cancelBtn, leftBtn, rightBtn, dismantleTheRoomBtn, shareBtn, playBtn, joinRoomBtn;
    engine::Ref<engine::SceneObject> playerInfoObj, playerInfoObj2, roomidRoot, DownTipsRoot;

    PBNS::PvpStatus currentPvpStatus = PBNS::UNKNOWN_PVP_STATUS;
    int roomStatus = 0;
    float refreshPvpStatus = 1;
    bool isPaired = false;
    std::vector<int> playerSelectPropId;
    int curSelectLeftPropId = 0, curSelectRightPropId = 0;
    float showTime = 0;
    int showPropNum = 0;
    float goIntoGameTime = 1.5f;
    float roomStatusRefresh = 0.1f;
    std::string player2SelectProp1Name, player2SelectProp2Name;
    int robotType = 0;
    float robotAbilitySpeed = 0;
    float pipeiTime = 0;
    int pipeiNum = 0;
    bool Starting = false;
    // Friend rooms.
    bool isTeam = false, isRoomOwner = false;
    int64_t roomNumber = 0;
    bool player2IsReady = false, player2InPreparation = false, isStarting = false;
    // The start decision has passed without a start or a new search; the cancel button then
    // leaves (exit report, then close). An exit report is being sent or waits to be sent
    // again after a failure.
    bool decisionSpent = false;
    bool exitPending = false, exitInFlight = false, exitReapply = true;
    float exitRetry = 0;

    void SetPlayerSelectProp(int select1PropId, int select2PropId, int select3PropId, int select4PropId);
    void SetMyData(bool isGM, float myAbilitySpeed);
    void SetRobot1(float abilitySpeed);
    void SetRobot2(float abilitySpeed);
    void SetPlayer2Data(int provinceId, const std::string& showIconUrl, const std::string& playerName,
                        float abilitySpeed, const std::string& playerSelectProp1Name,
                        const std::string& playerSelectProp2Name, const std::string& player2PVPModePlayCount);
    void SetDownProp(int propNum);
    void LeftBtnClick();
    void RightBtnClick();
    void CancelBtnClick();
    void Player2InfoEmpty();
    void GetImage(const std::string& url, int playerNum, bool isPlayer1);
    static int GetPropId(const std::string& propName, bool isprop1);
    void PlayGame();
    // The pairing is shown: paired, "匹配成功", the cancel button greyed.
    void ShowPaired(bool centred);

    // Friend rooms.
    void IsTeamInit();
    void CreateRoom(int = 0);
    void JoinRoom(int64_t number);
    void SetPlayer1Data();
    void Player2JoinRoom(int provinceId, const std::string& showIconUrl, const std::string& player2Name,
                         float player2AbilitySpeed, const std::string& playerSelectProp1Name,
                         const std::string& playerSelectProp2Name, const std::string& player2PVPModePlayCount);
    void Player2InPreparation();
    void Player2IsReady();
    void DismantleTheRoomBtnFunc();
    void DismantleTheRoomBtnClick();
    void ShareBtnClick();
    void PlayBtnClick();
    void JoinRoomBtnClick();
    // The join button made "准备完毕", not clickable and grey (after a join).
    void ShowJoined();

    void DoStart() override;
    void OnEventListen() override;
    void DoUpdate(int ms) override;

private:
    void StartDecision();
    void SendExit(bool reapply);
    void ReApply();
    void TeamUpdate(float dt);
    void ShowProp(engine::Image* image, engine::Text* name, int propId);
    void SetGrey(engine::Image* image, bool grey);
};
