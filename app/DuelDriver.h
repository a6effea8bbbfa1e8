#pragma once
// The headless duel run of the client: once the game has booted to the main menu it opens
// the PVP entry screen, taps the two prop tiles (taking each prop from its popup when none is
// owned), then presses the play button, or creates a friend room and starts it once the
// friend is in, or joins a friend's room by its number; it prints the pairing and the
// hand-over into the game state. Then the match bot plays the duel: it clears pairs through
// the input, rubs a frost overlay away, steers the charge to one gauge, uses full gauges and
// the two regular slots; on the result screen it claims (plainly, or tripled with a video)
// and returns to the entry screen, where the run ends with a line of the duel's figures.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/MatchBot.h"

namespace engine {
class Button;
}

namespace app {

class DuelDriver {
public:
    enum class Room { None, Create, Join };
    struct Options {
        unsigned seed = 1;
        std::string interference = "NightFallsProp";
        std::string assist = "GlowProp";
        Room room = Room::None;
        int64_t roomNumber = 0;
        bool tripleClaim = false;
        bool applyAgain = false;  // back on the entry screen, apply once more
    };

    DuelDriver(Options options, std::function<void(const std::string&)> print);
    // "INTERFERENCE,ASSIST" as server names; false when either is not a prop of its side.
    static bool ParseProps(const std::string& text, Options& options);
    // One look at the game per frame; true once the run is over.
    bool Observe();
    // Prints a note when the run ended before the hand-over.
    void Finish();
    bool handedOver() const { return handedOver_; }
    // Game seconds since the hand-over while the duel is fought; none before and after.
    std::optional<double> playingFor() const;
    // The duel came to a result screen and the run went back to the entry screen.
    bool finished() const { return finished_; }
    // While the PVP entry screen is open the driver answers the overlay's question (the
    // share retry) as a player would.
    bool AnswersDialogs() const;

private:
    enum class Step { Menu, Entry, Tiles, Start, Room, Wait, Fight, Result, Back, Done };
    bool Tap(engine::Button* button);
    bool ChooseTiles();
    void StartDuel();
    void WatchPairing();
    void Fight();
    void Result();
    void NoteFigures();
    Options options_;
    std::function<void(const std::string&)> print_;
    Step step_ = Step::Menu;
    // A tap: pressed on one frame, released on the next.
    bool releasing_ = false;
    float releaseX_ = 0, releaseY_ = 0;
    int wait_ = 0;
    int popupFrames_ = 0;
    bool pairedPrinted_ = false, roomPrinted_ = false, handedOver_ = false, started_ = false;
    int startPresses_ = 0;
    std::optional<std::chrono::steady_clock::time_point> startedAt_;
    std::unique_ptr<MatchBot> bot_;
    double fightFrom_ = 0;
    int fightFrames_ = 0, propTick_ = 0, propsUsed_ = 0;
    int noticeWait_ = -1;  // the poor-network notice's count last printed
    int replayed_ = 0;     // the opponent's prop uses replayed on this table
    bool noticeOver_ = false;
    bool finished_ = false, claimed_ = false, noted_ = false, again_ = false;
    std::string figures_;
};

}  // namespace app
