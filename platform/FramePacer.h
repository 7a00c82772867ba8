#pragma once

#include <cstdint>
#include <functional>

// Paces presented frames to the display's refresh where the buffer swap
// does not wait for it: each frame waits for its turn by sleeping, never by
// spinning. The clock and the sleep can be given, so that tests can pace
// frames on a clock of their own.
class FramePacer {
public:
    using Clock = std::function<int64_t()>;     // microseconds, monotonic
    using Sleep = std::function<void(int64_t)>; // microseconds

    // The monotonic clock and the thread's sleep.
    FramePacer();
    FramePacer(Clock clock, Sleep sleep);

    // Frames per second; 0 or less (a display that does not tell) is 60.
    void SetRate(int hertz);
    int64_t PeriodMicroseconds() const { return FPeriod; }

    // Sleeps until the next frame's turn. Turns keep a steady beat; a frame
    // more than one period late starts a new beat instead of hurrying to
    // catch up.
    void WaitForTurn();

private:
    Clock FClock;
    Sleep FSleep;
    int64_t FPeriod = 1000000 / 60;
    int64_t FDue = 0;
    bool FStarted = false;
};
