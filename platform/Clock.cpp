#include "Clock.h"

#include <chrono>

namespace Clock {

int64_t Counter()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int64_t Frequency() { return 1000000000; }

int64_t Milliseconds() { return Counter() / 1000000; }

} // namespace Clock
