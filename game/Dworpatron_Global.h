#pragma once

#include "Online.h"
#include "PictureArea.h"
#include "ProgramOptions.h"
#include "GameObserver.h"
#include "Settings.h"
#include "Well.h"
#include "WellSpace.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TBackBuffer;
class TFrameCaches;
struct TFrameCacheKey;
class TGLForm;
class Timer;
class TDworpScenarioSet;
class TTextureManager;
class TTexFont;
class THighScoreList;

struct TStoryLevel {
    std::string Scenario;
    float Time = 0.0f; // milliseconds
    int32_t Dworps = 0;
};

struct TStoryState {
    bool Active = false;
    bool LevelDone = false;
    float FadeAlpha = 0.0f;
    int32_t DworpsLeft = 0;
    int32_t DworpsGoal = 0;
    float Score = 0.0f; // milliseconds used
    float TimeLeft = 0.0f;
    float TimeLimit = 0.0f;
    std::vector<TStoryLevel> Levels;
    int8_t LevelIndex = -1;
};

// What the story level intro finds on the keyboard while it waits.
enum class IntroKey { None, Enter, Escape, Closed };
// Asked again and again until it answers something other than None; the
// game's own poller reads the keyboard state, dworpsim and the tests script it.
using IntroKeyPoller = std::function<IntroKey()>;

// Who pressed a key: the keyboard, or the computer playing one player's side.
struct KeySource {
    int8_t ComputerPlayer = -1; // the player the computer presses for; -1 the keyboard
    static constexpr KeySource Keyboard() { return {}; }
    static constexpr KeySource Computer(int p) { return {static_cast<int8_t>(p)}; }
};

// What a window game adds around the rules (Dworpatron_Global.cpp, above
// the rules library): the rules reach the window and the player's score
// files through this only.
class TWindowSide {
public:
    virtual ~TWindowSide() = default;
    // The window game's end, once, from the game's destructor.
    virtual void Close() = 0;
    virtual bool FullScreenShown() const = 0;
    virtual void ToggleFullScreen() = 0;
    virtual void SaveScoreList(THighScoreList& list) = 0;
    virtual void RefreshScoreLists() = 0;
    // The story level's scenario screen while it loads, then with its goals.
    virtual void ShowScenarioScreen(bool loading) = 0;
};

// The game object: both players' state, the rules and the frames.
// Constructed with a window it starts the real game (the drawing library);
// constructed with nullptr it holds the rules only, for dworpsim, the tests
// and the benchmarks, and needs nothing above the rules library.
class TDworpatron {
public:
    explicit TDworpatron(std::nullptr_t);
    explicit TDworpatron(TGLForm* owner);
    ~TDworpatron();
    TDworpatron(const TDworpatron&) = delete;
    TDworpatron& operator=(const TDworpatron&) = delete;

    bool Headless() const { return FForm == nullptr; }

    // Start-up and settings.
    void ReadSettings();
    // Everything of the settings but the display mode: keys, language, detail, music.
    void ApplySettings(const GameSettings& settings);
    void SetFullScreen(uint16_t width, uint16_t height, uint16_t depth, uint16_t frequency);
    // Runs LoadResources; when it fails, shows why and ends the program.
    void StartUp();
    // Full screen at the desktop's resolution (no mode change), or the window.
    void SetDesktopFullScreen(bool on);
    // F11 and Alt+Enter: full screen or window, remembered in dworp.ini.
    void ToggleFullScreen();
    void RememberFullScreen(bool on);
    // The "vsync" setting on the rendering context.
    void ApplySwapInterval();
    void LoadResources();

    // Frames, called back to back by the idle handler once FReady is set.
    void DrawSinglePlayerFrame();
    void DrawTwoPlayerFrame();

    // Keyboard: virtual-key codes and Windows-1252 characters; repeated is
    // set for the key-downs a held key repeats. A computer player's keys
    // arrive here too; they act on its own side only.
    void KeyDown(uint16_t key, bool repeated = false, KeySource source = KeySource::Keyboard());
    void KeyPress(uint8_t ch);
    // The display is gone (logging out): saves what closing the window
    // would, touching no window and no GL, and closes the log. Answers the
    // program's exit code.
    int CloseWithoutDisplay();
    // The window closes while a name is asked for (a game's end or the story
    // end page): the entry goes in all the same, under the name typed so far
    // or the lists' default name.
    void KeepEntryAtClose();

