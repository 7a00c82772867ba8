/*
 * Finds out whether a swap preserves the back buffer and counts the samples a frame draws after a
 * chosen point. BeforeSwap closes the count and, while still learning, leaves a mark that
 * AfterSwap reads back. Three matches or one mismatch settle the answer, after which swaps cost no
 * more pixel reads.
 */
#include "BackBuffer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// Three frames in a row must show their marks.
constexpr int MarksToTrust = 3;

} // namespace

TBackBuffer::~TBackBuffer()
{
    if (FQuery != 0)
        glDeleteQueries(1, &FQuery);
}

void TBackBuffer::BeforeSwap()
{
    if (FCounting) {
        glEndQuery(GL_SAMPLES_PASSED);
        FCounting = false;
        FCounted = true;
    } else {
        FCounted = false;
    }
    FMarked = false;
    if (FLearning != TLearning::Looking)
        return;
    // A mark no frame has had in the corner pixel, written last.
    FMark[0] = static_cast<uint8_t>(37 + 61 * FMarksFound);
    // The marks differ from frame to frame, (37, 211, 101), then (98, 182, 118), then (159, 153,
    // 135), so a leftover older mark does not pass for the new one.
    FMark[1] = static_cast<uint8_t>(211 - 29 * FMarksFound);
    FMark[2] = static_cast<uint8_t>(101 + 17 * FMarksFound);
    glPushAttrib(GL_SCISSOR_BIT | GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // glClear ignores the viewport but obeys the scissor box, which keeps the mark to one pixel.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(FMark[0] / 255.0f, FMark[1] / 255.0f, FMark[2] / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glPopAttrib();
    FMarked = true;
}

void TBackBuffer::AfterSwap()
{
    ++FSerial;
    if (FLearning != TLearning::Looking || !FMarked)
        return;
    GLint read = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    uint8_t pixel[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    // Alpha is left out, as a window's buffer may store none.
    if (pixel[0] == FMark[0] && pixel[1] == FMark[1] && pixel[2] == FMark[2]) {
        if (++FMarksFound == MarksToTrust) {
            FLearning = TLearning::Known;
            FKept = true;
        }
    } else {
        FLearning = TLearning::Known;
        FKept = false;
    }
}

void TBackBuffer::Assume(bool kept)
{
    FLearning = TLearning::Known;
    FKept = kept;
}

void TBackBuffer::CountFromHere()
{
    if (FQuery == 0)
        glGenQueries(1, &FQuery);
    // Only one query of a target may be active, so a second call in a frame ends the first count
    // and starts over.
    if (FCounting)
        glEndQuery(GL_SAMPLES_PASSED);
    glBeginQuery(GL_SAMPLES_PASSED, FQuery);
    FCounting = true;
}

bool TBackBuffer::DrewOverLastFrame()
{
    if (!FCounted)
        return true;
    // Reading the result waits until the GPU has it. BeforeSwap must have ended the query first,
    // which FCounted vouches for.
    GLuint samples = 1;
    glGetQueryObjectuiv(FQuery, GL_QUERY_RESULT, &samples);
    return samples > 0;
}
