#pragma once
// The share popup of the result screens, and the confirm of a friend's duel invitation
// that arrives during a match: confirming abandons the match by its mode's rules, leaves for
// the more-modes screen and readies up in the friend's room; closing lets the match go on.
#include <functional>
#include <memory>
#include <string>

#include "engine/Ref.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
class Text;
}  // namespace engine
class CSVShare;

class UIMatchShare : public SingletonUI<UIMatchShare> {
public:
    // Where a share goes; the second member is the one every showing sets.
    enum class platform { Vorely = 1, messenger = 2 };

    UIMatchShare();

    engine::Ref<engine::Button> CloseBtn, shareBtn, confireBtn;
    engine::Ref<engine::Text> Title, Info, btnInfo;

    int winID = 40072, loseID = 40073, shareTitleID = 40074, shareBtnID = 40075;
    int64_t cacheRoomID = -1;
    platform curPlatform = platform::Vorely;
    bool isWin = false;
    std::shared_ptr<CSVShare> curCSVShare;
    std::function<void()> confireBtnAction;

    // Opens the screen as the confirm of an invitation to `room` during a match.
    static void OpenInvite(int64_t room);

    void SetOtherThings(const std::string& title, const std::string& info, int64_t roomID,
                        std::function<void()> confireBtnCallBack);
    void RefreshTexts();
    void ShareBtnClick();
    void CloseBtnClick();
    void PVPInviteConfireBtnClick();
    void OpenUIMoreMode();
    void forceEnterPVP();

    void DoStart() override;
    void OnEventListen() override;
};
