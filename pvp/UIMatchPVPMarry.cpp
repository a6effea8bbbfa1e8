/*
 * Runs the screen between asking for a duel and the start of the game, both for a matched opponent
 * or robot and for a friend room. DoUpdate drives it: in matchmaking it polls the server, counts
 * down after a pairing and lets StartDecision choose between starting, searching again and
 * waiting; once isTeam is set, TeamUpdate takes over. Both routes end in PlayGame, which hands the
 * chosen props and robot data to the match code and either enters the game state or restarts the
 * level in place. The cards are filled from PVPSystem's two player records, and the portraits and
 * prop ids shown are written back there. Server replies arrive later, so the exit, cancel and room
 * requests hold the screen weakly and check that it is still open.
 */
#include "pvp/UIMatchPVPMarry.h"

#include <algorithm>

#include "core/AppManager.h"
#include "core/AssetManager.h"
#include "core/AudioCtr.h"
#include "core/StateManager.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Material.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "match/MatchGameController.h"
#include "match/MatchLevelManager.h"
#include "match/MatchServices.h"
#include "match/UIMatchGame.h"
#include "player/PlayeData.h"
#include "player/PlayerNet.h"
#include "player/PlayerSystem.h"
#include "player/Portrait.h"
#include "pvp/PVPSystem.h"
#include "pvp/PvpLinks.h"
#include "pvp/PvpScreenKit.h"
#include "pvp/UIMatchPVPPlay.h"
#include "sdk/SDKManager.h"
#include "sdk/VeskSDKBase.h"
#include "tables/CSVTables.h"
#include "ui/AyncSpriteLoader.h"
#include "ui/UIManager.h"

using engine::Log;

namespace {

PVPSystem& Session() { return PVPSystem::Instance(); }
using PvpScreenKit::Click;
using PvpScreenKit::Show;
// A widget that was not bound is skipped, so callers can pass field.get() without a check of their
// own.
void SetText(engine::Text* t, const std::string& text) {
    if (t) t->SetText(text);
}
engine::SceneObject* Parent(engine::Component* c, int up = 1) { return PvpScreenKit::ParentOf(c, up); }
// An id without a region row gives an empty label.
std::string Province(int id) {
    auto row = CSVRegion::GetRegion(id);
    return row ? row->province() : std::string();
}
std::string PlayCountText(const std::string& count) { return "对局" + count + "次"; }
// The fixed step of the matchmaking timers: the frame's game time in seconds.
float FrameSeconds(int ms) { return static_cast<float>(ms) / 1000.0f; }

}  // namespace

UIMatchPVPMarry::UIMatchPVPMarry() {
    type = EUIType::UIMatchPVPMarry;
    asset_name = "UI_MatchPVPMarry";
}

// Fills the widget fields by name. Without binds they all stay as they were, which is why the rest
// of the screen tests its widgets before using them.
void UIMatchPVPMarry::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    // Only the first entry names std::pair; the braced entries after it take their type from it.
    // So a list can hold just one kind of widget, and a new field goes into the list of its own
    // type.
    for (auto [name, field] : {std::pair{"UpTips", &UpTips}, {"playerProvince", &playerProvince},
                               {"playerName", &playerName}, {"playerAbilitySpeed", &playerAbilitySpeed},
                               {"playerPvpScore", &playerPvpScore}, {"myProp1Name", &myProp1Name},
                               {"myProp2Name", &myProp2Name}, {"myPVPModePlayCount", &myPVPModePlayCount},
                               {"player2Province", &player2Province}, {"player2Name", &player2Name},
                               {"player2AbilitySpeed", &player2AbilitySpeed}, {"player2PvpScore", &player2PvpScore},
                               {"player2Prop1Name", &player2Prop1Name}, {"player2Prop2Name", &player2Prop2Name},
                               {"player2PVPModePlayCount", &player2PVPModePlayCount},
                               {"tipsPropName", &tipsPropName}, {"tipsPropInfo", &tipsPropInfo},
                               {"roomNumberTxt", &roomNumberTxt}})
        *field = b->Widget<engine::Text>(name);
    for (auto [name, field] : {std::pair{"VS", &VS}, {"playerIcon", &playerIcon}, {"myProp1Image", &myProp1Image},
                               {"myProp2Image", &myProp2Image}, {"player2Icon", &player2Icon},
                               {"player2InfoIconUnknown", &player2InfoIconUnknown},
                               {"player2Prop1Image", &player2Prop1Image}, {"player2Prop2Image", &player2Prop2Image},
                               {"seek", &seek}, {"tipsPropImage", &tipsPropImage}})
        *field = b->Widget<engine::Image>(name);
    for (auto [name, field] : {std::pair{"cancelBtn", &cancelBtn}, {"leftBtn", &leftBtn}, {"rightBtn", &rightBtn},
                               {"dismantleTheRoomBtn", &dismantleTheRoomBtn}, {"shareBtn", &shareBtn},
                               {"playBtn", &playBtn}, {"joinRoomBtn", &joinRoomBtn}})
        *field = b->Widget<engine::Button>(name);
    for (auto [name, field] : {std::pair{"playerInfoObj", &playerInfoObj}, {"playerInfoObj2", &playerInfoObj2},
                               {"roomidRoot", &roomidRoot}, {"DownTipsRoot", &DownTipsRoot}})
        *field = b->Widget<engine::SceneObject>(name);
}

