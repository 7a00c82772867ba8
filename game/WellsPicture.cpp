/*
 * Keeps the wells' picture in an offscreen framebuffer, so that a frame needs to redraw only the
 * parts where dworps changed, and keeps the text bands in two more. Prepare has to succeed first,
 * as it creates these targets. Begin saves the frame's bindings and viewport and directs drawing
 * into the kept picture, Changes names the parts of a well to draw, and Finish copies the picture
 * to the frame and restores what Begin saved. Cancel restores without copying; DrawBands ends with
 * it and so relies on an earlier Begin too.
 */
#include "WellsPicture.h"

#include "SceneryPicture.h"
#include "htmlLogger.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <tuple>

namespace {


// Right and Top are exclusive, so rectangles that merely share an edge do not overlap.
bool Overlap(const TPixelRect& a, const TPixelRect& b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Bottom < b.Top && b.Bottom < a.Top;
}

// Widened before the multiplication, so the product is not limited to int.
long long Area(const TPixelRect& r) { return static_cast<long long>(r.Right - r.Left) * (r.Top - r.Bottom); }

// Clears to transparent, keeping the clear colour the frames use.
void ClearTransparent()
{
    GLfloat kept[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, kept);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(kept[0], kept[1], kept[2], kept[3]);
}

} // namespace

// Differences walks two lists sorted by this order and treats entries as the same when neither is
// less. Rect takes no part in it.
bool TWellsPicture::TShown::operator<(const TShown& other) const
{
    return std::tie(Tile, X, Y, Scale) < std::tie(other.Tile, other.X, other.Y, other.Scale);
}

bool TWellsPicture::TShown::Same(const TShown& other) const
{
    return Tile == other.Tile && X == other.X && Y == other.Y && Scale == other.Scale;
}

// False tells the caller to draw the frame in full. A failure is remembered in FBroken, so later
// calls return at once without trying or logging again.
bool TWellsPicture::Prepare(int width, int height)
{
    if (FBroken || width <= 0 || height <= 0)
        return false;
    if (!FChecked) {
        FChecked = true;
        if (!GLHandles::FramebuffersAvailable()) {
            FBroken = true;
            LogMessage("Keeping the wells' picture needs framebuffer objects; drawing every frame in full");
            return false;
        }
    }
    // Copies between pictures stored alike are plain copies of memory.
    const unsigned order = DrawFramebufferColourOrder();
    const unsigned depth = DrawFramebufferDepthFormat();
    // Nothing is rebuilt while size and formats stay the same, and the kept pictures remain valid.
    if (order == FColourOrder && depth == FDepthFormat && FWells.Width == width && FWells.Height == height)
        return true;
    FColourOrder = order;
    FDepthFormat = depth;
    // The new textures start without defined content, so nothing recorded about the old ones may
    // be trusted.
    Invalidate();
    // The bands' texts are depth-tested against the strips as in the frame.
    if (!Allocate(FWells, width, height, order, depth) || !Allocate(FStrips, width, height, order, 0) ||
        !Allocate(FBands, width, height, order, depth)) {
        FBroken = true;
        FWells = TTarget{};
        FStrips = TTarget{};
        FBands = TTarget{};
        LogMessage("Keeping the wells' picture: its framebuffer is incomplete; drawing every frame in full");
        return false;
    }
    return true;
}

// Drops only the records, not the textures. Afterwards Begin clears the picture, Changes reports
// whole views and DrawBands draws the strips anew.
void TWellsPicture::Invalidate()
{
    FShown.Valid = false;
    FCleared = false;
    FStripsValid = false;
    FBandsValid = false;
    FWell[0].Valid = FWell[1].Valid = false;
}

void TWellsPicture::Begin()
{
    // Read and draw bindings are saved apart, because binding GL_FRAMEBUFFER below replaces both.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &FRead);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &FDraw);
    glGetIntegerv(GL_VIEWPORT, FViewport);
    glBindFramebuffer(GL_FRAMEBUFFER, FWells.Framebuffer.Name());
    glViewport(0, 0, FWells.Width, FWells.Height);
    if (!FCleared) {
        // What no well covers shows the frame's background.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        FCleared = true;
    }
}

void TWellsPicture::Cancel()
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(FRead));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(FDraw));
    glViewport(FViewport[0], FViewport[1], FViewport[2], FViewport[3]);
}

