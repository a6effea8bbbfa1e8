/*
 * Keeps waiting notices in three containers and what is on show in one bit mask, state. A notice
 * leaves its container when it is taken for showing, so the queue accessors cover waiting entries
 * alone, while the IsShow methods tell whether one is up or still loading. The screens call the
 * Notify methods when they finish; a confirm or message box whose end is not reported holds back
 * the ones behind it.
 */
#pragma once
// The notice queue: toasts, two-button confirms and message boxes, each kind shown one at a
// time on its own screen, plus the network-waiting screen. Callers queue and return; the
// per-frame step decides when a notice is shown.
#include <any>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/SingletonComponent.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {
class Sprite;
}
class UITips;
class UITwiceConfirm;
class UIMessageBox;

// One waiting confirm. Left is the cancel button and right the confirm button. Each side has a
// plain handler and one that takes a std::any; the plain one wins when both are set. Empty button
// or title texts leave the screen's labels as they are.
struct ConfirmInfo {
    std::string content;
    std::string title;
    std::string confirm_text;
    std::string cancel_text;
    // 0 hides the item row; with another id the row shows itemValue as its number, so id 7 and
    // value 20 show "20".
    int itemID = 0;
    int itemValue = 0;
    std::function<void()> left_handler;
    std::function<void()> right_handler;
    std::function<void(std::any)> left_param_handler;
    std::any left_param;
    std::function<void(std::any)> right_param_handler;
    std::any right_param;
    // Set when queued: the close button is shown for this confirm.
    bool showCloseBtn = false;
    std::string ToString() const { return " content=" + content; }
};

struct Message {
    std::string content;
    std::function<void()> center_handle;
    std::string config;
    bool isTransition = false;
    std::string ToString() const { return "content=" + content; }
};

class MessageManager : public SingletonComponent<MessageManager> {
public:
    // UITips has backgrounds for Type1 and Type2; the other types show none, with white text.
    enum class TipsBG { Type1 = 0, Type2 = 1, Type3 = 2, Type4 = 3, Type5 = 4 };
    struct TipsData {
        std::string content;
        engine::Vector2 offset;
        TipsBG bg_type = TipsBG::Type1;
        engine::Color text_color{0, 0, 0, 0};
        engine::Color bg_color{0, 0, 0, 0};
        std::shared_ptr<engine::Sprite> spr_icon;
        std::shared_ptr<engine::Sprite> spr_icon2;
        std::string content2;
    };

    // Separate powers of two, so they combine in state: a toast and a confirm together give 1 + 2
    // = 3. A further flag needs an unused bit, the next being 16.
    const int32_t State_ShowTips = 1;
    const int32_t State_ShowConfirm = 2;
    const int32_t State_ShowMessage = 4;
    const int32_t State_ShowTransitionMessage = 8;

    void AddTips(const std::string& _tips);
    void AddTips(const std::string& _tips, TipsBG _bg_type);
    void AddTips(const std::string& _tips, engine::Color _color, bool _isbattle);
    void AddTips(const std::string& _tips, std::shared_ptr<engine::Sprite> _spr_icon);
    void AddTips(const std::string& _tips, std::shared_ptr<engine::Sprite> _spr_icon, const std::string& _content2);
    void AddTips(TipsData _data);
    void AddTwiceConfirm(const std::string& _content, std::function<void(std::any)> _left_param_handler,
                         std::any _left_param, std::function<void(std::any)> _right_param_handler, std::any _right_param,
                         const std::string& _title);
    void AddTwiceConfirm(const std::string& _content, std::function<void()> _left_handler,
                         std::function<void()> _right_handler, const std::string& _confirm_text, bool _is_close,
                         const std::string& _title);
    void AddTwiceConfirmBox(const std::string& _content, std::function<void()> _right_handler,
                            const std::string& _confirm_text, std::function<void()> _left_handler,
                            const std::string& _cancel_text, const std::string& _title, bool _showCloseBtn);
    void AddTwiceConfirmBox(int _itemID, int _itemValue, const std::string& _content,
                            std::function<void()> _right_handler, const std::string& _confirm_text,
                            std::function<void()> _left_handler, const std::string& _cancel_text,
                            const std::string& _title, bool _showCloseBtn);
    void AddMessageBox(const std::string& _content, std::function<void()> _handle, const std::string& _confirm_text,
                       bool _isTransition);
    void NotifyTipOver();
    void NotifyConfirmOver();
    void NotifyMessageBoxOver();
    // The confirm screen closed by other means (a scene unload): the next confirm may show.
    void ConfirmScreenClosed() { SetBit(State_ShowConfirm, false); }
    void ShowNetworkWaitingUI();
    void CloseNetworkWaitingUI();

    bool IsShowTip() const { return (state & State_ShowTips) != 0; }
    // Changes the bit alone and leaves the screen as it is. While the bit is on, Update takes no
    // tip.
    void SetIsShowTip(bool on) { SetBit(State_ShowTips, on); }
    bool IsShowConfirm() const { return (state & State_ShowConfirm) != 0; }
    bool IsShowMessage() const { return (state & State_ShowMessage) != 0; }
    UITwiceConfirm* twoCon() const { return nullptr; }
    // Refers to the live queue, so adding a tip or the next Update can invalidate its elements;
    // copy what has to be kept.
    const std::vector<TipsData>& TipsQueue() const { return list_tips; }
    std::size_t ConfirmCount() const { return confirm_list.size(); }

    void Update() override;

private:
    // Touches just the given bit: with state 3, clearing 2 gives 3 & ~2 = 1, and the toast's bit
    // survives.
    void SetBit(int32_t mask, bool on) { state = on ? (state | mask) : (state & ~mask); }
    void ShowTipUI(TipsData _tip);
    void ShowConfirmUI(ConfirmInfo _info, bool _showCloseBtn);
    void ShowMessageBox(Message _tip);

    // Oldest first. AddTips may erase from the middle; the other two queues are used at their ends
    // alone.
    std::vector<TipsData> list_tips;
    std::deque<ConfirmInfo> confirm_list;
    bool showCloseBtn = false;
    std::deque<Message> message_list;
    int32_t state = 0;
};
