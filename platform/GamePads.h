#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

union SDL_Event;

// Game controllers through SDL's game-controller API, plugged in and out
// while the game runs. Each pad gets the first free slot: the first pad
// plugged in is slot 0, the second slot 1; a slot stays its pad's until the
// pad goes. The d-pad and the left stick are one set of directions, and a
// held direction repeats like a held key.
enum class PadButton : uint8_t { Left, Right, Up, Down, A, B, Start, Back, X };

struct PadPress {
    int slot;
    PadButton button;
    bool repeated; // the repeat of a held direction

    bool operator==(const PadPress&) const = default;
};

// The repeat of held directions, in milliseconds of a clock the caller gives.
class PadRepeater {
public:
    // As desktops set the keyboard's repeat out of the box.
    static constexpr int64_t DelayMs = 500;
    static constexpr int64_t IntervalMs = 33;

    void Pressed(int slot, PadButton button, int64_t nowMs);
    void Released(int slot, PadButton button);
    void ReleaseSlot(int slot);
    // The repeats due by nowMs, one per held direction at most: a loop that
    // fell behind does not fire a burst.
    std::vector<PadPress> Due(int64_t nowMs);

private:
    struct Held {
        int slot;
        PadButton button;
        int64_t nextMs;
    };
    std::vector<Held> held_;
};

// Directions from the left stick, with a dead zone and some hysteresis so a
// stick resting near the edge does not flutter.
class StickDirections {
public:
    static constexpr int PressAt = 16000;   // of 32767
    static constexpr int ReleaseAt = 10000;

    // The stick's axis values now; returns the directions that changed, each
    // with its new state (true: now held).
    std::vector<std::pair<PadButton, bool>> Move(int x, int y);

private:
    int x_ = 0; // -1, 0, 1
    int y_ = 0;
};

class GamePads {
public:
    struct Handlers {
        std::function<void(const PadPress&)> press;
        std::function<void()> changed;                    // a pad came or went
        std::function<void(const std::string&)> notice;   // one line for the log
    };

    GamePads() = default;
    ~GamePads();
    GamePads(const GamePads&) = delete;
    GamePads& operator=(const GamePads&) = delete;

    // Starts SDL's controller support; false (with a notice) when it can't.
    bool Start();
    void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
    const Handlers& GetHandlers() const { return handlers_; }

    // Takes the controller events of SDL's queue; others are left alone.
    void HandleEvent(const SDL_Event& event, int64_t nowMs);
    // Fires the repeats due.
    void Update(int64_t nowMs);

    // Whether a pad in any slot holds the button now.
    bool Held(PadButton button) const;
    int Count() const { return static_cast<int>(pads_.size()); }

private:
    struct Pad {
        void* controller = nullptr; // SDL_GameController*
        int slot = 0;
        bool dpad[4] = {false, false, false, false};
        bool stick[4] = {false, false, false, false};
        StickDirections directions;
    };

    void Added(int deviceIndex);
    void Removed(int32_t instance);
    void Button(int32_t instance, int sdlButton, bool down, int64_t nowMs);
    void Axis(int32_t instance, int axis, int value, int64_t nowMs);
    // A direction from the d-pad or the stick; pressed once both agree it is.
    void Direction(Pad& pad, PadButton button, bool fromStick, bool down, int64_t nowMs);
    void Press(int slot, PadButton button, int64_t nowMs);
    void Notice(const std::string& text) const;

    bool started_ = false;
    std::map<int32_t, Pad> pads_; // by SDL instance id
    PadRepeater repeater_;
    Handlers handlers_;
};