void UIMatchPVPMarry::OnEventListen() {
    // A button that is not bound gets no listener, so this must run after DoStart has filled the
    // fields.
    auto listen = [this](engine::Ref<engine::Button>& button, std::function<void()> action) {
        if (button) ListenWidgetEvent(button->onClick, std::move(action));
    };
    listen(cancelBtn, [this] { CancelBtnClick(); });
    listen(leftBtn, [this] { LeftBtnClick(); });
    listen(rightBtn, [this] { RightBtnClick(); });
    listen(dismantleTheRoomBtn, [this] { DismantleTheRoomBtnClick(); });
    listen(shareBtn, [this] { ShareBtnClick(); });
    listen(playBtn, [this] { PlayBtnClick(); });
    listen(joinRoomBtn, [this] { JoinRoomBtnClick(); });
}

// ---- per frame -------------------------------------------------------------------------------

void UIMatchPVPMarry::DoUpdate(int ms) {
    const float dt = FrameSeconds(ms);
    // Turns the prop tip at the bottom to the next prop every 5 seconds. showPropNum may grow
    // without limit because SetDownProp reduces it to 0 to 3. A negative showTime keeps the
    // rotation off.
    if (showTime >= 0) {
        showTime -= dt;
        if (showTime < 0) {
            showTime = 5;
            SetDownProp(++showPropNum);
        }
    }
    // A friend room has its own polling and start rule, so none of the matchmaking timers below
    // may run for it.
    if (isTeam) {
        TeamUpdate(dt);
        return;
    }
    // Asks for the matchmaking state once a second until a fight status is reached. A negative
    // refreshPvpStatus switches this poll off.
    if (refreshPvpStatus >= 0 && currentPvpStatus != PBNS::FIGHT && currentPvpStatus != PBNS::FIGHT_ROBOT) {
        refreshPvpStatus -= dt;
        if (refreshPvpStatus < 0) {
            refreshPvpStatus = 1;
            Session().SendMessage_UpdateAndActionInMate();
        }
    }
    // Repeats an exit report that failed. SendExit's failure callback sets exitRetry to 1 and
    // clears exitInFlight, so the wait is about a second and two reports are not under way
    // together. The repeat keeps the last choice between a new search and closing.
    if (exitPending && !exitInFlight) {
        exitRetry -= dt;
        if (exitRetry <= 0) SendExit(exitReapply);
    }
    if (isPaired) {
        // While paired, the room status is asked for again every 0.1 seconds after the first wait.
        // A value of 0 or less at the start leaves this poll off.
        if (roomStatusRefresh > 0) {
            roomStatusRefresh -= dt;
            if (roomStatusRefresh <= 0) {
                roomStatusRefresh = 0.1f;
                // The decision waits for a room status it can act on: it is taken again with
                // each room status stored after the mark.
                Session().SendMessage_UpdateAndActionInMateAgain([this] {
                    // Both tests are needed: the first keeps a status that arrives early from
                    // cutting the countdown short, the second allows a new decision only when the
                    // last one ended without a result.
                    if (goIntoGameTime <= 0 && decisionSpent) StartDecision();
                });
            }
        }
        // The countdown crosses zero once, so this branch decides once per pairing; after that
        // only the room status callback above can decide again. ReApply sets the time anew for the
        // next pairing.
        if (goIntoGameTime > 0) {
            goIntoGameTime -= dt;
            if (goIntoGameTime <= 0) StartDecision();
        }
    } else if (pipeiTime >= 0) {
        // Animates the search text with a step each half second: pipeiNum 0, 1, 2, 3 shows none to
        // three dots, and 4 starts again at none.
        pipeiTime -= dt;
        if (pipeiTime < 0) {
            static const char* kDots[] = {"对手匹配中", "对手匹配中.", "对手匹配中..", "对手匹配中..."};
            SetText(UpTips.get(), kDots[pipeiNum % 4]);
            pipeiTime = 0.5f;
            ++pipeiNum;
        }
    }
}

void UIMatchPVPMarry::StartDecision() {
    // A start already made, or an exit the server has not confirmed yet, must not be followed by a
    // second decision.
    if (Starting || exitPending) return;
    decisionSpent = false;
    // A robot needs no room, so its match starts whatever roomStatus says; against a player only
    // status 1 starts the game.
    if (robotType != 0 || roomStatus == 1) {
        PlayGame();
        return;
    }
    // With status 2 or 0 this pairing is given up: the exit is reported first, and the new search
    // begins only once that is confirmed.
    if (roomStatus == 2 || roomStatus == 0) {
        Log::Info(roomStatus == 2 ? "22222222222222" : "0000000000");
        SendExit(true);
        return;
    }
    // Another status: decided again when the next room status has been stored; meanwhile
    // the cancel button leaves.
    decisionSpent = true;
}

