/*
 * Create builds the EGL context and the renderer step by step, and gives the backend out only when
 * every step has worked. From then on Draw makes the context current, fits the framebuffer to the
 * screen's size and lets the renderer draw into it; ReadPixels copies the result back. Each entry
 * point that issues OpenGL calls makes the context current first, since another one may have been
 * current in between. The EGL handles belong to the backend, but the display is shared by the
 * whole process.
 */
#include "engine/gfx/Offscreen.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstring>

#include "engine/Log.h"
#include "engine/assets/Texture.h"
#include "engine/render/Screen.h"

namespace engine::gfx {

// Each handle starts as EGL's "none" value, which is how the destructor tells what was made before
// a failure.
struct OffscreenBackend::Context {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
};

namespace {

// One EGL display per process, initialised on first use and kept (terminating it would
// pull it from under other contexts).
EGLDisplay Display(std::string& why) {
    // The result is settled once, so a failure also holds for the rest of the process; the reason
    // is filled in again on each failing call.
    static EGLDisplay display = [] {
        EGLDisplay d = EGL_NO_DISPLAY;
        // Asking with EGL_NO_DISPLAY queries the client extensions, which can be read before any
        // display exists.
        if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
            d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d == EGL_NO_DISPLAY) d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        EGLint major = 0, minor = 0;
        if (d != EGL_NO_DISPLAY && !eglInitialize(d, &major, &minor)) d = EGL_NO_DISPLAY;
        return d;
    }();
    if (display == EGL_NO_DISPLAY) why = "no EGL display (is Mesa's EGL installed? Debian: libegl-mesa0, libgl1-mesa-dri)";
    return display;
}

}  // namespace

OffscreenBackend::OffscreenBackend() : context_(std::make_unique<Context>()) {}

std::unique_ptr<OffscreenBackend> OffscreenBackend::Create(std::string* whyOut) {
    std::string why;
    std::unique_ptr<OffscreenBackend> b(new OffscreenBackend());
    // Logs the reason, passes it on if wanted and returns null; the half-built backend is then
    // cleaned up by its destructor as `b` goes out of scope.
    auto fail = [&](std::string reason) -> std::unique_ptr<OffscreenBackend> {
        Log::Error("OffscreenBackend: " + reason);
        if (whyOut) *whyOut = reason;
        return nullptr;
    };
    EGLDisplay d = Display(why);
    if (d == EGL_NO_DISPLAY) return fail(why);
    b->context_->display = d;
    // EGL creates OpenGL ES contexts unless told otherwise, so this has to come before
    // eglCreateContext.
    if (!eglBindAPI(EGL_OPENGL_API)) return fail("EGL has no desktop OpenGL");
    bool surfaceless = epoxy_has_egl_extension(d, "EGL_KHR_surfaceless_context");
    // Zero asks for no kind of surface. Leaving the attribute out would ask for window support,
    // its default, which a display without windows may not offer.
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE,
                                    surfaceless ? 0 : EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(d, configAttribs, &config, 1, &count) || count < 1) return fail("no EGL configuration for OpenGL");
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    b->context_->context = eglCreateContext(d, config, EGL_NO_CONTEXT, contextAttribs);
    if (b->context_->context == EGL_NO_CONTEXT) return fail("no OpenGL 3.3 core context");
    // The pbuffer only gives eglMakeCurrent something to bind. Frames go to the framebuffer
    // object, so its 16 x 16 size does not limit them.
    if (!surfaceless) {
        const EGLint pbuffer[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
        b->context_->surface = eglCreatePbufferSurface(d, config, pbuffer);
        if (b->context_->surface == EGL_NO_SURFACE) return fail("no EGL pbuffer surface");
    }
    // The version query, glGetString and the GlRenderer constructor below all need a current
    // context.
    if (!b->MakeCurrent()) return fail("the OpenGL context could not be made current");
    // epoxy gives the version as ten times the major number plus the minor, so 3.3 reads as 33.
    if (epoxy_gl_version() < 33) return fail("OpenGL " + std::to_string(epoxy_gl_version()) + " is below 3.3");
    const auto* name = glGetString(GL_RENDERER);
    b->rendererName_ = name ? reinterpret_cast<const char*>(name) : "";
    b->renderer_ = std::make_unique<GlRenderer>();
    if (!b->renderer_->ok()) return fail("the shaders did not build");
    return b;
}

