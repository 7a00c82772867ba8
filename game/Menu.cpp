/*
 * Turns key presses into moves between the menu's screens and into starting, abandoning or leaving
 * games. FScreen picks the page: 0 main, 1 new game, 2 high scores, 3 story end, 4 replays, and
 * from AddressPage upwards the online pages. HandleKey serves the online pages first, then an open
 * question about abandoning, then the numbered screens. A choice that would end a running game
 * waits in FAbandonAsked until answered; DoChoice carries it out then, or at once if no game runs.
 * GameInProgress, TwoPlayer and NameText are shared with the game's own key handling.
 */
#include "Menu.h"

#include "Application.h"
#include "Dworpatron_Global.h"
#include "GamePaths.h"
#include "HighScores.h"
#include "NetAddress.h"
#include "Player2Choices.h"
#include "RuleMath.h"
#include "VirtualKeys.h"
#include "opponent/Opponents.h"

#include <algorithm>
#include <span>

TDworpMenu* Menu = nullptr;
// May be null: the high-score page then has no second row to move to, and screen 4 falls back to
// screen 2.
TMenuPage* ReplaysPage = nullptr;

namespace Vk = VirtualKeys;

namespace {

// A row index, unlike the two counts below: the main rows run from 0 ("continue") to 5 (quit).
constexpr int LastMainItem = 5;
constexpr int DifficultyCount = 3;
constexpr int StartLevelCount = 6;
// Enough for a host name with its port on one line of the address page.
constexpr size_t MaxAddressLength = 40;

// "continue" is only listed while a game can be continued.
int FirstMainItem() { return GameInProgress ? 0 : 1; }

// Brings a stepped value back into 0 to count - 1. The remainder of a negative number is negative
// in C++, hence the added count: -1 of 3 gives -1, then 2; 3 of 3 gives 0.
template <typename T>
T Wrapped(int value, int count)
{
    // Guards the remainder against division by zero. The 0 returned for an empty list is no valid
    // index into it.
    if (count <= 0)
        return 0;
    return static_cast<T>(((value % count) + count) % count);
}

// The new-game page's rows from top to bottom; a match has "Player 2" above "Start Game".
std::span<const int8_t> NewGameRows()
{
    // The numbers name rows and are not positions: 3 is "Start Game" on both pages, though it
    // stands fourth here and fifth in a match. Both arrays are static because the returned span
    // only points at them.
    static constexpr int8_t single[] = {0, 1, 2, 3, 4};
    static constexpr int8_t match[] = {0, 1, 2, TDworpMenu::Player2Row, 3, 4};
    if (TwoPlayer)
        return match;
    return single;
}

// Steps by position in the shown list, not by row number. Up from row 0 of the single-player page
// goes to position -1, wrapped to 4, which is row 4; down from row 2 gives row 3 there but
// Player2Row in a match.
int8_t StepNewGameRow(int8_t item, int step)
{
    const auto rows = NewGameRows();
    auto at = std::find(rows.begin(), rows.end(), item);
    // A row this page does not show counts as "Start Game", which stands in its place.
    if (at == rows.end())
        at = std::find(rows.begin(), rows.end(), int8_t{3});
    return rows[Wrapped<size_t>(static_cast<int>(at - rows.begin()) + step, static_cast<int>(rows.size()))];
}

// The choice outlives a switch to single player, so it counts only while TwoPlayer is set.
// Otherwise, or with an index outside the list, the answer is Person.
Player2Control ChosenControl(int8_t choice)
{
    const auto choices = Player2Choices();
    const bool known = choice >= 0 && choice < static_cast<int>(choices.size());
    return TwoPlayer && known ? choices[static_cast<size_t>(choice)].Control : Player2Control::Person;
}

// A match against the computer seats it on player 2's side; any other
// game, an online one too, gives that side back to the keyboard.
void SeatPlayer2(int choice)
{
    const auto strength = StrengthFor(ChosenControl(static_cast<int8_t>(choice)));
    if (strength)
        Opponents::Seat(*Game, 1, *strength, Opponents::FreshSeed());
    else
        Opponents::Unseat(*Game, 1);
}

} // namespace

// GameInProgress must be up to date before this call, since it decides where the main cursor may
// stand; callers that end a game clear it first. An unanswered question about abandoning is
// dropped.
void TDworpMenu::Show(int32_t screen, bool escapedFromPlay)
{
    FVisible = true;
    FScreen = screen;
    FAbandonAsked = Abandoning::Nothing;
    if (screen == 2)
        OpenHighScores();
    // Escape then Enter goes back to the game; a finished game's cursor
    // must not stay on the row that is no longer listed.
    if (GameInProgress && escapedFromPlay)
        FMainItem = 0;
    else if (!GameInProgress && FMainItem == 0)
        FMainItem = FirstMainItem();
}

