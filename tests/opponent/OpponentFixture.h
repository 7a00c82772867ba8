#pragma once

#include "GameFixture.h"
#include "opponent/Opponents.h"
#include "opponent/Placements.h"

#include <set>
#include <utility>

// A two-player match in progress, as the menu starts it, for the computer's tests.
class OpponentFixture : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        TwoPlayer = true;
        game->NewGame(0, 0);
    }

    // Player p's pair where the computer finds it.
    Placement PlacementOf(int p) const
    {
        return {static_cast<int>(game->FPair[p].X), game->FPair[p].Orientation};
    }

    // Presses an action of player p's as the computer does.
    void Press(int p, Action action)
    {
        const TPlayerKeys& keys = PlayerKeys[p];
        const uint16_t codes[] = {keys.Left, keys.Right, keys.Rotate, keys.Drop, keys.InstaDrop};
        game->KeyDown(codes[static_cast<int>(action)], false, KeySource::Computer(p));
    }

    // One frame of the match with the gravity pass every 125 ms, the
    // computer acting after it, as in the game.
    void Frame(float frameTime = 1.6667f)
    {
        clockMs_ += 10.0 * frameTime;
        if (clockMs_ >= gravityDueMs_) {
            game->GravityTimerTick();
            gravityDueMs_ = clockMs_ + 125.0;
        }
        game->RunTwoPlayerFrameRules(frameTime);
        Opponents::Act(*game);
    }

private:
    double clockMs_ = 0.0;
    double gravityDueMs_ = 125.0;
};
