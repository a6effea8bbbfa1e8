#pragma once
// The start-up screen: a splash logo, then a progress bar with a tip line while the
// start-up sequence runs, until the main state hands over to the main menu. A passive
// view: the start-up sequence and the main state set its values. While it is shown the
// loading overlay stays away.
#include <string>

#include "User.pb.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "ui/UIBase.h"

class LoginData;

namespace engine {
class Button;
class Image;
class SceneObject;
class Slider;
class Text;
}  // namespace engine

class UIStartLoading : public SingletonUI<UIStartLoading> {
public:
    UIStartLoading();

    engine::Ref<engine::Slider> Slider;
    engine::Ref<engine::Text> ProgressValue;
    engine::Ref<engine::Image> LoadingImg;
    engine::Ref<engine::SceneObject> Splash;
    engine::Ref<engine::Image> SplashLogo;
    engine::Ref<engine::Image> SplashBG;
    engine::Ref<engine::Text> TipsText;
    engine::Ref<engine::Text> infoText;
    engine::Ref<engine::Button> LoginBtn;
    engine::Ref<engine::Button> ageBtn;
    engine::Ref<engine::SceneObject> ageTips;
    engine::Ref<engine::SceneObject> IOSATTHand;

    static constexpr float kFadeSeconds = 0.3f;
    static constexpr float kLogoSeconds = 2.0f;

    bool IsLogoFinish() const { return isLogoFinish; }
    void SetLogoFinish(bool v) { isLogoFinish = v; }

    // The bar keeps the value within 0..1; the label shows it as a whole percentage.
    void SetTargetProGress(float target);
    void SetTipsText(const std::string& info);
    void SetInfoText(const std::string& info);
    float GetProgressValue() const;
    void StartLogoAni();
    void CloseUI() { Close(); }
    // The login button: the account login run from this screen.
    void LoginBtnClick();
    void AgeBtnClick();

    void DoStart() override;
    void OnEventListen() override;
    void DoOpen(const UIArgs&) override;
    void DoClose() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool isLogoFinish = false;
    engine::RoutineHandle logoRoutine_{};
    float fallbackValue_ = 0;
};
