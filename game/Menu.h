#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Online.h"
#include "glMath.h"

// A page of the menu that lives in a module of its own: the replays page
// (FScreen 4), reached from the high score page.
class TMenuPage {
public:
    virtual ~TMenuPage() = default;
    // The page comes into view.
    virtual void Open() = 0;
    virtual void HandleKey(uint16_t key, bool repeated) = 0;
    // Draws the page in the menu's virtual screen; the menu presents it.
    virtual void Draw() = 0;
};

// The online pages after the replays page: the address to join, the wait
// for the other side, and a notice of why a match did not start or ended.
constexpr int32_t AddressPage = 5;
constexpr int32_t WaitingPage = 6;
constexpr int32_t NoticePage = 7;
// The options page, reached from the main page's "Options" row.
constexpr int32_t OptionsPage = 8;
// The waiting page's bar moves on in steps this long, and the page is drawn
// only then: waiting costs next to nothing.
constexpr int64_t WaitingStepMs = 500;

// The game's menu: four full-screen pages drawn over the title picture in a
// virtual screen of 1024 x 768 units, driven by the arrow keys, Enter and
// Escape. It also draws the loading, story level and story-end screens and
// the high score page. Key handling needs no GL; the Draw methods do.
class TDworpMenu {
public:
    int8_t FNewGameItem = 0;           // selected row of the new-game page, 0..4, or Player2Row
    int8_t FDifficulty = 0;            // 0 easy, 1 middle, 2 hard
    int8_t FStartLevel = 0;            // 0..5
    bool FStoryEntryQualifies = false; // the finished story run may enter the story list
    int32_t FScreen = 0;               // 0 main, 1 new game, 2 high scores, 3 story end, 4 replays
    int32_t FMainItem = 1;             // selected row of the main menu, 0..5
    bool FVisible = true;
    int8_t FPlayer2 = 0;               // the "Player 2" row's value, an index into Player2Choices()
    // The player changed the "Player 2" row; a value the command line put
    // there (--host, --join) is for this run only.
    bool FPlayer2Chosen = false;

    // The new-game page's "Player 2" row, shown above "Start Game" for a match only.
    static constexpr int8_t Player2Row = 5;
    // The story-end page was opened by a run that really finished, not by
    // the "E" key.
    bool FStoryFinished = false;
    // The online pages: whether the waiting page waits for an opponent (or
    // for the host), what it waits on, the address typed and the notice shown.
    bool FOnlineHosting = false;
    std::string FOnlineTarget;
    std::string FAddressText;
    OnlineNotice FNotice = OnlineNotice::None;
    // The row chosen below the high score lists: 0 back, 1 the replays.
    int8_t FHighScoreItem = 0;
    // The main page's "Options" row, listed between "High Scores" and "Quit".
    static constexpr int32_t OptionsRow = 6;
    // The marked row of the options page (OptionRow).
    int8_t FOptionsItem = 0;
    enum OptionRow : int8_t { MusicRow, MusicVolumeRow, EffectsVolumeRow, FullScreenRow, FastDrawRow, ColourMarksRow,
        OptionsBackRow, OptionRowCount };

    // A menu choice that would end the game in progress first asks
    // "Abandon the game in progress?"; the choice waits here for the answer.
    enum class Abandoning : int8_t { Nothing, StoryMode, StartGame, Quit };
    Abandoning FAbandonAsked = Abandoning::Nothing;
    bool FAbandonYes = false; // the answer marked; No comes first

    // One complete menu frame, presented.
    void RenderMenu();
    // Acts on one key press (virtual-key code); repeated is set for the
    // key-downs a held key repeats.
    void HandleKey(uint16_t key, bool repeated = false);
    // Makes the menu visible on a page. Escape from a running game puts the
    // cursor on "continue"; otherwise a cursor left on "continue" after the
    // game ended moves to the first row that is listed.
    void Show(int32_t screen, bool escapedFromPlay = false);
    // The high score page opens: its first row, the lists as the files hold them now.
    void OpenHighScores();

