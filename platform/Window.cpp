#include "Window.h"

#include "Error.h"
#include "TextCodec.h"

#include <SDL.h>

namespace {

void InitVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw DworpError(std::string("Could not start the video system: ") + SDL_GetError());
}

} // namespace

GLWindow::GLWindow(const std::string& caption, int clientWidth, int clientHeight) : caption_(caption)
{
    InitVideo();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    const std::string utf8 = TextCodec::Cp1252ToUtf8(caption);
    window_ = SDL_CreateWindow(utf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth, clientHeight,
        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_)
        throw DworpError(std::string("Could not create the window: ") + SDL_GetError());
    SDL_StartTextInput();
}

GLWindow::~GLWindow()
{
    DeleteRenderingContext();
    if (window_)
        SDL_DestroyWindow(window_);
}

void GLWindow::Show() { SDL_ShowWindow(window_); }

void GLWindow::SetCaption(const std::string& caption)
{
    caption_ = caption;
    SDL_SetWindowTitle(window_, TextCodec::Cp1252ToUtf8(caption).c_str());
}

std::string GLWindow::Caption() const { return caption_; }

void GLWindow::SetClientSize(int width, int height)
{
    SDL_SetWindowSize(window_, width, height);
    Center();
}

void GLWindow::ClientSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void GLWindow::Center() { SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED); }

void GLWindow::HideCursor() { SDL_ShowCursor(SDL_DISABLE); }

void GLWindow::CreateRenderingContext()
{
    context_ = SDL_GL_CreateContext(window_);
    if (!context_)
        throw DworpError(std::string("Could not create the OpenGL rendering context: ") + SDL_GetError());
    if (SDL_GL_MakeCurrent(window_, context_) != 0)
        throw DworpError(std::string("Could not activate the OpenGL rendering context: ") + SDL_GetError());
    // No waiting for the vertical blank: the main loop paces the frames.
    SDL_GL_SetSwapInterval(0);
    swapInterval_ = SDL_GL_GetSwapInterval();
}

void GLWindow::MakeNoContextCurrent() { SDL_GL_MakeCurrent(window_, nullptr); }

void GLWindow::DeleteRenderingContext()
{
    if (!context_)
        return;
    SDL_GL_DeleteContext(context_);
    context_ = nullptr;
}

void GLWindow::SwapBuffers() { SDL_GL_SwapWindow(window_); }

int GLWindow::RefreshRate() const
{
    const int display = SDL_GetWindowDisplayIndex(window_);
    SDL_DisplayMode mode{};
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0)
        return 0;
    return mode.refresh_rate;
}

GLWindow::ModeChange GLWindow::ChangeToFullScreen(uint16_t width, uint16_t height, uint16_t depth, uint16_t frequency)
{
    const int display = SDL_GetWindowDisplayIndex(window_);
    const int count = SDL_GetNumDisplayModes(display < 0 ? 0 : display);
    if (count < 1)
        return ModeChange::Failed;
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(display, i, &mode) != 0)
            continue;
        const int bits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
        // X servers report 32-bit modes as depth 24.
        const bool depthMatches = bits == depth || (depth == 32 && bits == 24);
        const bool frequencyMatches = mode.refresh_rate == 0 || mode.refresh_rate == frequency;
        if (mode.w != width || mode.h != height || !depthMatches || !frequencyMatches)
            continue;
        SDL_SetWindowBordered(window_, SDL_FALSE);
        // Cover the screen even where no window manager honours the full-screen request.
        SDL_SetWindowPosition(window_, 0, 0);
        SDL_SetWindowSize(window_, mode.w, mode.h);
        if (SDL_SetWindowDisplayMode(window_, &mode) != 0 || SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0)
            return ModeChange::Failed;
        return ModeChange::Successful;
    }
    return ModeChange::Failed;
}

void GLWindow::RestoreDisplayMode()
{
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowBordered(window_, SDL_TRUE);
}
