#pragma once

#include "Dworpatron_Global.h"
#include "Planner.h"
#include "Strength.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The computer at one player's side of a match. After each frame it looks
// at what a person sees there (both wells, its falling pair, its next
// pair) and presses that player's keys through the game's key entry, one
// at a time at the pace of its strength, so that every rule, sound and
// picture stays the game's own. It stands still while the menu is up, the
// game is paused or over, and goes on where it was.
class TOpponent {
public:
    TOpponent(int player, Strength strength, uint32_t seed);

    void Act(TDworpatron& game);

    int Player() const { return player_; }
    Strength Level() const { return strength_; }
    // Where it means to put the pair in hand.
    Placement Target() const { return decision_.Target; }

    // When set, the processor time of every placement decision is added
    // here, in seconds (the benchmark reads it).
    std::vector<double>* DecisionTimes = nullptr;

private:
    bool InPlay(const TDworpatron& game) const;
    void Decide(const TDworpatron& game);
    // The well as it will come to rest differs from the one decided on:
    // black dworps have come in.
    bool WellChanged(const TDworpatron& game);
    std::optional<Action> NextKey(const TDworpatron& game);
    // Another placement within reach when the chosen one is no longer.
    bool Retarget(const TFallingPair& pair, const TPlayGround& well);
    void Press(TDworpatron& game, Action action) const;
    float RandomFactor(float spread);

    int player_;
    Strength strength_;
    Planner planner_;
    std::mt19937 random_;
    FieldSim sim_;
    TPlayGround rest_;
    std::array<uint8_t, PlaygroundColumns * PlaygroundRows> decidedOn_{};
    Decision decision_{};
    bool decided_ = false;
    float clockMs_ = 0.0f;   // game time in play since it was seated
    float readyAtMs_ = 0.0f; // presses nothing before this
    float budgetMs_ = 0.0f;  // time saved up for the next press
    float nextPressMs_ = 0.0f;
    float lastAppear_ = 2.0f;
};
