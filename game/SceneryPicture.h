#pragma once

#include "GLHandles.h"
#include "WellSpace.h"

#include <cstdint>
#include <functional>

// The still part of a well's picture (backdrop, landscape, the well itself)
// drawn once into a framebuffer of its own, colour and depth, and copied
// into the frame wherever a well of that size is drawn.
class TSceneryPicture {
public:
    // A picture of width × height pixels whose depth format matches the
    // framebuffer bound for drawing now, so that depth can be copied; its
    // colour kept in `colourOrder` (GL_RGBA or GL_BGRA, 0 for GL_RGBA).
    TSceneryPicture(int width, int height, unsigned colourOrder = 0);

    // Draws the picture anew: `draw` runs with the picture's framebuffer
    // bound, cleared, and a viewport over all of it. The bindings and the
    // viewport are put back afterwards.
    void Draw(const std::function<void()>& draw);
    // Copies colour and depth into the framebuffer bound for drawing, with
    // the lower left corner at (x, y); only `part` of the picture when it is
    // given (it must lie inside). False when OpenGL refused the copy.
    bool CopyTo(int x, int y, bool checkErrors, const TPixelRect* part = nullptr);

    bool Complete() const { return FComplete; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    uint32_t Framebuffer() const { return FFramebuffer.Name(); }
    unsigned DepthFormat() const { return FDepthFormat; }
    unsigned ColourOrder() const { return FColourOrder; }

private:
    int FWidth, FHeight;
    unsigned FDepthFormat;
    unsigned FColourOrder;
    GLHandles::TFramebuffer FFramebuffer;
    GLHandles::TTexture FColour;
    GLHandles::TRenderbuffer FDepth;
    bool FComplete = false;
};

// The framebuffer bindings and viewport of the moment, put back on leaving.
class TFramebufferScope {
public:
    TFramebufferScope();
    ~TFramebufferScope();
    TFramebufferScope(const TFramebufferScope&) = delete;
    TFramebufferScope& operator=(const TFramebufferScope&) = delete;

private:
    int FRead = 0, FDraw = 0;
    int FViewport[4] = {0, 0, 0, 0};
};

// The depth format (GL_DEPTH_COMPONENT24 and the like) that matches the
// framebuffer bound for drawing.
unsigned DrawFramebufferDepthFormat();
// The order the framebuffer bound for drawing keeps its colour in:
// GL_BGRA or GL_RGBA. Copies between pictures of one order are the
// cheapest.
unsigned DrawFramebufferColourOrder();
