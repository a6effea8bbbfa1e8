#pragma once
// The challenge skins a won level gives while some are still locked: the choice of up to four
// locked challenge skins drawn by weight, and the skin-obtained popup that then leads back to
// the screen the victory came from.
#include <vector>

#include "engine/Ref.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
class Image;
class Text;
class Toggle;
}  // namespace engine
class MatchGameController;

class UIMatchSelectSkin : public SingletonUI<UIMatchSelectSkin> {
public:
    UIMatchSelectSkin();
    engine::Ref<engine::Toggle> skinToggle1, skinToggle2, skinToggle3, skinToggle4;
    engine::Ref<engine::Button> getBtn;
    std::vector<int> toggleSkinIds;
    int SkinId = 0;
    int returnType = 0;

    // Some locked challenge skin can be drawn (has a positive weight): a won level offers the
    // choice only then, so that no choice is ever empty.
    static bool AnyDrawableSkin();
    // Every drawable skin, drawn once each in a weighted order; the first four are offered.
    void InitToggle();
    void GetBtnClick();

    void DoStart() override;
    void OnEventListen() override;

private:
    engine::Toggle* ToggleAt(int n) const;
};

class UIMatchGetSkin : public SingletonUI<UIMatchGetSkin> {
public:
    UIMatchGetSkin();
    engine::Ref<engine::Button> getBtn;
    engine::Ref<engine::Text> skinName;
    engine::Ref<engine::Image> skinIcon;
    int returnType = 0;
    engine::Ref<MatchGameController> game;

    void Show(int skinId);
    void SetGame();
    void GetBtnClick();

    void DoStart() override;
    void OnEventListen() override;
};
