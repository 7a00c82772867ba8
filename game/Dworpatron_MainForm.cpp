#include "Dworpatron_MainForm.h"

#include "Application.h"
#include "Clock.h"
#include "Dworpatron_Global.h"
#include "GamePads.h"
#include "Menu.h"
#include "MessageBox.h"
#include "PadKeys.h"
#include "PictureArea.h"
#include "Random.h"
#include "Timer.h"
#include "VirtualKeys.h"
#include "Window.h"
#include "htmlLogger.h"
#include "opponent/Opponents.h"

#include <string>

std::string FrameRateCaption(int32_t frames) { return std::string(WindowTitle) + " - " + std::to_string(frames) + "fps"; }

TGLForm::TGLForm()
    // The outer size of 808 × 634 holds a client area of 800 × 600 with common borders.
    : FWindow(std::make_unique<GLWindow>(WindowTitle, 800, 600))
    , FPSTimer(std::make_unique<Timer>(1000, true, [this] { FPSTimerTimer(); }))
{
    MessageBox::SetParentWindow(FWindow->Handle());
    Application::SetMainWindow(FWindow.get());
    Application::SetLogHandler([](const std::string& text) { LogMessage(text); });
    FormCreate();
}

TGLForm::~TGLForm()
{
    FormDestroy();
    Application::SetLogHandler({});
    Application::SetMainWindow(nullptr);
    MessageBox::SetParentWindow(nullptr);
}

void TGLForm::Show() { FWindow->Show(); }

void TGLForm::Close() { Application::Terminate(0); }

void TGLForm::FormCreate()
{
    Rng::Randomize();
    Game = new TDworpatron(this);
    // Keys reach the game only once it is whole: before the start-up has
    // finished, the menu would find the lists and sets it needs missing.
    FWindow->SetHandlers({
        [this](uint16_t key, bool repeated) {
            // Whatever a key does may change the menu's picture.
            FMenuRedraw.Invalidate();
            WindowKey(key, repeated);
            if (Game->FReady)
                GameKey(key, repeated);
        },
        [this](uint8_t ch) {
            FMenuRedraw.Invalidate();
            if (Game->FReady)
                Game->KeyPress(ch);
        },
        [this] { Close(); },
        [] { Game->FocusLost(); },
        [this] {
            FMenuRedraw.Invalidate();
            Game->ToggleFullScreen();
        },
        [this] { FMenuRedraw.Invalidate(); },
    });
    Application::Pads().SetHandlers({
        [this](const PadPress& press) {
            // Through the window's key handler, so a pad steers whatever the
            // keyboard would (a replay's playback, say).
            if (const uint16_t key = PadKey(CurrentPadContext(), press.slot, press.button))
                if (const auto& keyDown = FWindow->GetHandlers().keyDown)
                    keyDown(key, press.repeated);
        },
        [] { Game->ControllersChanged(); },
        [](const std::string& text) { LogMessage(text); },
    });
    Application::Pads().Start();
}

void TGLForm::FormDestroy()
{
    FWindow->SetHandlers({});
    Application::Pads().SetHandlers({});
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
    const bool menu = Menu && Menu->FVisible;
    // A menu standing still is not drawn again, unless a screenshot's
    // notice is still to come and go or its page moved on by itself.
    const int64_t picture = menu ? Menu->PictureState(Clock::Milliseconds()) : 0;
    if (menu && !FMenuRedraw.Needed(Menu->FScreen, picture) && !FScreenshot.Busy())
        return false;
    if (TwoPlayer)
        Game->DrawTwoPlayerFrame();
    else
        Game->DrawSinglePlayerFrame();
    // The computer presses its keys between frames, as the keyboard's arrive.
    Opponents::Act(*Game);
    if (menu)
        FMenuRedraw.Drawn(Menu->FScreen, picture);
    else
        FMenuRedraw.Invalidate();
    ++FrameCount;
    // Between frames, so the writing counts in no frame's time.
    FScreenshot.SavePending();
    return true;
}

void TGLForm::WindowKey(uint16_t key, bool repeated)
{
    if (repeated)
        return;
    if (key == VirtualKeys::F12)
        FScreenshot.Request();
}

void TGLForm::GameKey(uint16_t key, bool repeated)
{
    if (!(Game->FOnline && Game->FReady && Game->FOnline->KeyDown(key, repeated)))
        Game->KeyDown(key, repeated);
}

void TGLForm::Present(bool paced)
{
    int width = 0, height = 0;
    FWindow->ClientSize(width, height);
    // The picture without the bars beside it.
    const TPictureArea area = LetterBox(width, height);
    FScreenshot.Capture(area.X, area.Y, area.Width, area.Height);
    FScreenshot.DrawNotice(area.X, area.Y, area.Width, area.Height);
    if (paced && !FWindow->SwapSynchronised()) {
        FPacer.SetRate(FWindow->RefreshRate());
        FPacer.WaitForTurn();
    }
    FWindow->SwapBuffers();
}

void TGLForm::FPSTimerTimer()
{
    if (!Game || !Game->FReady)
        return;
    FWindow->SetCaption(FrameRateCaption(FrameCount));
    FrameCount = 0;
}
