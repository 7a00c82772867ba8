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
    if (!Well::IsVertical(pair) && !Well::IsHorizontal(pair))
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

void TDworpatron::InstantDrop(TFallingPair& pair, const TPlayGround& playground, int p)
{
    if (GameOver || Paused || pair.Appear < 1.0f || FSettling[p])
        return;
    DropPair(pair, playground);
}

void TDworpatron::ApplyGravity(TPlayGround& playground, bool& settling)
{
    if (GameOver)
        return;
    settling = GravityPass(playground);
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

TDworpScenarioSet* TDworpatron::CurrentScenarioSet() const
{
    if (FScenarioIndex < 0 || static_cast<size_t>(FScenarioIndex) >= FScenarioSets.size())
        return nullptr;
    return FScenarioSets[static_cast<size_t>(FScenarioIndex)].get();
}