// The exit report (2, 0, 0); when the server confirms it, a new search (or, from the cancel
// button, the screen closes); when it fails it is sent again a second later.
void UIMatchPVPMarry::SendExit(bool reapply) {
    // The flags are set before the request goes out, so even a callback that ran at once would
    // have the last word on them. exitPending blocks StartDecision until the exit is confirmed;
    // exitInFlight blocks the retry and the cancel button only while a reply is awaited.
    exitPending = true;
    exitInFlight = true;
    exitReapply = reapply;
    auto self = std::static_pointer_cast<UIMatchPVPMarry>(shared_from_this());
    // The callbacks hold a weak pointer, so a waiting request does not keep the screen alive, and
    // a reply for a closed screen is dropped.
    std::weak_ptr<UIMatchPVPMarry> weak = self;
    Session().SendMessage_FightExit(
        2, 0, 0,
        [weak, reapply] {
            auto s = weak.lock();
            if (!s || s->IsClose()) return;
            // Cleared before ReApply, because the next pairing could not be decided while
            // exitPending is set.
            s->exitPending = s->exitInFlight = false;
            if (reapply) s->ReApply();
            else s->Close();
        },
        [weak] {
            auto s = weak.lock();
            if (!s || s->IsClose()) return;
            // exitPending stays set here, and that is what makes DoUpdate send the report again.
            s->exitInFlight = false;
            s->exitRetry = 1;
            // If the failed report was meant to lead to a new search, a press on cancel now sends
            // it with reapply false, so the confirmed exit closes the screen instead.
            s->decisionSpent = true;  // the cancel button offers the way back meanwhile
        });
}

void UIMatchPVPMarry::ReApply() {
    // Back to the searching state: DoUpdate returns to the dotted text and CancelBtnClick to
    // cancelling the application.
    isPaired = false;
    decisionSpent = false;
    // Armed again for the next pairing. It does not run down during the search, because DoUpdate
    // counts it only while isPaired is set.
    goIntoGameTime = 1.5f;
    SetGrey(cancelBtn ? cancelBtn->image() : nullptr, false);
    Player2InfoEmpty();
    // The state is asked for only in the reply to the application, so the answer concerns the new
    // search and not the pairing just left.
    Session().SendMessage_Apply(UIMatchPVPPlay::CurrentShowData(), [] { Session().SendMessage_UpdateAndActionInMate(); });
}

// ---- pairing --------------------------------------------------------------------------------

void UIMatchPVPMarry::ShowPaired(bool centred) {
    // Set here, this stops the dotted search text, which would otherwise overwrite the success
    // message within half a second.
    isPaired = true;
    if (UpTips) {
        UpTips->SetText("匹配成功");
        if (centred) UpTips->SetAlignment(engine::TextAnchor::MiddleCenter);
    }
    // The grey is only a look: the button still takes clicks, and CancelBtnClick decides whether a
    // paired player may leave.
    SetGrey(cancelBtn ? cancelBtn->image() : nullptr, true);
}

// Clearing the grey takes effect at once, while setting it waits for the material to load. If that
// load fails, the image keeps its present look.
void UIMatchPVPMarry::SetGrey(engine::Image* image, bool grey) {
    if (!image) return;
    if (!grey) {
        image->SetMaterial(nullptr);
        return;
    }
    engine::Ref<engine::Image> target = image;
    KStore::AssetManager::Instance().LoadAssetAsync<engine::Material>(
        kGrayMaterial,
        [target](KStore::AssetResult<engine::Material> m) {
            if (target && m) target->SetMaterial(m);
        },
        ".mat");
}

void UIMatchPVPMarry::CancelBtnClick() {
    if (isPaired) {
        // Once the decision has passed without a start or a new search, the button leaves:
        // the exit report, then the screen closes.
        if (decisionSpent && !exitInFlight && !Starting) SendExit(false);
        return;
    }
    // Before a pairing, the screen closes only when the server has confirmed the cancellation;
    // until then the search goes on as before.
    std::weak_ptr<UIBase> weak = shared_from_this();
    Session().SendMessage_ApplyCancel([weak] {
        if (auto s = weak.lock(); s && !s->IsClose()) s->Close();
    });
}

// Puts the right card back to an unknown opponent. The prop area, two levels above the first prop
// image, is hidden here and shown again by Player2JoinRoom or JoinRoom.
void UIMatchPVPMarry::Player2InfoEmpty() {
    Show(Parent(player2Prop1Image.get(), 2), false);
    SetText(player2AbilitySpeed.get(), "未知");
    SetText(player2Province.get(), "未知");
    SetText(player2Name.get(), "等待加入");
    Show(player2Icon.get(), false);
    Show(player2InfoIconUnknown.get(), true);
    Show(seek.get(), true);
}

// Turns a server prop name into an id that can be shown. Names without an id, and the ids 1005 and
// 1010, fall back to 1001 for the first slot or 1006 for the second. For example, a name that maps
// to 1010 gives 1006 in the second slot, while 1008 is returned unchanged. The slot matters only
// for the fallback.
int UIMatchPVPMarry::GetPropId(const std::string& propName, bool isprop1) {
    const int id = PvpPropIdOfServerName(propName);
    if (id > 0 && id != 1005 && id != 1010) return id;
    return isprop1 ? 1001 : 1006;
}

void UIMatchPVPMarry::ShowProp(engine::Image* image, engine::Text* name, int propId) {
    auto row = CSVProp::GetProp(propId);
    // An id without a table row leaves the icon and name already on the card.
    if (!row) return;
    if (image) AyncSpriteLoader::LoadHide(image, AyncSpriteLoader::FromPath(kPvpPropIconRouth + row->resName(), ".png"));
    SetText(name, row->propName());
}

