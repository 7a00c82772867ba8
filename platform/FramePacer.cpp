/*
 * Moves a due time on by one period per call, so a frame's own work shortens its sleep instead of
 * lengthening the interval.
 */
#include "FramePacer.h"

#include <chrono>
#include <thread>

FramePacer::FramePacer()
    : FramePacer(
          [] {
              return std::chrono::duration_cast<std::chrono::microseconds>(
                  std::chrono::steady_clock::now().time_since_epoch())
                  .count();
          },
          [](int64_t microseconds) { std::this_thread::sleep_for(std::chrono::microseconds(microseconds)); })
{
}

FramePacer::FramePacer(Clock clock, Sleep sleep) : FClock(std::move(clock)), FSleep(std::move(sleep)) {}

void FramePacer::SetRate(int hertz) { FPeriod = 1000000 / (hertz > 0 ? hertz : 60); }

void FramePacer::WaitForTurn()
{
    const int64_t now = FClock();
    // At 60 Hz the period is 16666: 16000 late returns at once and keeps the beat, 17000 late
    // restarts it.
    if (!FStarted || now - FDue > FPeriod) {
        FStarted = true;
        FDue = now;
    } else if (FDue > now) {
        FSleep(FDue - now);
    }
    FDue += FPeriod;
}
