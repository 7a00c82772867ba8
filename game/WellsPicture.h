#pragma once

#include "FastQuads.h"
#include "GLHandles.h"
#include "WellSpace.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Makes overlapping rectangles one, so that no pixel is drawn twice.
void MergeOverlapping(std::vector<TPixelRect>& rects);
// The part of `r` inside [left, right) × [bottom, top); empty when none.
TPixelRect ClipRect(const TPixelRect& r, int left, int bottom, int right, int top);

// The wells of a large frame kept from one frame to the next at the
// screen's size, scenery and dworps, drawn anew only where a dworp changed,
// and the picture of the two-player bands with their texts, drawn anew when
// what they show changes. Without a graphics card a frame costs by the
// pixels it draws; copying the kept pictures into the frame costs little,
// so a frame on a large screen costs about what changed in it. Needs a
// current OpenGL context.
class TWellsPicture {
public:
    // Fits the pictures to a frame of width × height, stored as the
    // framebuffer bound for drawing stores colour and depth. False (and from
    // then on) when this context cannot hold them.
    bool Prepare(int width, int height);
    // Everything is drawn anew next time.
    void Invalidate();

    // Binds the wells' picture for drawing (cleared when it holds nothing
    // yet), remembering the frame's framebuffers and viewport.
    void Begin();
    // Binds the frame's framebuffers and viewport again, copying nothing.
    void Cancel();
    // The parts of well `well` (0 or 1) of `view`, relative to the view,
    // to draw anew for the dworps `quads`: where they differ from the last
    // time, or all of it when the view or the `generation` of the pictures
    // they come from changed. Remembers the dworps for the next time.
    const std::vector<TPixelRect>& Changes(
        int well, const TWellView& view, const std::vector<TImpostorQuad>& quads, int generation);

    // Binds the frame's framebuffers and viewport again and copies the
    // wells' picture in at (x, y): all of it, or only `parts` of it.
    void Finish(int x, int y, const std::vector<TPixelRect>* parts = nullptr);

    // The frame's picture drawn last: the frame's serial and where.
    void Shown(uint64_t serial, int x, int y) { FShown = {true, serial, x, y}; }
    // Whether the picture drawn last, at (x, y), is the frame shown before
    // the one of `serial`.
    bool ShownBefore(uint64_t serial, int x, int y) const
    {
        return FShown.Valid && FShown.Serial + 1 == serial && FShown.X == x && FShown.Y == y;
    }

    // Whether the bands' picture shows what `key` names.
    bool BandsShow(const std::string& key) const { return FBandsValid && key == FBandsKey; }
    // Draws the bands' picture anew, after Finish: `strips` draws what
    // covers whole rows (false when nothing), and the rows it covers become
    // the bands; `texts` draws what goes over them. The strips are drawn
    // only when `stripsKey` changed. The frame's framebuffers and viewport
    // are bound again after.
    void DrawBands(const std::string& stripsKey, const std::string& key, const std::function<bool()>& strips,
        const std::function<void()>& texts);
    // The rows between the bands, from `bottom` up to before `top`,
    // relative to the picture; false when there are no bands.
    bool BetweenBands(int& bottom, int& top) const;
    // Copies the bands' rows (the columns from `left` to before `right` of
    // them) into the framebuffer bound for drawing at (x, y).
    void CopyBands(int x, int y, int left = 0, int right = 1 << 30);

private:
    struct TTarget {
        GLHandles::TFramebuffer Framebuffer;
        GLHandles::TTexture Colour;
        GLHandles::TRenderbuffer Depth;
        int Width = 0, Height = 0;
    };
    // A dworp as the picture shows it.
    struct TShown {
        const void* Tile;
        double X, Y;
        float Scale;
        TPixelRect Rect;
        bool operator<(const TShown& other) const;
        bool Same(const TShown& other) const;
    };
    struct TWell {
        std::vector<TShown> Shown;
        TWellView View;
        int Generation = 0;
        bool Valid = false;
    };

    bool Allocate(TTarget& target, int width, int height, unsigned colourOrder, unsigned depthFormat);
    void CopyRows(uint32_t from, int first, int last, int x, int y);
    void FindBandRows();
    void Differences(const std::vector<TShown>& before, const std::vector<TShown>& now);
    void MergeOrAll(const TWellView& view);

    struct TShownFrame {
        bool Valid = false;
        uint64_t Serial = 0;
        int X = 0, Y = 0;
    };

    bool FBroken = false;
    bool FChecked = false;
    TShownFrame FShown;
    bool FCleared = false;
    unsigned FColourOrder = 0;
    unsigned FDepthFormat = 0;
    TTarget FWells, FStrips, FBands;
    TWell FWell[2];
    std::vector<TShown> FNow;
    std::vector<TPixelRect> FChanges;
    std::string FStripsKey, FBandsKey;
    bool FStripsValid = false, FBandsValid = false;
    std::vector<std::pair<int, int>> FBandRows; // [first, last) rows the strips cover
    int FRead = 0, FDraw = 0;
    int FViewport[4] = {0, 0, 0, 0};
};
