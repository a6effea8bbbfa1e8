#pragma once
// Duels on the booted client against the in-process server: the opponent is a second account
// the test drives through the protocol, and the client goes through its own screens.
#include <httplib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "CmdCode.pb.h"
#include "Player.pb.h"
#include "Pvp.pb.h"
#include "User.pb.h"
#include "core/SettingManager.h"
#include "player/PlayerNet.h"
#include "ui/MessageManager.h"
#include "ui/NoticeScreens.h"
#include "engine/DateTime.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "match/MatchGameController.h"
#include "match/MatchLevelManager.h"
#include "match/MatchServices.h"
#include "player/PlayeData.h"
#include "player/PlayerSystem.h"
#include "pvp/PVPSystem.h"
#include "pvp/PVPUICtr.h"
#include "pvp/UIMatchGetPVPProp.h"
#include "pvp/UIMatchPVPMarry.h"
#include "pvp/UIMatchPVPPlay.h"
#include "pvp/UIMatchPVPResults.h"
#include "screens/UIMatchShare.h"
#include "server/LoginToken.h"
#include "tables/CSVTables.h"
#include "server/Package.h"
#include "tests/e2e/BootFixture.h"
#include "ui/LanguageManager.h"
#include "ui/UIManager.h"

namespace e2e {

inline int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

class PvpDuelFixture : public BootedTest {
protected:
    void TearDown() override {
        PlayerNet::serverOverride.clear();
        BootedTest::TearDown();
    }
    // The opponent: a second account speaking the protocol.
    struct Peer {
        std::string session;
        int64_t uid = 0;
        std::string name;
    };

    template <class Resp>
    Resp Call(int cmd, const google::protobuf::MessageLite& request, const std::string& session) {
        httplib::Client c("127.0.0.1", http_->Port());
        auto res = c.Post("/food", httplib::Headers{{"sessionId", session}}, gameserver::Frame(cmd, request),
                          "application/x-www-form-urlencoded");
        Resp out;
        EXPECT_TRUE(res && res->status == 200);
        if (!res) return out;
        auto head = gameserver::ReadHead(res->body);
        EXPECT_TRUE(head && head->cmd == cmd);
        out.ParseFromString(std::string(gameserver::Body(res->body)));
        return out;
    }

    Peer Opponent(const std::string& openId) {
        PBNS::C2SUserLogin login;
        login.set_logintype(1);
        login.set_platformuserid(openId);
        login.set_sdkloginkey(gameserver::SignLoginToken(kSecret, openId, NowMs()));
        Peer p;
        p.session = Call<PBNS::S2CUserLogin>(PBNS::USER_LOGIN, login, "2").sessionid();
        const auto info = Call<PBNS::S2CPlayerInfo>(PBNS::PLAYER_INFO, PBNS::C2SPlayerInfo(), p.session);
        p.uid = info.playerinfo().playerinfobase().uid();
        p.name = info.playerinfo().showinfo().showname();
        return p;
    }
    PBNS::S2CUpdateAndAction Poll(const Peer& p) {
        return Call<PBNS::S2CUpdateAndAction>(PBNS::PVP_UPDATE_AND_ACTION, PBNS::C2SUpdateAndAction(), p.session);
    }

    // The entry screen open with its tiles shown; the two guide props of a new player taken
    // from their popups (the gift button) and so chosen.
    // `chosen` looks at the screen before the first tile and after each one.
    UIMatchPVPPlay* OpenEntryAndChoose(const std::function<void(UIMatchPVPPlay*, int)>& chosen = nullptr) {
        UIManager::Instance()->OpenUIAsync<UIMatchPVPPlay>();
        EXPECT_TRUE(FramesUntil([] {
            UIMatchPVPPlay* s = UIMatchPVPPlay::Instance();
            return s && s->loading && !s->loading->sceneObject()->activeInHierarchy();
        }));
        UIMatchPVPPlay* entry = UIMatchPVPPlay::Instance();
        if (!entry) return nullptr;
        int count = 0;
        if (chosen) chosen(entry, count);
        for (int id : {1003, 1009}) {
            pvpPropUIObj* tile = entry->TileOf(id);
            EXPECT_NE(tile, nullptr);
            if (!tile) return nullptr;
            tile->OnPropBGBtnClick();
            EXPECT_TRUE(FramesUntil(PopupSet));
            UIMatchGetPVPProp* popup = UIMatchGetPVPProp::Instance();
            EXPECT_TRUE(popup && popup->getBtn->sceneObject()->activeSelf()) << "the gift's one button";
            EXPECT_FALSE(popup && popup->AdvBtn->sceneObject()->activeSelf());
            if (popup) popup->OnGetBtnClick();
            EXPECT_TRUE(FramesUntil([entry, id] {
                auto& side = id == 1003 ? entry->curSelectLeftProp : entry->curSelectRightProp;
                return side && side->curPropID == id;
            }));
            EXPECT_EQ(tile->propCount, 1);
            if (chosen) chosen(entry, ++count);
        }
        return entry;
    }

    // The matchmaking screen paired in a room of `status`, before the start decision.
    UIMatchPVPMarry* PairedInRoom(int status) {
        UIManager::Instance()->OpenUIAsync<UIMatchPVPMarry>();
        if (!FramesUntil([] { return UIMatchPVPMarry::Instance() != nullptr; })) return nullptr;
        UIMatchPVPMarry* marry = UIMatchPVPMarry::Instance();
        marry->currentPvpStatus = PBNS::FIGHT;
        marry->isPaired = true;
        marry->roomStatus = status;
        return marry;
    }
    // The popup open and filled by its tile.
    static bool PopupSet() {
        UIMatchGetPVPProp* p = UIMatchGetPVPProp::Instance();
        return p && p->curPvpPropUIObj;
    }
    // A toast waiting in the notice queue, or on screen.
    static bool Toasted(const std::string& text) {
        MessageManager* m = MessageManager::Instance();
        if (!m) return false;
        for (const auto& t : m->TipsQueue())
            if (t.content == text) return true;
        if (UITips* tips = UITips::Instance(); tips && tips->Root() && tips->Root()->activeInHierarchy())
            for (engine::Text* shown : tips->Root()->GetComponentsInChildren<engine::Text>())
                if (shown->text() == text) return true;
        return false;
    }
    // In the PVP match once its set-up has run (the menu is closed last).
    static bool InPvpMatch() {
        return KStore::StateManager::Instance().GetStateType() == KStore::StateDefine::GAME_STATE &&
               !KStore::StateTransform::IsTransform() && MatchGameController::Instance() &&
               MatchGameController::gameType == GameType::PVPMode && !UIManager::Instance()->IsHasUI(EUIType::UIMatchMain);
    }
    // Into a duel against the server's robot, as a lone applicant gets it; none on failure.
    MatchGameController* EnterRobotDuel() {
        UIMatchPVPPlay* entry = OpenEntryAndChoose();
        if (!entry) return nullptr;
        entry->PlayBtnClick();
        if (!FramesUntil([] { return PVPSystem::Instance().currentPvpStatus == PBNS::APPLY; })) return nullptr;
        service_->Clock().SetOffsetMs(service_->Clock().OffsetMs() + 10'000);
        if (!FramesUntil(InPvpMatch)) return nullptr;
        return MatchGameController::Instance();
    }
};

}  // namespace e2e
