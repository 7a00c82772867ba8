/*
 * Keeps a list of the living timers and runs the handlers of those that are due. Constructors add
 * to the list and destructors remove from it; it owns nothing. The times passed to FireDue and
 * MillisecondsToNext must come from the clock that Restart reads.
 */
#include "Timer.h"

#include "Clock.h"

#include <algorithm>
#include <vector>

namespace {
// Created on first use, so a timer that is itself a static object can register whatever the order
// of start-up.
std::vector<Timer*>& Timers()
{
    static std::vector<Timer*> timers;
    return timers;
}
} // namespace

Timer::Timer(uint32_t intervalMs, bool enabled, std::function<void()> handler)
    : interval_(intervalMs), enabled_(enabled), handler_(std::move(handler))
{
    Timers().push_back(this);
    Restart();
}

Timer::~Timer()
{
    auto& timers = Timers();
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
}

void Timer::Restart() { due_ = Clock::Milliseconds() + interval_; }

void Timer::SetInterval(uint32_t ms)
{
    interval_ = ms;
    Restart();
}

void Timer::SetEnabled(bool enabled)
{
    // Only the change from off to on restarts the count; enabling a running timer leaves its due
    // time alone.
    if (enabled && !enabled_)
        Restart();
    enabled_ = enabled;
}

void Timer::FireDue(int64_t nowMs)
{
    // A handler may create or destroy timers, so walk a snapshot and re-check membership.
    const std::vector<Timer*> snapshot = Timers();
    for (Timer* timer : snapshot) {
        const auto& live = Timers();
        if (std::find(live.begin(), live.end(), timer) == live.end())
            continue;
        if (!timer->enabled_ || timer->interval_ == 0 || nowMs < timer->due_)
            continue;
        // Counted from now, not from the old due time: with interval 100, due at 1000 and fired at
        // 1350, the next is 1450. Set before the handler runs, so that a SetInterval inside it is
        // not overwritten.
        timer->due_ = nowMs + timer->interval_;
        if (timer->handler_)
            timer->handler_();
    }
}

int64_t Timer::MillisecondsToNext(int64_t nowMs)
{
    int64_t next = -1;
    for (const Timer* timer : Timers()) {
        if (!timer->enabled_ || timer->interval_ == 0)
            continue;
        const int64_t wait = std::max<int64_t>(0, timer->due_ - nowMs);
        if (next < 0 || wait < next)
            next = wait;
    }
    return next;
}
