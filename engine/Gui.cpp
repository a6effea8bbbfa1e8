/*
 * Runs an immediate-mode GUI: each control called from OnGUI takes its place in the layout,
 * answers the pointer and appends draw commands at once. Enabling a GuiBehaviour registers it and
 * hooks RunPass to the render event, and each pass rebuilds the command list. The group stack,
 * clip, pointer and the ids of pressed, focused or dragged controls are shared in one GuiState.
 * Those ids follow call order, so calls should stay the same from pass to pass while a press or
 * focus lasts. Toggle values, field text, window rects and scroll positions belong to the caller,
 * who passes back what was returned.
 */
#include "engine/Gui.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/assets/FontFace.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Screen.h"

namespace engine {
namespace {

constexpr float kPadding = 4;
constexpr float kSpacing = GUI::kSpacing;
constexpr float kTitleHeight = 18;

// One open row, column, window body or scroll content. left, top and width describe the inner
// area, while usedW and usedH grow with each Place and become the size that EndGroup asks of the
// parent.
struct Group {
    bool horizontal = false;
    float left = 0, top = 0, width = 0;
    float cursor = 0;  // next x (rows) or y (columns)
    float usedW = 0, usedH = 0;
    // Index of the backdrop quad in the draw list, -1 for none. An index stays right when the
    // command vector grows, which a pointer would not.
    int boxCommand = -1;
    bool boxed = false;
};

// What BeginScrollView leaves for VisibleContent and EndScrollView; outerClip is the clip to
// restore.
struct ScrollFrame {
    int id = 0;
    Rect view;
    Vector2 position;
    Rect outerClip;
};

struct GuiState {
    std::vector<GuiBehaviour*> behaviours;
    bool subscribed = false;
    GuiDrawList list;
    // InWindow reads windows, the list of the last finished pass, while windowsThisPass is still
    // being filled.
    std::vector<Rect> windows, windowsThisPass;
    int passes = 0;
    Color content = Color::white();
    GuiSkin skin;

