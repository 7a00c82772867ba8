#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

// The times of the presented frames, written for the game benchmark: a line
// per frame with the wall-clock time it was shown and the time since the
// frame before, both in microseconds. The clocks can be given, so that
// tests can present frames on a clock of their own.
class FrameTimes {
public:
    using Clock = std::function<int64_t()>; // microseconds

    // Writes to `path`; false from Open when the file cannot be made.
    FrameTimes(Clock wallClock, Clock steadyClock);
    ~FrameTimes();
    FrameTimes(const FrameTimes&) = delete;
    FrameTimes& operator=(const FrameTimes&) = delete;
    bool Open(const std::string& path);

    // The log the environment variable DWORP_FRAME_TIMES names, on the
    // system's clocks; null when it is unset or the file cannot be made.
    static std::unique_ptr<FrameTimes> FromEnvironment();

    // A frame was shown now. Each line reaches the file at once, so that
    // a reader sees the frames up to now while the game runs.
    void Presented();

private:
    Clock FWallClock, FSteadyClock;
    std::FILE* FFile = nullptr;
    int64_t FLast = -1;
};
