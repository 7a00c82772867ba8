#include "Dworpatron_MainForm.h"

#include "Application.h"
#include "Dworpatron_Global.h"
#include "Menu.h"
#include "MessageBox.h"
#include "Random.h"
#include "Timer.h"
#include "Window.h"

#include <string>

TGLForm::TGLForm()
    // The outer size of 808 × 634 holds a client area of 800 × 600 with common borders.
    : FWindow(std::make_unique<GLWindow>("GLForm", 800, 600))
    , FPSTimer(std::make_unique<Timer>(1000, true, [this] { FPSTimerTimer(); }))
{
    MessageBox::SetParentWindow(FWindow->Handle());
    Application::SetMainWindow(FWindow.get());
    FormCreate();
}

TGLForm::~TGLForm()
{
    FormDestroy();
    Application::SetMainWindow(nullptr);
    MessageBox::SetParentWindow(nullptr);
}

void TGLForm::Show() { FWindow->Show(); }

void TGLForm::Close() { Application::Terminate(0); }

void TGLForm::FormCreate()
{
    Rng::Randomize();
    Game = new TDworpatron(this);
    // Whatever a key does may change the menu's picture.
    FWindow->SetHandlers({
        [this](uint16_t key) {
            FMenuRedraw.Invalidate();
            Game->KeyDown(key);
        },
        [this](uint8_t ch) {
            FMenuRedraw.Invalidate();
            Game->KeyPress(ch);
        },
        [this] { Close(); },
        [this] { FMenuRedraw.Invalidate(); },
    });
}

void TGLForm::FormDestroy()
{
    FWindow->SetHandlers({});
    delete Game;
    Game = nullptr;
}

bool TGLForm::ApplicationEvents1Idle()
{
    if (!Game || !Game->FReady)
        return false;
    const bool menu = Menu && Menu->FVisible;
    if (menu && !FMenuRedraw.Needed(Menu->FScreen))
        return false;
    if (TwoPlayer)
        Game->DrawTwoPlayerFrame();
    else
        Game->DrawSinglePlayerFrame();
    if (menu)
        FMenuRedraw.Drawn(Menu->FScreen);
    else
        FMenuRedraw.Invalidate();
    ++FrameCount;
    return true;
}

void TGLForm::PresentFrame()
{
    if (!FWindow->SwapSynchronised()) {
        FPacer.SetRate(FWindow->RefreshRate());
        FPacer.WaitForTurn();
    }
    FWindow->SwapBuffers();
}

void TGLForm::FPSTimerTimer()
{
    if (!Game || !Game->FReady)
        return;
    FWindow->SetCaption(std::to_string(FrameCount) + "fps");
    FrameCount = 0;
}