void TDworpMenu::OpenHighScores()
{
    FHighScoreItem = 0;
    if (Game)
        Game->RefreshScoreLists();
}

// The screens are tested one after another against the current FScreen, so a branch that changes
// the screen can let the same key reach a later test. Branches where that would matter return
// early.
void TDworpMenu::HandleKey(uint16_t key, bool repeated)
{
    if (FScreen >= AddressPage) {
        HandleOnlineKey(key, repeated);
        return;
    }
    if (FAbandonAsked != Abandoning::Nothing) {
        HandleAbandonKey(key, repeated);
        return;
    }
    if (FScreen == 0) {
        switch (key) {
        case Vk::Return:
            switch (FMainItem) {
            case 0:
                FVisible = false;
                break;
            case 1:
                TwoPlayer = false;
                FScreen = 1;
                break;
            case 2:
                if (!AskBeforeAbandoning(Abandoning::StoryMode))
                    DoChoice(Abandoning::StoryMode);
                break;
            case 3:
                TwoPlayer = true;
                FScreen = 1;
                break;
            case 4:
                FScreen = 2;
                OpenHighScores();
                break;
            case 5:
                if (!AskBeforeAbandoning(Abandoning::Quit))
                    DoChoice(Abandoning::Quit);
                break;
            default:
                break;
            }
            // Without this return, the Enter that opened the new-game page would also act on the
            // row its cursor stands on.
            return;
        case Vk::Up:
            // With no game to continue, going up from row 1 gives 0, which is below the first
            // listed row, and so lands on 5.
            if (--FMainItem < FirstMainItem())
                FMainItem = LastMainItem;
            break;
        case Vk::Down:
            if (++FMainItem > LastMainItem)
                FMainItem = FirstMainItem();
            break;
        case Vk::Char('E'):
            // The hidden story-end page would throw away a game in progress.
            if (!GameInProgress)
                FScreen = 3;
            break;
        default:
            break;
        }
    }

    if (FScreen == 1) {
        switch (key) {
        case Vk::Up:
            FNewGameItem = StepNewGameRow(FNewGameItem, -1);
            break;
        case Vk::Down:
            FNewGameItem = StepNewGameRow(FNewGameItem, 1);
            break;
        case Vk::Left:
        case Vk::Right: {
            const int step = key == Vk::Left ? -1 : 1;
            // The scenario is written into the game at once, while difficulty and start level stay
            // in the menu until NewGame receives them.
            if (FNewGameItem == 0)
                Game->FScenarioIndex = Wrapped<int32_t>(Game->FScenarioIndex + step,
                                                        static_cast<int>(Game->FScenarioSets.size()));
            else if (FNewGameItem == 1)
                FDifficulty = Wrapped<int8_t>(FDifficulty + step, DifficultyCount);
            else if (FNewGameItem == 2)
                FStartLevel = Wrapped<int8_t>(FStartLevel + step, StartLevelCount);
            else if (FNewGameItem == Player2Row && TwoPlayer) {
                FPlayer2 = Wrapped<int8_t>(FPlayer2 + step, static_cast<int>(Player2Choices().size()));
                FPlayer2Chosen = true;
            }
            break;
        }
        case Vk::Return:
            // Enter on a value row steps forwards like Right, wrapping at the end: difficulty 2
            // becomes 0. The scenario row has no branch here and changes only with Left and Right.
            if (FNewGameItem == 1) {
                FDifficulty = Wrapped<int8_t>(FDifficulty + 1, DifficultyCount);
            } else if (FNewGameItem == 2) {
                FStartLevel = Wrapped<int8_t>(FStartLevel + 1, StartLevelCount);
            } else if (FNewGameItem == Player2Row && TwoPlayer) {
                FPlayer2 = Wrapped<int8_t>(FPlayer2 + 1, static_cast<int>(Player2Choices().size()));
                FPlayer2Chosen = true;
            } else if (FNewGameItem == 3) {
                if (!AskBeforeAbandoning(Abandoning::StartGame))
                    DoChoice(Abandoning::StartGame);
                return;
            } else if (FNewGameItem == 4) {
                FScreen = 0;
            }
            break;
        case Vk::Escape:
            FScreen = 0;
            // The single-player page has no "Player 2" row to come back to.
            if (FNewGameItem == Player2Row)
                FNewGameItem = 3;
            break;
        default:
            break;
        }
    }

    if (FScreen == 2) {
        if (ReplaysPage && (key == Vk::Up || key == Vk::Down)) {
            // Two rows, so up and down both just swap 0 and 1.
            FHighScoreItem = static_cast<int8_t>(1 - FHighScoreItem);
        } else if (key == Vk::Return && ReplaysPage && FHighScoreItem == 1) {
            FScreen = 4;
            ReplaysPage->Open();
            // The Enter that opened the replays must not also reach their page through the test
            // for screen 4 below.
            return;
        } else if (key == Vk::Return || key == Vk::Escape) {
            FScreen = 0;
            HighScores->HighlightIndex = -1;
            StoryScores->HighlightIndex = -1;
        }
    }

    if (FScreen == 4) {
        if (ReplaysPage)
            ReplaysPage->HandleKey(key, repeated);
        else
            FScreen = 2;
        return;
    }

    if (FScreen == 3 && key == Vk::Return)
        LeaveStoryEnd(repeated);
}

