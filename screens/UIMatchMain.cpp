#include "screens/UIMatchMain.h"

#include "engine/Log.h"
#include "engine/ui/Graphic.h"
#include "ui/UIWidgetBinds.h"

UIMatchMain::UIMatchMain() {
    type = EUIType::UIMatchMain;
    asset_name = "UI_MatchMain";
    isMain = true;
}

void UIMatchMain::DoStart() {
    if (UIWidgetBinds* b = GetWidgetBinds()) Title = b->Widget<engine::Text>("Title");
}

void UIMatchMain::RefreshButton() {
    ++refreshCount;
    engine::Log::Info("主界面刷新按钮");
}
