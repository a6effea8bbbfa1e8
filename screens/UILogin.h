#pragma once
// An account-and-password panel for development: checks that both fields are filled and
// logs the click. It signs nobody in and sends nothing; the real login runs through the SDK.
#include "engine/Ref.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
class InputField;
}  // namespace engine

class UILogin : public SingletonUI<UILogin> {
public:
    UILogin();

    engine::Ref<engine::Button> btn_ok;
    engine::Ref<engine::InputField> InputUserName;
    engine::Ref<engine::InputField> InputPassWord;

    void OnLogin();

    void DoStart() override;
    void OnEventListen() override;
};
