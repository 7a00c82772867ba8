/*
 * Drives timers by handing chosen times to the static FireDue instead of sleeping.
 */
#include "Clock.h"
#include "Timer.h"

#include <gtest/gtest.h>

namespace {

TEST(TimerTest, FiresOnceWhenDueAndCoalescesMissedIntervals)
{
    int fired = 0;
    Timer timer(125, true, [&] { ++fired; });
    const int64_t due = timer.Due();
    Timer::FireDue(due - 1);
    EXPECT_EQ(fired, 0);
    Timer::FireDue(due + 1000); // eight intervals late: still one message
    EXPECT_EQ(fired, 1);
    // The interval restarts from the time passed in, so no backlog remains.
    EXPECT_EQ(timer.Due(), due + 1000 + 125);
}

TEST(TimerTest, DisabledTimersNeitherFireNorCountForTheWait)
{
    int fired = 0;
    Timer timer(75, false, [&] { ++fired; });
    Timer::FireDue(Clock::Milliseconds() + 10000);
    EXPECT_EQ(fired, 0);
    // -1 means no enabled timer is waiting, so this needs every other timer to be disabled or
    // gone.
    EXPECT_EQ(Timer::MillisecondsToNext(Clock::Milliseconds()), -1);
    timer.SetEnabled(true);
    EXPECT_GE(Timer::MillisecondsToNext(Clock::Milliseconds()), 0);
}

TEST(TimerTest, HandlerMayDisableItsOwnTimer)
{
    int fired = 0;
    Timer timer(75, true, {});
    // The handler changes the timer while FireDue is still running it; a call ten seconds later
    // must find nothing due.
    timer.SetHandler([&] {
        ++fired;
        timer.SetEnabled(false);
    });
    Timer::FireDue(timer.Due());
    Timer::FireDue(Clock::Milliseconds() + 10000);
    EXPECT_EQ(fired, 1);
}

} // namespace