// Records the new dworps as shown straight away, so the caller must draw the returned parts or the
// kept picture falls behind. The result refers to FChanges, which the next call for either well
// overwrites.
const std::vector<TPixelRect>& TWellsPicture::Changes(
    int well, const TWellView& view, const std::vector<TImpostorQuad>& quads, int generation)
{
    TWell& kept = FWell[well];
    FNow.clear();
    // The rectangles count from the view's own corner and are cut to its size.
    for (const TImpostorQuad& q : quads)
        FNow.push_back({q.Tile, q.X, q.Y, q.Scale, ClipRect(QuadRect(q), 0, 0, view.Width, view.Height)});
    std::sort(FNow.begin(), FNow.end());
    FChanges.clear();
    if (kept.Valid && kept.Generation == generation && kept.View == view) {
        Differences(kept.Shown, FNow);
        MergeOrAll(view);
    } else {
        // With another view or generation, or no record yet, the old list says nothing about the
        // pixels, so the whole view is redrawn.
        FChanges.push_back({0, 0, view.Width, view.Height});
    }
    // Swapping leaves the old list in FNow, whose memory serves the next call.
    kept.Shown.swap(FNow);
    kept.View = view;
    kept.Generation = generation;
    kept.Valid = true;
    return FChanges;
}

// Where a dworp came, went or changed; the same dworp at the same place is
// the same picture.
void TWellsPicture::Differences(const std::vector<TShown>& before, const std::vector<TShown>& now)
{
    // Both lists must be sorted. With A, B before and A, C now, A is skipped while the places of B
    // and C are added, so a dworp that moved yields its old and its new place. Equal entries are
    // paired one to one, so a surplus copy counts as a change.
    auto b = before.begin(), n = now.begin();
    auto add = [this](const TPixelRect& r) {
        if (!r.Empty())
            FChanges.push_back(r);
    };
    while (b != before.end() || n != now.end()) {
        if (n == now.end() || (b != before.end() && *b < *n)) {
            add((b++)->Rect);
        } else if (b == before.end() || *n < *b) {
            add((n++)->Rect);
        } else {
            ++b;
            ++n;
        }
    }
}

// Replaces two overlapping rectangles by the box around both, so [0, 2) × [0, 2) and [1, 3) × [1,
// 3) become [0, 3) × [0, 3). The search restarts after each merge, because the larger box may
// reach rectangles already passed. At the end none overlap.
void MergeOverlapping(std::vector<TPixelRect>& rects)
{
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i)
            for (size_t j = i + 1; j < rects.size(); ++j)
                if (Overlap(rects[i], rects[j])) {
                    TPixelRect& a = rects[i];
                    const TPixelRect& b = rects[j];
                    // The braces read all the old edges before a is assigned.
                    a = {std::min(a.Left, b.Left), std::min(a.Bottom, b.Bottom), std::max(a.Right, b.Right),
                        std::max(a.Top, b.Top)};
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
    }
}

TPixelRect ClipRect(const TPixelRect& r, int left, int bottom, int right, int top)
{
    // An empty result becomes all zeros, whichever side the rectangle lay on.
    const TPixelRect c{std::max(r.Left, left), std::max(r.Bottom, bottom), std::min(r.Right, right),
        std::min(r.Top, top)};
    return c.Empty() ? TPixelRect{} : c;
}

// When most of the well changed, all of it is drawn.
void TWellsPicture::MergeOrAll(const TWellView& view)
{
    // Merging first keeps the sum below from counting shared pixels twice.
    MergeOverlapping(FChanges);
    long long changed = 0;
    for (const TPixelRect& r : FChanges)
        changed += Area(r);
    // In a view of 100 × 200 pixels, 10000 changed pixels are still drawn in parts; 10001 bring
    // the whole view.
    if (changed * 2 > static_cast<long long>(view.Width) * view.Height) {
        FChanges.clear();
        FChanges.push_back({0, 0, view.Width, view.Height});
    }
}

// Redraws the strips only when stripsKey changes or they were invalidated, but lays the texts over
// them on every call. The key of the bands is only stored here.
void TWellsPicture::DrawBands(const std::string& stripsKey, const std::string& key,
    const std::function<bool()>& strips, const std::function<void()>& texts)
{
    // The frame goes on as if the bands had not been drawn now.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // The attribute stack keeps the matrix mode but not the matrices, so both are pushed
    // separately.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (!FStripsValid || stripsKey != FStripsKey) {
        glBindFramebuffer(GL_FRAMEBUFFER, FStrips.Framebuffer.Name());
        glViewport(0, 0, FStrips.Width, FStrips.Height);
        ClearTransparent();
        FBandRows.clear();
        // When strips() returns false the row list stays empty: no texts are drawn and
        // BetweenBands reports no gap. This holds until the key changes or Invalidate is called.
        if (strips())
            FindBandRows();
        FStripsKey = stripsKey;
        FStripsValid = true;
    }
    // The texts over the strips; the strips are copied, not drawn again.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, FStrips.Framebuffer.Name());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, FBands.Framebuffer.Name());
    glBlitFramebuffer(0, 0, FStrips.Width, FStrips.Height, 0, 0, FBands.Width, FBands.Height, GL_COLOR_BUFFER_BIT,
        GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, FBands.Framebuffer.Name());
    glViewport(0, 0, FBands.Width, FBands.Height);
    // The copy brought over colour only, so depth left from earlier texts has to go before new
    // ones are tested against it.
    glClear(GL_DEPTH_BUFFER_BIT);
    if (!FBandRows.empty())
        texts();
    FBandsKey = key;
    FBandsValid = true;
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    // Framebuffer bindings are not part of the attribute stack, so they are put back here.
    Cancel();
}

