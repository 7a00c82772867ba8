/*
 * Wraps one SDL window and its OpenGL context. The constructor starts SDL's video system if
 * needed, asks for the context's format and creates the window hidden; CreateRenderingContext must
 * come before drawing or swapping, and Show makes the window visible. The desktop names wait in
 * file-level strings until video starts, so they have to be set earlier. Sizes come in two units,
 * the desktop's and the drawable's pixels, and ToDrawable leads from the first to the second.
 */
#include "Window.h"

#include "DesktopSession.h"
#include "Error.h"
#include "TextCodec.h"

#include <SDL.h>

#include <algorithm>

namespace {

// Both names are empty until SetDesktopNames is called, and an empty one is not handed to SDL.
std::string windowClass;
std::string appId;

// SDL falls back to drivers that draw nowhere when there is no display; a
// game started that way would run unseen at full speed until killed.
bool DrawsNowhere(const char* driver)
{
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked)
        return false; // asked for by name, for a reason of its own
    return driver && (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
}

void InitVideo()
{
    // A later window finds video running and skips all of this, so names set after the first start
    // have no effect here.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return;
    // SDL reads these when the video system starts; a value the player set
    // in the environment wins.
    if (!windowClass.empty())
        SDL_setenv("SDL_VIDEO_X11_WMCLASS", windowClass.c_str(), 0);
    if (!appId.empty())
        SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", appId.c_str(), 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw NoDisplayError(std::string("No display found: ") + SDL_GetError());
    if (DrawsNowhere(SDL_GetCurrentVideoDriver())) {
        // Video is shut down before the throw; otherwise another attempt would return at the
        // SDL_WasInit test and skip the check for a driver that draws nowhere.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw NoDisplayError("No display found: the game needs a graphical desktop (X11 or Wayland); "
                             "DISPLAY and WAYLAND_DISPLAY are not set or cannot be opened.");
    }
}

} // namespace

void GLWindow::SetDesktopNames(const std::string& x11Class, const std::string& waylandAppId)
{
    windowClass = x11Class;
    appId = waylandAppId;
}

