/*
 * Logs the gap between presented frames. The gap is measured on the steady clock, so setting the
 * system's time cannot distort it; the wall clock only stamps the line.
 */
#include "FrameTimes.h"

#include <chrono>
#include <cinttypes>
#include <cstdlib>

FrameTimes::FrameTimes(Clock wallClock, Clock steadyClock)
    : FWallClock(std::move(wallClock)), FSteadyClock(std::move(steadyClock))
{
}

FrameTimes::~FrameTimes()
{
    if (FFile)
        std::fclose(FFile);
}

bool FrameTimes::Open(const std::string& path)
{
    if (FFile)
        std::fclose(FFile);
    FFile = std::fopen(path.c_str(), "w");
    // Forgets the last frame, so a newly opened log does not begin with a gap reaching back before
    // it.
    FLast = -1;
    return FFile != nullptr;
}

std::unique_ptr<FrameTimes> FrameTimes::FromEnvironment()
{
    const char* path = std::getenv("DWORP_FRAME_TIMES");
    if (!path || !*path)
        return nullptr;
    auto times = std::make_unique<FrameTimes>(
        [] {
            return std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
        },
        [] {
            return std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                .count();
        });
    if (!times->Open(path))
        return nullptr;
    return times;
}

void FrameTimes::Presented()
{
    if (!FFile)
        return;
    const int64_t now = FSteadyClock();
    // The first frame has no frame before it.
    if (FLast >= 0) {
        // Frames at steady times 1000 and 17666 give one line, ending in 16666.
        std::fprintf(FFile, "%" PRId64 " %" PRId64 "\n", FWallClock(), now - FLast);
        std::fflush(FFile);
    }
    FLast = now;
}