// The order of the four ids matters. SetMyData and JoinRoom read positions 1 and 2 as the player's
// own choice, and PlayGame uses the same two through the left and right fields. Call this before
// those methods, which skip the props while the list is short.
void UIMatchPVPMarry::SetPlayerSelectProp(int a, int b, int c, int d) {
    playerSelectPropId.insert(playerSelectPropId.end(), {a, b, c, d});
    curSelectLeftPropId = b;
    curSelectRightPropId = c;
}

void UIMatchPVPMarry::SetDownProp(int propNum) {
    if (playerSelectPropId.empty()) return;
    // The remainder is taken twice because in C++ it is negative for a negative number: -1 gives
    // -1, then 3, so stepping back from the first prop lands on the last. 5 gives 1.
    const int i = ((propNum % 4) + 4) % 4;
    if (i >= static_cast<int>(playerSelectPropId.size())) return;
    auto row = CSVProp::GetProp(playerSelectPropId[i]);
    if (!row) return;
    if (tipsPropImage)
        AyncSpriteLoader::LoadHide(tipsPropImage.get(), AyncSpriteLoader::FromPath(kPvpPropIconRouth + row->resName(), ".png"));
    SetText(tipsPropName.get(), row->propName());
    SetText(tipsPropInfo.get(), row->propTips());
}

void UIMatchPVPMarry::LeftBtnClick() {
    // A press restarts the 5 seconds, so the automatic change does not follow right after a manual
    // one.
    showTime = 5;
    // Wraps below zero to the last of the four props, so the counter stays non-negative.
    if (--showPropNum < 0) showPropNum = 3;
    SetDownProp(showPropNum);
}

void UIMatchPVPMarry::RightBtnClick() {
    showTime = 5;
    SetDownProp(++showPropNum);
}

// Fills the left card with the local player. myAbilitySpeed counts only when isGM is true;
// otherwise the stored speed is shown, so the 1 that CreateRoom passes has no effect.
void UIMatchPVPMarry::SetMyData(bool isGM, float myAbilitySpeed) {
    PlayeData& p = PlayeData::Instance();
    PVPSystem& s = Session();
    SetText(playerProvince.get(), Province(p.provinceId));
    GetImage(Portrait::OwnText(), 1, true);
    SetText(playerName.get(), PvpText::Capped(p.nickName, PvpText::kMaxName));
    SetText(playerAbilitySpeed.get(), PvpText::Speed(isGM ? myAbilitySpeed : s.myPVPData.abilitySpeed));
    SetText(playerPvpScore.get(), std::to_string(s.myPVPData.pvpStartScore));
    // Positions 1 and 2 are read, so three entries are the least that will do. The choice is also
    // stored in the player's session record.
    if (playerSelectPropId.size() >= 3) {
        ShowProp(myProp1Image.get(), myProp1Name.get(), playerSelectPropId[1]);
        ShowProp(myProp2Image.get(), myProp2Name.get(), playerSelectPropId[2]);
        s.myPVPData.selectProp1Id = playerSelectPropId[1];
        s.myPVPData.selectProp2Id = playerSelectPropId[2];
    }
    SetText(myPVPModePlayCount.get(), PlayCountText(std::to_string(p.PVPModePlayCount)));
}

void UIMatchPVPMarry::SetPlayer2Data(int provinceId, const std::string& showIconUrl, const std::string& name,
                                     float abilitySpeed, const std::string& prop1, const std::string& prop2,
                                     const std::string& playCount) {
    // The new data goes in while the card is scaled to nothing, so the change from the unknown
    // opponent is not seen. Without a card there is nothing to animate and the data is filled in
    // directly.
    engine::Transform* card = playerInfoObj2 ? playerInfoObj2->transform() : nullptr;
    // The strings are captured by value because the fill runs from a tween callback, when the
    // caller's references may no longer be valid.
    auto fill = [this, provinceId, showIconUrl, name, abilitySpeed, prop1, prop2, playCount] {
        Player2JoinRoom(provinceId, showIconUrl, name, abilitySpeed, prop1, prop2, playCount);
    };
    if (!card) {
        fill();
        return;
    }
    engine::Ref<engine::SceneObject> left = playerInfoObj, right = playerInfoObj2, vs = VS ? VS->sceneObject() : nullptr;
    // The steps are chained through OnComplete: the card shrinks to 0 at once, is filled, grows to
    // 1.1 in 0.3 seconds and settles at 1 in 0.1. Only then do both cards begin their slide.
    engine::tween::Scale(card, 0.0f, 0)->OnComplete([card, fill, left, right, vs] {
        fill();
        engine::tween::Scale(card, 1.1f, 0.3f)->OnComplete([card, left, right, vs] {
            engine::tween::Scale(card, 1.0f, 0.1f)->OnComplete([left, right, vs] {
                if (!left || !right) return;
                // Both cards jump out to 600 on either side and then swing in. The left one goes
                // to -105, back to -225, then -185, and rests at -205, which takes 0.8 seconds in
                // all; the right one mirrors it.
                left->transform()->SetLocalPosition({-600, 50, 0});
                right->transform()->SetLocalPosition({600, 50, 0});
                engine::tween::LocalMoveX(left->transform(), -105, 0.3f)->OnComplete([left, vs] {
                    // The VS sign pops when the cards are closest, 0.3 seconds into the slide.
                    // Only the left card's chain starts it, so it plays once.
                    if (vs)
                        engine::tween::Scale(vs->transform(), engine::Vector3{0.8f, 1.1f, 1}, 0.2f)->OnComplete([vs] {
                            if (vs) engine::tween::Scale(vs->transform(), 1.0f, 0.2f);
                        });
                    if (!left) return;
                    engine::tween::LocalMoveX(left->transform(), -225, 0.15f)->OnComplete([left] {
                        if (!left) return;
                        engine::tween::LocalMoveX(left->transform(), -185, 0.1f)->OnComplete([left] {
                            if (left) engine::tween::LocalMoveX(left->transform(), -205, 0.25f);
                        });
                    });
                });
                engine::tween::LocalMoveX(right->transform(), 105, 0.3f)->OnComplete([right] {
                    if (!right) return;
                    engine::tween::LocalMoveX(right->transform(), 225, 0.15f)->OnComplete([right] {
                        if (!right) return;
                        engine::tween::LocalMoveX(right->transform(), 185, 0.1f)->OnComplete([right] {
                            if (right) engine::tween::LocalMoveX(right->transform(), 205, 0.25f);
                        });
                    });
                });
            });
        });
    });
}