    // The pass's pointer, in GUI pixels.
    Input::Pointer pointer;
    // Pointer position at the end of the previous pass; drags move by the difference to it.
    Vector2 lastPointer;
    int controlCounter = 0;
    int windowId = 0;
    Rect windowRect;
    Vector2 windowMove;
    // Control ids, 0 for none: active was pressed and waits for the release, focus takes the keys.
    int active = 0, focus = 0;
    // Holds a windowId, which is the caller's id plus 1; -1 for none.
    int dragWindow = -1;
    int dragScroll = 0;
    std::map<int, float> contentHeights;  // per scroll view, from the last pass
    std::vector<Group> groups;
    std::vector<ScrollFrame> scrolls;
    Rect clip{0, 0, -1, -1};
};

// The state is never freed, and a reset assigns a fresh value to the same object, so its address
// stays the same. The fresh value also clears subscribed, so the next EnsurePass hooks in again.
GuiState& S() {
    static GuiState* s = [] {
        Runtime::AddResetHook([] { *s = GuiState(); });
        return new GuiState();
    }();
    return *s;
}

// The counter runs through the whole pass and does not restart per window: the first control of a
// pass gets 300001 if it is in the window with id 2. A control added earlier shifts all later ids,
// and with them a press, a focus or a stored scroll height.
int NextId() { return S().windowId * 100000 + ++S().controlCounter; }

Rect Intersect(const Rect& a, const Rect& b) {
    // A negative width stands for no clip. This is tested on b alone, so callers pass the clip
    // second.
    if (b.width < 0) return a;
    float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    // Rects that do not meet give size 0 and not a negative one, which would read as no clip.
    return Rect::MinMaxRect(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

// Tests the clipped part, so a control scrolled out of its view cannot be pressed.
bool Hit(const Rect& r) {
    auto& s = S();
    return s.pointer.present && Intersect(r, s.clip).Contains(s.pointer.position);
}

void Emit(GuiCommand c) { S().list.commands.push_back(std::move(c)); }

void Quad(const Rect& r, Color c) {
    GuiCommand cmd;
    cmd.kind = GuiCommand::Kind::Quad;
    cmd.rect = r;
    cmd.color = c;
    Emit(std::move(cmd));
}

// Changes the clip for hit tests and for drawing together, so what can be pressed matches what is
// shown.
void SetClip(const Rect& r) {
    S().clip = r;
    GuiCommand cmd;
    cmd.kind = GuiCommand::Kind::Clip;
    cmd.rect = r;
    Emit(std::move(cmd));
}

// Text height plus 4, which leaves 2 pixels above and below: size 14 gives 18 + 4 = 22.
float LineHeight(int size) { return std::round(static_cast<float>(size) * 1.3f) + 4; }

void TextIn(const Rect& r, const std::string& text, int size, GuiAnchor anchor, bool bold, Color c) {
    // Empty text makes no command, so GuiDrawList::Texts does not list it.
    if (text.empty()) return;
    float w = GUI::MeasureText(text, size);
    float h = std::round(static_cast<float>(size) * 1.3f);
    GuiCommand cmd;
    cmd.kind = GuiCommand::Kind::Text;
    float x = anchor == GuiAnchor::MiddleCenter ? r.x + (r.width - w) / 2 : r.x + kPadding;
    float y = anchor == GuiAnchor::UpperLeft ? r.y + 2 : r.y + (r.height - h) / 2;
    cmd.rect = {std::round(x), std::round(y), w, h};
    cmd.color = c;
    cmd.text = text;
    cmd.fontSize = size;
    cmd.bold = bold;
    Emit(std::move(cmd));
}

Group& Top() { return S().groups.back(); }

Vector2 Peek() {
    if (S().groups.empty()) return {0, 0};
    const Group& g = Top();
    return g.horizontal ? Vector2(g.cursor, g.top) : Vector2(g.left, g.cursor);
}

float Available() {
    if (S().groups.empty()) return static_cast<float>(Screen::width());
    const Group& g = Top();
    return g.horizontal ? std::max(0.0f, g.left + g.width - g.cursor) : g.width;
}

// Takes the next place of the current group: `natural` is the content's width.
Rect Place(float w, float h, float natural) {
    // A negative w means that no width was set: a row then uses the natural width, a column its
    // full width. Without a group, each call starts at the origin and nothing moves on.
    if (S().groups.empty()) return {0, 0, w < 0 ? natural : w, h};
    Group& g = Top();
    if (g.horizontal) {
        float width = w >= 0 ? w : natural;
        Rect r{g.cursor, g.top, width, h};
        g.cursor += width + kSpacing;
        // The cursor already includes the gap to the next place, so the last gap is taken off the
        // used size.
        g.usedW = g.cursor - kSpacing - g.left;
        g.usedH = std::max(g.usedH, h);
        return r;
    }
    float width = w >= 0 ? w : g.width;
    Rect r{g.left, g.cursor, width, h};
    g.cursor += h + kSpacing;
    g.usedH = g.cursor - kSpacing - g.top;
    g.usedW = std::max(g.usedW, width);
    return r;
}

// Opens a group at the parent's next place without moving the parent's cursor, since the size is
// not known yet; EndGroup takes the place once the content is done.
void BeginGroup(bool horizontal, bool boxed, GuiOptions o) {
    Vector2 at = Peek();
    Group g;
    g.horizontal = horizontal;
    g.boxed = boxed;
    float pad = boxed ? kPadding : 0;
    g.width = (o.width >= 0 ? o.width : Available()) - 2 * pad;
    g.left = at.x + pad;
    g.top = at.y + pad;
    g.cursor = horizontal ? g.left : g.top;
    // The backdrop enters the list before the content, to lie beneath it, and has size 0 until
    // EndGroup fills in the rect.
    if (boxed) {
        g.boxCommand = static_cast<int>(S().list.commands.size());
        Quad({at.x, at.y, 0, 0}, Color(0.1f, 0.1f, 0.1f, 0.6f));
    }
    S().groups.push_back(g);
}

void EndGroup(GuiOptions o) {
    auto& s = S();
    // The bottom group is left for Window to clear, so a surplus End cannot remove it.
    if (s.groups.size() <= 1) {
        Log::Error("GUI: an End without its Begin");
        return;
    }
    Group g = s.groups.back();
    s.groups.pop_back();
    float pad = g.boxed ? kPadding : 0;
    float w = g.horizontal ? (o.width >= 0 ? o.width : g.usedW + 2 * pad) : g.width + 2 * pad;
    float h = o.height >= 0 ? o.height : g.usedH + 2 * pad;
    // The group is popped by now, so Place works on the parent.
    Rect r = Place(w, h, w);
    if (g.boxCommand >= 0) s.list.commands[static_cast<size_t>(g.boxCommand)].rect = r;
}

// Press and release over one control.
bool Clicked(int id, const Rect& r) {
    // The press marks the control, and the release counts only over the same one, so sliding off
    // cancels the click. RunPass clears active after all controls have seen the release. Where
    // controls overlap, the one called last takes the press.
    auto& s = S();
    bool hit = Hit(r);
    if (s.pointer.down && hit) s.active = id;
    return s.pointer.up && s.active == id && hit;
}

int FontOf(const GuiStyle* style, int fallback) { return style && style->fontSize > 0 ? style->fontSize : fallback; }

// Called after Clicked, so a control pressed in this pass already looks pressed.
void DrawButton(const Rect& r, const std::string& text, const GuiStyle* style, bool on, bool framed, int id) {
    auto& s = S();
    int size = FontOf(style, s.skin.buttonFontSize);
    if (framed) {
        bool pressed = s.active == id && Hit(r);
        float v = on || pressed ? 0.55f : 0.3f;
        Quad(r, Color(v, v, v, 0.9f));
    }
    TextIn(r, text, size, style ? style->alignment : GuiAnchor::MiddleCenter, style && style->bold, s.content);
}

// Relies on letters and digits being consecutive in KeyCode. 0 means no character, which TextField
// tests as false.
char TypedChar(KeyCode k) {
    if (k >= KeyCode::A && k <= KeyCode::Z) return static_cast<char>('a' + (static_cast<int>(k) - static_cast<int>(KeyCode::A)));
    if (k >= KeyCode::Alpha0 && k <= KeyCode::Alpha9)
        return static_cast<char>('0' + (static_cast<int>(k) - static_cast<int>(KeyCode::Alpha0)));
    if (k == KeyCode::Space) return ' ';
    return 0;
}

// Removes a whole character: continuation bytes have the form 10xxxxxx, so it pops until a byte of
// another form is gone. For the bytes C3 A9 it takes A9, then C3, and stops.
void PopLastUtf8(std::string& text) {
    while (!text.empty()) {
        unsigned char c = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}

}  // namespace

// The pointers lead into commands and last until the next pass clears the list.
std::vector<const GuiCommand*> GuiDrawList::Texts() const {
    std::vector<const GuiCommand*> out;
    for (const auto& c : commands)
        if (c.kind == GuiCommand::Kind::Text) out.push_back(&c);
    return out;
}

// Gives the first match in draw order, or null if there is none; rfind with position 0 tests only
// the start of the text.
const GuiCommand* GuiDrawList::FindText(const std::string& prefix) const {
    for (const auto& c : commands)
        if (c.kind == GuiCommand::Kind::Text && c.text.rfind(prefix, 0) == 0) return &c;
    return nullptr;
}

void GuiBehaviour::OnEnable() {
    auto& list = S().behaviours;
    // A second entry would run OnGUI twice in a pass. List order is the order in which OnGUI is
    // called.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    GUI::EnsurePass();
}

void GuiBehaviour::OnDisable() { std::erase(S().behaviours, this); }

void GUI::EnsurePass() {
    auto& s = S();
    if (s.subscribed) return;
    s.subscribed = true;
    Rendering::EnsureStage();
    Rendering::willRender().Add([] { RunPass(); });
    Input::SetPointerCapture([](Vector2 p) { return InWindow(p); });
}

void GUI::RunPass() {
    auto& s = S();
    s.list.commands.clear();
    s.windowsThisPass.clear();
    s.controlCounter = 0;
    s.content = Color::white();
    s.pointer = Input::PrimaryPointer();
    // Screen pixels (origin bottom left) to GUI pixels (origin top left).
    s.pointer.position.y = static_cast<float>(Screen::height()) - s.pointer.position.y;
    // OnGUI may enable or disable behaviours, so the loop runs over a copy and looks each pointer
    // up in the live list before using it. One enabled during the pass waits for the next.
    std::vector<GuiBehaviour*> due = s.behaviours;
    for (GuiBehaviour* b : due) {
        if (std::find(s.behaviours.begin(), s.behaviours.end(), b) == s.behaviours.end()) continue;
        if (!b->isActiveAndEnabled()) continue;
        // Groups and scroll views left open by the previous behaviour, or by an exception, do not
        // carry over.
        s.groups.clear();
        s.scrolls.clear();
        s.clip = {0, 0, -1, -1};
        try {
            b->OnGUI();
        } catch (const std::exception& e) {
            Log::Error(std::string("exception in OnGUI: ") + e.what());
        } catch (...) {
            Log::Error("exception in OnGUI");
        }
    }
    // Comes after the controls, which need active in the pass of the release. A pointer no longer
    // held also ends a press whose release was not seen.
    if (s.pointer.up || !s.pointer.held) {
        s.active = 0;
        s.dragWindow = -1;
        s.dragScroll = 0;
    }
    s.lastPointer = s.pointer.position;
    s.windows = s.windowsThisPass;
    ++s.passes;
}

const GuiDrawList& GUI::drawList() { return S().list; }
int GUI::passes() { return S().passes; }
const std::vector<Rect>& GUI::windows() { return S().windows; }

// Flips the point to a top-left origin as RunPass does: on a screen 600 high, y 590 becomes 10.
bool GUI::InWindow(Vector2 screenPoint) {
    Vector2 p(screenPoint.x, static_cast<float>(Screen::height()) - screenPoint.y);
    for (const Rect& r : S().windows)
        if (r.Contains(p)) return true;
    return false;
}

float GUI::MeasureText(const std::string& text, int fontSize) {
    static std::shared_ptr<FontFace> face = FontFace::System();
    float w = 0;
    const auto size = static_cast<float>(fontSize);
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        char32_t cp = c;
        // Length of the UTF-8 character, from its first byte. A stray continuation byte counts as
        // one character, and a sequence cut off by the end of the text is measured by its first
        // byte.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (n > 1 && i + n <= text.size()) {
            // Keeps the payload bits of the first byte and adds six from each further one: C3 A9
            // gives 3, then 3 * 64 + 41 = 233.
            cp = c & (0x7F >> n);
            for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        i += n;
        w += face ? face->Advance(cp, size) : size * (cp < 0x80 ? 0.55f : 1.0f);
    }
    return std::ceil(w);
}

// Runs content at once in a fresh base group below the title. The returned rect includes this
// pass's drag, so the window moves only if the caller passes it back next time. The group stack is
// cleared before and after, so groups opened outside do not survive the call.
Rect GUI::Window(int id, Rect rect, const std::function<void(int)>& content, const std::string& title) {
    auto& s = S();
    // Adding 1 keeps the window with id 0 apart from controls outside any window.
    s.windowId = id + 1;
    s.windowRect = rect;
    s.windowMove = {0, 0};
    s.windowsThisPass.push_back(rect);
    Quad(rect, Color(0.15f, 0.15f, 0.15f, 0.85f));
    SetClip(rect);
    TextIn({rect.x, rect.y, rect.width, kTitleHeight}, title, s.skin.labelFontSize, GuiAnchor::MiddleCenter, false,
           Color::white());
    s.groups.clear();
    Group g;
    g.left = rect.x + kPadding;
    g.top = rect.y + kTitleHeight;
    g.width = rect.width - 2 * kPadding;
    g.cursor = g.top;
    s.groups.push_back(g);
    if (content) content(id);
    s.groups.clear();
    SetClip({0, 0, -1, -1});
    s.windowId = 0;
    return {rect.x + s.windowMove.x, rect.y + s.windowMove.y, rect.width, rect.height};
}

// The strip is relative to the window. Call this after the window's controls: a press taken by one
// of them has set active, and no drag starts.
void GUI::DragWindow(Rect strip) {
    auto& s = S();
    Rect r{s.windowRect.x + strip.x, s.windowRect.y + strip.y, strip.width, strip.height};
    r = Intersect(r, s.windowRect);
    int win = s.windowId;
    if (s.pointer.down && Hit(r) && s.active == 0) {
        s.dragWindow = win;
        s.lastPointer = s.pointer.position;
    } else if (s.dragWindow == win && s.pointer.held) {
        // A started drag goes on even outside the strip. From (100, 50) to (104, 47) the move is
        // (4, -3), which Window adds to the rect.
        s.windowMove = s.pointer.position - s.lastPointer;
    }
}

void GUI::Label(const std::string& text, GuiOptions o, const GuiStyle* style) {
    auto& s = S();
    int size = FontOf(style, s.skin.labelFontSize);
    float h = o.height >= 0 ? o.height : LineHeight(size);
    Rect r = Place(o.width, h, MeasureText(text, size) + 2 * kPadding);
    TextIn(r, text, size, style ? style->alignment : GuiAnchor::MiddleLeft, style && style->bold, s.content);
}

bool GUI::Button(const std::string& text, GuiOptions o, const GuiStyle* style) {
    int size = FontOf(style, S().skin.buttonFontSize);
    Rect r = Place(o.width, o.height >= 0 ? o.height : LineHeight(size), MeasureText(text, size) + 4 * kPadding);
    int id = NextId();
    bool clicked = Clicked(id, r);
    DrawButton(r, text, style, false, true, id);
    return clicked;
}

bool GUI::LabelButton(const std::string& text, GuiOptions o, const GuiStyle* style) {
    int size = FontOf(style, S().skin.labelFontSize);
    Rect r = Place(o.width, o.height >= 0 ? o.height : LineHeight(size), MeasureText(text, size) + 2 * kPadding);
    int id = NextId();
    bool clicked = Clicked(id, r);
    // DrawButton centres text for a null style; a default GuiStyle brings its own alignment
    // instead.
    GuiStyle left = style ? *style : GuiStyle();
    DrawButton(r, text, &left, false, false, id);
    return clicked;
}

bool GUI::Toggle(bool value, const std::string& text, GuiOptions o, const GuiStyle* style, bool asButton) {
    auto& s = S();
    int size = FontOf(style, asButton ? s.skin.buttonFontSize : s.skin.labelFontSize);
    float h = o.height >= 0 ? o.height : LineHeight(size);
    float box = std::min(h - 4, static_cast<float>(size));
    // The check box form counts three paddings: before the box, between box and text, and after
    // the text.
    float natural = MeasureText(text, size) + (asButton ? 4 * kPadding : box + 3 * kPadding);
    Rect r = Place(o.width, h, natural);
    int id = NextId();
    // The new value is returned but the old one is drawn, so a click shows in the next pass, once
    // the caller has stored the result.
    bool next = Clicked(id, r) ? !value : value;
    if (asButton) {
        DrawButton(r, text, style, value, true, id);
        return next;
    }
    Rect check{r.x + kPadding, r.y + (h - box) / 2, box, box};
    Quad(check, Color(0.3f, 0.3f, 0.3f, 0.9f));
    if (value) Quad({check.x + 3, check.y + 3, box - 6, box - 6}, s.content);
    Rect label{r.x + box + kPadding, r.y, r.width - box - kPadding, h};
    TextIn(label, text, size, style ? style->alignment : GuiAnchor::MiddleLeft, style && style->bold, s.content);
    return next;
}

std::string GUI::TextField(const std::string& text, GuiOptions o) {
    auto& s = S();
    int size = s.skin.labelFontSize;
    Rect r = Place(o.width, o.height >= 0 ? o.height : LineHeight(size), std::max(60.0f, MeasureText(text, size) + 2 * kPadding));
    int id = NextId();
    // A press elsewhere removes only this field's own focus; the id of another field is left for
    // that field to judge.
    if (s.pointer.down) s.focus = Hit(r) ? id : (s.focus == id ? 0 : s.focus);
    std::string out = text;
    if (s.focus == id) {
        Input::ClaimKeyboard();
        for (int k = static_cast<int>(KeyCode::None) + 1; k < static_cast<int>(KeyCode::Count); ++k) {
            auto key = static_cast<KeyCode>(k);
            if (!Input::GetKeyDown(key)) continue;
            if (key == KeyCode::Backspace) PopLastUtf8(out);
            else if (key == KeyCode::Return) s.focus = 0;
            else if (char c = TypedChar(key)) out.push_back(c);
        }
        // Typed text: any case, punctuation and other scripts.
        out += Input::inputString();
    }
    Quad(r, s.focus == id ? Color(0.05f, 0.05f, 0.05f, 0.95f) : Color(0.2f, 0.2f, 0.2f, 0.9f));
    TextIn(r, out, size, GuiAnchor::MiddleLeft, false, s.content);
    return out;
}

// In a column this moves the cursor down by pixels plus the usual gap, and the zero width leaves
// usedW alone.
void GUI::Space(float pixels) { Place(0, pixels, 0); }

void GUI::BeginHorizontal(bool boxed, GuiOptions o) { BeginGroup(true, boxed, o); }
void GUI::EndHorizontal() { EndGroup({}); }
void GUI::BeginVertical(bool boxed, GuiOptions o) { BeginGroup(false, boxed, o); }
void GUI::EndVertical() { EndGroup({}); }

Vector2 GUI::BeginScrollView(Vector2 position, GuiOptions o) {
    auto& s = S();
    float w = o.width >= 0 ? o.width : Available();
    float h = o.height >= 0 ? o.height : 200;
    Rect view = Place(w, h, w);
    int id = NextId();
    // Measured by EndScrollView in the last pass. In the first pass it is 0, so there is no bar
    // and the clamp below sets the position to 0.
    float contentH = s.contentHeights.count(id) ? s.contentHeights[id] : 0;
    if (s.pointer.down && Hit(view)) {
        s.dragScroll = id;
    } else if (s.dragScroll == id && s.pointer.held) {
        // The content follows the pointer: moving up by 10 gives a difference of -10 and adds 10
        // to the position.
        position.y -= s.pointer.position.y - s.lastPointer.y;
    }
    // Content of 500 in a view of 200 allows positions from 0 to 300.
    position.y = std::clamp(position.y, 0.0f, std::max(0.0f, contentH - h));
    position.x = 0;
    bool bar = contentH > h;
    Quad(view, Color(0.05f, 0.05f, 0.05f, 0.5f));
    if (bar) {
        float bw = s.skin.verticalScrollbarWidth;
        Rect track{view.xMax() - bw, view.y, bw, h};
        Quad(track, Color(0.25f, 0.25f, 0.25f, 0.8f));
        float tw = std::min(bw, s.skin.verticalScrollbarThumbWidth);
        // The thumb covers the visible share of the track: 200 * 200 / 500 = 80. At position 150
        // of 300 it stands halfway down the free 120 pixels. The bar only shows the position; a
        // drag anywhere in the view moves the content.
        float th = std::max(20.0f, h * h / contentH);
        float ty = view.y + (h - th) * (position.y / std::max(1.0f, contentH - h));
        Quad({view.xMax() - tw, ty, tw, th}, Color(0.6f, 0.6f, 0.6f, 0.9f));
    }
    // Saves the clip before it is narrowed. The intersection keeps a nested view inside the outer
    // one.
    ScrollFrame f{id, view, position, s.clip};
    s.scrolls.push_back(f);
    SetClip(Intersect(view, s.clip));
    Group g;
    g.left = view.x + kPadding;
    // The content is laid out shifted up by the position, so controls inside need no scroll
    // handling of their own.
    g.top = view.y - position.y + kPadding;
    g.width = w - 2 * kPadding - (bar ? s.skin.verticalScrollbarWidth : 0);
    g.cursor = g.top;
    s.groups.push_back(g);
    return position;
}

// Takes no place, because BeginScrollView already did. Groups opened inside must be closed first,
// since the top group is read as the scroll content.
void GUI::EndScrollView() {
    auto& s = S();
    if (s.scrolls.empty() || s.groups.size() <= 1) {
        Log::Error("GUI: EndScrollView without BeginScrollView");
        return;
    }
    Group g = s.groups.back();
    s.groups.pop_back();
    ScrollFrame f = s.scrolls.back();
    s.scrolls.pop_back();
    s.contentHeights[f.id] = g.usedH + 2 * kPadding;
    SetClip(f.outerClip);
}

// Gives the visible range measured from the top of the scroll content: position 100 in a view of
// 200 gives 96 to 300. A caller that skips rows outside it must still take their height, for
// instance with Space, or the content height shrinks.
void GUI::VisibleContent(float& top, float& bottom) {
    auto& s = S();
    if (s.scrolls.empty()) {
        top = 0;
        bottom = static_cast<float>(Screen::height());
        return;
    }
    const ScrollFrame& f = s.scrolls.back();
    top = f.position.y - kPadding;
    bottom = f.position.y + f.view.height;
}

Color GUI::contentColor() { return S().content; }
// Holds for later controls, including those of other behaviours, until the next pass starts with
// white again.
void GUI::SetContentColor(Color c) { S().content = c; }
// Refers to the live skin, so changes last until a reset.
GuiSkin& GUI::skin() { return S().skin; }

}  // namespace engine
