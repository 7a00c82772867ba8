/*
 * Takes the counter and the milliseconds from one steady clock, so a change of the wall clock
 * moves neither, and reads thread time separately.
 */
#include "Clock.h"

#include <chrono>
#include <ctime>

namespace Clock {

int64_t Counter()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int64_t Frequency() { return 1000000000; }

// Integer division drops the fraction: 1999999 counts give 1.
int64_t Milliseconds() { return Counter() / 1000000; }

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace Clock