GLWindow::GLWindow(const std::string& caption, int clientWidth, int clientHeight) : caption_(caption)
{
    InitVideo();
    // The attributes must be set before SDL_CreateWindow, because SDL picks the window's pixel
    // format from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    // SDL takes UTF-8, while `caption_` keeps the Windows-1252 text that Caption returns.
    const std::string utf8 = TextCodec::Cp1252ToUtf8(caption);
    window_ = SDL_CreateWindow(utf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth, clientHeight,
        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_)
        throw DworpError(std::string("Could not create the window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(window_, 160, 120);
    DesktopSession::WatchDisplayOf(window_);
    // SDL reports typed characters as text events only while text input is on.
    SDL_StartTextInput();
}

GLWindow::~GLWindow()
{
    // The context goes before the window it was created for.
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

// Takes the desktop's units and centres the window anew, wherever it stood before.
void GLWindow::SetClientSize(int width, int height)
{
    SDL_SetWindowSize(window_, width, height);
    Center();
}

// Gives pixels, so on a high-DPI display the result can be larger than what SetClientSize was
// given.
void GLWindow::ClientSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void GLWindow::Center() { SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED); }

void GLWindow::HideCursor() { SDL_ShowCursor(SDL_DISABLE); }

void GLWindow::ShowCursor(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

void GLWindow::ToDrawable(int& x, int& y) const
{
    int windowWidth = 0, windowHeight = 0, width = 0, height = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    ClientSize(width, height);
    // With a window 800 wide and a drawable of 1600, x = 100 becomes 200. The 64-bit product can't
    // overflow, and a window without size leaves the point as it is instead of dividing by zero.
    if (windowWidth > 0 && windowHeight > 0) {
        x = static_cast<int>(static_cast<int64_t>(x) * width / windowWidth);
        y = static_cast<int>(static_cast<int64_t>(y) * height / windowHeight);
    }
}

void GLWindow::CreateRenderingContext()
{
    context_ = SDL_GL_CreateContext(window_);
    if (!context_)
        throw DworpError(std::string("Could not create the OpenGL rendering context: ") + SDL_GetError());
    // The context is already stored in `context_`, so if this fails the destructor still deletes
    // it.
    if (SDL_GL_MakeCurrent(window_, context_) != 0)
        throw DworpError(std::string("Could not activate the OpenGL rendering context: ") + SDL_GetError());
    // No waiting for the vertical blank: the main loop paces the frames.
    SDL_GL_SetSwapInterval(0);
    // Read back, not assumed, because a driver may keep waiting whatever was asked;
    // SwapSynchronised reports this value.
    swapInterval_ = SDL_GL_GetSwapInterval();
}

void GLWindow::MakeNoContextCurrent() { SDL_GL_MakeCurrent(window_, nullptr); }

void GLWindow::DeleteRenderingContext()
{
    // Makes a second call do nothing, which the destructor needs when the context was deleted
    // earlier.
    if (!context_)
        return;
    SDL_GL_DeleteContext(context_);
    context_ = nullptr;
}

void GLWindow::SwapBuffers()
{
    // Has to run before the swap, after which the back buffer's content is no longer defined.
    if (beforeSwap_)
        beforeSwap_();
    SDL_GL_SwapWindow(window_);
}

bool GLWindow::SetSwapInterval(bool vsync)
{
    const bool done = SDL_GL_SetSwapInterval(vsync ? 1 : 0) == 0;
    // What the driver really does decides whether frames must be paced.
    swapInterval_ = SDL_GL_GetSwapInterval();
    return done;
}

bool GLWindow::SetDesktopFullScreen(bool on)
{
    // Also protects the saved place: a second switch to full screen would otherwise store the
    // screen's size as the windowed one. A window in a changed display mode counts as full screen
    // here too.
    if (on == IsFullScreen())
        return true;
    if (!on) {
        // Full screen is left first, since SDL takes no new size while it lasts; then border, size
        // and place come back. These steps run even if leaving fails, and only the result tells.
        const bool done = SDL_SetWindowFullscreen(window_, 0) == 0;
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
        SDL_SetWindowPosition(window_, windowedX_, windowedY_);
        return done;
    }
    // The place and size must be saved before the code below moves the window.
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
    SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    // Cover the screen by hand first, for where no window manager honours
    // the request; SDL takes no new size once it counts the window as full screen.
    SDL_Rect bounds{};
    // The index is -1 when SDL can't tell the display, and max turns that into the first one. The
    // bounds carry the display's offset: a screen to the right of one 1920 wide starts at x =
    // 1920. If they can't be read, only SDL's own request is made.
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) == 0) {
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
    }
    return SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

// SDL's desktop full-screen flag includes this bit, so one test covers both kinds.
bool GLWindow::IsFullScreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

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
    // Takes the first listed mode that fits in size, depth and frequency; nothing near is accepted
    // in place of it.
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(display, i, &mode) != 0)
            continue;
        const int bits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
        // X servers report 32-bit modes as depth 24.
        const bool depthMatches = bits == depth || (depth == 32 && bits == 24);
        // A rate of 0 means SDL doesn't know it, so it passes for any request; a known rate must
        // be equal, so 59 does not serve for 60.
        const bool frequencyMatches = mode.refresh_rate == 0 || mode.refresh_rate == frequency;
        if (mode.w != width || mode.h != height || !depthMatches || !frequencyMatches)
            continue;
        SDL_SetWindowBordered(window_, SDL_FALSE);
        // Cover the screen even where no window manager honours the full-screen request.
        SDL_SetWindowPosition(window_, 0, 0);
        SDL_SetWindowSize(window_, mode.w, mode.h);
        // The mode is set before the switch, because SDL_WINDOW_FULLSCREEN uses the window's
        // chosen display mode. Border, place and size have already changed if either call fails.
        if (SDL_SetWindowDisplayMode(window_, &mode) != 0 || SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0)
            return ModeChange::Failed;
        return ModeChange::Successful;
    }
    return ModeChange::Failed;
}

// Gives back the border but not the earlier size or place, which only SetDesktopFullScreen saves.
void GLWindow::RestoreDisplayMode()
{
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowBordered(window_, SDL_TRUE);
}