// Returns true if the question is now open, and the caller must then do nothing more. The answer
// starts at no, so a fresh Enter straight away keeps the game.
bool TDworpMenu::AskBeforeAbandoning(Abandoning choice)
{
    if (!GameInProgress)
        return false;
    FAbandonAsked = choice;
    FAbandonYes = false;
    return true;
}

void TDworpMenu::HandleAbandonKey(uint16_t key, bool repeated)
{
    switch (key) {
    case Vk::Up:
    case Vk::Down:
    case Vk::Left:
    case Vk::Right:
        FAbandonYes = !FAbandonYes;
        break;
    case Vk::Escape:
        FAbandonAsked = Abandoning::Nothing;
        break;
    case Vk::Return: {
        // The Enter that asked, still held, answers nothing.
        if (repeated)
            break;
        const Abandoning choice = FAbandonAsked;
        // Cleared before the choice runs: DoChoice can open another page or start a game, and a
        // question left open would catch the keys meant for the menu's numbered screens.
        FAbandonAsked = Abandoning::Nothing;
        if (FAbandonYes)
            DoChoice(choice);
        break;
    }
    default:
        break;
    }
}

void TDworpMenu::DoChoice(Abandoning choice)
{
    switch (choice) {
    case Abandoning::StoryMode:
        Game->StartStoryRun();
        break;
    case Abandoning::StartGame:
        StartChosenGame();
        break;
    case Abandoning::Quit:
        Application::Terminate(0);
        break;
    case Abandoning::Nothing:
        break;
    }
}

// A local game starts here at once. The online choices only lead to their pages, and NewGame is
// not called for them here.
void TDworpMenu::StartChosenGame()
{
    const Player2Control control = ChosenControl(FPlayer2);
    if (control == Player2Control::OnlineHost) {
        StartOnlineHost(Game->FOnlineSettings.BindAddress, Game->FOnlineSettings.Port);
        return;
    }
    if (control == Player2Control::OnlineJoin) {
        OpenAddressPage();
        return;
    }
    // Seated first, so that the start of the game sees who plays.
    SeatPlayer2(FPlayer2);
    Game->NewGame(FStartLevel, FDifficulty);
    Game->FStory.Active = false;
    FVisible = false;
}

void TDworpMenu::HandleOnlineKey(uint16_t key, bool repeated)
{
    // The Enter that opened a page, still held, must not act on it.
    if (repeated)
        return;
    // Tested before the plain address page, so that Enter cannot start a second join while the
    // first address is being looked up.
    if (FScreen == AddressPage && LookingUp()) {
        // Escape stops the lookup at once and leaves the address to correct.
        if (key == Vk::Escape)
            Game->FOnline->Leave();
    } else if (FScreen == AddressPage) {
        // Only the success of the parse matters: the two results are dropped and the join receives
        // the text as typed. Text that does not parse leaves the page as it is.
        std::string host;
        uint16_t port = 0;
        if (key == Vk::Escape) {
            FScreen = 1;
        } else if (key == Vk::Return && NetAddress::ParseHostAndPort(FAddressText, Game->FOnlineSettings.Port, host, port)) {
            Game->FOnlineSettings.Address = FAddressText;
            // A headless game keeps the address in memory only and leaves the settings file alone.
            if (!Game->Headless())
                SaveOnlineAddress(GamePaths::SettingsFile(), FAddressText);
            StartOnlineJoin(FAddressText);
        }
    } else if (FScreen == WaitingPage) {
        if (key == Vk::Escape) {
            if (Game->FOnline)
                Game->FOnline->Leave();
            FScreen = 1;
        }
    } else if (FScreen == NoticePage) {
        if (key == Vk::Return || key == Vk::Escape) {
            FNotice = OnlineNotice::None;
            FScreen = 0;
        }
    }
}

