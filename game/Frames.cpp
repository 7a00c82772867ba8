#include "Dworpatron_Global.h"

#include "Clock.h"
#include "Dworpatron_MainForm.h"
#include "Window.h"

#include <GL/gl.h>

namespace {

// Hundredths of a second between two counter readings.
float FrameTimeSince(int64_t start)
{
    const int64_t frequency = PerfFrequency > 0 ? PerfFrequency : Clock::Frequency();
    return static_cast<float>(static_cast<double>(Clock::Counter() - start) / static_cast<double>(frequency) * 100.0);
}

} // namespace

void TDworpatron::DrawSinglePlayerFrame()
{
    const int64_t start = Clock::Counter();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    FForm->Window().SwapBuffers();
    FFrameTime = FrameTimeSince(start);
}

void TDworpatron::DrawTwoPlayerFrame() { DrawSinglePlayerFrame(); }
