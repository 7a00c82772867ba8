#include "Dworpatron_Global.h"

#include "Clock.h"
#include "Dworpatron_MainForm.h"
#include "Menu.h"
#include "Window.h"

#include <GL/gl.h>

namespace {

// Hundredths of a second between two counter readings.
float FrameTimeSince(int64_t start)
{
    const int64_t frequency = PerfFrequency > 0 ? PerfFrequency : Clock::Frequency();
    return static_cast<float>(static_cast<double>(Clock::Counter() - start) / static_cast<double>(frequency) * 100.0);
}

void ClearScreen()
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

} // namespace

// Until the scene and the menu are drawn, a frame clears the screen where
// they will be drawn; the game state advances exactly as it will then.
void TDworpatron::DrawSinglePlayerFrame()
{
    if (Menu->FVisible) {
        ClearScreen();
        FForm->Window().SwapBuffers();
        return;
    }
    const int64_t start = Clock::Counter();
    ClearScreen();
    AnimateCells(FPlayground[0]);
    FadeBanner();
    FForm->Window().SwapBuffers();
    FFrameTime = FrameTimeSince(start);
    AdvanceSinglePlayerFrame();
}

void TDworpatron::DrawTwoPlayerFrame()
{
    if (Menu->FVisible) {
        ClearScreen();
        FForm->Window().SwapBuffers();
        return;
    }
    const int64_t start = Clock::Counter();
    ClearScreen();
    AnimateCells(FPlayground[1]);
    AnimateCells(FPlayground[0]);
    FadeBanner();
    FForm->Window().SwapBuffers();
    FFrameTime = FrameTimeSince(start);
    AdvanceTwoPlayerFrame();
}