// OpenGL objects go first, while their context is current, and the context goes last. The renderer
// is reset by hand because members are otherwise destroyed after this body, when the context is
// gone.
OffscreenBackend::~OffscreenBackend() {
    if (context_->context != EGL_NO_CONTEXT && MakeCurrent()) {
        renderer_.reset();
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (colour_) glDeleteRenderbuffers(1, &colour_);
        if (depth_) glDeleteRenderbuffers(1, &depth_);
    }
    if (context_->display != EGL_NO_DISPLAY) {
        // A context that is still current would only be marked for deletion, so it is released
        // before being destroyed.
        eglMakeCurrent(context_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_->surface != EGL_NO_SURFACE) eglDestroySurface(context_->display, context_->surface);
        if (context_->context != EGL_NO_CONTEXT) eglDestroyContext(context_->display, context_->context);
        eglReleaseThread();
    }
}

// In the surfaceless case the surface is EGL_NO_SURFACE for both drawing and reading, which
// EGL_KHR_surfaceless_context allows.
bool OffscreenBackend::MakeCurrent() {
    return eglMakeCurrent(context_->display, context_->surface, context_->surface, context_->context) == EGL_TRUE;
}

// The object names are made once; a change of size gives the same renderbuffers new storage, which
// loses their contents. Going from 800x600 to 1024x768 reallocates, while a second frame at
// 1024x768 returns at once.
void OffscreenBackend::EnsureTarget(int width, int height) {
    if (fbo_ && width == width_ && height == height_) return;
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &colour_);
        glGenRenderbuffers(1, &depth_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("OffscreenBackend: the framebuffer is incomplete");
    width_ = width;
    height_ = height;
}

void OffscreenBackend::Draw(const RenderFrame& frame) {
    if (!MakeCurrent()) return;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &limit);
    // A frame that is too large is skipped before the target is touched, so an earlier frame stays
    // readable at its own size.
    if (Screen::width() > limit || Screen::height() > limit) {
        Log::Error("OffscreenBackend: the screen (" + std::to_string(Screen::width()) + "x" +
                   std::to_string(Screen::height()) + ") is larger than the driver draws (" + std::to_string(limit) +
                   "); nothing drawn");
        return;
    }
    EnsureTarget(Screen::width(), Screen::height());
    // EnsureTarget returns without binding when the size is unchanged, and the renderer draws into
    // whatever is bound.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    renderer_->Draw(frame, width_, height_);
    // Hands the commands to the driver without waiting for them; glReadPixels does the waiting
    // when pixels are wanted.
    glFlush();
    drawn_ = true;
}

// Uses the size of the last drawn target rather than the screen's present size, which may have
// changed since.
std::shared_ptr<Texture2D> OffscreenBackend::ReadPixels() {
    if (!drawn_ || !MakeCurrent()) return nullptr;
    auto tex = std::make_shared<Texture2D>(width_, height_, "Screenshot");
    std::vector<unsigned char> rgba(static_cast<size_t>(width_) * height_ * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // OpenGL reads the bottom row first, as textures keep their rows.
    std::vector<Color> pixels(static_cast<size_t>(width_) * height_);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = Color::FromBytes(rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]);
    tex->SetPixels(pixels);
    return tex;
}

// Reads the whole frame, then copies the part asked for, with x and y counted from the bottom
// left. Pixels outside the frame are left as the new texture has them: with x = -5 and a width of
// 20, columns 0 to 4 are not written.
std::shared_ptr<Texture2D> OffscreenBackend::ReadFramePixels(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    auto frame = ReadPixels();
    if (!frame) return nullptr;
    auto tex = std::make_shared<Texture2D>(width, height, "Capture");
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            int fx = x + col, fy = y + row;
            if (fx >= 0 && fy >= 0 && fx < frame->Width() && fy < frame->Height())
                tex->SetPixel(col, row, frame->GetPixel(fx, fy));
        }
    return tex;
}

}  // namespace engine::gfx