    // The desktop around the game (DesktopEvents.cpp). The window lost the
    // keyboard focus: a running game pauses when the settings ask for it.
    void FocusLost();
    // A game controller came or went: a running game pauses.
    void ControllersChanged();
    // Whether a game is being played right now: started, not over, not
    // behind the menu, no name being typed.
    bool GameRunning() const;
    // Whether characters typed now go into a high score name.
    bool TypingName() const;
    // M: all sound off, or back at the set volumes.
    void ToggleMute();

    // The menu's options page (Options.cpp): each applies at once and is
    // kept in dworp.ini (not by the headless game).
    void SetMusicOption(bool on); // starts or stops the music now
    void SetVolumeOptions(int music, int effects); // 0..100 each
    void SetFullScreenOption(bool on);
    void SetFastDrawOption(bool on);
    void SetColourMarksOption(bool on);
    bool FullScreenShown() const;

    std::vector<TGroupCell> FGroup;
    TFallingPair FPair[2];
    uint8_t FNextColours[2][2] = {{0, 0}, {0, 0}};
    int32_t FScore[2] = {0, 0};
    bool FSettling[2] = {false, false};
    float FComboTimer[2] = {0.0f, 0.0f};
    int32_t FComboCount[2] = {0, 0};
    TGLForm* FForm = nullptr;
    // Set by a window game once it has started; null when headless.
    std::unique_ptr<TWindowSide> FWindow;
    // The window game's end: saves and frees what it loaded (FWindow->Close).
    void CloseWindowGame();
    std::unique_ptr<Timer> FGravityTimer;
    int32_t FLevel = 0;
    float FFallSpeed = 0.0f;
    float FFrameTime = 0.0f;
    bool FMusic = false;
    float FBannerFade = 0.0f;
    std::string FBannerTexture;
    std::unique_ptr<Timer> FLoadTimer;
    std::vector<std::unique_ptr<TDworpScenarioSet>> FScenarioSets;
    TStoryState FStory;
    TPlayGround FPlayground[2];
    bool FReady = false;
    int32_t FScenarioIndex = 0;
    // dworp.ini as read at start-up, for what is applied after it (volumes,
    // pause on focus loss, swap synchronisation).
    GameSettings FSettings;
    // Pairs that have landed in either well since the program started.
    uint64_t FPairsLanded = 0;
    // Hundredths of a second of game time since the game ended (topped out,
    // story time up) or the story-end page opened.
    float FEndTime = 0.0f;

    // An online match (net/). FOnline is installed by the program and null
    // without a network; FOutbox is set while a match runs, and player 2's
    // well is then the opponent's: its rules run on the other computer.
    TOnlineControl* FOnline = nullptr;
    TMatchOutbox* FOutbox = nullptr;
    TOnlineView FOnlineView;
    OnlineSettings FOnlineSettings;
    bool IsRemote(int p) const { return FOutbox != nullptr && p == 1; }

    // The inbound calls of the modules beside the rules (Inbound.cpp): the
    // online match and the computer opponent change the game through these
    // only. An online match starts on the scenario of that name (the current
    // one when none matches) with outbox set.
    void StartOnlineMatch(TMatchOutbox* outbox, const std::string& scenario, int startLevel, int difficulty);
    // A black dworp from the opponent into this side's top row; false when
    // the column is outside the well.
    bool PlaceBlackDworp(int column);
    // The opponent's well filled before this one: the match is over here.
    void RemoteToppedOut();
    // Both wells filled before either side heard of the other: p lost.
    void DecideLoser(int p);
    // P on either computer pauses both.
    void SetSharedPause(bool paused);
    // Player 2's well, pair, next pair and score as the other computer shows them.
    void ApplyOpponentSnapshot(const TOpponentSnapshot& snapshot);
    // The computer takes or gives back player p's side.
    void SeatComputer(int p, bool seated);
    // The menu's notice page (a lost connection, a refused match).
    void ShowNotice(OnlineNotice notice);

    // Whether Enter and Escape may leave the end of a game yet.
    bool EndKeysAccepted() const;
    // The start level and difficulty of the last NewGame, for a rematch.
    int32_t FMatchStartLevel = 0;
    int32_t FMatchDifficulty = 0;
    // R at the end picture of a two-player match, once the end keys are
    // accepted, plays the same match again (scenario, difficulty, start
    // level, who plays player 2). Online matches are left to the menu.
    bool RematchOffered() const;
    void Rematch();
    // Writes a list right after an entry went in, so a crash later in the
    // evening loses nothing. The headless game keeps its lists in memory.
    void SaveScoreList(THighScoreList& list);
    // Reads the score lists the player's files hold again (the high score page opens).
    void RefreshScoreLists();
    // The computer plays this side of a match: the keyboard's presses of
    // its keys are ignored then.
    bool FComputerPlays[2] = {false, false};
    // The "Player 2" choice dworp.ini held at start-up (Player2Choices()).
    int32_t FPlayer2Setting = 0;

