/*
 * Feeds three independent notice queues to their screens. The Add methods fill a queue; Update
 * later takes the front entry of a queue whose busy bit is clear and hands it to a Show method,
 * which sets the bit and starts the screen. The screen reports its end through the matching Notify
 * method, which clears the bit so that the next Update can take another entry. Toasts differ in
 * one point: adding one also ends the toast on show.
 */
#include "ui/MessageManager.h"

#include "engine/Log.h"
#include "engine/Reflection.h"
#include "ui/NoticeScreens.h"
#include "ui/UIManager.h"

ENGINE_REGISTER_COMPONENT(MessageManager);

void MessageManager::AddTips(const std::string& _tips) {
    TipsData d;
    d.content = _tips;
    d.bg_color = engine::Color(1, 1, 1, 1);
    AddTips(std::move(d));
}

void MessageManager::AddTips(const std::string& _tips, TipsBG _bg_type) {
    TipsData d;
    d.content = _tips;
    d.bg_type = _bg_type;
    d.bg_color = engine::Color(1, 1, 1, 1);
    AddTips(std::move(d));
}

void MessageManager::AddTips(const std::string& _tips, engine::Color _color, bool _isbattle) {
    TipsData d;
    d.content = _tips;
    d.bg_type = _isbattle ? TipsBG::Type4 : TipsBG::Type3;
    d.bg_color = _color;
    AddTips(std::move(d));
}

// bg_type stays Type1 and bg_color stays at its zero default, so this tip never counts as a
// duplicate of a white tip with the same text.
void MessageManager::AddTips(const std::string& _tips, std::shared_ptr<engine::Sprite> _spr_icon) {
    TipsData d;
    d.content = _tips;
    d.spr_icon = std::move(_spr_icon);
    AddTips(std::move(d));
}

void MessageManager::AddTips(const std::string& _tips, std::shared_ptr<engine::Sprite> _spr_icon,
                             const std::string& _content2) {
    TipsData d;
    d.content = _tips;
    d.bg_type = TipsBG::Type2;
    d.spr_icon2 = std::move(_spr_icon);
    d.content2 = _content2;
    AddTips(std::move(d));
}

// A waiting tip with the same text and tint is dropped and the new one goes to the back: with A, B
// waiting, adding A leaves B, A. Icons, offset and background type are not compared, so the later
// tip's values win.
void MessageManager::AddTips(TipsData _data) {
    for (auto it = list_tips.begin(); it != list_tips.end(); ++it) {
        if (it->content == _data.content && it->bg_color == _data.bg_color) {
            list_tips.erase(it);
            break;
        }
    }
    // Ends the toast now on show, so the next Update can take the front of the queue at once. With
    // X on screen and A waiting, adding B cuts X short; A follows, then B.
    NotifyTipOver();
    list_tips.push_back(std::move(_data));
}

// The handlers go into the param slots and the plain ones stay empty, which is what makes
// UITwiceConfirm::Answer pass on the stored std::any values.
void MessageManager::AddTwiceConfirm(const std::string& _content, std::function<void(std::any)> _left_param_handler,
                                     std::any _left_param, std::function<void(std::any)> _right_param_handler,
                                     std::any _right_param, const std::string& _title) {
    ConfirmInfo info;
    info.content = _content;
    info.title = _title;
    info.left_param_handler = std::move(_left_param_handler);
    info.left_param = std::move(_left_param);
    info.right_param_handler = std::move(_right_param_handler);
    info.right_param = std::move(_right_param);
    engine::Log::Info("添加提示信息:" + info.ToString());
    confirm_list.push_back(std::move(info));
}

void MessageManager::AddTwiceConfirm(const std::string& _content, std::function<void()> _left_handler,
                                     std::function<void()> _right_handler, const std::string& _confirm_text, bool,
                                     const std::string& _title) {
    ConfirmInfo info;
    info.content = _content;
    info.title = _title;
    info.confirm_text = _confirm_text;
    info.left_handler = std::move(_left_handler);
    info.right_handler = std::move(_right_handler);
    engine::Log::Info("添加提示信息:" + info.ToString());
    confirm_list.push_back(std::move(info));
}

void MessageManager::AddTwiceConfirmBox(const std::string& _content, std::function<void()> _right_handler,
                                        const std::string& _confirm_text, std::function<void()> _left_handler,
                                        const std::string& _cancel_text, const std::string& _title,
                                        bool _showCloseBtn) {
    // Item id 0 makes the confirm screen hide its item row. Mind the order of the handlers: right,
    // the confirm side, comes before left, the reverse of AddTwiceConfirm.
    AddTwiceConfirmBox(0, 0, _content, std::move(_right_handler), _confirm_text, std::move(_left_handler),
                       _cancel_text, _title, _showCloseBtn);
}

void MessageManager::AddTwiceConfirmBox(int _itemID, int _itemValue, const std::string& _content,
                                        std::function<void()> _right_handler, const std::string& _confirm_text,
                                        std::function<void()> _left_handler, const std::string& _cancel_text,
                                        const std::string& _title, bool _showCloseBtn) {
    showCloseBtn = _showCloseBtn;
    ConfirmInfo info;
    info.content = _content;
    info.title = _title;
    info.confirm_text = _confirm_text;
    info.cancel_text = _cancel_text;
    info.right_handler = std::move(_right_handler);
    info.left_handler = std::move(_left_handler);
    info.itemID = _itemID;
    info.itemValue = _itemValue;
    // Each confirm keeps the close-button choice it was queued with.
    info.showCloseBtn = _showCloseBtn;
    confirm_list.push_back(std::move(info));
}

