#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct SDL_Window;

// The game's main window: an SDL window that carries a double-buffered
// OpenGL compatibility context (RGBA 8/8/8/8, 24-bit depth, no stencil).
class GLWindow {
public:
    struct Handlers {
        std::function<void(uint16_t)> keyDown; // virtual-key code, repeats while held
        std::function<void(uint8_t)> keyPress; // Windows-1252 character
        std::function<void()> close;           // the window manager asks to close
        std::function<void()> exposed;         // the window's picture was lost or resized
    };

    // Creates the window hidden, `clientWidth` × `clientHeight`, centred.
    // Throws DworpError when the video system or the window fails.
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
    void ClientSize(int& width, int& height) const;
    void Center();
    void HideCursor();

    // Creates the rendering context and makes it current; throws DworpError.
    void CreateRenderingContext();
    void MakeNoContextCurrent();
    void DeleteRenderingContext();
    bool HasRenderingContext() const { return context_ != nullptr; }
    void SwapBuffers();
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
};