void TDworpMenu::StartOnlineHost(const std::string& bindAddress, uint16_t port)
{
    FVisible = true;
    FScreen = WaitingPage;
    // Escape goes back to the match's page with this choice on it.
    TwoPlayer = true;
    FPlayer2 = static_cast<int8_t>(Player2ChoiceIndex(Player2Control::OnlineHost));
    FOnlineHosting = true;
    FOnlineTarget = std::to_string(port);
    // Called last, so that a page opened during the call is not replaced by the waiting page.
    if (Game->FOnline)
        Game->FOnline->Host(bindAddress, port);
}

void TDworpMenu::StartOnlineJoin(const std::string& address)
{
    FVisible = true;
    FScreen = WaitingPage;
    TwoPlayer = true;
    FPlayer2 = static_cast<int8_t>(Player2ChoiceIndex(Player2Control::OnlineJoin));
    FOnlineHosting = false;
    FOnlineTarget = address;
    if (Game->FOnline)
        Game->FOnline->Join(address);
    // A lookup still running after Join keeps the address page up, with the text ready to correct;
    // ShowWaitingPage moves on from there. Only the field is cut to 40 characters, as Join has
    // already had the whole address.
    if (LookingUp()) {
        FScreen = AddressPage;
        FAddressText = address.substr(0, MaxAddressLength);
    }
}

bool TDworpMenu::LookingUp() const { return Game->FOnline && Game->FOnline->LookingUp(); }

// Acts only from a visible address page, so a call that comes after the player has left it does
// not pull them back.
void TDworpMenu::ShowWaitingPage()
{
    if (FVisible && FScreen == AddressPage)
        FScreen = WaitingPage;
}

// A number that differs when the online pages' picture has moved on. On the waiting page it grows
// by one every WaitingStepMs; on the address page it tells a running lookup from none. Typed
// characters and cursor moves do not show in it.
int64_t TDworpMenu::PictureState(int64_t nowMs) const
{
    if (FScreen == WaitingPage)
        return nowMs / WaitingStepMs;
    if (FScreen == AddressPage)
        return LookingUp() ? 1 : 0;
    return 0;
}

void TDworpMenu::OpenAddressPage()
{
    FVisible = true;
    FScreen = AddressPage;
    FAddressText = Game->FOnlineSettings.Address.substr(0, MaxAddressLength);
}

void TDworpMenu::ShowNotice(OnlineNotice notice)
{
    FVisible = true;
    FScreen = NoticePage;
    FNotice = notice;
}

// The text is frozen during a lookup, so the field keeps showing the address being looked up. At
// 40 characters further ones are ignored, while Backspace still works.
void TDworpMenu::TypeAddressCharacter(uint8_t ch)
{
    if (LookingUp())
        return;
    if (NetAddress::IsAddressCharacter(ch) && FAddressText.size() < MaxAddressLength)
        FAddressText += static_cast<char>(ch);
    if (ch == Vk::Back && !FAddressText.empty())
        FAddressText.pop_back();
}

void TDworpMenu::LeaveStoryEnd(bool repeated)
{
    // A player still hammering the drop key must not skip the page or
    // enter an empty name.
    if (repeated || (FStoryFinished && !Game->EndKeysAccepted()))
        return;
    // A name is demanded only when there is an entry to make; otherwise Enter leaves with the
    // field empty.
    if (FStoryEntryQualifies && TrimName(NameText).empty())
        return;
    StoryScores->HighlightIndex = -1;
    // Must come before Show(2), which then moves the main cursor off the "continue" row.
    if (FStoryFinished)
        GameInProgress = false;
    EnteringName = false;
    // Only a finished run that ranks is entered: the page can also be
    // opened with "E" from the main menu, where the time is no run's.
    if (FStoryEntryQualifies) {
        StoryScores->InsertScore(static_cast<int32_t>(RuleMath::Round(Game->FStory.Score)), NameText);
        Game->SaveScoreList(*StoryScores);
    }
    // Both flags describe one finished run. Left set, they would let a later visit through "E"
    // enter a score again.
    FStoryEntryQualifies = false;
    FStoryFinished = false;
    Show(2);
}
