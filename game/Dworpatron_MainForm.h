#pragma once

#include "FramePacer.h"
#include "FrameTimes.h"
#include "MenuRedraw.h"
#include "Screenshot.h"

#include <cstdint>
#include <memory>
#include <string>

class GLWindow;
class Timer;

// The window's title: the task bar and Alt+Tab show it. Once the game is
// ready, the frame rate of the last second follows it ("Dworpatron - 60fps").
constexpr const char* WindowTitle = "Dworpatron";
std::string FrameRateCaption(int32_t frames);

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
    // Returns true while frames should be drawn one after another; false
    // while the menu stands still, so that the loop sleeps until an event.
    bool ApplicationEvents1Idle();
    void FPSTimerTimer();
    // Shows the frame drawn in the back buffer; every frame and screen ends
    // here. Unless the swap waits for the display, the frame first sleeps
    // until its turn at the display's refresh rate (60 Hz when unknown), so
    // that frames come no faster than it shows them. The wait is part of the
    // frame's measured time, as a synchronised swap would be, so the game
    // moves by the time that really passed. The loading screens show at once.
    void Present(bool paced = true);

private:
    // The keys of the window itself (F12), before the game sees them.
    void WindowKey(uint16_t key, bool repeated);
    // A key for the game from the keyboard or a pad; an online match sees
    // it first (the Escape question).
    static void GameKey(uint16_t key, bool repeated);
    // The pointer moved to (x, y) of the drawable: the menu marks the row
    // under it. True when there is one.
    bool MouseMoved(int x, int y);
    // Shows the pointer while the menu is up, hides it in play.
    void ShowCursorInMenu();
    bool FCursorShown = false;
    bool FPointerSeen = false;
    int FPointerX = 0, FPointerY = 0;

    std::unique_ptr<GLWindow> FWindow;
    std::unique_ptr<Timer> FPSTimer;
    TScreenshot FScreenshot;
    FramePacer FPacer;
    // Set by DWORP_FRAME_TIMES, for the game benchmark.
    std::unique_ptr<FrameTimes> FFrameTimes = FrameTimes::FromEnvironment();
    TMenuRedraw FMenuRedraw;
};
