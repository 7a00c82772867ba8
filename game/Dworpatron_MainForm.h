#pragma once

#include "Screenshot.h"

#include <cstdint>
#include <memory>

class GLWindow;
class Timer;

// The main window: owns the OpenGL window, the frame-rate timer and the
// game object, and hands the idle passes to the game's frames.
class TGLForm {
public:
    TGLForm();
    ~TGLForm();
    TGLForm(const TGLForm&) = delete;
    TGLForm& operator=(const TGLForm&) = delete;

    GLWindow& Window() { return *FWindow; }
    void Show();
    // Closes the window; the message loop then ends with exit code 0.
    void Close();

    void FormCreate();
    void FormDestroy();
    // Returns true while frames should be drawn back to back.
    bool ApplicationEvents1Idle();
    void FPSTimerTimer();

    // Shows the frame drawn in the back buffer; every frame and screen ends here.
    void Present();

private:
    // The keys of the window itself (F12), before the game sees them.
    void WindowKey(uint16_t key, bool repeated);
    // A key for the game from the keyboard or a pad; an online match sees
    // it first (the Escape question).
    static void GameKey(uint16_t key, bool repeated);

    std::unique_ptr<GLWindow> FWindow;
    std::unique_ptr<Timer> FPSTimer;
    TScreenshot FScreenshot;
};
