#pragma once
// The three small screens of the rewarded-video flows: the level-start offer of a prop for
// a video, the offer of stamina for a video, and the panel that waits for a video to load.
#include <string>

#include "engine/Ref.h"
#include "sdk/QmrAnalytics.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class UIMatchPlayADV : public SingletonUI<UIMatchPlayADV> {
public:
    UIMatchPlayADV();

    engine::Ref<engine::Text> Title;
    engine::Ref<engine::Text> middleTips;
    engine::Ref<engine::Button> advBtn;
    engine::Ref<engine::Button> CloseBtn;
    engine::Ref<engine::Image> propImage;
    int curType = 1;  // 1 shake prop, 2 firecracker

    // 1: the shake prop; any other value: the firecracker.
    void SetData(int type);

    void DoStart() override;
    void OnEventListen() override;
};

class UIAdvTv : public SingletonUI<UIAdvTv> {
public:
    UIAdvTv();

    engine::Ref<engine::Button> watchBtn;
    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::Text> advInfo;
    std::string AdvInfo = "飞·起飞~芜湖~";
    int energyGet = 0;

    void DoStart() override;
    void OnEventListen() override;
    void DoOpen(const UIArgs& args) override;
};

class UIPausePanel : public SingletonUI<UIPausePanel> {
public:
    UIPausePanel();

    engine::Ref<engine::Button> closeBtn;
    float showtnTime = 10;
    QmrAnalytics::eAdvType advType = QmrAnalytics::eAdvType::None;

    void SetAdvType(QmrAnalytics::eAdvType type) { advType = type; }
    void ShowCloseButton();

    void DoStart() override;
    void OnEventListen() override;
    void DoOpen(const UIArgs& args) override;
    void DoUpdate(int ms) override;

private:
    bool closeShown_ = false;
};
