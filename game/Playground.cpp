// The wells and their falling pairs: creating, moving, rotating, dropping,
// landing and settling, the end of a game and the start of a new one.
#include "Dworpatron_Global.h"

#include "Clock.h"
#include "Error.h"
#include "HighScores.h"
#include "Random.h"
#include "RuleMath.h"
#include "ScenarioSet.h"
#include "SoundSystem.h"
#include "htmlLogger.h"

#include <algorithm>
#include <cmath>

using RuleMath::Round;
using RuleMath::Single;
using RuleMath::Trunc;

namespace {

bool IsVertical(const TFallingPair& pair) { return pair.Orientation == 0 || pair.Orientation == 2; }
bool IsHorizontal(const TFallingPair& pair) { return pair.Orientation == 1 || pair.Orientation == 3; }
// The column of a horizontal pair's second dworp.
float SecondColumn(const TFallingPair& pair) { return pair.Orientation == 1 ? pair.X - 1.0f : pair.X + 1.0f; }

// Cells written by whole-number index; a position outside the well is a
// range error rather than a stray write.
TCell& CellRef(TPlayGround& playground, int64_t column, int64_t row)
{
    if (column < 0 || column >= static_cast<int64_t>(playground.size()) || row < 0 ||
        row >= static_cast<int64_t>(playground[column].size()))
        throw RangeError("TDworpatron->Cell (" + std::to_string(column) + ", " + std::to_string(row) + ") is outside the playground");
    return playground[column][row];
}

// A cell that exists and holds nothing.
bool IsEmpty(const TPlayGround& playground, int64_t column, int64_t row)
{
    if (column < 0 || column >= static_cast<int64_t>(playground.size()) || row < 0 ||
        row >= static_cast<int64_t>(playground[column].size()))
        return false;
    return playground[column][row].Colour == 0;
}

} // namespace

void TDworpatron::NewPair(TFallingPair& pair, uint8_t (&next)[2])
{
    pair.X = static_cast<float>(Rng::Random(6));
    pair.Y = 0.0f;
    pair.Colours[0] = next[0];
    pair.Colours[1] = next[1];
    pair.Orientation = 0;
    pair.Appear = 0.0f;
    next[0] = static_cast<uint8_t>(Rng::Random(5));
    next[1] = static_cast<uint8_t>(Rng::Random(5));
}

void TDworpatron::UpdateFallingPair(TFallingPair& pair, uint8_t (&next)[2], int p, TPlayGround& playground)
{
    if (GameOver)
        return;
    if (pair.Appear < 1.0f) {
        pair.Appear = Single(pair.Appear + 0.02 * FFrameTime);
        return;
    }
    // The pair waits while a group vanishes; row 0 is not looked at.
    for (const auto& column : playground)
        for (size_t r = 1; r < column.size(); ++r)
            if (column[r].Vanish > 0.0f)
                return;

    const double step = static_cast<double>(FFallSpeed) * FFrameTime;
    if (!(step >= 1.0)) {
        pair.Y = Single(pair.Y + step);
        FallStep(pair, next, p, playground);
        return;
    }
    // A step of a row or more could carry the pair past an occupied cell,
    // so it is taken in equal parts of less than a row, each tested. No
    // pair falls further than the well is deep.
    const double travel = std::min(step, static_cast<double>(PlaygroundRows + 1));
    const int parts = static_cast<int>(std::floor(travel)) + 1;
    const double part = travel / parts;
    for (int i = 0; i < parts; ++i) {
        pair.Y = Single(pair.Y + part);
        if (FallStep(pair, next, p, playground))
            return;
    }
}

// The top-out test and the landing at the pair's current row; true when it landed.
bool TDworpatron::FallStep(TFallingPair& pair, uint8_t (&next)[2], int p, TPlayGround& playground)
{
    if (!IsVertical(pair) && !IsHorizontal(pair))
        return false;
    if (PairTopsOut(pair, playground))
        ToppedOut(p);
    if (!PairLands(pair, playground))
        return false;
    WritePair(pair, playground);
    ++FPairsLanded;
    SoundSystem->PlaySample("drop", false);
    NewPair(pair, next);
    return true;
}

bool TDworpatron::PairTopsOut(const TFallingPair& pair, const TPlayGround& playground)
{
    const float below = Single(pair.Y + 1.5);
    if (IsVertical(pair))
        return Round(pair.Y + 1.5) == 2 && CellAt(CellMode::Rounding, playground, pair.X, below) > 0;
    if (IsHorizontal(pair))
        return Round(pair.Y) == 1 && CellAt(CellMode::Rounding, playground, pair.X, below) > 0;
    return false;
}

bool TDworpatron::PairLands(const TFallingPair& pair, const TPlayGround& playground)
{
    if (IsVertical(pair))
        return CellAt(CellMode::Rounding, playground, pair.X, Single(pair.Y + 1.5)) != 0;
    if (IsHorizontal(pair)) {
        const float rowBelow = Single(pair.Y + 1.0);
        return CellAt(CellMode::Truncating, playground, pair.X, rowBelow) != 0 ||
            CellAt(CellMode::Truncating, playground, SecondColumn(pair), rowBelow) != 0;
    }
    return false;
}

