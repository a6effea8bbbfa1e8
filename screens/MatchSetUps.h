#pragma once
// How a single-player match is entered from the menu screens: the play type the start
// request carries for each mode (and back), the change to the game state once the server has
// given a battle id, and the level set-ups that the game state runs once the in-match HUD is
// open and the mode's objects are loaded.
#include <functional>
#include <optional>
#include <string>

#include "core/GameType.h"

class MatchGameController;

namespace MatchSetUps {
// Play type -> GameType: 1 Main, 2 TodayTopic, 3 UnlimitedTime, 4 FruitsMode, 5 HellMode,
// 6 ShoesMode, 7 LipstickMode, 9 WFoodMode; none for any other number.
std::optional<GameType> GameTypeOf(int playType);
// GameType -> play type; none for a mode the start request does not take.
std::optional<int> PlayTypeOf(GameType mode);
// The object modes' reverse map of the mode start: fruits 4, shoes 6, lipstick 7, western
// food 9, any other value 4.
int OtherModePlayType(GameType mode);
// A start reply that carries a battle id (an empty id is no id).
bool HasBattleId(const std::optional<std::string>& battleId);

// Music 1, the match mode, and the game state with `setUp` as its OnUIOpenComplete.
void EnterGame(GameType mode, std::function<void()> setUp);

// The set-ups. A: main level, topic and modes started from the plain panel; B: the object
// modes from the prop panel; hell; unlimited time.
void SetUpA(int playType);
void SetUpB(GameType mode);
void SetUpHell();
void SetUpUnlimitedTime();
// The more-modes screen's unlimited-time entry: "UnlimitedTimePlayCount" = "0" saved, the
// analytics enter event and the match entered with the unlimited-time set-up.
void EnterUnlimitedTimeGame();

// Pieces the set-ups and the retries share.
void TakeFirecracker(MatchGameController& game);
void ResetMatchFlags(MatchGameController& game);
void PreloadResultScreens();
// The mode's play count + 1 and its key saved (object modes only).
void CountModePlay(GameType mode);
// The mode's analytics "enter" event (object modes only).
void SendModeCondition(GameType mode, int n);
// The hell badge, stage marks and gold counter of the HUD in hell mode.
void HellHud();
}  // namespace MatchSetUps
