// The story-end page's background: a night party for the finished run. The
// captions and the name entry are drawn over the middle, so the busy parts
// stay at the edges and the bottom.
#include "Pictures.h"

#include "Dworp2D.h"
#include "Noise.h"
#include "Output.h"
#include "Scenery.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

// Blends a fan of light beams around (cx, cy), fading to nothing 900 pixels away. The count must
// be a whole number, or the beams would break where atan2 jumps from pi to -pi.
void PaintRays(Canvas& c, float cx, float cy, int count, const Color& color)
{
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const float a = std::atan2(y + 0.5f - cy, x + 0.5f - cx);
            const float band = 0.5f + 0.5f * std::cos(a * count);
            const float d = std::hypot(x - cx, y - cy) / 900.0f;
            // Squaring the band narrows the beams: halfway between peak and gap only a quarter of
            // the colour is left.
            c.Blend(x, y, color, band * band * std::max(0.0f, 1 - d));
        }
}

void PaintFirework(Canvas& c, float cx, float cy, float radius, const Color& color, uint32_t seed)
{
    BakeRandom random(seed);
    const int sparks = 28;
    for (int i = 0; i < sparks; ++i) {
        // The sparks are about 0.22 radians apart, so a jitter of 0.05 either way cannot make two
        // of them change places.
        const float a = i * 2 * kPi / sparks + random.Range(-0.05f, 0.05f);
        const float r = radius * random.Range(0.8f, 1.05f);
        // Only the outer end is lowered, by 8 percent of its distance, which lets the streaks
        // droop as if falling.
        const float x = cx + std::cos(a) * r, y = cy + std::sin(a) * r + r * 0.08f;
        c.Line(cx + std::cos(a) * r * 0.55f, cy + std::sin(a) * r * 0.55f, x, y, 2, WithAlpha(color, 0.45f));
        c.FillCircle(x, y, 2.6f, color);
    }
    // The flash in the middle adds light.
    const float reach = radius * 0.9f;
    for (int y = static_cast<int>(cy - reach); y <= static_cast<int>(cy + reach); ++y)
        for (int x = static_cast<int>(cx - reach); x <= static_cast<int>(cx + reach); ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / reach;
            if (d < 1)
                c.AddLight(x, y, color, 0.3f * (1 - d) * (1 - d));
        }
}

void PaintConfetti(Canvas& c, int count, uint32_t seed)
{
    BakeRandom random(seed);
    const Color colours[] = {Hex(0xFF4A4A), Hex(0x3AD69A), Hex(0x6A86FF), Hex(0xC04AE0), Hex(0xFFE83A), Hex(0xFFFFFF)};
    for (int i = 0; i < count; ++i) {
        const float x = random.Range(0, 1024), y = random.Range(0, 620);
        // Thinner in the middle where the texts are.
        const float calm = std::abs(x - 512) < 380 && y > 130 && y < 500 ? 0.3f : 1.0f;
        const float a = random.Range(0, kPi);
        const float len = random.Range(5, 10), wide = random.Range(2.5f, 4.5f);
        const float dx = std::cos(a) * len / 2, dy = std::sin(a) * len / 2;
        c.Line(x - dx, y - dy, x + dx, y + dy, wide, WithAlpha(colours[random.Below(6)], 0.9f * calm));
    }
}

// Paints from back to front: sky, lights, hills, meadow, then the dworps. The order is what hides
// the hills' lower parts behind the party.
Canvas PaintStoryEnd()
{
    Canvas c(1024, 768, Color{0, 0, 0, 1});
    c.VerticalGradient({{0, Hex(0x0A0E36)}, {0.5f, Hex(0x30206C)}, {0.85f, Hex(0x7A3486)}, {1, Hex(0xB04E8A)}});
    PaintRays(c, 512, 900, 18, Hex(0xFFD890, 0.12f));
    c.RadialGlow(512, 360, 480, Hex(0xFFC070, 0.18f));
    PaintStars(c, 120, 0, 520, 21);
    PaintFirework(c, 130, 140, 80, Hex(0xFFD23A), 22);
    PaintFirework(c, 900, 110, 95, Hex(0x6AE0FF), 23);
    PaintFirework(c, 960, 420, 60, Hex(0xFF6AB0), 24);
    PaintFirework(c, 70, 450, 55, Hex(0x9AFF6A), 25);
    PaintConfetti(c, 260, 26);
    PaintHills(c, 662, 22, 220, 27, Hex(0x3A7A5A), Hex(0x14302A));
    PaintMeadow(c, 668, 768, 70, 28);
    // A row of happy dworps, some of them jumping for joy.
    const struct {
        // The colour is the index given to PaintDworp; a negative squash goes with the two highest
        // jumpers.
        float x, y, r;
        int colour;
        float squash, tilt;
    } party[] = {
        {110, 712, 40, 0, 0.05f, -6}, {225, 640, 34, 4, -0.15f, 5}, {335, 716, 42, 2, 0.05f, 3},
        {455, 690, 38, 1, -0.05f, -4}, {575, 716, 42, 3, 0.05f, 6}, {690, 632, 34, 0, -0.15f, -5},
        {800, 712, 40, 4, 0.05f, 4}, {915, 724, 30, 5, 0, 0},
    };
    for (const auto& d : party) {
        // The shadow stays at 748 whatever the dworp's height, and is half as dark for those above
        // 700, so they read as off the ground.
        PaintGroundShadow(c, d.x, 748, d.r * 1.1f, 8, d.y < 700 ? 0.2f : 0.4f);
        DworpPose pose;
        // Only the dworp with colour 5, the last one, keeps its eyes open.
        pose.eyesClosed = d.colour != 5;
        pose.squash = d.squash;
        pose.tilt = d.tilt;
        pose.lookX = -0.8f;
        PaintDworp(c, d.x, d.y, d.r, d.colour, pose);
    }
    // Comes last so that the corners darken together with whatever stands in them.
    PaintVignette(c, 0.4f);
    return c;
}

} // namespace

Canvas StoryEndPicture()
{
    // Painted on the first call and kept, since the bake and several previews ask for the same
    // picture.
    static const Canvas picture = PaintStoryEnd();
    return picture;
}

void BakeStoryEnd(const BakeContext& ctx)
{
    WriteJpeg(ctx, "textures/storyend.jpg", StoryEndPicture());
}
