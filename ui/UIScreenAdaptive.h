#pragma once
// Screen adaptation: panels kept clear of the notch (and the system-wide notch state),
// panels widened beyond a sideways inset, backgrounds scaled to the canvas, the UI camera
// narrowed to a centred 9:16 column, and widgets kept at a relative position.
#include <functional>
#include <optional>
#include <string>

#include "core/SingletonComponent.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"

namespace engine {
class Camera;
class RectTransform;
}  // namespace engine

struct UIRetract {
    float left = 0;
    float right = 1;
    float bottom = 0;
    float top = 1;
};

class UIScreenAdaptive : public engine::Behaviour {
public:
    static inline bool newRateChange = false;
    static inline bool oldRateChange = false;
    static inline bool isNotch = false;
    static inline float notchRate = 0.05f;
    static inline float minigameNotchRate = 0.05f;
    // Which platform's notch rule applies, and the device model the iOS rule reads.
    static inline bool isIOS = false;
    static inline std::string deviceModel;

    bool minigameAdaptive = true;
    engine::Vector2 anchorMin, anchorMax;
    std::function<void()> OnAdaptive;

    static void Init();
    static bool isLongScreen();
    static inline std::optional<bool> longScreen;
    static UIRetract GetUIRetract(bool minigame);
    static UIRetract GetUIAgainstRetract();
    static bool IsIPhoneX();
    static void HasNotch();
    static void GetNotchRate();
    static void SetHasNotch(bool hasNotch);
    static void SetNotchScale(float scale);
    static bool IsLongThan(float sizeW, float sizeH);
    static float GetAdaptivePixel();
    float GetAdaptivePixelMini() const;
    void SafeAreaUpdate();

    void Awake() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    static void onHasNotchCallback(bool has) { isNotch = has; }
    static void onGetNotchScaleCallback(float scale);
    engine::Ref<engine::RectTransform> panel;
    bool curType = false;
};

class UIScreenAdaptiveExcept : public engine::Behaviour {
public:
    engine::Vector2 anchorMin, anchorMax;
    void Start() override;
    void Except();

private:
    engine::Ref<engine::RectTransform> panel;
};

// Scales a background by the canvas size: to cover it, to its height or to its width.
class UIBgAdaptive : public engine::Behaviour {
public:
    enum class Mode { Cover, Height, Width };
    float width = 0;
    float height = 0;
    void Start() override { ScaleBg(); }
    void ScaleBg();
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    virtual Mode mode() const { return Mode::Cover; }
};
class UIBgHeightAdaptive : public UIBgAdaptive {
protected:
    Mode mode() const override { return Mode::Height; }
};
class UIBgWidthAdaptive : public UIBgAdaptive {
protected:
    Mode mode() const override { return Mode::Width; }
};

class UICameraViewport : public SingletonSceneComponent<UICameraViewport> {
public:
    engine::Camera* p_Camera() const { return m_Camera.get(); }
    void Awake() override;
    void ResetViewport();

private:
    engine::Ref<engine::Camera> m_Camera;
    int lastWidth = 0;
    int lastHeight = 0;
};

class UIFixPos : public engine::Behaviour {
public:
    float oriPosX = 0, oriPosY = 0, FatherWidth = 1, Fatherheight = 1;
    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;
};
