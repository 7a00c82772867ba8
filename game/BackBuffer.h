#pragma once

#include <cstdint>

// What the window's back buffer holds from one frame to the next. The
// software renderer swaps by copying, so after a swap the back buffer still
// holds the frame just shown, and a frame that finds it there need draw
// only what changed. Whether this swap keeps it is learnt from the first
// frames: each writes a mark into its corner pixel before the swap and
// looks for it after. Needs a current OpenGL context.
class TBackBuffer {
public:
    TBackBuffer() = default;
    ~TBackBuffer();
    TBackBuffer(const TBackBuffer&) = delete;
    TBackBuffer& operator=(const TBackBuffer&) = delete;

    // Around each swap of the window.
    void BeforeSwap();
    void AfterSwap();
    // Takes the swap as keeping the back buffer (or not) without looking,
    // for pictures that are not a window's.
    void Assume(bool kept);

    // Whether a swap leaves the frame shown in the back buffer.
    bool Kept() const { return FKept; }
    // Frames shown so far.
    uint64_t Serial() const { return FSerial; }

    // Counts what is drawn from now until the swap: what a frame draws over
    // the kept picture and the next frame must take away.
    void CountFromHere();
    // Whether the frame shown last drew anything after CountFromHere (or
    // never called it).
    bool DrewOverLastFrame();

private:
    enum class TLearning { Looking, Known };
    TLearning FLearning = TLearning::Looking;
    bool FKept = false;
    int FMarksFound = 0;
    uint8_t FMark[3] = {0, 0, 0};
    bool FMarked = false;
    uint64_t FSerial = 0;
    uint32_t FQuery = 0;
    bool FCounting = false;
    bool FCounted = false; // the last frame counted
};
