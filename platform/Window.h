#pragma once

#include "Error.h"

#include <cstdint>
#include <functional>
#include <string>

struct SDL_Window;

// No display to open a window on (a text console, a remote shell without X).
class NoDisplayError : public DworpError {
public:
    using DworpError::DworpError;
};

// The game's main window: an SDL window that carries a double-buffered
// OpenGL compatibility context (RGBA 8/8/8/8, 24-bit depth, no stencil).
class GLWindow {
public:
    struct Handlers {
        // Virtual-key code; a held key repeats its key-down with the flag set.
        std::function<void(uint16_t, bool)> keyDown;
        std::function<void(uint8_t)> keyPress; // Windows-1252 character
        std::function<void()> close;           // the window manager asks to close
        std::function<void()> focusLost;       // the keyboard went to another window
        std::function<void()> toggleFullScreen; // F11 or Alt+Enter; not passed on as keys
        std::function<void()> exposed;         // the window's picture was lost or resized
        // The mouse, in pixels of the drawable from its top-left corner:
        // the pointer moved, the left button went down, the wheel turned
        // (steps up positive).
        std::function<void(int, int)> mouseMove;
        std::function<void(int, int)> mouseClick;
        std::function<void(int)> mouseWheel;
    };

    // The names the desktop matches the window with its menu entry: the X11
    // class (the entry's StartupWMClass) and the Wayland app id (the entry's
    // file name without ".desktop"). Set before the first window.
    static void SetDesktopNames(const std::string& x11Class, const std::string& waylandAppId);

    // Creates the window hidden, resizable, `clientWidth` × `clientHeight`
    // (in the desktop's units; the drawable may have more pixels), centred.
    // Throws NoDisplayError when there is no display to draw on, DworpError
    // when the video system or the window fails.
    GLWindow(const std::string& caption, int clientWidth, int clientHeight);
    ~GLWindow();
    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;

    void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
    const Handlers& GetHandlers() const { return handlers_; }

    void Show();
    void SetCaption(const std::string& caption); // Windows-1252
    std::string Caption() const;
    void SetClientSize(int width, int height);
    // The drawable's size in pixels, what the frames draw on.
    void ClientSize(int& width, int& height) const;
    void Center();
    void HideCursor();
    // The pointer shows over the window, or not.
    void ShowCursor(bool shown);
    // A point in the window's own units as a pixel of the drawable.
    void ToDrawable(int& x, int& y) const;

    // Creates the rendering context and makes it current; throws DworpError.
    void CreateRenderingContext();
    void MakeNoContextCurrent();
    void DeleteRenderingContext();
    bool HasRenderingContext() const { return context_ != nullptr; }
    void SwapBuffers();
    // Waits for the screen's refresh at each swap; false when the driver can't.
    bool SetSwapInterval(bool vsync);

    // Full screen at the desktop's own resolution, without a mode change, or back to the window.
    bool SetDesktopFullScreen(bool on);
    // In full screen of either kind.
    bool IsFullScreen() const;
    // Called with the finished picture still in the back buffer, right
    // before each swap; the tests read pictures there.
    void SetBeforeSwap(std::function<void()> beforeSwap) { beforeSwap_ = std::move(beforeSwap); }
    // Whether the buffer swap waits for the display's vertical blank.
    bool SwapSynchronised() const { return swapInterval_ != 0; }
    // The refresh rate of the window's display in hertz; 0 when unknown.
    int RefreshRate() const;

    // Result of a display-mode change, named after the platform's answers.
    enum class ModeChange { Successful, Failed, BadMode };
    // Maximises the window without border and switches the display to
    // exactly this mode. Failed is the generic failure.
    ModeChange ChangeToFullScreen(uint16_t width, uint16_t height, uint16_t depth, uint16_t frequency);
    // Back to the desktop's own mode.
    void RestoreDisplayMode();

    SDL_Window* Handle() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int swapInterval_ = 0;
    std::string caption_;
    Handlers handlers_;
    // The window's place before full screen.
    int windowedX_ = 0, windowedY_ = 0, windowedWidth_ = 800, windowedHeight_ = 600;
    std::function<void()> beforeSwap_;
};
