// Key-down events and typed characters: the menu, the name entry, the
// players' moves, pause and Escape.
#include "Dworpatron_Global.h"

#include "HighScores.h"
#include "Menu.h"
#include "NameCharacters.h"
#include "RuleMath.h"
#include "htmlLogger.h"
#include "VirtualKeys.h"

void TDworpatron::KeyDown(uint16_t key, bool repeated, KeySource source)
{
    // The computer only ever presses its side's actions, and only in play.
    if (source.ComputerPlayer >= 0 && (Menu->FVisible || EnteringName || GameOver))
        return;
    // M mutes wherever a name is not being typed, in the menu too; like P,
    // a binding on the same key acts as well. The sound is the player's,
    // not the game's: recordings leave it out.
    if (key == VirtualKeys::Char('M') && !repeated && source.ComputerPlayer < 0 && !TypingName())
        ToggleMute();
    if (FObserver)
        FObserver->KeyDown(key, repeated, source.ComputerPlayer);
    RouteKeyDown(key, repeated, source);
    if (FObserver)
        FObserver->Handled();
}

bool TDworpatron::KeyLeavesGame(uint16_t key, bool repeated) const
{
    // The conditions under which RouteKeyDown clears GameInProgress.
    if (Menu->FVisible || !GameOver || repeated || !EndKeysAccepted())
        return false;
    if (EnteringName)
        return key == VirtualKeys::Return && !TrimName(NameText).empty();
    if (key == VirtualKeys::Char('R'))
        return RematchOffered();
    return key == VirtualKeys::Return || key == VirtualKeys::Escape;
}

bool TDworpatron::RematchOffered() const
{
    return !Menu->FVisible && GameOver && TwoPlayer && !EnteringName && !FOutbox && !FStory.Active &&
        EndKeysAccepted();
}

bool TDworpatron::OnlineRematchOffered() const
{
    // Until both sides know who lost, the end picture waits; R then asks or accepts once.
    const OnlineRematch state = FOnlineView.Rematch;
    return !Menu->FVisible && GameOver && FOutbox && FOnlineView.ResultKnown && EndKeysAccepted() &&
        (state == OnlineRematch::None || state == OnlineRematch::Offered);
}

void TDworpatron::Rematch()
{
    // Whoever played player 2 stays seated; the scenario was not changed
    // since the menu cannot be reached from the end picture without leaving.
    // A P pressed at the end picture must not hold the new match.
    GameInProgress = false;
    Paused = false;
    NewGame(FMatchStartLevel, FMatchDifficulty);
    LogMessage("Rematch");
    FStory.Active = false;
}

void TDworpatron::RouteKeyDown(uint16_t key, bool repeated, KeySource source)
{
    const bool computer = source.ComputerPlayer >= 0;
    if (Menu->FVisible) {
        Menu->HandleKey(key, repeated);
        return;
    }
    const bool endKey = key == VirtualKeys::Return || key == VirtualKeys::Escape;
    // Enter is also player 1's drop key: one still held or hammered as the
    // well fills must not skip the end picture or the name.
    if (GameOver && endKey && (repeated || !EndKeysAccepted()))
        return;
    if (EnteringName) {
        if (key == VirtualKeys::Return && !TrimName(NameText).empty()) {
            GameInProgress = false;
            EnteringName = false;
            HighScores->InsertScore(FScore[0], NameText);
            SaveScoreList(*HighScores);
            Menu->Show(2);
        }
        return;
    }
    if (!computer && !repeated && key == VirtualKeys::Char('R') && RematchOffered()) {
        Rematch();
        return;
    }
    if (!computer && !repeated && key == VirtualKeys::Char('R') && OnlineRematchOffered()) {
        FOutbox->RematchWanted();
        return;
    }
    if (GameOver && endKey) {
        GameInProgress = false;
        Menu->Show(TwoPlayer ? 0 : 2);
    }
    // Every binding is tested on its own: a key bound twice does both.
    for (int p = 0; p < 2; ++p) {
        // The opponent online plays its well on its own computer.
        if (IsRemote(p) || (computer ? p != source.ComputerPlayer : TwoPlayer && FComputerPlays[p]))
            continue;
        const TPlayerKeys& keys = PlayerKeys[p];
        if (key == keys.Left)
            MovePair(-1, 0, FPair[p], FPlayground[p]);
        if (key == keys.Right)
            MovePair(1, 0, FPair[p], FPlayground[p]);
        if (key == keys.Drop)
            MovePair(0, 1, FPair[p], FPlayground[p]);
        if (key == keys.Rotate)
            RotatePair(FPair[p], FPlayground[p]);
        if (key == keys.InstaDrop)
            InstantDrop(FPair[p], FPlayground[p], p);
        if (keys.RotateBack != 0 && key == keys.RotateBack)
            RotatePairBack(FPair[p], FPlayground[p]);
    }
    if (computer)
        return;
    if (key == VirtualKeys::Escape) {
        // A running online match cannot wait in the menu; its Escape asks first.
        if (!FOutbox || GameOver)
            Menu->Show(0, !GameOver);
    } else if (key == VirtualKeys::Char('P')) {
        Paused = !Paused;
    }
}

void TDworpatron::KeyPress(uint8_t ch)
{
    if (FObserver)
        FObserver->KeyPress(ch);
    if (Menu->FVisible && Menu->FScreen == AddressPage) {
        Menu->TypeAddressCharacter(ch);
    } else {
        if (IsNameCharacter(ch) && NameText.size() < MaxNameLength)
            NameText += static_cast<char>(ch);
        if (ch == VirtualKeys::Back && !NameText.empty())
            NameText.pop_back();
    }
    if (FObserver)
        FObserver->Handled();
}

void TDworpatron::KeepEntryAtClose()
{
    const std::string typed = TrimName(NameText);
    const std::string name = typed.empty() ? DefaultEntryName : typed;
    if (EnteringName && !Menu->FVisible) {
        HighScores->InsertScore(FScore[0], name);
    } else if (Menu->FVisible && Menu->FScreen == 3 && Menu->FStoryFinished && Menu->FStoryEntryQualifies) {
        StoryScores->InsertScore(static_cast<int32_t>(RuleMath::Round(FStory.Score)), name);
    } else {
        return;
    }
    EnteringName = false;
    Menu->FStoryEntryQualifies = false;
    if (Log)
        Log->LogMessage("The window closed at the name entry: the entry is kept under the name " + name);
}
