#pragma once
// UI graphics: what a canvas draws. Every graphic has a colour, may be a raycast target
// (hit by pointer input inside its rect) and may have its own material.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Layout.h"

namespace engine {

class Canvas;
class Font;
class Material;
class RectTransform;
class Sprite;
class Texture2D;

class Graphic : public Behaviour {
public:
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }
    // The material set on it (from code, or the template's "material" path), else the
    // shared default UI material ("UI/Default").
    std::shared_ptr<Material> material() const;
    void SetMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); }
    static std::shared_ptr<Material> defaultGraphicMaterial();
    // The alpha of what is drawn, besides the colour (toggles fade their check marks with it).
    float canvasRendererAlpha() const { return rendererAlpha_; }
    void SetCanvasRendererAlpha(float a) { rendererAlpha_ = a; }

    RectTransform* rectTransform() const;
    // The nearest canvas above (or on) this object.
    Canvas* canvas() const;
    // Sizes the rect to the content's own size (sprite, texture); others do nothing.
    virtual void SetNativeSize() {}

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void VisitFields(FieldVisitor& visitor) override;

protected:
    void SetLayoutDirty();

private:
    Color color_ = Color::white();
    bool raycastTarget_ = true;
    float rendererAlpha_ = 1;
    std::shared_ptr<Material> material_;
};

// A graphic that masks above it clip.
class MaskableGraphic : public Graphic {
public:
    bool maskable() const { return maskable_; }
    void SetMaskable(bool on) { maskable_ = on; }
    void VisitFields(FieldVisitor& visitor) override;

private:
    bool maskable_ = true;
};

class Image : public MaskableGraphic, public ILayoutElement {
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

    // Set from code or by the template's "sprite" path.
    std::shared_ptr<Sprite> sprite() const;
    void SetSprite(std::shared_ptr<Sprite> sprite);
    Type type() const { return type_; }
    void SetType(Type t) { type_ = t; }
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m) { fillMethod_ = m; }
    // Clamped to 0..1.
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float f);
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int o) { fillOrigin_ = o; }
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool on) { fillClockwise_ = on; }
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool on) { preserveAspect_ = on; }

    void SetNativeSize() override;
    // The sprite's size in canvas units (0 without a sprite).
    float preferredWidth() const override;
    float preferredHeight() const override;

    void VisitFields(FieldVisitor& visitor) override;

private:
    Vector2 NativeSize() const;
    std::shared_ptr<Sprite> sprite_;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Radial360;
    float fillAmount_ = 1;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
    bool preserveAspect_ = false;
};

class RawImage : public MaskableGraphic {
public:
    // Set from code or by the template's "texture" path.
    std::shared_ptr<Texture2D> texture() const;
    void SetTexture(std::shared_ptr<Texture2D> t);
    // The part of the texture shown, normalised.
    Rect uvRect() const { return uvRect_; }
    void SetUvRect(Rect r) { uvRect_ = r; }
    void SetNativeSize() override;
    void VisitFields(FieldVisitor& visitor) override;

private:
    std::shared_ptr<Texture2D> texture_;
    Rect uvRect_{0, 0, 1, 1};
};

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

class Text : public MaskableGraphic, public ILayoutElement {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string text);
    // Set from code or by the template's "font" path; the default font otherwise.
    std::shared_ptr<Font> font() const;
    void SetFont(std::shared_ptr<Font> font);
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size);
    FontStyle fontStyle() const { return fontStyle_; }
    void SetFontStyle(FontStyle s) { fontStyle_ = s; }
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) { alignment_ = a; }
    bool supportRichText() const { return richText_; }
    void SetSupportRichText(bool on);
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s);
    HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
    void SetHorizontalOverflow(HorizontalWrapMode m);
    VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
    void SetVerticalOverflow(VerticalWrapMode m) { verticalOverflow_ = m; }
    // Best fit: the text is drawn at the largest size between the two bounds at which it
    // fits its rect (the smallest when none does); the font size is then not used.
    bool resizeTextForBestFit() const { return bestFit_; }
    void SetResizeTextForBestFit(bool on) { bestFit_ = on; }
    int resizeTextMinSize() const { return bestFitMin_; }
    void SetResizeTextMinSize(int size) { bestFitMin_ = std::max(1, size); }
    int resizeTextMaxSize() const { return bestFitMax_; }
    void SetResizeTextMaxSize(int size) { bestFitMax_ = std::max(1, size); }
    // The size the text is drawn at.
    int cachedFontSize() const;

    // The width of the longest line, unwrapped; the height of the lines, wrapped to the
    // rect's width when horizontal overflow wraps. Rich-text tags take no room (and
    // size tags change the size of what they enclose).
    float preferredWidth() const override;
    float preferredHeight() const override;
    // The text without its rich-text tags (as it reads on screen).
    std::string VisibleText() const;

    // A piece of a line in one size and colour (rich-text size and colour tags).
    struct Run {
        std::u32string text;
        int size;
        bool colored = false;  // a colour tag encloses it: `color` replaces the text's colour
        Color color;
        bool bold = false;  // the text's style, or a <b> tag
        bool italic = false;
        // The same size, colour and style, without the characters.
        Run Look() const { return {{}, size, colored, color, bold, italic}; }
        bool SameLook(const Run& o) const {
            return size == o.size && colored == o.colored && (!colored || color == o.color) && bold == o.bold &&
                   italic == o.italic;
        }
    };
    // The lines as drawn: split at line breaks and, when horizontal overflow wraps, at
    // the rect's width.
    std::vector<std::vector<Run>> DrawnLines() const;
    // The advance of one line's characters, kerning included.
    float Width(const std::vector<Run>& line) const;

    void VisitFields(FieldVisitor& visitor) override;

private:
    std::vector<std::vector<Run>> Lines() const { return LinesAt(cachedFontSize()); }
    std::vector<std::vector<Run>> LinesAt(int size) const;
    std::vector<std::vector<Run>> Wrap(const std::vector<Run>& line, float width) const;
    bool FitsAt(int size, Rect r) const;

    std::string text_;
    std::shared_ptr<Font> font_;
    int fontSize_ = 14;
    FontStyle fontStyle_ = FontStyle::Normal;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool richText_ = true;
    float lineSpacing_ = 1;
    HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
    bool bestFit_ = false;
    int bestFitMin_ = 10;
    int bestFitMax_ = 40;
};

// An outline around the graphic of its object.
class Outline : public Behaviour {
public:
    Color effectColor{0, 0, 0, 0.5f};
    Vector2 effectDistance{1, -1};
    bool useGraphicAlpha = true;
    void VisitFields(FieldVisitor& visitor) override;
};

// Clips the objects below it to its rect (drawing and pointer hits); its own graphic is
// drawn only with showMaskGraphic. Needs a graphic on its object to take effect.
class Mask : public Behaviour {
public:
    bool showMaskGraphic = true;
    bool MaskEnabled() const;
    void OnEnable() override;
    void OnDisable() override;
    void VisitFields(FieldVisitor& visitor) override;
};

}  // namespace engine
