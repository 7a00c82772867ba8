#pragma once

#include <cstdint>

// The high-resolution counter the frames time themselves with.
namespace Clock {

int64_t Counter();
// Counts per second of Counter().
int64_t Frequency();
// Milliseconds on a monotonic clock, for the timers.
int64_t Milliseconds();
// Processor time the calling thread has used, in seconds: what a piece of
// work costs, whatever else the machine runs meanwhile.
double ThreadSeconds();

} // namespace Clock
