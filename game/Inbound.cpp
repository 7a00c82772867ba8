// The calls through which the online match and the computer opponent change
// the game: they never write its state themselves.
#include "Dworpatron_Global.h"

#include "Dworpatron_FX.h"
#include "Menu.h"
#include "ScenarioSet.h"
#include "SoundSystem.h"
#include "Well.h"

#include <algorithm>
#include <strings.h>

namespace {

constexpr uint8_t Black = 6;

} // namespace

void TDworpatron::StartOnlineMatch(TMatchOutbox* outbox, const std::string& scenario, int startLevel, int difficulty)
{
    // Names are compared without regard to case; when no set matches, the scenario index stays as
    // it was.
    for (size_t i = 0; i < FScenarioSets.size(); ++i)
        if (strcasecmp(FScenarioSets[i]->ScenarioName.c_str(), scenario.c_str()) == 0)
            FScenarioIndex = static_cast<int32_t>(i);
    TwoPlayer = true;
    // A rematch starts from the end picture, where P may have been pressed.
    Paused = false;
    FOutbox = outbox;
    // Taken out before the reset below, which would wipe it with the rest of the last match's
    // view.
    const std::string opponentName = FOnlineView.Names[1];
    FOnlineView = {};
    FOnlineView.Names[0] = FOnlineSettings.Name;
    FOnlineView.Names[1] = opponentName;
    NewGame(startLevel, difficulty);
    FStory.Active = false;
    Menu->FVisible = false;
}

bool TDworpatron::PlaceBlackDworp(int column)
{
    TPlayGround& well = FPlayground[0];
    // A column that does not exist or has no cells is refused with false, and the well stays
    // unchanged.
    if (column < 0 || static_cast<size_t>(column) >= well.size() || well[column].empty())
        return false;
    well[column][0].Colour = Black;
    SoundSystem->PlaySample("blackdworp", false);
    return true;
}

// The local player is 0 and the remote one 1, so the remote player's loss sets Loser to 1.
void TDworpatron::RemoteToppedOut()
{
    GameOver = true;
    EnteringName = false;
    Loser = 1;
    FEndTime = 0.0f;
}

void TDworpatron::DecideLoser(int p) { Loser = static_cast<uint8_t>(p); }

void TDworpatron::SetSharedPause(bool paused) { Paused = paused; }

void TDworpatron::ApplyOpponentSnapshot(const TOpponentSnapshot& s)
{
    TPlayGround& well = FPlayground[1];
    // A well without its full number of columns is left alone, as the loop below indexes it
    // directly.
    if (well.size() != PlaygroundColumns)
        return;
    for (int c = 0; c < PlaygroundColumns; ++c) {
        if (well[c].size() != PlaygroundRows)
            return;
        for (int r = 0; r < PlaygroundRows; ++r) {
            const TOpponentSnapshot::Cell& from = s.Cells[c][r];
            TCell& cell = well[c][r];
            // Checked before the cell is overwritten, so the burst comes when a shrink begins: 0.8
            // against a local 0 emits, while a later 0.6 against a local 0.5 does not, and the
            // cell keeps 0.5.
            if (from.Colour != 0 && from.Vanish > 0.0f && !(cell.Vanish > 0.0f))
                StarParticles[1]->Emit(MakeVector(static_cast<float>(c), -static_cast<float>(r), 0.0f), 12, from.Colour == Black);
            // The shrink this side has already drawn is not drawn again.
            cell.Vanish = cell.Vanish > 0.0f && from.Vanish > 0.0f ? std::min(cell.Vanish, from.Vanish) : from.Vanish;
            cell.Colour = from.Colour;
        }
    }
    TFallingPair& pair = FPair[1];
    pair.X = s.PairX;
    pair.Y = s.PairY;
    pair.Orientation = s.Orientation;
    pair.Colours[0] = s.PairColours[0];
    pair.Colours[1] = s.PairColours[1];
    pair.Appear = s.Appear;
    FNextColours[1][0] = s.Next[0];
    FNextColours[1][1] = s.Next[1];
    FScore[1] = s.Score;
}

void TDworpatron::SeatComputer(int p, bool seated)
{
    // Other player numbers are ignored, so they never reach the array index.
    if (p == 0 || p == 1)
        FComputerPlays[p] = seated;
}

void TDworpatron::ShowNotice(OnlineNotice notice) { Menu->ShowNotice(notice); }

void TDworpatron::ShowRematch(OnlineRematch state) { FOnlineView.Rematch = state; }

void TDworpatron::EndOnlineMatch()
{
    // Drops the pointer without deleting the outbox. The names and the rematch state in
    // FOnlineView are left as they are; StartOnlineMatch takes the opponent's name from there for
    // a rematch.
    FOutbox = nullptr;
    FOnlineView.LinkTrouble = false;
    FOnlineView.LeaveAsked = false;
    GameInProgress = false;
    Paused = false;
}