    // The wells and their pairs (Playground.cpp). p is the player, 0 or 1.
    // A cell's colour, or -1 outside the well.
    static int CellAt(CellMode mode, const TPlayGround& playground, float x, float y)
    {
        return Well::CellAt(mode, playground, x, y);
    }
    void NewPair(TFallingPair& pair, uint8_t (&next)[2]);
    void UpdateFallingPair(TFallingPair& pair, uint8_t (&next)[2], int p, TPlayGround& playground);
    void MovePair(int dx, int down, TFallingPair& pair, const TPlayGround& playground);
    static void RotatePair(TFallingPair& pair, const TPlayGround& playground) { Well::RotatePair(pair, playground); }
    static void RotatePairBack(TFallingPair& pair, const TPlayGround& playground)
    {
        Well::RotatePairBack(pair, playground);
    }
    void InstantDrop(TFallingPair& pair, const TPlayGround& playground, int p);
    void ApplyGravity(TPlayGround& playground, bool& settling);
    void GravityTimerTick();
    void ToppedOut(int p);
    void NewGame(int startLevel, int difficulty);

    // The parts of the rules above that touch nothing but the pair and the
    // well they are given live in Well.h; the game's operations call them
    // once the game lets the pair act.
    static void ShiftPair(int dx, int down, TFallingPair& pair, const TPlayGround& playground)
    {
        Well::ShiftPair(dx, down, pair, playground);
    }
    static void DropPair(TFallingPair& pair, const TPlayGround& playground) { Well::DropPair(pair, playground); }
    static bool PairTopsOut(const TFallingPair& pair, const TPlayGround& playground) { return Well::PairTopsOut(pair, playground); }
    static bool PairLands(const TFallingPair& pair, const TPlayGround& playground) { return Well::PairLands(pair, playground); }
    static void WritePair(const TFallingPair& pair, TPlayGround& playground) { Well::WritePair(pair, playground); }
    static bool GravityPass(TPlayGround& playground) { return Well::GravityPass(playground); }

    // Groups, combos and levels (Groups.cpp).
    void FloodFill(int column, int row, const TPlayGround& playground);
    void CheckGroups(TPlayGround& playground, int p);
    void UpdateLevel();

    // The search of CheckGroups without its scores, effects and black
    // dworps sent, for copies of a well (Well.h).
    static void FloodFill(std::vector<TGroupCell>& group, int column, int row, const TPlayGround& playground)
    {
        Well::FloodFill(group, column, row, playground);
    }
    using GroupMarked = Well::GroupMarked;
    static int32_t MarkGroups(TPlayGround& playground, std::vector<TGroupCell>& group, std::vector<TGroupCell>& blacks,
        const GroupMarked& marked)
    {
        return Well::MarkGroups(playground, group, blacks, marked);
    }

    // Story mode (Story.cpp).
    void LoadStoryMode(const std::string& fileName);
    // A story file is a regular file of at most this many bytes; anything
    // else is refused before it is read.
    static constexpr size_t MaxStoryFileSize = 1024 * 1024;
    // The file the story levels were last read from.
    std::string FStoryFile;
    void StartNewLevelStoryMode();
    void FinishStoryMode();
    // Decides how the level intro waits; unset, a headless game takes Enter at once.
    IntroKeyPoller FIntroKeyPoller;
    // The menu's story item: a run from the first level. The menu stays
    // open on the story-end page of a story without levels, and on the main
    // page when the first intro is left with Escape: no run waits there then.
    void StartStoryRun();

    // Told of every start, key, character, gravity pass, intro answer and
    // game frame; null when nobody records.
    TGameObserver* FObserver = nullptr;
    // Whether this key-down ends a finished game: the one that leaves the
    // end picture or confirms the name.
    bool KeyLeavesGame(uint16_t key, bool repeated) const;

