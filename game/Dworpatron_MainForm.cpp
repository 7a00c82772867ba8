#include "Dworpatron_MainForm.h"

#include "Application.h"
#include "Clock.h"
#include "Dworpatron_Global.h"
#include "MessageBox.h"
#include "Random.h"
#include "Timer.h"
#include "Window.h"
#include "opponent/Opponents.h"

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
    FWindow->SetHandlers({
        [](uint16_t key, bool repeated) {
            // An online match sees its keys first (the Escape question).
            if (!(Game->FOnline && Game->FReady && Game->FOnline->KeyDown(key, repeated)))
                Game->KeyDown(key, repeated);
        },
        [](uint8_t ch) { Game->KeyPress(ch); },
        [this] { Close(); },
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
    // What arrived from an online opponent goes in between frames.
    if (Game->FOnline)
        Game->FOnline->Poll(Clock::Milliseconds());
    if (TwoPlayer)
        Game->DrawTwoPlayerFrame();
    else
        Game->DrawSinglePlayerFrame();
    // The computer presses its keys between frames, as the keyboard's arrive.
    Opponents::Act(*Game);
    ++FrameCount;
    return true;
}

void TGLForm::FPSTimerTimer()
{
    if (!Game || !Game->FReady)
        return;
    FWindow->SetCaption(std::to_string(FrameCount) + "fps");
    FrameCount = 0;
}