// The portrait: a web picture over https only (the avatar service caps its size and time),
// or a built-in portrait 1 to 6. A download that fails, or an address that is not https,
// shows built-in portrait 1, as the duel card does.
void UIMatchPVPMarry::GetImage(const std::string& url, int playerNum, bool isPlayer1) {
    // playerNum picks the card and isPlayer1 picks whose record keeps the sprite. They are
    // separate because a guest sees the sides swapped: JoinRoom draws the local player on card 2
    // with isPlayer1 true, and SetPlayer1Data draws the owner on card 1 with it false.
    engine::Image* target = playerNum == 1 ? playerIcon.get() : player2Icon.get();
    Show(target, true);
    // Only the right card has a placeholder and a search mark to remove.
    if (playerNum != 1) {
        Show(player2InfoIconUnknown.get(), false);
        Show(seek.get(), false);
    }
    Portrait::Load(target, url, false, [isPlayer1](std::shared_ptr<engine::Sprite> sprite) {
        (isPlayer1 ? Session().myPVPData : Session().player2PVPData).sprite = std::move(sprite);
    });
}

// ---- debug robots ------------------------------------------------------------------------------

void UIMatchPVPMarry::SetRobot1(float abilitySpeed) {
    // A robotType other than 0 lets StartDecision start without a room status. isPaired is set
    // directly rather than through ShowPaired, so the tip text and the cancel button keep their
    // look.
    robotType = 1;
    isPaired = true;
    // The robot's props are chosen first, because the next call reads their names from the
    // session.
    Session().GetRobotSelectProp();
    SetPlayer2Data(1, "2", "甲型", abilitySpeed, Session().player2SelectProp1Name, Session().player2SelectProp2Name,
                   std::to_string(PlayeData::Instance().GetPlayer2PVPModePlayCount()));
    Session().player2PVPData.showIconUrl = "2";
    Session().player2PVPData.provinceId = 1;
}

void UIMatchPVPMarry::SetRobot2(float abilitySpeed) {
    // Uses the same robotType as SetRobot1; the two differ only in the name shown.
    robotType = 1;
    isPaired = true;
    Session().GetRobotSelectProp();
    SetPlayer2Data(1, "2", "乙型", abilitySpeed, Session().player2SelectProp1Name, Session().player2SelectProp2Name,
                   std::to_string(PlayeData::Instance().GetPlayer2PVPModePlayCount()));
    Session().player2PVPData.showIconUrl = "2";
    Session().player2PVPData.provinceId = 1;
}

// ---- the hand-over ------------------------------------------------------------------------------

