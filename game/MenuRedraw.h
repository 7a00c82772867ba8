#pragma once

#include <cstdint>

// Whether the menu needs drawing again. It stands still unless a key
// reached the game, the window lost its picture, a game frame was drawn
// over it, or its page changed; the story-end page moves by itself (its
// stars fly) and is drawn every time.
class TMenuRedraw {
public:
    // Something may have changed what the menu shows.
    void Invalidate() { FStale = true; }
    bool Needed(int32_t screen) const { return FStale || screen != FScreen || screen == StoryEndScreen; }
    // The menu's page `screen` was just drawn.
    void Drawn(int32_t screen)
    {
        FStale = false;
        FScreen = screen;
    }

private:
    static constexpr int32_t StoryEndScreen = 3;
    bool FStale = true;
    int32_t FScreen = -1;
};
