// The player's portrait on the booted client: a new player is given one built-in portrait,
// and the menu, personal data, matchmaking, the duel and its result show that same picture,
// before and after a restart; a friend room shows each player with their own.
#include <string>

#include "PvpDuelFixture.h"
#include "engine/assets/Texture.h"
#include "net/NetworkManager.h"
#include "player/Portrait.h"
#include "screens/UIMatchMain.h"
#include "screens/UIMatchPersonalData.h"

namespace e2e {
namespace {

// Follows portraits by sprite name rather than by pixels: the portrait's text is appended to this
// prefix, so "4" is shown as "ms_touxiang_4". Both tests first wait for the menu's portrait, then
// compare the other screens with it. The first test also reads the server's stored row and
// restarts the client while the server keeps running. The second drives the guest by direct server
// calls and looks at the room from both sides.
constexpr const char* kBuiltin = "ms_touxiang_";

// The picture an image shows on screen, by name; empty while it shows none.
std::string Shown(const engine::Image* image) {
    // A missing image, a hidden one and one without a sprite all give the empty string, so callers
    // can poll until the result is not empty.
    if (!image || !image->sceneObject()->activeInHierarchy() || !image->sprite()) return {};
    return image->sprite()->Name();
}

class OwnPortrait : public PvpDuelFixture {
protected:
    // The client closed and started again on the same device against the same server. On a
    // slow network the player's record (the player info and the stored values) comes in only
    // after the menu has opened: those requests are held until the menu has run a while.
    void Restart() {
        // The old client is shut down and its runtime reset before the platform is installed
        // again. The server address and the tick source are set before Boot, so the new client
        // starts with them.
        engine::Application::Quit();
        engine::Runtime::Reset();
        platform::Install();
        app::ConnectLinks();
        SettingManager::serverURLOverride = "http://127.0.0.1:" + std::to_string(http_->Port());
        SaveGameController::monotonicTicks = [this] { return ticks; };
        struct Held {
            std::unique_ptr<PlayerNet::Message> request;
            std::function<void(PlayerNet::Reply)> done;
        };
        // Shared between this function and the override's lambda, which is copied into a
        // std::function; both must see the same list.
        auto held = std::make_shared<std::vector<Held>>();
        auto send = [](const PlayerNet::Message& m, std::function<void(PlayerNet::Reply)> done) {
            NetworkManager::Instance().HttpPost(PlayerNet::ServerUrl(), &m, std::move(done), 10);
        };
        PlayerNet::postOverride = [held, send](const PlayerNet::Message& m, std::function<void(PlayerNet::Reply)> done) {
            // Only the two requests that fetch the player's record are held. Everything else goes
            // out at once, so the boot can reach the menu without them.
            if (!dynamic_cast<const PBNS::C2SPlayerInfo*>(&m) && !dynamic_cast<const PBNS::C2SPlayerDataGet*>(&m))
                return send(m, std::move(done));
            // The message is only a reference here, so a copy of its own concrete type is kept for
            // sending later.
            std::unique_ptr<PlayerNet::Message> copy(m.New());
            copy->CopyFrom(m);
            held->push_back({std::move(copy), std::move(done)});
        };
        Boot();
        ASSERT_TRUE(FramesUntil([] { return InMain() && UIMatchMain::Instance(); }));
        Frames(30);
        // Cleared before the loop, so that no request made while it runs is appended to the vector
        // being walked. The held requests then go out in the order they came, each with its own
        // callback.
        PlayerNet::postOverride = nullptr;
        for (Held& h : *held) send(*h.request, std::move(h.done));
    }
    // The menu's head photo once the player's portrait is in place.
    std::string MenuPortrait() {
        std::string shown;
        EXPECT_TRUE(FramesUntil([&] {
            UIMatchMain* menu = UIMatchMain::Instance();
            // A picture counts only once the player's own portrait is known, so one shown before
            // that is not taken for it. The menu is looked up anew on each try because it may not
            // exist yet.
            shown = menu && Portrait::OwnKnown() ? Shown(menu->HeadPhoto.get()) : std::string();
            return !shown.empty();
        }));
        return shown;
    }
    // Reads the stored row directly, not through the client. A player without a row gives an empty
    // string.
    std::string ServerPortrait(int64_t uid) {
        std::string url;
        EXPECT_TRUE(service_->WithStore([&](gameserver::Store& store) {
            if (auto row = store.LoadPlayer(uid, 0)) url = row->iconUrl;
        }));
        return url;
    }
};

TEST_F(OwnPortrait, OnePortraitOnEveryScreenAndAfterARestart) {
    const std::string menu = MenuPortrait();
    const std::string own = Portrait::OwnText();
    ASSERT_EQ(menu, kBuiltin + own) << "a new player is given one built-in portrait";
    const int uid = PlayeData::Instance().playerId;
    // Polled, since the client can show the portrait before the server has stored it.
    EXPECT_TRUE(FramesUntil([&] { return ServerPortrait(uid) == own; })) << "the portrait is kept by the server";
    const std::string name = "玩家" + std::to_string(uid);
    EXPECT_TRUE(FramesUntil([&] { return PlayeData::Instance().nickName == name; }))
        << "the name given with the portrait is the player's at once";

    UIMatchMain::Instance()->HeadPhotoBtn->onClick.Invoke();
    ASSERT_TRUE(FramesUntil([] { return UIMatchPersonalData::Instance() != nullptr; }));
    ASSERT_TRUE(FramesUntil([] { return !Shown(UIMatchPersonalData::Instance()->playerIcon.get()).empty(); }));
    EXPECT_EQ(Shown(UIMatchPersonalData::Instance()->playerIcon.get()), menu) << "personal data";
    EXPECT_EQ(Portrait::OwnText(), own) << "the head photo's fix-up keeps the portrait";
    UIManager::Instance()->CloseUI(EUIType::UIMatchPersonalData);

    Restart();
    EXPECT_EQ(MenuPortrait(), menu) << "the menu after a restart";
    EXPECT_EQ(PlayeData::Instance().playerId, uid) << "the same account";
    // A second draw after the restart could leave the client consistent with itself, so the
    // server's row is compared with the text from before.
    EXPECT_EQ(ServerPortrait(uid), own) << "nothing drawn again";

    UIMatchPVPPlay* entry = OpenEntryAndChoose();
    ASSERT_NE(entry, nullptr);
    entry->PlayBtnClick();
    ASSERT_TRUE(FramesUntil([] {
        UIMatchPVPMarry* m = UIMatchPVPMarry::Instance();
        return m && !Shown(m->playerIcon.get()).empty();
    }));
    EXPECT_EQ(Shown(UIMatchPVPMarry::Instance()->playerIcon.get()), menu) << "matchmaking";
    // Adds ten seconds to the offset already set instead of replacing it: 5,000 ms would become
    // 15,000.
    service_->Clock().SetOffsetMs(service_->Clock().OffsetMs() + 10'000);
    ASSERT_TRUE(FramesUntil(InPvpMatch));
    PVPUICtr* hud = PVPUICtr::Instance();
    ASSERT_NE(hud, nullptr);
    // Being in the match does not mean the card's picture is up yet, so it is awaited separately.
    ASSERT_TRUE(FramesUntil([hud] { return !Shown(hud->player1InfoObj.playerIcon.get()).empty(); }));
    EXPECT_EQ(Shown(hud->player1InfoObj.playerIcon.get()), menu) << "the duel";
    EXPECT_EQ(hud->player1InfoObj.playerName_s, name) << "the duel card's name";
    EXPECT_EQ(Portrait::OwnText(), own);
}

TEST_F(OwnPortrait, AFriendRoomShowsEachPlayerWithTheirOwnPortrait) {
    const std::string mine = MenuPortrait();
    const std::string own = Portrait::OwnText();
    // Always differs from the owner's portrait: an owner with "4" gets a guest with "5", any other
    // a guest with "4". A card showing the wrong player therefore cannot pass.
    const std::string theirs = own == "4" ? "5" : "4";
    Peer peer = Opponent("portrait-friend");
    PBNS::C2SPlayerEdit edit;
    edit.set_edittype(8);
    edit.set_valuestring(theirs);
    // Sent under the guest's session and before the guest joins, so the room is entered with this
    // portrait already chosen.
    Call<PBNS::S2CPlayerEdit>(PBNS::PLAYER_EDIT, edit, peer.session);

    UIMatchPVPPlay* entry = OpenEntryAndChoose();
    ASSERT_NE(entry, nullptr);
    entry->TeamPlayBtnClick();
    entry->CreateRoomBtnClick();
    ASSERT_TRUE(FramesUntil([] { return UIMatchPVPMarry::Instance() && UIMatchPVPMarry::Instance()->isTeam; }));
    UIMatchPVPMarry* marry = UIMatchPVPMarry::Instance();
    // The room goes by its owner's player id, which also picks out the owner's side in the guest's
    // poll at the end.
    const int64_t room = PlayeData::Instance().playerId;
    PBNS::C2STeamReadyJoin ready;
    ready.set_roomowneruid(room);
    ASSERT_EQ(Call<PBNS::S2CTeamReadyJoin>(PBNS::PVP_TEAM_READY_JOIN, ready, peer.session).rs(), 0);
    PBNS::C2STeamCreateOrJoin join;
    join.set_roomowneruid(room);
    join.set_showdata("MetamorphosisProp;AutoFlyInProp;3");
    ASSERT_EQ(Call<PBNS::S2CTeamCreateOrJoin>(PBNS::PVP_TEAM_CREATE_OR_JOIN, join, peer.session).rs(), 0);
    Poll(peer);
    // The ready flag and the picture are awaited together, as the flag alone does not show that
    // the guest's icon is up.
    ASSERT_TRUE(FramesUntil([marry] { return marry->player2IsReady && !Shown(marry->player2Icon.get()).empty(); }));
    EXPECT_EQ(Shown(marry->playerIcon.get()), mine) << "the owner's own card";
    EXPECT_EQ(Shown(marry->player2Icon.get()), kBuiltin + theirs) << "the guest's card";

    marry->PlayBtnClick();
    ASSERT_TRUE(FramesUntil(InPvpMatch));
    PVPUICtr* hud = PVPUICtr::Instance();
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(FramesUntil([hud] {
        return !Shown(hud->player1InfoObj.playerIcon.get()).empty() && !Shown(hud->player2InfoObj.playerIcon.get()).empty();
    }));
    EXPECT_EQ(Shown(hud->player1InfoObj.playerIcon.get()), mine);
    EXPECT_EQ(Shown(hud->player2InfoObj.playerIcon.get()), kBuiltin + theirs);
    // What the guest's client is told of the owner: the owner's own portrait.
    const auto seen = Poll(peer);
    // Guards the loop: if the owner were absent from the reply, no portrait would be compared and
    // the test would pass unnoticed.
    bool found = false;
    for (const auto& side : seen.pvproom().players()) {
        if (side.uid() != room) continue;
        found = true;
        EXPECT_EQ(side.showiconurl(), own);
    }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace e2e