    void DrawMainMenu();
    void DrawNewGameMenu();
    void DrawHighScores();
    void DrawStoryEnd();
    void DrawAddressPage();
    void DrawWaitingPage();
    void DrawNoticePage();
    // The question over the main or new-game page, with Yes and No.
    void DrawAbandonQuestion();

    // Opens the waiting page and asks the network to listen (bindAddress ""
    // for every interface) or to connect. Without a network nothing happens.
    void StartOnlineHost(const std::string& bindAddress, uint16_t port);
    void StartOnlineJoin(const std::string& address);
    // Opens the address page with the address last joined.
    void OpenAddressPage();
    // The host's name has been found: the wait for the host.
    void ShowWaitingPage();
    void ShowNotice(OnlineNotice notice);
    // The host's name is being looked up; the address page says so.
    bool LookingUp() const;
    // What the page shows that changes by itself (the waiting page's bar,
    // the lookup's line), so that it is drawn again only then.
    int64_t PictureState(int64_t nowMs) const;
    // A character typed on the address page: address characters and backspace.
    void TypeAddressCharacter(uint8_t ch);

    // The options page (OptionsPage.cpp): Up/Down mark a row, Left/Right
    // (and Enter) change its value, Escape or "Back" return to the main page.
    void HandleOptionsKey(uint16_t key, bool repeated);
    void DrawOptionsPage();

    // The mouse (MenuMouse.cpp), at (x, y) of the 1024 x 768 virtual screen.
    // Moves the mark to the row under the pointer; true when there is one.
    bool PointAt(float x, float y);
    // The key a turn of the wheel stands for on the marked row: Right up,
    // Left down, where the row has a value to step; 0 elsewhere. A click
    // on a row is PointAt and then Enter, through the game's key path.
    uint16_t WheelKey(int steps) const;

    // A band centred on the line y = Y that brightens towards its edges.
    static void DrawHighlightBar(float y, float height, float width, float x, float z);
    // A framed bar filled to value / max, shading from red to green.
    static void DrawProgressBar(const TVector3& position, float width, float height, float max, float value);

    // One frame of the loading screen; texts are German first, English
    // second; preview is a GL texture name, 0 for none.
    void DrawLoadingScreen(const std::array<std::string, 2>& texts, uint32_t preview);
    // The story level's loading screen (true) or its start screen (false).
    void ShowScenarioScreen(bool loading);

private:
    // Asks first when the choice would end a game in progress; false when
    // there is none to lose and the choice may go ahead.
    bool AskBeforeAbandoning(Abandoning choice);
    void HandleAbandonKey(uint16_t key, bool repeated);
    void DoChoice(Abandoning choice);
    // Enter on the story-end page.
    void LeaveStoryEnd(bool repeated);
    // "Start Game" on the new-game page: a game here, or an online match.
    void StartChosenGame();
    void HandleOnlineKey(uint16_t key, bool repeated);
    // The 1024 x 768 virtual screen, (0, 0) top-left, y downwards.
    static void SetMenuProjection();
    // The common background of the loading and story level screens.
    static void DrawScreenBackground();
    static void PresentFrame();
};

extern TDworpMenu* Menu;
// The replays page; null where there is none (dworpsim, the tests), and the
// high score page then offers no way to it.
extern TMenuPage* ReplaysPage;

// "m:s'ms" for a time in milliseconds (rounded to whole milliseconds).
std::string StoryTimeText(double ms);
// "m:s" for a time in milliseconds, as on the high score page.
std::string ScoreTimeText(double ms);
// The options page's rows: whether one sets a volume, a switch's value, a
// volume's value (OptionsKeys.cpp).
bool IsOptionVolumeRow(int row);
bool OptionSwitch(int row);
int OptionVolume(int row);
