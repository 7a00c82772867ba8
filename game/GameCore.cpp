#include "Dworpatron_Global.h"

#include "Menu.h"
#include "ScenarioSet.h"
#include "Timer.h"

// The game object as the rules know it: its globals, the headless game and
// what a window game adds reached through FWindow (Dworpatron_Global.cpp).

TDworpatron* Game = nullptr;
TPlayerKeys PlayerKeys[2] = {GameSettings().Keys[0], GameSettings().Keys[1]};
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
bool FastDraw = true;
long long KeptWellsAbove = 800 * 600;
bool ColourMarks = false;
int64_t PerfFrequency = 0;
int32_t FrameCount = 0;
TTextureManager* ScenarioTextures = nullptr;
TTexFont* MainFont = nullptr;
TTexFont* SecondFont = nullptr;
bool ScoreSaveFailed = false;
ProgramOptions::GameOptions LaunchOptions;

TDworpatron::TDworpatron(std::nullptr_t) {}

TDworpatron::~TDworpatron()
{
    // The window game closes while everything of the rules is still there.
    if (FWindow)
        FWindow->Close();
}

void TDworpatron::ApplySettings(const GameSettings& settings)
{
    FSettings = settings;
    FullScreen = settings.FullScreen;
    FMusic = settings.Music;
    PlayerKeys[0] = settings.Keys[0];
    PlayerKeys[1] = settings.Keys[1];
    Language = settings.Language;
    DetailSP = settings.DetailSP;
    DetailMP = settings.DetailMP;
    FastDraw = settings.FastDraw;
    ColourMarks = settings.ColourMarks;
    FOnlineSettings = settings.Online;
    FPlayer2Setting = settings.Player2;
    if (Menu)
        Menu->FPlayer2 = static_cast<int8_t>(settings.Player2);
}

void TDworpatron::SaveScoreList(THighScoreList& list)
{
    // The headless game keeps its lists in memory.
    if (FWindow)
        FWindow->SaveScoreList(list);
}

void TDworpatron::RefreshScoreLists()
{
    if (FWindow)
        FWindow->RefreshScoreLists();
}
