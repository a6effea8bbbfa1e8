#pragma once
// A player for whole matches, for tests and demonstrations: it touches a table object
// through the camera ray, drags it over the door and lets go, one object after another,
// bringing the partner of the door's first object whenever it can. It plays through the
// engine's input queue like a finger would, one step per frame.
//
// With props on it also plays the way a player uses props and gifts: in the real stage it
// presses each of the five prop buttons of the HUD in turn (an empty prop opens the get-prop
// popup, whose video button it presses, and the granted prop is then used from its button),
// it brings gift pairs to the door like any pair and presses the video button of the gift
// popup they open, and it keeps a few pairs on the table until every gift has come and gone.
//
// A frost overlay over the screen is rubbed away first: one finger stroke from the overlay's
// centre sweeping it row by row until it closes.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "match/GameType.h"

namespace engine {
class Button;
class Component;
}
class Wipe;
class MatchGameController;
class SelectObject;

namespace app {

// The point of the screen over a widget's centre, through its canvas's camera (none while
// the widget is hidden).
std::optional<engine::Vector2> ScreenPointOfWidget(engine::Component* widget);
// The point a touch on the button lands, when the button is shown and nothing is over it
// there (the network wait, another screen); none otherwise.
std::optional<engine::Vector2> UncoveredPointOf(engine::Component* button);

class MatchBot {
public:
    // The five assist props in the HUD's order (1 freeze ... 5 henshin) and the gift kinds.
    static constexpr int kProps = 5;
    enum Gift { LittleFlash, BigFlash, Firecracker, Tornado, AlarmClock, kGifts };
    static const char* PropName(int grant);  // 1..5
    static const char* GiftName(int gift);

    struct Report {
        std::string outcome;  // "victory", "failure", "gave up" or "undecided"
        int score = 0;        // pairs cleared (unlimited time: the score)
        int combos = 0;       // the longest combo
        int frames = 0;       // frames from the set-up to the outcome
        int useTimeMs = 0;    // the duration the match reports with its result
        bool reviveOffered = false;
        bool reviveRefused = false;  // the bot declined the revive popup
        bool usedProps = false;                 // the bot played with props and gifts
        std::array<bool, kProps> propsUsed{};   // by grant number - 1
        std::array<bool, kGifts> giftsUsed{};   // by Gift
    };

    explicit MatchBot(bool useProps = false) : useProps_(useProps) {}

    // The mode's own name (Main, TodayTopic, HellMode, ...), or none.
    static std::optional<GameType> ParseMode(const std::string& name);
    static const char* ModeName(GameType mode);
    // Every mode ParseMode knows, comma-separated, for a usage message.
    static std::string ModeNames();

    // One frame of play: reads the table and queues the next touch (declining the revive
    // offer of a time-out). False once the match has an outcome (or none can come: no
    // controller).
    bool Step();
    // Lets go of a touch still held when the match ended under it (a finger leaves the
    // screen), so the next tap lands on its own button.
    void LetGo();
    // A press of `button` between two of the bot's own moves, as the player's finger would
    // make it: false while the finger is busy on the table or something covers the button.
    bool Tap(engine::Button* button);
    // Plays frames on the present fixed step until the outcome or `maxFrames`.
    Report Play(int maxFrames);
    Report Result() const;
    static std::string Format(GameType mode, unsigned seed, const Report& r);
    // The point of the screen over a widget's centre, or none while it is not shown.
    static std::optional<engine::Vector2> ScreenPointOf(engine::Component* widget);
    // Two free, touchable table objects of one model (no gifts) and the door, as screen
    // points, while a match is on with an empty door; with one model in the door, its
    // partner (as both points); none otherwise.
    struct PairSpot {
        engine::Vector2 first, second, door;
    };
    static std::optional<PairSpot> FindPair();

private:
    enum class Phase { Pick, Press, Drag, Hold, Release, Click, Rub };
    // Props and gifts: what the table shows this frame, the popups' buttons, the next prop.
    void Observe(MatchGameController& game);
    bool Popups();
    bool Revive();
    bool GiveUp(MatchGameController& game);
    Report Snapshot() const;
    bool NextProp(MatchGameController& game);
    bool AllGiftsDone() const;
    SelectObject* NextObject(MatchGameController& game, bool& toDoor);
    void Click(engine::Vector2 at);
    bool Covered(engine::Button* button);
    bool ClickButton(engine::Button* button);
    // The frost overlay: starts a stroke over it when one is up, and moves it on.
    bool StartRub();
    void Rub();

    bool useProps_ = false;
    Phase phase_ = Phase::Pick;
    int wait_ = 0;
    int step_ = 0;
    int frames_ = 0;
    float fromX_ = 0, fromY_ = 0, toX_ = 0, toY_ = 0;
    bool aside_ = false;
    int digs_ = 0;
    std::vector<engine::Vector2> rubPath_;  // the sweep's screen points, one a frame
    size_t rubAt_ = 0;
    int rubSweeps_ = 0;  // sweeps over the present overlay (a few at most)

    std::array<bool, kProps> propsUsed_{};
    std::array<int, kProps> propPresses_{};
    std::array<bool, kGifts> giftsUsed_{};
    int popupFrames_ = 0;    // frames the present popup has been open
    int popupPresses_ = 0;   // video presses on the present popup
    int offeredGift_ = 0;    // the gift kind of the gift popup last seen
    bool flashHeld_ = false; // a flash held the match on the last frame
    int reviveFrames_ = 0;   // frames the revive popup has been open
    bool reviveRefused_ = false;
    int lastProgress_ = -1, lastProgressFrame_ = 0, giveUpFrames_ = 0;
    bool givingUp_ = false, gaveUp_ = false;
    std::optional<Report> last_;  // the match as the last frame with a controller saw it
};

}  // namespace app
