#pragma once
// The gold payout of the single-player result screens: the gold collected in the match is
// claimed once, unchanged or multiplied by the cell a swinging slider stands on when the
// player stops it (the multiplied claim after a rewarded video). A coin flight and the
// count-ups show the payment; then the screen's return (and retry) buttons are offered.
//
// One payout per panel: the first paying claim sets a latch that the video's reward checks
// again, and both claim buttons stay unusable while the multiplied claim's video runs.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/tween/Tween.h"

namespace engine {
class Animation;
class Button;
class SceneObject;
class Slider;
class Text;
}  // namespace engine
class UIWidgetBinds;

class GoldPayoutPanel {
public:
    enum class Form { Victory, Failure };
    explicit GoldPayoutPanel(Form form) : form_(form) {}
    ~GoldPayoutPanel();

    float leftLimit2 = 0.095f, leftLimit3 = 0.225f, leftLimit4 = 0.396f;
    float RLimit4 = 0.604f, RLimit3 = 0.776f, RLimit2 = 0.904f;
    float movetime = 2.0f;
    float jiantouCacheValue = 0;
    bool curWayIsR = true;
    bool isRunJiantou = true;
    bool isNormal = false;
    int curNum = 0;
    int lastNum = -1;
    int curMultiple = 2;
    engine::Color selectColor{111 / 255.0f, 39 / 255.0f, 132 / 255.0f, 1.0f};
    std::vector<engine::Ref<engine::Text>> numList;
    std::vector<engine::Ref<engine::Animation>> numAniList;
    int moreCacheCoin = 0;
    int curCoin = 0;
    int _cacheCoin = 0;
    std::vector<engine::Ref<engine::SceneObject>> coinList;
    engine::Vector3 upPos{0, 9, 0};
    std::shared_ptr<engine::tween::Tween> jiantouTweener, coinValueTweener;

    engine::Ref<engine::SceneObject> NormalRoot, num, coinObj, getCoinTips, GoldBg, coinRoot;
    engine::Ref<engine::Slider> jiantouSlider;
    engine::Ref<engine::Button> moreMultipleBtn, oneMultipleBtn, normalReturnBtn, normalRetryBtn;
    engine::Ref<engine::Text> moreMultipleText, coinValue, GoldCoinsNum;

    // The gold of the match (UIMatchGame.localGoldNum when the screen started).
    int base = 0;
    bool Paid() const { return paid_; }
    bool VideoRunning() const { return videoRunning_; }

    void Bind(UIWidgetBinds& binds);
    // The multiple of a slider value (cells 2 3 4 5 4 3 2).
    static int CellOf(float v, int* multiple);
    void normalTypeInit();
    void Update();
    void CheckJianTouValue();
    void ONmoreMultipleBtnClick();
    void OnOneMultipleBtnCLick();
    void resetBtn(bool enable);
    void Close();
    // Counts the gold text up (or down) from the number it shows to `to` over `seconds`; a
    // text that does not read as a whole number logs "转换失败" and counts from 0. The
    // count's tween, none when the text shows `to` already.
    static std::shared_ptr<engine::tween::Tween> CountGold(const engine::Ref<engine::Text>& text, int to,
                                                           float seconds);
    // Counts a text from `from` to `to` over `seconds`, writing `format` ("{0}" the number)
    // on every update and exactly `to` at the end, while the text exists.
    static std::shared_ptr<engine::tween::Tween> CountText(const engine::Ref<engine::Text>& text, int from, int to,
                                                           float seconds, const std::string& format = "{0}");
    // A coin flight: the coins leave one after another, `gap` seconds apart. Each is put at
    // `from`, shown and moved to `to` (world space) in `duration`, scaling to `endScale` on
    // the way unless it is at that scale already; on arrival it is hidden and `landed(coin,
    // last)` runs. `lastScaled` runs when the last coin's scaling ends. A missing coin is
    // passed over at once. The routine ends `gap` seconds after the last launch.
    static engine::Routine LaunchCoins(std::vector<engine::Ref<engine::SceneObject>> coins, engine::Vector3 from,
                                       engine::Vector3 to, float duration, float endScale,
                                       std::function<void(engine::SceneObject*, bool last)> landed,
                                       std::function<void()> lastScaled = nullptr, float gap = 0.1f);

private:
    void Sweep();
    void SetClaimButtons(bool interactable);
    void Pay(int amount, bool multiplied);
    void ReGame();
    engine::Routine CoinMove(engine::Vector3 from, engine::Vector3 to, float duration, bool multiplied,
                             std::function<void()> callBack);
    Form form_;
    engine::Vector3 coinRest_{0, 0, 0};  // where "coinRoot" rests
    bool paid_ = false;
    bool videoRunning_ = false;
    // Lets a video reward or a tween that comes after the panel has gone find nothing.
    std::shared_ptr<GoldPayoutPanel*> self_ = std::make_shared<GoldPayoutPanel*>(this);
};
