#pragma once

#include "PictureArea.h"

#include "ReplayFormat.h"
#include "ReplayState.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TDworpatron;
class GLWindow;
struct GameSnapshot;

namespace Replay {

// A picture read back from the window, bottom row first.
struct Picture {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Rgba;
};

// Plays a recording back in the game's real frames, with its pictures and
// sounds, at the recorded pace. While it plays the game is the recording's:
// the players' keys only steer the playback, the gravity timer rests and no
// recorder listens; Stop gives the game back as it was before.
class Player {
public:
    Player(TDworpatron& game, GLWindow& window);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Reads and checks the whole recording, then takes the game over.
    // Throws DworpError (a ReplayError naming the line) and changes nothing.
    void Start(const std::string& path);
    bool Active() const { return active_; }
    // One pass of the main loop: the frames that are due, then a picture.
    // Returns true while it wants to be called again at once.
    bool Idle();
    // A key of the watcher: P pauses (until the played game is over), Right
    // (either player's) doubles the speed up to 8 times, Left halves it,
    // Escape leaves.
    void KeyDown(uint16_t key, bool repeated);
    // The desktop interrupts (the window lost the focus, a pad came or
    // went): the playback pauses, as a game would. The played game itself
    // is left alone, so it goes on as recorded.
    void Interrupt();
    // Gives the game back as it was before Start; with withScenery false
    // the scenery of a game left waiting is not made again (no GL then).
    void Stop(bool withScenery = true);
    bool AtEnd() const { return atEnd_; }
    int Speed() const { return speed_; }
    // Called with the final picture when the playback reaches its end.
    std::function<void(const std::string& path, const Picture& picture)> OnEnd;

private:
    struct Cursor {
        size_t command = 0;
        size_t step = 0;
        uint32_t done = 0;
    };
    enum class ItemKind { Frame, Gravity, Line, End };

    // A command of the script, read from its line; the few around the
    // cursor are kept read.
    const Command& CommandAt(size_t index) const;
    ItemKind Peek(const Cursor& at, float& time) const;
    void Advance(Cursor& at) const;
    bool NextFrameDue(float after) const;
    void RunFrame(float time, bool draw, bool last);
    void ApplyLine(const Command& command);
    void Finish();
    void Present(const Picture& picture);
    // The picture of the game as it stands, shown without moving it on.
    Picture DrawStill(bool paused);
    void DrawOverlay(const TPictureArea& area, bool paused);
    IntroKey IntroWait();
    void Fail(const std::string& message);

    TDworpatron& game_;
    GLWindow& window_;
    bool active_ = false;
    std::string path_;
    Script script_;
    struct CachedCommand {
        size_t Index = SIZE_MAX;
        Replay::Command Command;
    };
    mutable std::array<CachedCommand, 4> cache_;
    Environment environment_;
    Cursor cursor_;
    int64_t framesRun_ = 0;
    float frameTime_ = 1.6f;
    double clock_ = 0.0;  // hundredths of recorded time the watcher has seen
    double played_ = 0.0; // hundredths of recorded time played
    int64_t last_ = 0;
    int speed_ = 1;
    bool paused_ = false;
    bool atEnd_ = false;
    bool stopWanted_ = false;
    bool introHeld_ = false;
    int64_t introStart_ = -1;
    bool escapeReleased_ = false;
    Picture held_;
    std::unique_ptr<GameSnapshot> saved_;
};

// The picture in the window's back buffer, drawn and not yet shown.
Picture ReadPicture(GLWindow& window);
// Writes a picture as a binary PPM, top row first; false on failure.
bool WritePpm(const std::string& path, const Picture& picture);

} // namespace Replay
