#pragma once

#include <cstdint>

enum class IntroKey;

// How a game was started.
enum class GameStart { NewGame, Story };

// Told of everything that moves the rules on, in the order it happens, so
// that a recording can feed the same calls back. Only watches: nothing it
// does may change the game.
class TGameObserver {
public:
    virtual ~TGameObserver() = default;

    // Before NewGame or a story run changes anything.
    virtual void GameStarting(GameStart start, int startLevel, int difficulty) = 0;
    // Before the key or character is handled; computerPlayer is the player
    // the computer pressed the key for, -1 for the keyboard.
    virtual void KeyDown(uint16_t key, bool repeated, int computerPlayer) = 0;
    virtual void KeyPress(uint8_t ch) = 0;
    // Before a gravity pass.
    virtual void GravityPass() = 0;
    // The answer a story level intro waited for.
    virtual void IntroAnswered(IntroKey key) = 0;
    // A game frame has advanced the game; frameTime is its FFrameTime.
    virtual void FrameAdvanced(float frameTime) = 0;
    // After each key, character, gravity pass and game frame.
    virtual void Handled() = 0;
};
