#pragma once

#include <cstdint>

// Whether the menu needs drawing again. It stands still unless a key
// reached the game, the window lost its picture, a game frame was drawn
// over it, its page changed, or what the page shows by itself changed (the
// picture state the page reports: the waiting page's bar, say); the
// story-end page moves by itself (its stars fly) and is drawn every time.
class TMenuRedraw {
public:
    // Something may have changed what the menu shows.
    void Invalidate() { FStale = true; }
    bool Needed(int32_t screen, int64_t picture = 0) const
    {
        return FStale || screen != FScreen || picture != FPicture || screen == StoryEndScreen;
    }
    // The menu's page `screen` was just drawn, showing `picture`.
    void Drawn(int32_t screen, int64_t picture = 0)
    {
        FStale = false;
        FScreen = screen;
        FPicture = picture;
    }

private:
    static constexpr int32_t StoryEndScreen = 3;
    bool FStale = true;
    int32_t FScreen = -1;
    int64_t FPicture = 0;
};
