#pragma once
// The main menu screen, as far as the start-up needs it: opened by the main state, shown
// when the start-up screen hands over, its buttons refreshed when the first server data
// has arrived.
#include "engine/Ref.h"
#include "ui/UIBase.h"

namespace engine {
class Text;
}

class UIMatchMain : public SingletonUI<UIMatchMain> {
public:
    UIMatchMain();

    engine::Ref<engine::Text> Title;
    int refreshCount = 0;

    void RefreshButton();
    // A new player: the novice guide is not complete, no main level was cleared today and
    // the novice skin 20001 is not owned.
    static bool CheckIsNewPlayer();

    void DoStart() override;
    void DoOpen(const UIArgs&) override {}
    void DoUpdate(int) override {}
    void DoLateUpdate() override {}
    void DoClose() override {}
};
