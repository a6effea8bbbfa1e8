/*
 * Binds a button and two input fields by name, then on a click checks the account before the
 * password and stops at the first empty one.
 */
#include "screens/UILogin.h"

#include "engine/Log.h"
#include "engine/ui/Selectable.h"
#include "ui/MessageManager.h"
#include "ui/UIWidgetBinds.h"

UILogin::UILogin() {
    type = EUIType::Login;
    asset_name = "UI_Login";
}

void UILogin::DoStart() {
    // Without widget binds the refs stay empty, so OnEventListen attaches no handler.
    if (UIWidgetBinds* b = GetWidgetBinds()) {
        btn_ok = b->Widget<engine::Button>("btn_ok");
        InputUserName = b->Widget<engine::InputField>("InputUserName");
        InputPassWord = b->Widget<engine::InputField>("InputPassWord");
    }
}

void UILogin::OnEventListen() {
    if (btn_ok) ListenWidgetEvent(btn_ok->onClick, [this] { OnLogin(); });
}

void UILogin::OnLogin() {
    // A missing field counts as an empty one. With both fields empty only the account message is
    // shown.
    if (!InputUserName || InputUserName->text().empty()) {
        MessageManager::Instance()->AddTips("账号不能为空");
        return;
    }
    if (!InputPassWord || InputPassWord->text().empty()) {
        MessageManager::Instance()->AddTips("密码不能为空");
        return;
    }
    engine::Log::Warning("点击登录");
}