    // The state changes of the frames, identical with and without drawing
    // (FrameRules.cpp). The frames call them in this order: AnimateCell for
    // each dworp as DrawPlayground draws it (right well first), FadeBanner,
    // then after measuring FFrameTime AdvanceSinglePlayerFrame or
    // AdvanceTwoPlayerFrame.
    void AnimateCells(TPlayGround& playground);
    // One resting dworp's share of AnimateCells, in player p's well; false
    // when it has just vanished and its cell is empty now. The well then
    // settles: the dworps above fall before the pair may land on them.
    bool AnimateCell(TCell& cell, int p);
    // 0 or 1: whose well this is.
    int PlayerOf(const TPlayGround& playground) const { return &playground == &FPlayground[1] ? 1 : 0; }
    void FadeBanner();
    void AdvanceSinglePlayerFrame();
    void AdvanceTwoPlayerFrame();
    // One whole frame without drawing, the frame taking frameTime hundredths
    // of a second: what DrawSinglePlayerFrame or DrawTwoPlayerFrame changes.
    void RunSinglePlayerFrameRules(float frameTime);
    void RunTwoPlayerFrameRules(float frameTime);

    // The play state that start-up makes once the services exist: both
    // wells sized and empty, a first pair each, the counter frequency and
    // the start fall speed. No window or GL needed.
    void SetUpPlayState();

    // Drawing (PlaygroundDrawing.cpp, Frames.cpp); needs a current GL context.
    // A well's dworps, pair, next pair and the scenery in the current
    // model-view, animating the cells as AnimateCells does.
    void DrawPlayground(TPlayGround& playground, TFallingPair pair, const uint8_t (&next)[2]);
    // Colour index 0..4 (cell colour - 1) or 5 black, at the model-view's origin.
    void DrawDworp(int colourIndex, bool closedEyes);
    // One frame's picture in a client area of width × height, not presented;
    // it animates the cells and fades the banner like the frame around it.
    void DrawSinglePlayerScene(int width, int height);
    void DrawTwoPlayerScene(int width, int height);
    // The same in a part of the drawable (the letter-boxed picture); the
    // rest of the drawable is cleared black.
    void DrawSinglePlayerScene(const TPictureArea& area);
    void DrawTwoPlayerScene(const TPictureArea& area);
    // The set FScenarioIndex names, or null.
    TDworpScenarioSet* CurrentScenarioSet() const;

    // The fast drawing path (FastDrawing.cpp): what DrawPlayground draws,
    // from pictures of the scenery and of each kind of dworp made once for
    // the well's view. False, with nothing drawn or animated, when this
    // context cannot hold the pictures.
    bool DrawPlaygroundFast(TPlayGround& playground, TFallingPair pair, const uint8_t (&next)[2],
        const TWellView& view);
    // What the fast path's pictures for a well of `view` depend on.
    TFrameCacheKey FastDrawKey(const TWellView& view) const;
    // Has the fast path's pictures made anew before the next frame: the one
    // call a change of the window's size or mode needs (other changes are
    // noticed by themselves).
    void InvalidateDrawCaches();
    // The fast path's pictures, made on first use.
    TFrameCaches& DrawCaches();
    // Frees them while the context is still there.
    void ReleaseDrawCaches();
    // What the window's back buffer holds between frames; made on first use.
    TBackBuffer& WindowBackBuffer();
    // Clears the window for a frame of `area`, unless the frame shown last
    // is still in it and only what changed will be drawn.
    void ClearForFrame(const TPictureArea& area);

private:
    void CreateRenderingContext();
    void LogOpenGLInfo();
    void ReleaseRenderingContext();
    // The constructor's last steps: what the loading screen needs.
    void LoadLoadingScreen();
    // Saves the lists and frees every service the window game loaded.
    void ReleaseResources();
    // Loads one scenario set per settings file, skipping those that fail;
    // answers a line for each one skipped.
    std::vector<std::string> LoadScenarioSets(const std::vector<std::string>& files);
    // Keeps the menu's last "Player 2" choice in dworp.ini when it changed.
    void SavePlayer2Choice();

