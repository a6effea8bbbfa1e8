#pragma once
// The hell-mode popup and the hell entry rule: stamina first, then a rewarded video for a
// stamina point within the day's limit, then gold, else "金币不足". Once hell was cleared
// even once the popup offers only the free start. Each start keeps one request in flight,
// and the stamina or gold is spent only once the server has given the battle.
#include <functional>
#include <string>

#include "engine/Ref.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
class SceneObject;
class Text;
}  // namespace engine

namespace HellEntry {
enum class Face { Play, Adv, Gold };
Face FaceNow();
int Price();
int VideoLimit();
// The entry rule from a play button. `inFlight` is the button's guard; `refresh` redraws the
// faces after a video. The match is entered with the hell set-up.
void Play(bool& inFlight, std::function<void()> refresh, std::function<bool()> alive);
// The free start after a hell clear.
void FreePlay(bool& inFlight, std::function<bool()> alive);
// A hell gold edit the server refused (its message) or that got no reply (empty): says why.
void SayGoldEditRefused(const std::string& message);
}  // namespace HellEntry

class UIMatchHellModePlay : public SingletonUI<UIMatchHellModePlay> {
public:
    using TextRef = engine::Ref<engine::Text>;
    UIMatchHellModePlay();
    engine::Ref<engine::Button> CloseBtn, PlayBtn, FreePlayBtn, ExplanationCloseBtn, ExplanationBtn;
    TextRef Title, DescribeText, PassDescribeText, PlayConsume, GoldNum, Explain1, Explain2, Explain3, Explain4;
    engine::Ref<engine::SceneObject> ExplanationBg, Play, Adv, Gold;
    bool startInFlight = false;

    void RefreshPlayBtn();

    void DoStart() override;
    void OnEventListen() override;
};
