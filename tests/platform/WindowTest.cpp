/*
 * Runs real windows: one test draws through an OpenGL context and reads a pixel back, others check
 * the caption and a refused full-screen mode, and the last runs the main loop until a timer ends
 * it.
 */
#include "Application.h"
#include "Clock.h"
#include "Timer.h"
#include "Window.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace {

TEST(WindowTest, ContextClearsAndReadsBackAtTheClientSize)
{
    GLWindow window("GLForm", 320, 200);
    window.CreateRenderingContext();
    window.Show();
    int w = 0, h = 0;
    window.ClientSize(w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);

    GLint depthBits = 0, alphaBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    EXPECT_GE(depthBits, 24);
    EXPECT_EQ(alphaBits, 8);

    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    // Read before SwapBuffers, since the back buffer's contents are undefined after a swap.
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    window.SwapBuffers();

    window.SetClientSize(640, 480);
    window.ClientSize(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
}

TEST(WindowTest, CaptionKeepsItsWindows1252Text)
{
    GLWindow window("GLForm", 100, 100);
    EXPECT_EQ(window.Caption(), "GLForm");
    window.SetCaption("60fps \xe4");
    EXPECT_EQ(window.Caption(), "60fps \xe4");
}

TEST(WindowTest, ImpossibleFullScreenModeIsTheGenericFailure)
{
    GLWindow window("GLForm", 100, 100);
    EXPECT_EQ(window.ChangeToFullScreen(123, 45, 32, 60), GLWindow::ModeChange::Failed);
}

TEST(MainLoopTest, TimersFireBetweenIdleCallsUntilTerminate)
{
    GLWindow window("loop", 100, 100);
    Application::SetMainWindow(&window);
    int idleCalls = 0;
    int ticks = 0;
    bool idleDuringTick = false;
    bool inTick = false;
    // The third tick makes Run return 7. inTick is set only while this handler runs, so an idle
    // call nested in a tick would be noticed.
    Timer timer(20, true, [&] {
        inTick = true;
        if (++ticks == 3)
            Application::Terminate(7);
        inTick = false;
    });
    Application::SetIdleHandler([&] {
        idleDuringTick = idleDuringTick || inTick;
        ++idleCalls;
        return true;
    });
    const int64_t start = Clock::Milliseconds();
    EXPECT_EQ(Application::Run(), 7);
    EXPECT_EQ(ticks, 3);
    EXPECT_GT(idleCalls, 3) << "idle passes run back to back";
    EXPECT_FALSE(idleDuringTick);
    // Three ticks at 20 ms intervals take at least 60 ms.
    EXPECT_GE(Clock::Milliseconds() - start, 60);
    // The idle handler captures this test's locals by reference and the main window is a local
    // too, so both are cleared before they go out of scope.
    Application::SetIdleHandler({});
    Application::SetMainWindow(nullptr);
}

} // namespace
