#include "Dworpatron_Global.h"

#include "Dworpatron_MainForm.h"
#include "Error.h"
#include "FileSystem.h"
#include "IntroKeys.h"
#include "GamePaths.h"
#include "IniFile.h"
#include "MessageBox.h"
#include "ScenarioSet.h"
#include "Services.h"
#include "Timer.h"
#include "Window.h"
#include "htmlLogger.h"

#include <GL/gl.h>

TDworpatron* Game = nullptr;
TPlayerKeys PlayerKeys[2] = {{37, 39, 40, 38, 13}, {65, 68, 83, 87, 70}};
bool GameInProgress = false;
bool GameOver = false;
uint8_t Loser = 0;
bool Paused = false;
bool EnteringName = false;
std::string NameText;
bool FullScreen = false;
std::string Language = "english";
bool TwoPlayer = false;
std::string DetailSP = "high";
std::string DetailMP = "high";
int64_t PerfFrequency = 0;
int32_t FrameCount = 0;
TTextureManager* ScenarioTextures = nullptr;
TTexFont* MainFont = nullptr;
TTexFont* SecondFont = nullptr;

namespace {

// The log is the first thing the game creates and the last it frees.
std::unique_ptr<THTMLLog> gameLog;

void OpenLog()
{
    gameLog = std::make_unique<THTMLLog>(GamePaths::LogFileName(), "Dworpatron - Log", "#FFFFFF");
    Log = gameLog.get();
    Log->TimeStamps = true;
    // Errors shown to the player are kept in the log as well.
    MessageBox::SetHook([](const std::string& text) {
        if (Log)
            Log->LogMessage(text);
    });
}

void CloseLog()
{
    MessageBox::SetHook({});
    Log = nullptr;
    gameLog.reset();
}

std::string GLString(GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

} // namespace

TDworpatron::TDworpatron(TGLForm* owner) : FForm(owner)
{
    if (Headless())
        return;
    OpenLog();
    try {
        Log->LogStyled("Starting Dworpatron (version = 1.0 [beta])", clBlack, true, true);
        FForm->Window().HideCursor();
        Fs::ChangeDirectory(GamePaths::HomeDirectory());
        ReadSettings();
        Log->LogMessage("Creating OpenGL rendering context (Colordepth=32 Bit, Z-Depth=24 Bit)");
        CreateRenderingContext();
        LogOpenGLInfo();
        FLoadTimer = std::make_unique<Timer>(75, true, [this] { LoadResources(); });
        FReady = false;
    } catch (const std::exception& error) {
        // The object never comes into being, so close what it opened.
        Log->LogMessage(error.what());
        ReleaseRenderingContext();
        CloseLog();
        throw;
    }
}

TDworpatron::~TDworpatron()
{
    if (Headless())
        return;
    Log->LogMessage("Closing game");
    FLoadTimer.reset();
    ReleaseRenderingContext();
    if (FullScreen) {
        Log->LogMessage("Restoring display mode");
        FForm->Window().RestoreDisplayMode();
    }
    Log->LogStyled("Dworpatron closed", clBlack, true, true);
    CloseLog();
}

void TDworpatron::ReadSettings()
{
    const GameSettings settings = ReadGameSettings(IniFile::Load(GamePaths::SettingsFile()));
    FullScreen = settings.FullScreen;
    FMusic = settings.Music;
    PlayerKeys[0] = settings.Keys[0];
    PlayerKeys[1] = settings.Keys[1];
    Language = settings.Language;
    DetailSP = settings.DetailSP;
    DetailMP = settings.DetailMP;
    if (FullScreen)
        SetFullScreen(settings.Width, settings.Height, settings.Bpp, settings.Freq);
    else
        FForm->Window().SetClientSize(settings.Width, settings.Height);
}

void TDworpatron::SetFullScreen(uint16_t width, uint16_t height, uint16_t depth, uint16_t frequency)
{
    Log->LogMessage("Changing to full screen (width=" + std::to_string(width) + " height=" + std::to_string(height) +
        " colordepth=" + std::to_string(depth) + " frequency=" + std::to_string(frequency) + ")");
    if (FForm->Window().ChangeToFullScreen(width, height, depth, frequency) == GLWindow::ModeChange::Failed) {
        const std::string text = "Could not change to requested full screen mode (game halted)";
        Log->LogStyled(text, clRed, true, true);
        // Nothing was changed, so there is no display mode to restore.
        FullScreen = false;
        throw DworpError(text);
    }
}

void TDworpatron::CreateRenderingContext() { FForm->Window().CreateRenderingContext(); }

void TDworpatron::LogOpenGLInfo()
{
    Log->LogMessage("OpenGL info :");
    Log->LogMessage(" Vendor   : " + GLString(GL_VENDOR));
    Log->LogMessage(" Renderer : " + GLString(GL_RENDERER));
    Log->LogMessage(" Version  : " + GLString(GL_VERSION));
}

void TDworpatron::ReleaseRenderingContext()
{
    if (!FForm->Window().HasRenderingContext())
        return;
    FForm->Window().MakeNoContextCurrent();
    Log->LogMessage("Releasing rendering context");
    FForm->Window().DeleteRenderingContext();
    Log->LogMessage("Releasing device context");
}

void TDworpatron::LoadResources()
{
    FLoadTimer->SetEnabled(false);
    // Menu, high score lists, sound, the players' effects.
    CreateServices();
    FGravityTimer = std::make_unique<Timer>(125, true, [this] { GravityTimerTick(); });
    SetUpPlayState();
    FIntroKeyPoller = KeyboardIntroPoller();
    FReady = true;
}
