/*
 * Shows frames in an SDL window with an OpenGL 3.3 core context and feeds the desktop's events to
 * the engine. Open builds window, context and renderer in that order and hooks the window into
 * Application and Screen; the destructor undoes this in reverse. Draw renders a frame, swaps the
 * buffers and then pumps the events. SyncScreen keeps Screen at the window's pixel size, which
 * both the drawing and the mouse conversion rely on.
 */
#include "engine/gfx/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>

#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"

namespace engine::gfx {

// Either handle may still be null when Open gives up part way, so the destructor checks each.
struct WindowBackend::Handles {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

WindowBackend::WindowBackend() : sdl_(std::make_unique<Handles>()) {}

std::unique_ptr<WindowBackend> WindowBackend::Open(const WindowOptions& options) {
    // Fails before a backend exists, so nothing is shut down here. The later failures return with
    // the backend alive, and its destructor releases what was made so far.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("Window: no display (") + SDL_GetError() + ")");
        return nullptr;
    }
    std::unique_ptr<WindowBackend> b(new WindowBackend());
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // first. The stencil bits hold the levels of the UI's masks.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // The phone's size, scaled to fit the desktop's usable area.
    int w = std::max(1, options.width), h = std::max(1, options.height);
    SDL_Rect usable{0, 0, w, h};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // One factor for both sides keeps the proportions, and it never enlarges: 1080 by 1920 on
        // a usable 1920 by 1040 gives about 0.515, a window of roughly 555 by 988. If the bounds
        // cannot be read, the asked size stays.
        float k = std::min({1.0f, 0.95f * static_cast<float>(usable.w) / static_cast<float>(w),
                            0.95f * static_cast<float>(usable.h) / static_cast<float>(h)});
        w = std::max(1, static_cast<int>(static_cast<float>(w) * k));
        h = std::max(1, static_cast<int>(static_cast<float>(h) * k));
    }
    b->sdl_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!b->sdl_->window) {
        Log::Error(std::string("Window: the window did not open (") + SDL_GetError() + ")");
        return nullptr;
    }
    b->sdl_->context = SDL_GL_CreateContext(b->sdl_->window);
    // Creating the context also makes it current, which the version query needs; without a context
    // the query is skipped.
    if (!b->sdl_->context || epoxy_gl_version() < 33) {
        Log::Error(std::string("Window: no OpenGL 3.3 core context (") + SDL_GetError() + ")");
        return nullptr;
    }
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    b->acceptInput_ = options.acceptInput;
    // The renderer needs the current context for its shaders, so it cannot be made earlier.
    b->renderer_ = std::make_unique<GlRenderer>();
    if (!b->renderer_->ok()) {
        Log::Error("Window: the shaders did not build");
        return nullptr;
    }
    // The home screen on a desktop: the window goes down to the task bar.
    SDL_Window* window = b->sdl_->window;
    Application::SetMinimiser([window] { SDL_MinimizeWindow(window); });
    Screen::SetFullScreenSwitch([window](bool on) {
        if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            Log::Warning(std::string("Window: full screen not switched (") + SDL_GetError() + ")");
    });
    // Gives Screen the real pixel size before the first frame.
    b->SyncScreen();
    return b;
}

WindowBackend::~WindowBackend() {
    // Cleared first, so that neither hook can reach a window that is gone.
    Application::SetMinimiser(nullptr);
    Screen::SetFullScreenSwitch(nullptr);
    if (sdl_->context) {
        // The renderer must go while its context exists and is current. Left to the member's own
        // destruction, it would be released only after the context was deleted.
        SDL_GL_MakeCurrent(sdl_->window, sdl_->context);
        renderer_.reset();
        SDL_GL_DeleteContext(sdl_->context);
    }
    if (sdl_->window) SDL_DestroyWindow(sdl_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Asks for the drawable size in pixels, which on a high-density display is larger than the
// window's size in points. An empty size is ignored, and an unchanged one sets nothing.
void WindowBackend::SyncScreen() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdl_->window, &w, &h);
    if (w > 0 && h > 0 && (w != Screen::width() || h != Screen::height())) Screen::SetResolution(w, h);
}

void WindowBackend::Draw(const RenderFrame& frame) {
    SDL_GL_MakeCurrent(sdl_->window, sdl_->context);
    // Framebuffer 0 is the window itself.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    renderer_->Draw(frame, Screen::width(), Screen::height());
    SDL_GL_SwapWindow(sdl_->window);
    // Events are handled once per drawn frame, after it is shown.
    PumpEvents();
}

