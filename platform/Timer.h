#pragma once

#include <cstdint>
#include <functional>

// A message-driven timer: the main loop fires it between frames, never
// during one. Intervals that pass while the loop is busy fire once, not
// once per interval. Enabling or changing the interval restarts the count.
class Timer {
public:
    Timer(uint32_t intervalMs = 1000, bool enabled = true, std::function<void()> handler = {});
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    uint32_t Interval() const { return interval_; }
    void SetInterval(uint32_t ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    void SetHandler(std::function<void()> handler) { handler_ = std::move(handler); }

    // Milliseconds on Clock::Milliseconds() when the timer is next due.
    int64_t Due() const { return due_; }

    // Fires every enabled timer whose time has come, in creation order.
    static void FireDue(int64_t nowMs);
    // Milliseconds until the next enabled timer is due (0 if overdue), or -1 if none is enabled.
    static int64_t MillisecondsToNext(int64_t nowMs);

private:
    void Restart();

    uint32_t interval_;
    bool enabled_;
    int64_t due_ = 0;
    std::function<void()> handler_;
};
