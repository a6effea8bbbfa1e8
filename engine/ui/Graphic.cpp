/*
 * Holds the state of what a canvas shows, works out how large pictures and text want to be, and
 * breaks text into lines. Enabled graphics and masks enter themselves in a registry by object, and
 * setters such as SetSprite and SetText mark the layout, whose rebuild then reads the preferred
 * sizes. Text follows one path: the UTF-8 is decoded, rich-text tags change a running state
 * instead of being kept, characters gather into runs of one look, and the runs are wrapped to the
 * rect's width. The font size has to be settled before lines are built, and best fit settles it by
 * building and measuring lines at trial sizes.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/assets/Texture.h"
#include "engine/codec/Utf8.h"
#include "engine/render/Material.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EnabledRegistry.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// ---- graphic -----------------------------------------------------------------------

std::shared_ptr<Material> Graphic::defaultGraphicMaterial() {
    // The holder lives on the heap and is not freed, so the reset hook can reach it whenever it
    // runs. The hook empties the holder without removing it, and the next call then builds a new
    // material.
    static std::shared_ptr<Material>* m = [] {
        Runtime::AddResetHook([] { m->reset(); });
        return new std::shared_ptr<Material>();
    }();
    if (!*m) *m = std::make_shared<Material>("UI/Default", "Default UI Material");
    return *m;
}

std::shared_ptr<Material> Graphic::material() const {
    auto m = material_;
    return m ? m : defaultGraphicMaterial();
}

// Null when the object's transform is not a RectTransform, so callers check it before use;
// MarkLayoutForRebuild accepts null.
RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

Canvas* Graphic::canvas() const { return sceneObject()->GetComponentInParent<Canvas>(true); }

void Graphic::SetLayoutDirty() { LayoutRebuilder::MarkLayoutForRebuild(rectTransform()); }

void Graphic::Awake() { EnsureRectTransform(sceneObject()); }
void Graphic::OnEnable() {
    // Add here and Remove in OnDisable must stay paired with the same object and pointer, or the
    // registry would keep a graphic that is no longer enabled.
    EnabledRegistry<Graphic>::Add(sceneObject(), this);
    SetLayoutDirty();
}

void Graphic::OnDisable() {
    EnabledRegistry<Graphic>::Remove(sceneObject(), this);
    // A disabled graphic no longer counts as a layout element, so the sizes around it may change.
    SetLayoutDirty();
}

void Graphic::VisitFields(FieldVisitor& v) {
    v.Field("color", color_);
    v.Field("raycastTarget", raycastTarget_);
    v.Field("material", material_);
}

void MaskableGraphic::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    v.Field("maskable", maskable_);
}

// ---- image -------------------------------------------------------------------------

std::shared_ptr<Sprite> Image::sprite() const { return sprite_; }

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
    sprite_ = std::move(sprite);
    SetLayoutDirty();
}

void Image::SetFillAmount(float f) { fillAmount_ = std::clamp(f, 0.0f, 1.0f); }

// Scales the sprite's pixels by the canvas's reference density over the sprite's own. A sprite 200
// wide at 50 pixels per unit, under a reference of 100, gives 200 * (100 / 50) = 400. Without a
// canvas the reference is 100; without a live sprite the size is zero.
Vector2 Image::NativeSize() const {
    auto s = sprite();
    if (!s || s->IsDestroyed()) return {};
    Canvas* c = canvas();
    float ppu = c ? c->referencePixelsPerUnit() : 100;
    Rect r = s->GetRect();
    return Vector2(r.width, r.height) * (ppu / s->PixelsPerUnit());
}

float Image::preferredWidth() const { return NativeSize().x; }
float Image::preferredHeight() const { return NativeSize().y; }

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !sprite()) return;
    // The anchors are brought together first, because the size delta is the rect's full size only
    // when the anchors do not stretch it.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(NativeSize());
}

void Image::VisitFields(FieldVisitor& v) {
    MaskableGraphic::VisitFields(v);
    v.Field("sprite", sprite_);
    v.Field("type", type_);
    v.Field("fillMethod", fillMethod_);
    v.Field("fillAmount", fillAmount_);
    // The visitor may have written the field directly, past SetFillAmount, so the 0..1 range is
    // restored here.
    fillAmount_ = std::clamp(fillAmount_, 0.0f, 1.0f);
    v.Field("fillOrigin", fillOrigin_);
    v.Field("fillClockwise", fillClockwise_);
    v.Field("preserveAspect", preserveAspect_);
}

// ---- raw image ---------------------------------------------------------------------

std::shared_ptr<Texture2D> RawImage::texture() const { return texture_; }
void RawImage::SetTexture(std::shared_ptr<Texture2D> t) { texture_ = std::move(t); }

void RawImage::SetNativeSize() {
    RectTransform* rt = rectTransform();
    auto t = texture();
    if (!rt || !t) return;
    rt->SetAnchorMax(rt->anchorMin());
    // Only the shown part of the texture counts: a texture 256 wide with a uvRect width of 0.5
    // gives 128. Rounding keeps the result to whole units.
    rt->SetSizeDelta({std::round(t->Width() * uvRect_.width), std::round(t->Height() * uvRect_.height)});
}

void RawImage::VisitFields(FieldVisitor& v) {
    MaskableGraphic::VisitFields(v);
    v.Field("texture", texture_);
    // The rect travels through the visitor as a Vector4 and is copied back afterwards, so a
    // visitor that reads leaves it as it was and one that writes changes it.
    Vector4 uv{uvRect_.x, uvRect_.y, uvRect_.width, uvRect_.height};
    v.Field("uvRect", uv);
    uvRect_ = {uv.x, uv.y, uv.z, uv.w};
}

// ---- text --------------------------------------------------------------------------

void Text::SetText(std::string text) {
    // Setting the same text again stops here, so code that does so repeatedly causes no layout
    // rebuild.
    if (text == text_) return;
    text_ = std::move(text);
    SetLayoutDirty();
}

// Checked at each call, so a font destroyed after it was set gives way to the default without
// anyone clearing the field.
std::shared_ptr<Font> Text::font() const {
    const auto& f = font_;
    return f && !f->IsDestroyed() ? f : Font::Default();
}

void Text::SetFont(std::shared_ptr<Font> font) {
    font_ = std::move(font);
    SetLayoutDirty();
}

void Text::SetFontSize(int size) {
    fontSize_ = std::max(0, size);
    SetLayoutDirty();
}

void Text::SetSupportRichText(bool on) {
    richText_ = on;
    SetLayoutDirty();
}

void Text::SetLineSpacing(float s) {
    lineSpacing_ = s;
    SetLayoutDirty();
}

void Text::SetHorizontalOverflow(HorizontalWrapMode m) {
    horizontalOverflow_ = m;
    SetLayoutDirty();
}

namespace {

// The colour of a rich-text colour value: "#RRGGBB", "#RRGGBBAA" or a colour name.
bool ParseTagColor(const std::string& v, Color& out) {
    static const std::pair<const char*, Color> kNames[] = {
        {"black", Color::black()},  {"blue", Color::blue()},   {"green", Color(0, 0.5f, 0)}, {"grey", Color::gray()},
        {"lime", Color::green()},   {"orange", Color(1, 0.647f, 0)}, {"purple", Color(0.5f, 0, 0.5f)},
        {"red", Color::red()},      {"white", Color::white()}, {"yellow", Color(1, 1, 0)},   {"cyan", Color(0, 1, 1)}};
    for (const auto& [name, c] : kNames)
        if (v == name) {
            out = c;
            return true;
        }
    // Past the names, only '#' with six or eight digits is left. The odd lengths also make sure
    // that each two-character piece below is complete.
    if (v.size() != 7 && v.size() != 9) return false;
    if (v[0] != '#') return false;
    // Alpha starts at 255 and is overwritten only by the eight-digit form. "#FF8000" fills 255,
    // 128, 0 and leaves alpha opaque.
    uint8_t b[4] = {0, 0, 0, 255};
    for (size_t i = 1; i < v.size(); i += 2) {
        char* end = nullptr;
        std::string pair = v.substr(i, 2);
        long n = std::strtol(pair.c_str(), &end, 16);
        // strtol skips leading spaces and takes a sign, so the first character is checked on its
        // own: "+F" would otherwise pass as a number.
        if (!end || *end != '\0' || !std::isxdigit(static_cast<unsigned char>(pair[0]))) return false;
        b[i / 2] = static_cast<uint8_t>(n);
    }
    out = Color::FromBytes(b[0], b[1], b[2], b[3]);
    return true;
}

// What encloses the current character while LinesAt walks the text. Sizes and colours are stacks
// because closing a tag brings back the value outside it; bold and italic need only a depth.
struct TagState {
    // The bottom entry is the text's own size and is never popped, so back() is valid without a
    // check.
    std::vector<int> sizes;
    std::vector<Color> colors;  // enclosing colour tags, innermost last
    int bold = 0;               // enclosing <b> and <i> tags
    int italic = 0;
};

// A rich-text tag at text[i] ('<'): its length, and what it does to the size and colour
// stacks. Unknown or malformed tags are ordinary text.
size_t MatchTag(const std::u32string& text, size_t i, TagState& tags) {
    size_t close = text.find(U'>', i);
    // Zero means "not a tag": LinesAt then treats the '<' as an ordinary character.
    if (close == std::u32string::npos) return 0;
    std::u32string body = text.substr(i + 1, close - i - 1);
    bool closing = !body.empty() && body[0] == U'/';
    if (closing) body.erase(0, 1);
    std::u32string name = body.substr(0, body.find(U'='));
    bool hasValue = body.find(U'=') != std::u32string::npos;
    if (name == U"b" || name == U"i") {
        if (hasValue) return 0;
        int& depth = name == U"b" ? tags.bold : tags.italic;
        // A closing tag with nothing open leaves the depth at zero but is still taken as a tag, so
        // it does not show in the text.
        depth = closing ? std::max(0, depth - 1) : depth + 1;
    } else if (name == U"material") {
        // Material tags are removed from the text but change nothing in the state.
        if (!closing && !hasValue) return 0;
    } else if (name == U"color") {
        if (closing) {
            if (!tags.colors.empty()) tags.colors.pop_back();
        } else {
            if (!hasValue) return 0;
            // Skips the six characters of "color=".
            std::string value = Utf8::Encode(std::u32string_view(body).substr(6));
            // One matching pair of quotes is taken off, so "red" in quotes reads as red. The
            // length check keeps a lone quote from counting as both ends.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            Color c;
            // An unreadable colour still reads as a tag (it takes no room), drawn in white.
            tags.colors.push_back(ParseTagColor(value, c) ? c : Color::white());
        }
    } else if (name == U"size") {
        if (closing) {
            if (tags.sizes.size() > 1) tags.sizes.pop_back();
        } else {
            std::string value = Utf8::Encode(std::u32string_view(body).substr(5));
            char* end = nullptr;
            long n = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || (end && *end != '\0') || n < 0) return 0;
            tags.sizes.push_back(static_cast<int>(n));
        }
    } else {
        return 0;
    }
    return close - i + 1;
}

// The look of what the tags enclose, in a text of the style.
Text::Run LookOf(const TagState& tags, FontStyle style) {
    // Tags and the style add up: a <b> tag inside bold text changes nothing, and closing it does
    // not take the style's bold away.
    Text::Run r{{}, tags.sizes.back(), !tags.colors.empty(), tags.colors.empty() ? Color() : tags.colors.back(),
                tags.bold > 0 || style == FontStyle::Bold || style == FontStyle::BoldAndItalic,
                tags.italic > 0 || style == FontStyle::Italic || style == FontStyle::BoldAndItalic};
    return r;
}

}  // namespace

// Walks the decoded text once, at a size given by the caller. Tag state carries over line breaks,
// so a colour opened on one line still holds on the next.
std::vector<std::vector<Text::Run>> Text::LinesAt(int fontSize) const {
    std::u32string all = Utf8::Decode(text_);
    // Starts with one line, so empty text gives one empty line and not none; a trailing line break
    // likewise adds an empty last line.
    std::vector<std::vector<Run>> lines(1);
    TagState tags{{fontSize}, {}};
    for (size_t i = 0; i < all.size(); ++i) {
        char32_t c = all[i];
        if (c == U'<' && richText_) {
            if (size_t n = MatchTag(all, i, tags)) {
                // The loop's own increment covers the last character of the tag.
                i += n - 1;
                continue;
            }
        }
        if (c == U'\n') {
            lines.emplace_back();
            continue;
        }
        // Dropped so that "\r\n" counts as a single break.
        if (c == U'\r') continue;
        auto& line = lines.back();
        Run look = LookOf(tags, fontStyle_);
        // A new run starts only when the look changes, so tags that alter nothing do not split the
        // text.
        if (line.empty() || !line.back().SameLook(look)) line.push_back(std::move(look));
        line.back().text.push_back(c);
    }
    return lines;
}

float Text::Width(const std::vector<Run>& line) const {
    auto f = font();
    float w = 0;
    char32_t previous = 0;
    for (const auto& run : line)
        for (char32_t c : run.text) {
            // Kerning is applied across run borders too, at the size of the later character's run.
            if (previous) w += f->Kerning(previous, c, run.size);
            w += f->CharacterAdvance(c, run.size);
            previous = c;
        }
    return w;
}

namespace {

// Punctuation that closes what comes before it, which a wrapped line may not begin with.
bool NoLineStart(char32_t c) {
    static constexpr std::u32string_view kMarks = U"，。、；：！？）》」』】〕〉”’…·,.;:!?)]}%";
    return kMarks.find(c) != std::u32string_view::npos;
}

}  // namespace

// Flattens the runs to glyphs, picks break points by summed advance, then regroups each stretch
// into runs with their original looks. The glyphs point into the line passed in, which must stay
// unchanged meanwhile.
std::vector<std::vector<Text::Run>> Text::Wrap(const std::vector<Run>& line, float width) const {
    // Greedy: break after the last space that fits, else before the character that overflows.
    struct Glyph {
        char32_t c;
        const Run* run;
        float advance;  // with the kerning after the character before it
    };
    auto f = font();
    std::vector<Glyph> glyphs;
    char32_t previous = 0;
    for (const auto& run : line)
        for (char32_t c : run.text) {
            float kern = previous ? f->Kerning(previous, c, run.size) : 0.0f;
            glyphs.push_back({c, &run, f->CharacterAdvance(c, run.size) + kern});
            previous = c;
        }
    std::vector<std::vector<Run>> out;
    size_t start = 0;
    // The second condition lets an empty line through once, so it still yields one empty piece and
    // keeps its height.
    while (start < glyphs.size() || out.empty()) {
        float w = 0;
        size_t end = start, lastSpace = std::u32string::npos;
        // The first glyph is taken even when it is wider than the line; without that, a very
        // narrow width would never move forward.
        while (end < glyphs.size() && (w + glyphs[end].advance <= width || end == start)) {
            if (glyphs[end].c == U' ') lastSpace = end;
            w += glyphs[end].advance;
            ++end;
        }
        // The space stays at the end of the upper line. With advances of 10 and a width of 40, "ab
        // cd" fits "ab c", goes back to the space and gives "ab " and "cd". A space in first place
        // is no break point, as it would leave a line holding nothing else.
        if (end < glyphs.size() && lastSpace != std::u32string::npos && lastSpace > start) end = lastSpace + 1;
        // A line never starts with a closing mark ("，" "。" "！" ...): the character before it
        // goes down with it, as long as something stays on this line.
        while (end < glyphs.size() && end > start + 1 && NoLineStart(glyphs[end].c)) --end;
        std::vector<Run> piece;
        for (size_t i = start; i < end; ++i) {
            const Run& from = *glyphs[i].run;
            if (piece.empty() || !piece.back().SameLook(from)) piece.push_back(from.Look());
            piece.back().text.push_back(glyphs[i].c);
        }
        out.push_back(std::move(piece));
        start = end;
        if (glyphs.empty()) break;
    }
    return out;
}

std::vector<std::vector<Text::Run>> Text::DrawnLines() const {
    float width = rectTransform() ? rectTransform()->rect().width : 0;
    bool wrap = horizontalOverflow_ == HorizontalWrapMode::Wrap && width > 0;
    std::vector<std::vector<Run>> out;
    for (auto& line : Lines()) {
        if (!wrap) {
            out.push_back(std::move(line));
            continue;
        }
        for (auto& piece : Wrap(line, width)) out.push_back(std::move(piece));
    }
    return out;
}

// Works from LinesAt with the trial size and not from Lines(), which asks cachedFontSize() and
// would come back here without end.
bool Text::FitsAt(int size, Rect r) const {
    auto f = font();
    bool wrap = horizontalOverflow_ == HorizontalWrapMode::Wrap && r.width > 0;
    float h = 0;
    for (const auto& line : LinesAt(size)) {
        int lineSize = size;
        // The tallest run sets the height of the line. Starting from the base size means that
        // smaller size tags do not lower it.
        for (const auto& run : line) lineSize = std::max(lineSize, run.size);
        size_t count = 1;
        if (wrap) count = Wrap(line, r.width).size();
        else if (Width(line) > r.width + 0.01f) return false;
        h += static_cast<float>(count) * f->LineHeight(lineSize) * lineSpacing_;
    }
    return h <= r.height + 0.01f;
}

int Text::cachedFontSize() const {
    if (!bestFit_ || !rectTransform()) return fontSize_;
    Rect r = rectTransform()->rect();
    // The bounds may be set in either order.
    int lo = std::min(bestFitMin_, bestFitMax_), hi = std::max(bestFitMin_, bestFitMax_);
    // The largest size that fits: fitting only gets easier as the size goes down.
    if (FitsAt(hi, r)) return hi;
    // Here hi is known not to fit. With bounds 10 and 40 and 27 as the largest that fits, the
    // tries are 25, 32, 28, 26 and 27. When none fits, hi drops to 11 and 10 is returned untried.
    while (hi - lo > 1) {
        int mid = lo + (hi - lo) / 2;
        if (FitsAt(mid, r)) lo = mid;
        else hi = mid;
    }
    return lo;
}

float Text::preferredWidth() const {
    float w = 0;
    for (const auto& line : Lines()) w = std::max(w, Width(line));
    return w;
}

// Depends on the rect's current width when wrapping, so it is meaningful only once the width has
// been laid out. All pieces of a wrapped line count at the height of that line's tallest run.
float Text::preferredHeight() const {
    auto f = font();
    float width = rectTransform() ? rectTransform()->rect().width : 0;
    bool wrap = horizontalOverflow_ == HorizontalWrapMode::Wrap && width > 0;
    float h = 0;
    for (const auto& line : Lines()) {
        int size = cachedFontSize();
        for (const auto& run : line) size = std::max(size, run.size);
        size_t count = wrap ? Wrap(line, width).size() : 1;
        h += static_cast<float>(count) * f->LineHeight(size) * lineSpacing_;
    }
    return h;
}

// Joins the lines before wrapping, so breaks made by the rect's width do not appear in the result.
std::string Text::VisibleText() const {
    std::u32string out;
    auto lines = Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out.push_back(U'\n');
        for (const auto& run : lines[i]) out += run.text;
    }
    return Utf8::Encode(out);
}

void Text::VisitFields(FieldVisitor& v) {
    MaskableGraphic::VisitFields(v);
    v.Field("text", text_);
    v.Field("font", font_);
    v.Field("fontSize", fontSize_);
    v.Field("resizeTextForBestFit", bestFit_);
    v.Field("resizeTextMinSize", bestFitMin_);
    v.Field("resizeTextMaxSize", bestFitMax_);
    v.Field("fontStyle", fontStyle_);
    v.Field("alignment", alignment_);
    v.Field("supportRichText", richText_);
    v.Field("lineSpacing", lineSpacing_);
    v.Field("horizontalOverflow", horizontalOverflow_);
    v.Field("verticalOverflow", verticalOverflow_);
}

// ---- effects and masks -------------------------------------------------------------

void Outline::VisitFields(FieldVisitor& v) {
    v.Field("effectColor", effectColor);
    v.Field("effectDistance", effectDistance);
    v.Field("useGraphicAlpha", useGraphicAlpha);
}

void Mask::OnEnable() { EnabledRegistry<Mask>::Add(sceneObject(), this); }
void Mask::OnDisable() { EnabledRegistry<Mask>::Remove(sceneObject(), this); }

// Both the mask and the graphic beside it must be enabled; turning off the graphic alone also
// turns off the masking.
bool Mask::MaskEnabled() const {
    if (!isActiveAndEnabled()) return false;
    auto* g = GetComponent<Graphic>();
    return g && g->enabled();
}

void Mask::VisitFields(FieldVisitor& v) { v.Field("showMaskGraphic", showMaskGraphic); }

ENGINE_REGISTER_COMPONENT(Image);
ENGINE_REGISTER_COMPONENT(RawImage);
ENGINE_REGISTER_COMPONENT(Text);
ENGINE_REGISTER_COMPONENT(Outline);
ENGINE_REGISTER_COMPONENT(Mask);

}  // namespace engine
