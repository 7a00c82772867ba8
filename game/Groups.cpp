// Groups of four or more, black dworps next to them, scores, combos and levels.
#include "Dworpatron_Global.h"

#include "Dworpatron_FX.h"
#include "Random.h"
#include "RuleMath.h"
#include "SoundSystem.h"

#include <algorithm>

using RuleMath::Single;

namespace {

constexpr int MinGroupSize = 4;
constexpr uint8_t Black = 6;

// Neighbour order of the flood fill: right, left, down, up.
constexpr int FillSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
// Neighbours whose black dworps go with a cleared member: left, right, above, below.
constexpr int BlackSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

bool InGroup(const std::vector<TGroupCell>& group, int column, int row)
{
    return std::any_of(group.begin(), group.end(), [&](const TGroupCell& g) { return g.Column == column && g.Row == row; });
}

TVector3 CellPosition(int column, int row) { return MakeVector(static_cast<float>(column), -static_cast<float>(row), 0.0f); }

// Points for all dworps cleared in one pass together.
int32_t PassScore(int32_t total)
{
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

void TDworpatron::FloodFill(std::vector<TGroupCell>& group, int column, int row, const TPlayGround& playground)
{
    const int colour = playground[column][row].Colour;
    for (const auto& step : FillSteps) {
        const int nc = column + step[0];
        const int nr = row + step[1];
        if (CellAt(CellMode::Truncating, playground, static_cast<float>(nc), static_cast<float>(nr)) != colour)
            continue;
        if (playground[nc][nr].Vanish != 0.0f)
            continue;
        if (InGroup(group, nc, nr))
            continue;
        // Only resting dworps join; one over a gap waits for gravity.
        if (CellAt(CellMode::Truncating, playground, static_cast<float>(nc), static_cast<float>(nr + 1)) == 0)
            continue;
        group.push_back({nc, nr});
        FloodFill(group, nc, nr, playground);
    }
}

int32_t TDworpatron::MarkGroups(TPlayGround& playground, std::vector<TGroupCell>& group, std::vector<TGroupCell>& blacks,
    const GroupMarked& marked)
{
    int32_t total = 0;
    for (int c = 0; c < static_cast<int>(playground.size()); ++c) {
        for (int r = static_cast<int>(playground[c].size()) - 1; r >= 1; --r) {
            const uint8_t colour = playground[c][r].Colour;
            if (colour < 1 || colour > 5)
                continue;
            group.assign(1, TGroupCell{c, r});
            if (CellAt(CellMode::Truncating, playground, static_cast<float>(c), static_cast<float>(r + 1)) == 0)
                continue;
            FloodFill(group, c, r, playground);
            if (static_cast<int>(group.size()) < MinGroupSize)
                continue;

            for (const TGroupCell& m : group)
                playground[m.Column][m.Row].Vanish = 1.0f;
            blacks.clear();
            for (const TGroupCell& m : group)
                for (const auto& step : BlackSteps) {
                    const int nc = m.Column + step[0];
                    const int nr = m.Row + step[1];
                    if (CellAt(CellMode::Rounding, playground, static_cast<float>(nc), static_cast<float>(nr)) != Black)
                        continue;
                    playground[nc][nr].Vanish = 1.0f;
                    blacks.push_back({nc, nr});
                }
            total += static_cast<int32_t>(group.size());
            if (marked)
                marked(group, blacks);
        }
    }
    return total;
}

void TDworpatron::CheckGroups(TPlayGround& playground, int p)
{
    std::vector<TGroupCell> blacks;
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
    for (int32_t i = 1; i <= 25; ++i)
        if (FScore[0] >= i * 10000 || FScore[1] >= i * 10000) {
            FFallSpeed = Single(0.025 + 0.005 * i);
            FLevel = i;
        }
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