void WindowBackend::PumpEvents() {
    int winW = 1, winH = 1;
    SDL_GetWindowSize(sdl_->window, &winW, &winH);
    // Window points (y down) to screen pixels (y up).
    auto toScreen = [&](int x, int y) {
        // In a 400 by 800 window with an 800 by 1600 screen, the point (100, 200) becomes (200,
        // 1200). The max keeps an empty window from dividing by zero.
        float sx = static_cast<float>(Screen::width()) / static_cast<float>(std::max(1, winW));
        float sy = static_cast<float>(Screen::height()) / static_cast<float>(std::max(1, winH));
        return Vector2(static_cast<float>(x) * sx, static_cast<float>(Screen::height()) - static_cast<float>(y) * sy);
    };
    // The mouse and keys, passed on as the phone's touches and back key.
    auto passInput = [&](const SDL_Event& e) {
        switch (e.type) {
            case SDL_MOUSEMOTION: {
                Vector2 p = toScreen(e.motion.x, e.motion.y);
                Input::QueueMousePosition(p);
                // A finger has no hover, so a move becomes a touch only while the left button is
                // held.
                if (pressed_) Input::QueueTouch(0, TouchPhase::Moved, p);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.button != SDL_BUTTON_LEFT) break;
                bool down = e.type == SDL_MOUSEBUTTONDOWN;
                Vector2 p = toScreen(e.button.x, e.button.y);
                Input::QueueMousePosition(p);
                Input::QueueMouseButton(0, down);
                // The left button is finger 0, and the same id from press to release makes it one
                // touch.
                Input::QueueTouch(0, down ? TouchPhase::Began : TouchPhase::Ended, p);
                pressed_ = down;
                break;
            }
            case SDL_MOUSEWHEEL:
                if (auto* events = EventSystem::current()) {
                    // The wheel scrolls at the mouse position Input holds.
                    Vector3 m = Input::MousePosition();
                    events->Scroll({m.x, m.y}, {static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)});
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                SDL_Keycode k = e.key.keysym.sym;
                // Repeats are left out, so holding the key counts as one press.
                if ((k == SDLK_ESCAPE || k == SDLK_AC_BACK) && !e.key.repeat)
                    Input::QueueKey(KeyCode::Escape, e.type == SDL_KEYDOWN);
                if (k == SDLK_F10 && !e.key.repeat) Input::QueueKey(KeyCode::F10, e.type == SDL_KEYDOWN);
                // F5 shakes the phone.
                if (k == SDLK_F5 && !e.key.repeat && e.type == SDL_KEYDOWN) Input::QueueShake();
                // Backspace edits the focused text field, and is the back key only while
                // no text field has the keyboard; Return ends the edit.
                if (k == SDLK_BACKSPACE) {
                    // Repeats of a held key go out as plain Backspace and do not count as back;
                    // the first press and the release take the other path.
                    if (e.key.repeat) Input::QueueKey(KeyCode::Backspace, e.type == SDL_KEYDOWN);
                    else Input::QueueBackspaceAsBack(e.type == SDL_KEYDOWN);
                }
                if ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && !e.key.repeat)
                    Input::QueueKey(KeyCode::Return, e.type == SDL_KEYDOWN);
                break;
            }
            // Typed characters arrive as text events of their own, apart from the key events
            // above.
            case SDL_TEXTINPUT: Input::QueueText(e.text.text); break;
            default: break;
        }
    };
    SDL_Event e;
    // Empties the whole queue, so several events may be handled in one frame.
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: Application::Quit(); break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED: SyncScreen(); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: Application::SetFocus(true); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: Application::SetFocus(false); break;
                    // Hidden or minimised is the phone's background.
                    case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED: minimised_ = false; break;
                    case SDL_WINDOWEVENT_HIDDEN: hidden_ = true; break;
                    case SDL_WINDOWEVENT_SHOWN: hidden_ = false; break;
                    default: break;
                }
                // Both flags must clear before the run resumes: a window shown again while still
                // minimised stays paused. SetPause is called only on a change.
                if ((hidden_ || minimised_) != Application::isPaused()) Application::SetPause(hidden_ || minimised_);
                break;
            case SDL_MOUSEMOTION:
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEWHEEL:
            case SDL_KEYDOWN:
            case SDL_KEYUP:
            case SDL_TEXTINPUT:
                // Without input the window still resizes, pauses and quits; only mouse, keys and
                // text are dropped.
                if (acceptInput_) passInput(e);
                break;
            default: break;
        }
    }
}

}  // namespace engine::gfx