void UIMatchPVPMarry::PlayGame() {
    // Guards against a second start, which would send the prop choice and count the play twice.
    // StartDecision and CancelBtnClick test the same flag, so no exit is begun after a start.
    if (Starting) return;
    Starting = true;
    const int left = curSelectLeftPropId, right = curSelectRightPropId;
    // Turns prop ids into the small numbers that are sent: left 1002 to 1004 become 1 to 3, right
    // 1007 to 1009 become 1 to 3, and everything else becomes 0. For example, left 1003 with right
    // 1006 sends 2 and 0.
    const int attack = left >= 1002 && left <= 1004 ? left - 1001 : 0;
    const int help = right >= 1007 && right <= 1009 ? right - 1006 : 0;
    PvpLinks::Get().sendPropChoice(attack, help);

    PVPSystem& s = Session();
    MatchServices& services = MatchServices::Instance();
    services.pvpLevelExcelId = s.levelExcelId;
    // This is the session's robot type. The robot step below uses the screen's own robotType,
    // which is a separate value.
    services.pvpRobotType = s.robotType;
    services.pvpIsGmRobot = s.isGmRobot;
    // Copied into locals because the state change finishes later, when this screen may be gone;
    // the callbacks below therefore capture values and not the screen.
    const int robot = robotType;
    const float robotSpeed = robotAbilitySpeed;
    const std::string robotProp1 = player2SelectProp1Name, robotProp2 = player2SelectProp2Name;

    // Raises the play count and saves it. Both ways of starting call it once, so a rematch counts
    // as a play too.
    auto countPlay = [] {
        PlayeData& p = PlayeData::Instance();
        p.PVPModePlayCount += 1;
        PlayerSystem::Instance().SendMessage_PlayerDataSave(PlayerSystem::PVPModePlayCount_Name,
                                                            std::to_string(p.PVPModePlayCount), false, nullptr,
                                                            nullptr, false);
    };
    // Does nothing for a human opponent or without a controller, so both paths can call it
    // unconditionally.
    auto robotStep = [robot, robotSpeed, robotProp1, robotProp2](MatchGameController* g) {
        if (robot == 0 || !g) return;
        g->robotAbilitySpeed = robotSpeed;
        PvpLinks::Get().robotInit(robotProp1, robotProp2);
    };
    UIManager* ui = UIManager::Instance();
    // HasInstance is asked first so that the state is read only from a manager that exists. The
    // result separates a first duel, which must enter the game state, from a rematch inside it.
    const bool inGame = KStore::StateManager::HasInstance() &&
                        KStore::StateManager::Instance().GetStateType() == KStore::StateDefine::GAME_STATE;
    if (!inGame) {
        // Both game types are set before the state change, so code that runs during the change
        // already sees a PVP game.
        AppManager::curGameType = GameType::PVPMode;
        MatchGameController::gameType = GameType::PVPMode;
        auto param = std::make_shared<KStore::GameStateParam>();
        // The level can be set up only after the game's UI has opened, so the whole setup waits in
        // this callback.
        param->OnUIOpenComplete = [countPlay, robotStep, left, right] {
            if (AudioCtr* audio = AudioCtr::Instance()) audio->playerTargetBgMusic(1);
            countPlay();
            // 1005 and 1010 go along with every duel, which is why GetPropId does not accept them
            // as a chosen prop.
            PvpLinks::Get().pvpInit(left, 1005, 1010, right);
            MatchGameController* g = MatchGameController::Instance();
            if (g) {
                g->StageInitialization();
                if (UIMatchGame* hud = UIMatchGame::Instance()) hud->RefreshLevel(1);
                g->InitializeProperties();
                // The clock is zeroed before the level starts and aligned with the server
                // afterwards; the other way round, the zero would wipe out the aligned time.
                g->currentTime = 0;
                if (g->lman) g->lman->levelNumber = 1;
                g->StartLevel();
                // The duel's clock has run on the server since the pairing.
                Session().AlignMatchClock(*g);
                g->kaishibianxiao = false;
                g->resurrectionUsed = false;
                g->currentCancellationNum = 0;
                g->LianJiShow(0);
                g->caroming = false;
            }
            robotStep(g);
            if (UIManager* m = UIManager::Instance()) {
                m->PreloadUIBundle(EUIType::UIMatchPVPFailure);
                m->PreloadUIBundle(EUIType::UIMatchPVPVictory);
                m->PreloadUIBundle(EUIType::UIMatchPoorNetwork);
                m->CloseUI(EUIType::UIMatchMain);
            }
        };
        KStore::StateTransform::TransformState(KStore::StateDefine::GAME_STATE, param);
        return;
    }
    Log::Info("重新挑战PVP");
    // In a rematch the game state and its UI are already there, so the same work runs at once,
    // without a state change.
    countPlay();
    PvpLinks::Get().pvpInit(left, 1005, 1010, right);
    if (MatchGameController* g = MatchGameController::Instance()) {
        g->StartLevel_Num(1);
        // As on the first path, the clock is aligned only after the level has been started.
        Session().AlignMatchClock(*g);
        if (g->lman) g->lman->levelNumber = 1;
        g->kaishibianxiao = false;
        g->resurrectionUsed = false;
        g->currentCancellationNum = 0;
        g->LianJiShow(0);
        g->caroming = false;
        g->StageInitialization();
        g->InitializeProperties();
        robotStep(g);
    }
    if (ui) {
        ui->CloseUI(EUIType::UIMatchPVPVictory);
        ui->CloseUI(EUIType::UIMatchPVPFailure);
        ui->CloseUI(EUIType::UIMatchPVPPlay);
        // This screen is closed last, and no member is used after it.
        ui->CloseUI(EUIType::UIMatchPVPMarry);
    }
}

// ---- friend rooms ---------------------------------------------------------------------------------

void UIMatchPVPMarry::IsTeamInit() {
    // This flag sends DoUpdate to TeamUpdate; the session keeps its own copy.
    isTeam = true;
    Session().isTeam = true;
    SetText(UpTips.get(), "好友组队");
    Show(seek.get(), false);
}

void UIMatchPVPMarry::CreateRoom(int) {
    SetMyData(false, 1);
    Show(myPVPModePlayCount.get(), true);
    // The room number is the owner's player id, the same number ShareBtnClick puts into the
    // invitation.
    SetText(roomNumberTxt.get(), "房间号:" + std::to_string(PlayeData::Instance().playerId));
    Show(roomidRoot.get(), true);
    Show(shareBtn.get(), true);
    Show(dismantleTheRoomBtn.get(), true);
    // The matchmaking cancel does not apply to a room; the owner leaves by dissolving it.
    Show(cancelBtn.get(), false);
}