    void DrawReflection(int body);
    // A well in the current view and model-view: from pictures, or every
    // model in full, as FastDraw says.
    void DrawWell(int p, const TWellView& view);
    void DrawSceneryLikeAFrame(double aspect);
    void DrawDworpPicture(int slot, int kind);
    void DrawWellView(int p, int x, int y, int width, int height);
    void DrawWellEffects(int p);
    // The fast path's pictures for a well of `view`, made if need be; false
    // when this context cannot hold them.
    bool PrepareFastWell(const TWellView& view);
    // Animates the cells and collects each dworp's picture and place.
    void CollectWellPictures(
        TPlayGround& playground, TFallingPair pair, const uint8_t (&next)[2], const TWellView& view);
    // On a screen larger than 800 × 600 the wells are kept as a picture and
    // drawn anew only where a dworp changed; the effects (and for two
    // players the seam) are drawn over it each frame. False, with nothing
    // drawn, where the wells are drawn in full: the reference path, a small
    // picture, or a context that cannot keep the pictures.
    bool DrawWellsKept(const TPictureArea& area);
    void DrawKeptWell(int i, const TWellPlace& well);
    void DrawKeptBands(const TPictureArea& area, bool shown);
    bool KeepsWells(const TPictureArea& area) const;
    // From here to the swap, what is drawn goes over the kept picture.
    void CountOverlays();
    // The two-player head-up display's still part and its pieces.
    void DrawTwoPlayerBands();
    bool DrawStrips();
    void DrawSeam();
    void DrawBandTexts();
    void BandTextsKey(std::string& key);
    void MatchBandsState();
    void DrawSinglePlayerHud();
    void DrawTwoPlayerHud();
    void DrawOnlineNames();
    void DrawBanner();

    // Game time since the end, for EndKeysAccepted.
    void CountEndTime();
    void CloseComboWindow(int p, bool storyTexts, float textX, float textY, float starX);
    void EmptyPlaygrounds();
    void WaitForIntroKey();
    // The answer the last story intro was given.
    IntroKey FIntroAnswer = IntroKey::None;
    void RouteKeyDown(uint16_t key, bool repeated, KeySource source);
    void TellFrameAdvanced();
    bool FallStep(TFallingPair& pair, uint8_t (&next)[2], int p, TPlayGround& playground);

    // Made by the drawing library with a deleter of its own, so that the
    // rules library, where the game object is destroyed, needs no GL.
    template <typename T>
    using DrawingPtr = std::unique_ptr<T, void (*)(T*)>;
    DrawingPtr<TFrameCaches> FFrameCaches{nullptr, nullptr};
    // This frame's bands came with the kept wells (DrawWellsKept).
    bool FBandsComposed = false;
    std::string FBandsKey;
    DrawingPtr<TBackBuffer> FBackBuffer{nullptr, nullptr};
    // This frame finds the frame shown last in the window (ClearForFrame);
    // this frame keeps its picture in the window for the next.
    bool FStillShown = false;
    bool FKeptThisFrame = false;
    // Where this frame changes the picture; where the effects draw now
    // and drew in the frame shown last. Relative to the picture.
    std::vector<TPixelRect> FKeptChanges, FEffectRects, FLastEffectRects;
};

// The OpenGL state every frame starts from, set once at start-up.
void SetStartUpGLState();

// Globals shared by the game's parts.
extern TDworpatron* Game;
extern TPlayerKeys PlayerKeys[2];
extern bool GameInProgress;
extern bool GameOver;
extern uint8_t Loser;
extern bool Paused;
extern bool EnteringName;
extern std::string NameText;
extern bool FullScreen;
extern std::string Language;
extern bool TwoPlayer;
extern std::string DetailSP;
extern std::string DetailMP;
// Draw the wells from cached pictures (the [display] fastdraw setting).
extern bool FastDraw;
// Pictures of more pixels than this keep their wells (DrawWellsKept); the
// tests move it to compare both ways.
extern long long KeptWellsAbove;
// A symbol on each colour of dworp, for players who cannot tell the colours
// apart (the [display] colourmarks setting).
extern bool ColourMarks;
extern int64_t PerfFrequency;
extern int32_t FrameCount;
// The second texture manager, holding the active scenario's textures (the
// main one is the engine's TextureManager).
extern TTextureManager* ScenarioTextures;
// The first font draws all on-screen text; the second is loaded for the screens that ask for it.
extern TTexFont* MainFont;
extern TTexFont* SecondFont;
// Set when a high score list could not be saved at close; the program then
// ends with exit code 1.
extern bool ScoreSaveFailed;
// The command line's choices for this run (--windowed, --fullscreen, ...).
extern ProgramOptions::GameOptions LaunchOptions;

// The dworps' colours by colour index 0..4, and the names of indices 0..5.
extern const uint8_t DworpColours[5][3];
extern const char* const DworpColourNames[6];
// Light 0 of the 3-D scene, placed under the current model-view.
void SetUpSceneLight();
