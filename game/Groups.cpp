// Groups of four or more, black dworps next to them, scores, combos and levels.
#include "Dworpatron_Global.h"

#include "Dworpatron_FX.h"
#include "Random.h"
#include "RuleMath.h"
#include "SoundSystem.h"

#include <algorithm>

using RuleMath::Single;

namespace {

constexpr uint8_t Black = 6;

// Rows count downwards from 0 at the top while y grows upwards, so column 2, row 3 lies at (2, -3,
// 0).
TVector3 CellPosition(int column, int row) { return MakeVector(static_cast<float>(column), -static_cast<float>(row), 0.0f); }

// Points for all dworps cleared in one pass together.
int32_t PassScore(int32_t total)
{
    // The factors multiply up as the total passes each limit: 4 dworps give 400, 5 give 500 * 2 =
    // 1000, 7 give 700 * 2 * 3 = 4200 and 11 give 1100 * 2 * 3 * 4 = 26400.
    int32_t score = total * 100;
    if (total > 4)
        score *= 2;
    if (total > 6)
        score *= 3;
    if (total > 10)
        score *= 4;
    return score;
}

} // namespace

void TDworpatron::FloodFill(int column, int row, const TPlayGround& playground) { FloodFill(FGroup, column, row, playground); }

void TDworpatron::CheckGroups(TPlayGround& playground, int p)
{
    std::vector<TGroupCell> blacks;
    // The callback handles one group's effects, combo and attack; the score waits for the total of
    // the whole pass, since PassScore pays more for dworps cleared together.
    const int32_t total = MarkGroups(playground, FGroup, blacks,
        [&](const std::vector<TGroupCell>& members, const std::vector<TGroupCell>& touched) {
            FComboCount[p] += 1;
            FComboTimer[p] = 1500.0f;
            for (const TGroupCell& m : members)
                StarParticles[p]->Emit(CellPosition(m.Column, m.Row), 12, false);
            for (const TGroupCell& b : touched)
                StarParticles[p]->Emit(CellPosition(b.Column, b.Row), 12, true);
            std::string text = "x";
            text += std::to_string(members.size());
            TextParticles[p]->AddText(text, CellPosition(members[0].Column, members[0].Row), MakeVector(0.0f, 0.04f, 0.0f));
            SoundSystem->PlaySample("shrink", false);
            if (TwoPlayer) {
                // Every group drops one black dworp into the opponent's top row.
                TPlayGround& opponent = FPlayground[1 - p];
                const int column = Rng::Random(6);
                // A remote opponent's well is not changed here: the column goes out through the
                // outbox. A local one gets black written over the colour of its top cell.
                if (IsRemote(1 - p))
                    FOutbox->BlackDworpSent(column);
                else if (column < static_cast<int>(opponent.size()) && !opponent[column].empty())
                    opponent[column][0].Colour = Black;
                SoundSystem->PlaySample("blackdworp", false);
            }
        });
    if (FStory.Active) {
        FStory.DworpsLeft -= total;
        if (FStory.DworpsLeft <= 0 && !FStory.LevelDone) {
            FStory.LevelDone = true;
            FStory.FadeAlpha = 0.0f;
        }
    }
    if (total > 0)
        FScore[p] += PassScore(total);
}

void TDworpatron::UpdateLevel()
{
    const int32_t old = FLevel;
    // Either player's score can set the shared level, and the last limit reached wins: 34000
    // points end at i = 3 with a fall speed of 0.04.
    for (int32_t i = 1; i <= 25; ++i)
        if (FScore[0] >= i * 10000 || FScore[1] >= i * 10000) {
            FFallSpeed = Single(0.025 + 0.005 * i);
            FLevel = i;
        }
    // Without this return the banner and the story's extra time would come again on each call.
    if (FLevel == old)
        return;
    FBannerFade = 1.0f;
    FBannerTexture = "levelup";
    if (FStory.Active) {
        TextParticles[0]->AddText("Time + 5s", MakeVector(1.0f, 0.0f, 0.0f), MakeVector(0.0f, 0.04f, 0.0f));
        StarParticles[0]->Emit(MakeVector(2.5f, 0.0f, 0.0f), 24, false);
        FStory.TimeLeft = Single(FStory.TimeLeft + 5000.0);
    }
}