// The guest's view of the left card: the owner is the other player there, so the data comes from
// the player2 record. The guest's own data goes to the right card through JoinRoom.
void UIMatchPVPMarry::SetPlayer1Data() {
    PVPSystem& s = Session();
    SetText(playerProvince.get(), Province(s.player2PVPData.provinceId));
    GetImage(s.player2PVPData.showIconUrl, 1, false);
    SetText(playerName.get(), s.player2PVPData.playerName);
    SetText(playerAbilitySpeed.get(), PvpText::Speed(s.player2PVPData.abilitySpeed));
    SetText(playerPvpScore.get(), std::to_string(s.player2PVPData.pvpStartScore));
    // The names are turned into ids once, and the same ids are both shown and stored, so the card
    // and the session record agree.
    const int id1 = GetPropId(s.player2SelectProp1Name, true), id2 = GetPropId(s.player2SelectProp2Name, false);
    ShowProp(myProp1Image.get(), myProp1Name.get(), id1);
    ShowProp(myProp2Image.get(), myProp2Name.get(), id2);
    SetText(myPVPModePlayCount.get(), PlayCountText(s.player2PVPModePlayCount));
    s.player2PVPData.selectProp1Id = id1;
    s.player2PVPData.selectProp2Id = id2;
    Show(DownTipsRoot.get(), false);
}

namespace {
void SetButtonLabel(engine::Button* button, const std::string& text) {
    if (!button) return;
    // Takes the first text found under the button; a button without one keeps its look.
    engine::Text* label = button->sceneObject()->GetComponentInChildren<engine::Text>();
    if (label) label->SetText(text);
}
}  // namespace

void UIMatchPVPMarry::JoinRoom(int64_t number) {
    PlayeData& p = PlayeData::Instance();
    PVPSystem& s = Session();
    // The counterpart of SetPlayer1Data: the local player joined as guest, so the right card shows
    // the player's own data from myPVPData.
    SetText(player2Province.get(), Province(p.provinceId));
    SetText(player2Name.get(), PvpText::Capped(p.nickName, PvpText::kMaxName));
    GetImage(Portrait::OwnText(), 2, true);
    SetText(player2AbilitySpeed.get(), PvpText::Speed(s.myPVPData.abilitySpeed));
    SetText(player2PvpScore.get(), std::to_string(s.myPVPData.pvpStartScore));
    Show(Parent(player2AbilitySpeed.get()), true);
    Show(Parent(player2PvpScore.get()), true);
    if (playerSelectPropId.size() >= 3) {
        ShowProp(player2Prop1Image.get(), player2Prop1Name.get(), playerSelectPropId[1]);
        ShowProp(player2Prop2Image.get(), player2Prop2Name.get(), playerSelectPropId[2]);
        s.myPVPData.selectProp1Id = playerSelectPropId[1];
        s.myPVPData.selectProp2Id = playerSelectPropId[2];
    }
    Show(player2Prop1Image.get(), true);
    Show(player2Prop2Image.get(), true);
    // Shows the prop area that Player2InfoEmpty hides.
    Show(Parent(player2Prop1Image.get(), 2), true);
    SetText(player2PVPModePlayCount.get(), PlayCountText(std::to_string(p.PVPModePlayCount)));
    Show(Parent(player2PVPModePlayCount.get()), true);
    Show(DownTipsRoot.get(), true);
    SetText(roomNumberTxt.get(), "房间号:" + std::to_string(number));
    Show(roomidRoot.get(), true);
    // The guest leaves by the button its owner dissolves the room with.
    Show(dismantleTheRoomBtn.get(), true);
    SetButtonLabel(dismantleTheRoomBtn.get(), "退出房间");
}

// The right card: the opponent (or, in a friend room, the guest) with its props.
void UIMatchPVPMarry::Player2JoinRoom(int provinceId, const std::string& showIconUrl, const std::string& name,
                                      float speed, const std::string& prop1, const std::string& prop2,
                                      const std::string& playCount) {
    PVPSystem& s = Session();
    SetText(player2Province.get(), Province(provinceId));
    GetImage(showIconUrl, 2, false);
    SetText(player2Name.get(), PvpText::Capped(name, PvpText::kMaxName));
    SetText(player2AbilitySpeed.get(), PvpText::Speed(speed));
    // The score is not among the arguments but is read from the session, so player2PVPData must be
    // filled before this runs.
    SetText(player2PvpScore.get(), std::to_string(s.player2PVPData.pvpStartScore));
    Show(Parent(player2AbilitySpeed.get()), true);
    Show(Parent(player2PvpScore.get()), true);
    // The full names are used for the lookup; only the copies kept and shown are shortened.
    const int id1 = GetPropId(prop1, true), id2 = GetPropId(prop2, false);
    ShowProp(player2Prop1Image.get(), player2Prop1Name.get(), id1);
    ShowProp(player2Prop2Image.get(), player2Prop2Name.get(), id2);
    Show(player2Prop1Image.get(), true);
    Show(player2Prop2Image.get(), true);
    Show(Parent(player2Prop1Image.get(), 2), true);
    // PlayGame passes these two names on to the robot setup, so in a robot match they must be set
    // before the start.
    player2SelectProp1Name = PvpText::Capped(prop1, PvpText::kMaxPart);
    player2SelectProp2Name = PvpText::Capped(prop2, PvpText::kMaxPart);
    SetText(player2PVPModePlayCount.get(), PlayCountText(PvpText::Capped(playCount, PvpText::kMaxPart)));
    Show(Parent(player2PVPModePlayCount.get()), true);
    s.player2PVPData.selectProp1Id = id1;
    s.player2PVPData.selectProp2Id = id2;
}

