#pragma once
// Per-screen flags on a screen template's root object; they override the values of the
// screen's constructor at Init.
#include "engine/Object.h"
#include "engine/Ref.h"
#include "ui/UIUtility.h"

class UIConfig : public engine::Behaviour {
public:
    EUIOpenType appear_type = EUIOpenType::None;
    bool isMain = false;
    bool dontDestroy = false;
    bool clearAsset = false;
    bool needMask = false;
    bool noNeedCache = false;
    bool needMaskClose = false;
    engine::Ref<engine::Transform> animationRoot;
    bool openAnimated = false;
    bool closeAnimated = false;
    bool ignoreStack = false;
    bool hideOther = false;
    bool needDirectionalLight = false;
    bool fullFillScreen = false;
    bool enableCameraRayCheck = false;
    bool needShowLoading = true;

    void VisitFields(engine::FieldVisitor& v) override;
};
