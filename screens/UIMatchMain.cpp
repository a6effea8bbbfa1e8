#include "screens/UIMatchMain.h"

#include "engine/Log.h"
#include "engine/ui/Graphic.h"
#include "player/PlayeData.h"
#include "player/SkinSystem.h"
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

bool UIMatchMain::CheckIsNewPlayer() {
    const PlayeData& p = PlayeData::Instance();
    return !p.CompleteTheNoviceGuide && p.TodayPassCountCommon == 0 && !SkinSystem::hasSkin20001;
}