void MessageManager::AddMessageBox(const std::string& _content, std::function<void()> _handle,
                                   const std::string& _confirm_text, bool _isTransition) {
    Message m;
    m.content = _content;
    m.center_handle = std::move(_handle);
    m.config = _confirm_text;
    m.isTransition = _isTransition;
    message_list.push_back(std::move(m));
}

void MessageManager::NotifyTipOver() {
    SetBit(State_ShowTips, false);
    if (UITips* tips = UITips::Instance(); tips && tips->Root()) tips->SetActive(false);
}

// Closes the screen through UIManager, whereas toasts and message boxes are made inactive and used
// again for the next notice.
void MessageManager::NotifyConfirmOver() {
    SetBit(State_ShowConfirm, false);
    if (UIManager* m = UIManager::Instance()) m->CloseUI(EUIType::TwiceConfirm);
}

void MessageManager::NotifyMessageBoxOver() {
    SetBit(State_ShowMessage, false);
    if (UIMessageBox* box = UIMessageBox::Instance(); box && box->Root()) box->SetActive(false);
}

void MessageManager::ShowNetworkWaitingUI() {
    // An existing screen is reused. Refresh restarts its timers even while it is showing, so
    // repeated calls push the time-out back instead of stacking screens.
    UINetworkWaiting* waiting = UINetworkWaiting::Instance();
    if (!waiting) waiting = UIManager::Instance()->OpenUI<UINetworkWaiting, UINetworkWaitingBinds>();
    if (waiting) waiting->Refresh("", 0);
}

void MessageManager::CloseNetworkWaitingUI() {
    if (UINetworkWaiting* waiting = UINetworkWaiting::Instance(); waiting && waiting->Root()) waiting->SetActive(false);
}

void MessageManager::Update() {
    UIManager* manager = UIManager::Instance();
    // Toasts also wait while a loading screen is up; confirms and message boxes do not. The three
    // checks are separate, so one notice of each kind can be on show together.
    if (!IsShowTip() && !list_tips.empty() && !manager->IsHasUI(EUIType::Loading)) {
        TipsData tip = std::move(list_tips.front());
        list_tips.erase(list_tips.begin());
        ShowTipUI(std::move(tip));
    }
    if (!IsShowConfirm() && !confirm_list.empty()) {
        ConfirmInfo info = std::move(confirm_list.front());
        confirm_list.pop_front();
        // Read before info is moved from, so the argument does not depend on the order in which
        // the call's arguments are evaluated.
        bool close = info.showCloseBtn;
        ShowConfirmUI(std::move(info), close);
    }
    if (!IsShowMessage() && !message_list.empty()) {
        Message m = std::move(message_list.front());
        message_list.pop_front();
        ShowMessageBox(std::move(m));
    }
}

// The busy bit is set when a notice is taken, so a second one is not taken while the
// first one's screen is still loading; a screen that never arrives clears it again.
void MessageManager::ShowTipUI(TipsData tip) {
    SetBit(State_ShowTips, true);
    if (UITips* tips = UITips::Instance(); tips && tips->Root()) {
        // SetActive must come before Start: switching from inactive to active ends the current
        // timeline, so in the other order the timeline Start has just built would be killed and
        // the toast would never report its end.
        tips->SetActive(true);
        tips->Start(tip);
        return;
    }
    // The screen may arrive after this component is gone, so the callback holds a Ref and tests
    // it. The tip is captured by copy because of the same delay.
    engine::Ref<MessageManager> self(this);
    UIManager::Instance()->OpenUIAsync<UITips, UITipsBinds>([self, tip](UITips* ui) {
        if (!self) return;
        if (!ui) {
            self->SetBit(self->State_ShowTips, false);
            return;
        }
        ui->SetActive(true);
        ui->Start(tip);
    });
}

void MessageManager::ShowConfirmUI(ConfirmInfo info, bool close) {
    SetBit(State_ShowConfirm, true);
    engine::Ref<MessageManager> self(this);
    UIManager::Instance()->OpenUIAsync<UITwiceConfirm>([self, info, close](UITwiceConfirm* ui) {
        if (!self) return;
        if (!ui) {
            self->SetBit(self->State_ShowConfirm, false);
            return;
        }
        ui->SetActive(true);
        ui->Start(info, close);
    });
}

void MessageManager::ShowMessageBox(Message message) {
    UIMessageBox* box = UIMessageBox::Instance();
    if (!box) box = UIManager::Instance()->OpenUI<UIMessageBox, UIMessageBoxBinds>();
    // Opened directly, so the bit is set only once there is a box. If none can be opened, the
    // message is dropped and the next one is tried on a later Update.
    if (!box) return;
    SetBit(State_ShowMessage, true);
    UIManager::Instance()->ChangeLayerAndParent(box->GetWidgetBinds() ? box->GetWidgetBinds()->sceneObject() : nullptr);
    box->SetActive(true);
    box->Start(message);
}