// The owner's button changes from sharing to playing, but stays disabled until Player2IsReady
// enables it.
void UIMatchPVPMarry::Player2InPreparation() {
    Show(shareBtn.get(), false);
    Show(playBtn.get(), true);
    SetButtonLabel(playBtn.get(), "好友准备中");
    if (playBtn) playBtn->SetInteractable(false);
}

void UIMatchPVPMarry::Player2IsReady() {
    // Only the owner may start the fight, so a guest's button is left alone.
    if (!isRoomOwner) return;
    SetButtonLabel(playBtn.get(), "开始战斗");
    if (playBtn) playBtn->SetInteractable(true);
}

void UIMatchPVPMarry::TeamUpdate(float dt) {
    // Polls once a second until the fight starts; isStarting then ends the polling for good on
    // this screen.
    if (refreshPvpStatus >= 0 && !isStarting) {
        refreshPvpStatus -= dt;
        if (refreshPvpStatus < 0) {
            refreshPvpStatus = 1;
            Session().SendMessage_UpdateAndActionTeam();
            // The status is read right after the request is sent, so a reply that comes later is
            // acted on at the next poll, about a second on.
            if (roomStatus == 4) {
                if (UIMatchPVPPlay* entry = UIMatchPVPPlay::Instance()) {
                    // The entry screen's play button is restored before this screen closes, so the
                    // player can start again from there.
                    entry->SetPlayBtnData(true, -1);
                    entry->SetPlayBtn();
                }
                if (isRoomOwner) PlayerNet::Toast("对手异常掉线，即将关闭房间");
                Session().SendMessage_FightExit(0, 0, 0, nullptr);
                Close();
                // The screen is closed at this point, so the rest of the update must not touch its
                // widgets.
                return;
            }
            if (roomStatus == 1) {
                isStarting = true;
                PlayGame();
            }
        }
    }
    // Runs on each update while the guest is ready, so the share button stays hidden and this
    // label replaces the one from Player2IsReady. Whether the button can be pressed is not changed
    // here.
    if (player2IsReady && isRoomOwner) {
        Show(shareBtn.get(), false);
        Show(playBtn.get(), true);
        SetButtonLabel(playBtn.get(), "开始对战");
    }
}

void UIMatchPVPMarry::DismantleTheRoomBtnClick() {
    Click();
    DismantleTheRoomBtnFunc();
}

// Kept apart from the click handler so that the room can also be left without a button press. The
// guest's leave button comes here as well. The screen stays open until the server confirms.
void UIMatchPVPMarry::DismantleTheRoomBtnFunc() {
    std::weak_ptr<UIBase> weak = shared_from_this();
    Session().SendMessage_TeamCancel([weak] {
        Log::Info("解散房间，回到道具界面");
        auto s = std::static_pointer_cast<UIMatchPVPMarry>(weak.lock());
        // Casting an expired pointer gives an empty one, so this one test covers both a destroyed
        // and a closed screen.
        if (!s || s->IsClose()) return;
        // A guest who was ready means a fight room may stand behind the team, so the exit is
        // reported in addition to the cancelled team.
        if (s->player2IsReady) Session().SendMessage_FightExit(0, 0, 0, nullptr);
        s->Close();
    });
}

void UIMatchPVPMarry::ShareBtnClick() {
    Click();
    // Picks one of two share texts at random. If its row is missing, the message goes out with
    // empty text and picture but still carries the room number.
    const int id = engine::Random::Range(0, 2) == 0 ? 1006 : 1007;
    auto row = CSVShare::GetShare(id);
    const std::string query = "Room=" + std::to_string(PlayeData::Instance().playerId);
    SDKManager::Instance().CurrentVeskSDK().ShareMessage(row ? row->title() : "", row ? row->content() : "",
                                                          row ? row->imgUrl() : "", query,
                                                          [](bool ok) { Log::Info(ok ? "邀请好友" : "邀请失败"); }, 0);
}

void UIMatchPVPMarry::PlayBtnClick() {
    Click();
    // Only asks the server to start. The game itself begins in TeamUpdate when the room status
    // becomes 1, so owner and guest start by the same path.
    Session().SendMessage_TeamStartFight([] { Log::Info("开始战斗"); });
}

void UIMatchPVPMarry::ShowJoined() {
    Show(joinRoomBtn.get(), true);
    // Disabled once joined, so the join cannot be sent a second time.
    if (joinRoomBtn) joinRoomBtn->SetInteractable(false);
    SetButtonLabel(joinRoomBtn.get(), "准备完毕");
    SetGrey(joinRoomBtn ? joinRoomBtn->image() : nullptr, true);
}

void UIMatchPVPMarry::JoinRoomBtnClick() {
    Click();
    // Copied now, because the replies come later and must use the number that was on the screen at
    // the press.
    const int64_t number = roomNumber;
    std::weak_ptr<UIBase> weak = shared_from_this();
    // The join follows a ready-join, so the owner sees the friend preparing first.
    Session().SendMessage_TeamReadyJoin(number, [weak, number] {
        Session().SendMessage_TeamCreateOrJion(UIMatchPVPPlay::CurrentShowData(), number, [weak, number] {
            Log::Info("加入房间成功");
            auto s = std::static_pointer_cast<UIMatchPVPMarry>(weak.lock());
            if (!s || s->IsClose()) return;
            // The button and the card change only after the second reply, so a join that fails
            // leaves the button usable for another try.
            s->ShowJoined();
            s->JoinRoom(number);
        });
    });
}