// The strips are opaque and span the whole width: the rows they cover are
// those of the first column where alpha is full.
void TWellsPicture::FindBandRows()
{
    std::vector<uint8_t> alpha(static_cast<size_t>(FStrips.Height));
    // Each row read is a single byte. The default alignment of 4 would pad the rows and write past
    // the end of alpha.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1, FStrips.Height, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
    for (int y = 0; y < FStrips.Height;) {
        if (alpha[static_cast<size_t>(y)] != 255) {
            ++y;
            continue;
        }
        // With a height of 10 and full alpha in rows 0 to 2 and 7 to 9, the list becomes (0, 3)
        // and (7, 10), the end being exclusive. BetweenBands then gives 3 and 7.
        const int first = y;
        while (y < FStrips.Height && alpha[static_cast<size_t>(y)] == 255)
            ++y;
        FBandRows.emplace_back(first, y);
    }
}

// The bands are a strip at the bottom and one at the top.
bool TWellsPicture::BetweenBands(int& bottom, int& top) const
{
    // Any other layout returns false and leaves bottom and top untouched.
    if (!FStripsValid || FBandRows.size() != 2 || FBandRows[0].first != 0 || FBandRows[1].second != FBands.Height)
        return false;
    bottom = FBandRows[0].second;
    top = FBandRows[1].first;
    return bottom < top;
}

// Copies full-width rows at their own size into whatever draw framebuffer is bound; only the read
// binding changes.
void TWellsPicture::CopyRows(uint32_t from, int first, int last, int x, int y)
{
    if (last <= first)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBlitFramebuffer(
        0, first, FWells.Width, last, x, y + first, x + FWells.Width, y + last, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// Without parts the whole picture is copied; an empty list copies nothing. Parts are in pixels of
// the whole kept picture, whereas Changes counts from a view's corner.
void TWellsPicture::Finish(int x, int y, const std::vector<TPixelRect>* parts)
{
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(FDraw));
    if (!parts) {
        CopyRows(FWells.Framebuffer.Name(), 0, FWells.Height, x, y);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, FWells.Framebuffer.Name());
        for (const TPixelRect& r : *parts)
            glBlitFramebuffer(r.Left, r.Bottom, r.Right, r.Top, x + r.Left, y + r.Bottom, x + r.Right, y + r.Top,
                GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    Cancel();
}

void TWellsPicture::CopyBands(int x, int y, int left, int right)
{
    int bottom = 0, top = 0;
    if (!BetweenBands(bottom, top))
        return;
    left = std::max(left, 0);
    right = std::min(right, FBands.Width);
    // The read binding is put back afterwards, so a copy under way from another framebuffer can go
    // on.
    GLint read = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, FBands.Framebuffer.Name());
    for (const auto& [first, last] : {std::pair{0, bottom}, std::pair{top, FBands.Height}})
        glBlitFramebuffer(
            left, first, right, last, x + left, y + first, x + right, y + last, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
}

bool TWellsPicture::Allocate(TTarget& target, int width, int height, unsigned colourOrder, unsigned depthFormat)
{
    target = TTarget{};
    target.Framebuffer = GLHandles::NewFramebuffer();
    target.Colour = GLHandles::NewTexture();
    glBindTexture(GL_TEXTURE_2D, target.Colour.Name());
    // The default minifying filter expects mipmaps, which this texture does not have.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, colourOrder, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (depthFormat != 0) {
        target.Depth = GLHandles::NewRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, target.Depth.Name());
        glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    const TFramebufferScope scope;
    glBindFramebuffer(GL_FRAMEBUFFER, target.Framebuffer.Name());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.Colour.Name(), 0);
    // A format with stencil bits needs the combined attachment point; a depth format of 0 means no
    // depth buffer at all.
    if (depthFormat != 0)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER,
            depthFormat == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
            target.Depth.Name());
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    // The size is set only on success, after the framebuffer proved complete.
    target.Width = width;
    target.Height = height;
    return true;
}
