// Frames paced on a clock of the test's own: they wait for their turn by
// sleeping once, never by asking the clock again and again.
#include "FramePacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A clock that moves only when the program sleeps or the test says a frame
// took its time; it counts how often it is read.
struct TFakeTime {
    int64_t Now = 1000000;
    int Reads = 0;
    std::vector<int64_t> Sleeps;

    FramePacer Pacer()
    {
        return FramePacer(
            [this] {
                ++Reads;
                return Now;
            },
            [this](int64_t microseconds) {
                Sleeps.push_back(microseconds);
                Now += microseconds;
            });
    }
};

TEST(FramePacer, QuickFramesSleepUntilTheirTurnOnce)
{
    TFakeTime time;
    FramePacer pacer = time.Pacer();
    pacer.SetRate(60);
    std::vector<int64_t> shown;
    for (int frame = 0; frame < 10; ++frame) {
        time.Now += 4000; // drawing takes 4 ms
        pacer.WaitForTurn();
        shown.push_back(time.Now);
    }
    EXPECT_EQ(time.Reads, 10) << "one look at the clock per frame: no waiting in a loop";
    ASSERT_EQ(time.Sleeps.size(), 9u) << "the first frame starts the beat";
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_EQ(shown[i] - shown[i - 1], 16666);
    for (const int64_t sleep : time.Sleeps)
        EXPECT_EQ(sleep, 16666 - 4000);
}

TEST(FramePacer, SlowFramesNeverSleep)
{
    TFakeTime time;
    FramePacer pacer = time.Pacer();
    pacer.SetRate(60);
    for (int frame = 0; frame < 10; ++frame) {
        time.Now += 25000;
        pacer.WaitForTurn();
    }
    EXPECT_TRUE(time.Sleeps.empty());
}

TEST(FramePacer, ALateFrameIsMadeUpWithinTheBeatButAHiccupStartsANewOne)
{
    TFakeTime time;
    FramePacer pacer = time.Pacer();
    pacer.SetRate(50); // 20 ms
    pacer.WaitForTurn();
    time.Now += 25000; // 5 ms late: no sleep, and the next frame has 15 ms
    pacer.WaitForTurn();
    time.Now += 5000;
    pacer.WaitForTurn();
    ASSERT_EQ(time.Sleeps.size(), 1u);
    EXPECT_EQ(time.Sleeps[0], 10000);

    time.Sleeps.clear();
    time.Now += 500000; // half a second away (a level loading): no burst of frames after it
    pacer.WaitForTurn();
    time.Now += 5000;
    pacer.WaitForTurn();
    ASSERT_EQ(time.Sleeps.size(), 1u);
    EXPECT_EQ(time.Sleeps[0], 15000);
}

TEST(FramePacer, AnUnknownRefreshRateIs60Hertz)
{
    FramePacer pacer;
    for (const auto& [hertz, period] : {std::pair{0, 16666}, {-5, 16666}, {75, 13333}, {144, 6944}}) {
        pacer.SetRate(hertz);
        EXPECT_EQ(pacer.PeriodMicroseconds(), period) << hertz;
    }
}

} // namespace