void TDworpatron::WritePair(const TFallingPair& pair, TPlayGround& playground)
{
    if (IsVertical(pair)) {
        const int64_t r = Round(pair.Y + 1.5);
        const int64_t c = Trunc(pair.X);
        const int lower = pair.Orientation == 0 ? 1 : 0;
        CellRef(playground, c, r - 1).Colour = static_cast<uint8_t>(pair.Colours[lower] + 1);
        CellRef(playground, c, r - 2).Colour = static_cast<uint8_t>(pair.Colours[1 - lower] + 1);
    } else if (IsHorizontal(pair)) {
        const int64_t r = Trunc(pair.Y);
        CellRef(playground, Trunc(pair.X), r).Colour = static_cast<uint8_t>(pair.Colours[0] + 1);
        CellRef(playground, Trunc(SecondColumn(pair)), r).Colour = static_cast<uint8_t>(pair.Colours[1] + 1);
    }
}

void TDworpatron::ToppedOut(int p)
{
    // A field that is still settling cannot top out.
    if (FSettling[p])
        return;
    GameOver = true;
    FEndTime = 0.0f;
    EnteringName = !TwoPlayer && !FStory.Active && HighScores->FindRank(FScore[0]) >= 0;
    NameText.clear();
    Loser = static_cast<uint8_t>(p);
    LogMessage("Game over: the well of player " + std::to_string(p + 1) + " is full" +
        (EnteringName ? "; a name for the high score list is asked for" : ""));
    if (FOutbox && !IsRemote(p))
        FOutbox->ToppedOut();
}

void TDworpatron::MovePair(int dx, int down, TFallingPair& pair, const TPlayGround& playground)
{
    if (GameOver || Paused || pair.Appear < 1.0f)
        return;
    ShiftPair(dx, down, pair, playground);
}

void TDworpatron::ShiftPair(int dx, int down, TFallingPair& pair, const TPlayGround& playground)
{
    const float x = pair.X;
    const float y = pair.Y;
    if (dx == -1 || dx == 1) {
        bool allowed = false;
        if (IsVertical(pair))
            allowed = CellAt(CellMode::Rounding, playground, x + dx, Single(y + 0.5)) == 0 &&
                CellAt(CellMode::Rounding, playground, x + dx, Single(y + 1.5)) == 0;
        else if (pair.Orientation == 1)
            allowed = CellAt(CellMode::Truncating, playground, dx < 0 ? x - 2.0f : x + 1.0f, y) == 0;
        else if (pair.Orientation == 3)
            allowed = CellAt(CellMode::Truncating, playground, dx < 0 ? x - 1.0f : x + 2.0f, y) == 0;
        if (allowed)
            pair.X = static_cast<float>(Trunc(pair.X) + dx);
    }
    if (down == 1 && pair.Y < 12.0f) {
        const int64_t t = Trunc(pair.Y);
        const int64_t c = Trunc(pair.X);
        bool allowed = false;
        if (IsVertical(pair))
            allowed = IsEmpty(playground, c, t + 2);
        else if (pair.Orientation == 1)
            allowed = IsEmpty(playground, c, t + 2) && IsEmpty(playground, c - 1, t + 2);
        else if (pair.Orientation == 3)
            allowed = IsEmpty(playground, c, t + 2) && IsEmpty(playground, c + 1, t + 2);
        if (allowed)
            pair.Y = static_cast<float>(t + 1);
    }
}

void TDworpatron::RotatePair(TFallingPair& pair, const TPlayGround& playground)
{
    // Each test looks at the cell the second dworp moves into; no wall kick.
    const float x = pair.X;
    const float y = pair.Y;
    switch (pair.Orientation) {
    case 0:
        if (CellAt(CellMode::Rounding, playground, x - 1.0f, y) == 0)
            pair.Orientation = 1;
        break;
    case 1:
        if (CellAt(CellMode::Rounding, playground, x, Single(y + 1.0)) == 0)
            pair.Orientation = 2;
        break;
    case 2:
        if (CellAt(CellMode::Rounding, playground, x + 1.0f, y) == 0)
            pair.Orientation = 3;
        break;
    case 3:
        if (CellAt(CellMode::Rounding, playground, x, Single(y + 1.0)) == 0)
            pair.Orientation = 0;
        break;
    default:
        break;
    }
}

void TDworpatron::RotatePairBack(TFallingPair& pair, const TPlayGround& playground)
{
    // The same test as the forward step into the same orientation: the cell
    // the second dworp moves into must be free.
    const float x = pair.X;
    const float y = pair.Y;
    switch (pair.Orientation) {
    case 0:
        if (CellAt(CellMode::Rounding, playground, x + 1.0f, y) == 0)
            pair.Orientation = 3;
        break;
    case 3:
        if (CellAt(CellMode::Rounding, playground, x, Single(y + 1.0)) == 0)
            pair.Orientation = 2;
        break;
    case 2:
        if (CellAt(CellMode::Rounding, playground, x - 1.0f, y) == 0)
            pair.Orientation = 1;
        break;
    case 1:
        if (CellAt(CellMode::Rounding, playground, x, Single(y + 1.0)) == 0)
            pair.Orientation = 0;
        break;
    default:
        break;
    }
}

