/*
 * Drives the start-up screen: binds its widgets, plays the logo fade and puts progress and texts
 * on the bar and labels. DoStart binds the widgets, and the other methods check each one before
 * use, so a widget that is not bound is simply skipped. The logo fade runs as a routine that
 * reports its end through isLogoFinish. The login button starts a separate chain of account login,
 * user message and player login, which steers the start-up sequence through
 * AppManager::loadOnceCounter.
 */
#include "screens/UIStartLoading.h"

#include <algorithm>

#include "core/AppManager.h"
#include "core/MainLoading.h"
#include "core/RoutineRunner.h"
#include "engine/Format.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "net/account/Login.h"
#include "net/account/ServerCtrl.h"
#include "player/PlayerSystem.h"
#include "ui/UIWidgetBinds.h"

UIStartLoading::UIStartLoading() {
    type = EUIType::UIStartLoading;
    asset_name = "UI_StartLoading";
    dontDestroy = true;
    layer_order = UILayerOrder::Notice;
}

void UIStartLoading::DoStart() {
    UIWidgetBinds* b = GetWidgetBinds();
    if (!b) return;
    Slider = b->Widget<engine::Slider>("Slider");
    ProgressValue = b->Widget<engine::Text>("ProgressValue");
    LoadingImg = b->Widget<engine::Image>("LoadingImg");
    Splash = b->Widget<engine::SceneObject>("Splash");
    SplashLogo = b->Widget<engine::Image>("SplashLogo");
    SplashBG = b->Widget<engine::Image>("SplashBG");
    TipsText = b->Widget<engine::Text>("TipsText");
    infoText = b->Widget<engine::Text>("infoText");
    LoginBtn = b->Widget<engine::Button>("LoginBtn");
    ageBtn = b->Widget<engine::Button>("ageBtn");
    ageTips = b->Widget<engine::SceneObject>("ageTips");
    IOSATTHand = b->Widget<engine::SceneObject>("IOSATTHand");
    if (engine::Slider* s = Slider.get()) {
        s->SetMinValue(0);
        s->SetMaxValue(1);
        // Sets the start value without raising the slider's change event.
        s->SetValueWithoutNotify(0);
    }
}

void UIStartLoading::OnEventListen() {
    if (LoginBtn) ListenWidgetEvent(LoginBtn->onClick, [this] { LoginBtnClick(); });
    if (ageBtn) ListenWidgetEvent(ageBtn->onClick, [this] { AgeBtnClick(); });
}

void UIStartLoading::DoOpen(const UIArgs&) {
    if (engine::Canvas* c = canvas()) c->SetSortingLayerName("High");
    OnEnable();
}

void UIStartLoading::DoClose() {
    // Closing in the middle of the fade stops the routine before its last step, so isLogoFinish is
    // not set by it.
    if (logoRoutine_.id) KStore::RoutineRunner::Stop(logoRoutine_);
    logoRoutine_ = {};
    OnDisable();
}

void UIStartLoading::OnEnable() {
    // Must stay paired with OnDisable, or the loading overlay would remain blocked after this
    // screen has gone.
    if (MainLoading* loading = MainLoading::Instance()) loading->SetCanShowLoading(false);
}

void UIStartLoading::OnDisable() {
    if (MainLoading* loading = MainLoading::Instance()) loading->SetCanShowLoading(true);
}

void UIStartLoading::SetTargetProGress(float target) {
    // The clamp serves the case without a slider. With one, its own range limits the value, and
    // the label shows what is read back: a target of 1.3 becomes 1, shown as 100 percent.
    float shown = std::clamp(target, 0.0f, 1.0f);
    if (engine::Slider* s = Slider.get()) {
        s->SetValue(target);
        shown = s->value();
    } else {
        fallbackValue_ = shown;
    }
    if (ProgressValue) ProgressValue->SetText(engine::Format("{0:P0}", shown));
}

float UIStartLoading::GetProgressValue() const {
    if (engine::Slider* s = Slider.get()) return s->value();
    return fallbackValue_;
}

void UIStartLoading::SetTipsText(const std::string& info) {
    if (TipsText) TipsText->SetText(info);
}

void UIStartLoading::SetInfoText(const std::string& info) {
    if (infoText) infoText->SetText(info);
}

namespace {

void SetAlpha(engine::Image* image, float a) {
    if (!image) return;
    engine::Color c = image->color();
    c.a = a;
    image->SetColor(c);
}

}  // namespace

void UIStartLoading::StartLogoAni() {
    // A restart ends the earlier fade first, so that two routines never write the same alpha.
    if (logoRoutine_.id) KStore::RoutineRunner::Stop(logoRoutine_);
    isLogoFinish = false;
    if (Splash) Splash->SetActive(true);
    if (SplashLogo) SplashLogo->SetColor(engine::Color{1, 1, 1, 0});
    std::weak_ptr<UIBase> weak = weak_from_this();
    // The weak pointer is a parameter, not a capture: a coroutine keeps its parameters in its
    // frame, while captures would end with this temporary lambda. It is locked again after each
    // frame, so the routine ends once the screen is destroyed.
    logoRoutine_ = KStore::RoutineRunner::Run([](std::weak_ptr<UIBase> weak) -> engine::Routine {
        auto self = [&weak]() { return static_cast<UIStartLoading*>(weak.lock().get()); };
        // The logo fades in; the whole logo time counts from the start of the fade.
        float t = 0;
        // With a fade of 0.3 s, alpha is 0.5 at 0.15 s and stays 1 from 0.3 s until the 2 s are
        // over.
        while (t < kLogoSeconds) {
            co_await engine::NextFrame{};
            t += engine::Time::deltaTime();
            UIStartLoading* s = self();
            if (!s) co_return;
            SetAlpha(s->SplashLogo.get(), std::min(1.0f, t / kFadeSeconds));
        }
        t = 0;
        while (t < kFadeSeconds) {
            co_await engine::NextFrame{};
            t += engine::Time::deltaTime();
            UIStartLoading* s = self();
            if (!s) co_return;
            float a = std::max(0.0f, 1.0f - t / kFadeSeconds);
            SetAlpha(s->SplashLogo.get(), a);
            SetAlpha(s->SplashBG.get(), a);
        }
        if (UIStartLoading* s = self()) {
            if (s->Splash) s->Splash->SetActive(false);
            s->isLogoFinish = true;
            // Forgets the finished routine, so DoClose or a new start does not try to stop it.
            s->logoRoutine_ = {};
        }
    }(weak));
}

void UIStartLoading::AgeBtnClick() {
    if (ageTips) ageTips->SetActive(true);
}

void UIStartLoading::LoginBtnClick() {
    // Hidden before the login begins, so a second press cannot start another run.
    if (LoginBtn) LoginBtn->sceneObject()->SetActive(false);
    ServerCtrl::Instance().RunLogin([](const LoginData* data) {
        auto fail = [] {
            ServerCtrl::ShowLoginModal("登陆游戏失败，请稍后再试!", [] { AppManager::loadOnceCounter = 11; },
                                       [] { ServerCtrl::QuitApplication(); });
        };
        if (!data) {
            fail();
            return;
        }
        // `fail` is copied into the reply handler, so missing login data and a refused message end
        // in the same dialog.
        PlayerSystem::Instance().SendMessage_UserLogin(BuildUserLogin(*data), [fail](bool ok) {
            if (ok) ServerCtrl::SendPlayerLogin();
            else fail();
        });
        // Set without waiting for the reply; the retry of the failure dialog sets the counter to
        // 11.
        AppManager::loadOnceCounter = 13;
    });
}