void TDworpatron::InstantDrop(TFallingPair& pair, const TPlayGround& playground, int p)
{
    if (GameOver || Paused || pair.Appear < 1.0f || FSettling[p])
        return;
    DropPair(pair, playground);
}

void TDworpatron::DropPair(TFallingPair& pair, const TPlayGround& playground)
{
    const int64_t c = Trunc(pair.X);
    const int64_t rows = c >= 0 && c < static_cast<int64_t>(playground.size()) ? static_cast<int64_t>(playground[c].size()) : 0;
    for (int64_t r = rows - 1; r >= 0; --r) {
        if (IsVertical(pair)) {
            if (!IsEmpty(playground, c, r))
                continue;
            // A column full up to row 1 leaves no room for a standing pair:
            // it stays where it is and tops out as it falls.
            if (r >= 1)
                pair.Y = static_cast<float>(r - 1);
            return;
        }
        const int64_t second = pair.Orientation == 1 ? c - 1 : c + 1;
        if ((pair.Orientation == 1 || pair.Orientation == 3) && IsEmpty(playground, c, r) && IsEmpty(playground, second, r)) {
            pair.Y = static_cast<float>(r);
            return;
        }
    }
}

void TDworpatron::ApplyGravity(TPlayGround& playground, bool& settling)
{
    if (GameOver)
        return;
    settling = GravityPass(playground);
}

bool TDworpatron::GravityPass(TPlayGround& playground)
{
    bool moved = false;
    // Walking up from the bottom moves a floating column by one row per pass.
    for (auto& column : playground)
        for (int r = static_cast<int>(column.size()) - 1; r >= 1; --r)
            if (column[r].Colour == 0 && column[r - 1].Colour != 0) {
                column[r].Colour = column[r - 1].Colour;
                column[r - 1].Colour = 0;
                moved = true;
            }
    return moved;
}

void TDworpatron::GravityTimerTick()
{
    if (FObserver)
        FObserver->GravityPass();
    // The opponent's well online settles on its own computer.
    ApplyGravity(FPlayground[0], FSettling[0]);
    if (!IsRemote(1))
        ApplyGravity(FPlayground[1], FSettling[1]);
    if (FObserver)
        FObserver->Handled();
}

void TDworpatron::EmptyPlaygrounds()
{
    for (auto& playground : FPlayground)
        for (auto& column : playground)
            for (TCell& cell : column) {
                cell.Colour = 0;
                cell.Vanish = 0.0f;
            }
}

void TDworpatron::NewGame(int startLevel, int difficulty)
{
    if (FObserver)
        FObserver->GameStarting(GameStart::NewGame, startLevel, difficulty);
    FMatchStartLevel = startLevel;
    FMatchDifficulty = difficulty;
    EmptyPlaygrounds();
    const size_t firstBlackRow = difficulty == 1 ? 11 : difficulty == 2 ? 8 : PlaygroundRows;
    for (auto& playground : FPlayground)
        for (auto& column : playground)
            for (size_t r = firstBlackRow; r < column.size(); ++r)
                column[r].Colour = 6;
    NewPair(FPair[0], FNextColours[0]);
    NewPair(FPair[1], FNextColours[1]);
    FScore[0] = FScore[1] = startLevel * 10000;
    FLevel = 0;
    FFallSpeed = 0.025f;
    // A combo left open by the last game would pay into this one.
    for (int p = 0; p < 2; ++p) {
        FComboCount[p] = 0;
        FComboTimer[p] = 0.0f;
    }
    if (FScenarioIndex < 0 || FScenarioIndex >= static_cast<int32_t>(FScenarioSets.size()))
        throw RangeError("TDworpatron->NewGame->No scenario set " + std::to_string(FScenarioIndex));
    FScenarioSets[FScenarioIndex]->Generate(true);
    for (int p = 0; p < 2; ++p) {
        FNextColours[p][0] = static_cast<uint8_t>(Rng::Random(5));
        FNextColours[p][1] = static_cast<uint8_t>(Rng::Random(5));
    }
    GameInProgress = true;
    GameOver = false;
    EnteringName = false;
    LogMessage("New game: start level " + std::to_string(startLevel) + ", difficulty " + std::to_string(difficulty) +
        (TwoPlayer ? ", two players" : ""));
}

void TDworpatron::SetUpPlayState()
{
    for (auto& playground : FPlayground)
        playground.assign(PlaygroundColumns, std::vector<TCell>(PlaygroundRows));
    NewPair(FPair[0], FNextColours[0]);
    NewPair(FPair[1], FNextColours[1]);
    PerfFrequency = Clock::Frequency();
    FFallSpeed = 0.025f;
}
