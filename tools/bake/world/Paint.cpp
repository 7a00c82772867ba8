/*
 * Builds pictures in memory, mostly from seeded noise and seeded random strokes. A material
 * usually colours its pixels first, from noise that repeats at the picture's edge, and then draws
 * blades, cracks or spots on top; strokes that may cross an edge are repeated around the tile. The
 * panorama walls instead share one distance running along all three, so a hill or tree depends on
 * that distance and the seed, not on the wall. Random values come from a running generator or from
 * one reseeded per block, plank or tree, so changing the order of draws or a seed formula changes
 * the picture.
 */
#include "Paint.h"

#include "Noise.h"

#include <algorithm>
#include <cmath>

namespace bake::paint {

namespace {

constexpr float Pi = 3.14159265f;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Paints at the nine wrapped positions so strokes near an edge tile.
template <typename Draw> void Wrapped(int size, Draw draw)
{
    // With size 256, a stroke at x = 254 that runs 5 pixels to the right is drawn again at x = -2,
    // which supplies the part cut off at the right edge. One tile of offset each way is enough
    // only while a stroke stays within one tile of the canvas.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            draw(static_cast<float>(dx * size), static_cast<float>(dy * size));
}

// Scales the pixel so that exactly `period` noise cells span the picture, and passes the same
// period to the noise so both edges meet. With size 256 and 4 features a cell is 64 pixels wide,
// and x = 256 would land on 4.0, the same place as 0. Fractions of `features` are dropped and
// values below 1 count as 1, because only a whole number of cells can tile.
float Tiled(int x, int y, int size, float features, int octaves, std::uint32_t seed)
{
    const int period = std::max(1, static_cast<int>(features));
    return FractalNoise(x * period / static_cast<float>(size), y * period / static_cast<float>(size), octaves, seed,
        period);
}

} // namespace

Canvas Speckled(int size, Color dark, Color light, float features, std::uint32_t seed, float contrast)
{
    Canvas c(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float n = Tiled(x, y, size, features, 5, seed);
            const float grain = Tiled(x, y, size, 64, 1, seed + 7);
            // Noise of 0.5 gives the midpoint of the two colours whatever the contrast. With
            // contrast 1, n = 0.75 and neutral grain the mix is 0.5 + 0.25 * 1.8 = 0.95, so
            // stronger peaks soon clamp to the pure light colour. The fine grain is not scaled by
            // contrast.
            c.Ref(x, y) = Mix(dark, light, Clamp01(0.5f + contrast * (n - 0.5f) * 1.8f + (grain - 0.5f) * 0.25f));
        }
    return c;
}

Canvas Grass(int size, std::uint32_t seed, Color dark, Color light)
{
    // The ground stops at 60% of the way to the light colour, which leaves the brighter range to
    // the blades.
    Canvas c = Speckled(size, dark, Mix(dark, light, 0.6f), 6, seed, 0.8f);
    BakeRandom rng(seed);
    // The blade count grows with the width, not the area: 768 blades at size 256.
    for (int i = 0; i < size * 3; ++i) {
        const float x = rng.Range(0, size), y = rng.Range(0, size), len = rng.Range(4, 11);
        const float lean = rng.Range(-3, 3);
        const Color blade = WithAlpha(Mix(dark, light, rng.Range(0.2f, 1.0f)), 0.8f);
        // The random values are drawn before this call so that all nine copies are the same blade.
        // The tip is at y - len because y grows downward.
        Wrapped(size, [&](float dx, float dy) { c.Line(x + dx, y + dy, x + dx + lean, y + dy - len, 1.3f, blade); });
    }
    return c;
}

Canvas Blocks(int size, Color stone, Color mortar, int rows, int columns, std::uint32_t seed)
{
    Canvas c(size, size);
    const float bh = static_cast<float>(size) / rows, bw = static_cast<float>(size) / columns;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int row = static_cast<int>(y / bh);
            // Odd rows move by half a block and wrap at the picture's width. With size 256 and 4
            // columns, x = 250 in row 1 becomes 282, wraps to 26 and falls in column 0, as does x
            // = 0, so a block cut by the edge keeps one tint on both sides. The stagger carries on
            // across the top and bottom seam only with an even number of rows.
            const float shift = (row % 2) * bw * 0.5f;
            const float fx = std::fmod(x + shift, static_cast<float>(size));
            const int col = static_cast<int>(fx / bw);
            const float lx = fx - col * bw, ly = y - row * bh;
            const float edge = std::min({lx, bw - lx, ly, bh - ly});
            // Reseeding from the row and column gives each pixel of a block the same shade without
            // storing a table. The row factor of 131 keeps the numbers distinct for up to 131
            // columns.
            BakeRandom tint(seed * 977u + static_cast<std::uint32_t>(row * 131 + col));
            const float shade = tint.Range(0.82f, 1.08f);
            const float n = Tiled(x, y, size, 16, 4, seed);
            Color s = Scaled(stone, shade * (0.85f + 0.3f * n));
            if (ly < 3)
                s = Scaled(s, 1.12f); // worn, lit top edge
            if (bh - ly < 3)
                s = Scaled(s, 0.82f);
            // The joint is pure mortar up to 0.6 pixels from the block's edge, half stone at 1.1
            // and full stone at 1.6, where the other branch takes over without a step.
            c.Ref(x, y) = edge < 1.6f ? Mix(mortar, s, Clamp01(edge - 0.6f)) : s;
        }
    return c;
}

Canvas Planks(int size, Color wood, int planks, std::uint32_t seed)
{
    Canvas c(size, size);
    const float pw = static_cast<float>(size) / planks;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int p = static_cast<int>(x / pw);
            const float lx = x - p * pw;
            // Adding the plank number to the seed gives neighbouring planks different grain. The
            // warp bends the sine's stripes, which would otherwise be straight lines about 5
            // pixels apart.
            const float warp = Tiled(x, y, size, 4, 3, seed + static_cast<std::uint32_t>(p));
            const float grain = 0.5f + 0.5f * std::sin((lx * 0.9f + warp * 14.0f) * 1.3f);
            // Reseeded for each pixel, so the tint is constant across a plank.
            BakeRandom tint(seed + static_cast<std::uint32_t>(p) * 31u);
            Color s = Scaled(wood, tint.Range(0.85f, 1.1f) * (0.8f + 0.25f * grain));
            const float gap = std::min(lx, pw - lx);
            if (gap < 1.5f)
                s = Scaled(s, 0.35f + 0.4f * gap);
            c.Ref(x, y) = s;
        }
    for (int p = 0; p < planks; ++p)
        for (float ny : {0.12f, 0.88f}) {
            const float cx = (p + 0.5f) * pw, cy = ny * size;
            c.FillCircle(cx, cy, 2.2f, Hex(0x3a3430));
            // The small highlight is shifted up and left and has to follow the dark head, or it
            // would be covered.
            c.FillCircle(cx - 0.6f, cy - 0.6f, 0.9f, Hex(0x9a9490));
        }
    return c;
}

Canvas Bark(int size, Color dark, Color light, std::uint32_t seed)
{
    Canvas c(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float warp = Tiled(x, y, size, 4, 3, seed);
            // The absolute value turns each half wave into a ridge, so nine whole ridges fit the
            // width. It also lets an odd count tile: nine half waves flip the sign of the sine
            // from one edge to the other, and the absolute value removes the flip.
            const float ridge = std::abs(std::sin((x / static_cast<float>(size) * 9 + warp * 1.5f) * Pi));
            const float n = Tiled(x, y, size, 16, 2, seed + 3);
            // The power below 1 widens the bright ridges and leaves narrow dark cracks: a ridge
            // value of 0.5 becomes about 0.66.
            c.Ref(x, y) = Mix(dark, light, Clamp01(std::pow(ridge, 0.6f) * 0.8f + n * 0.3f - 0.1f));
        }
    return c;
}

Canvas Ice(int size, Color deep, Color light, std::uint32_t seed)
{
    Canvas c = Speckled(size, deep, light, 4, seed, 0.9f);
    BakeRandom rng(seed);
    for (int i = 0; i < 14; ++i) {
        float x = rng.Range(0, size), y = rng.Range(0, size);
        float angle = rng.Range(0, 2 * Pi);
        // A crack is a chain of six segments whose heading drifts by at most 0.6 radians at a
        // time. The position is not wrapped, so it can end up to 132 pixels from its start; the
        // wrapped copies bring all of it back as long as the tile is at least that large.
        for (int k = 0; k < 6; ++k) {
            const float len = rng.Range(8, 22);
            const float nx = x + std::cos(angle) * len, ny = y + std::sin(angle) * len;
            Wrapped(size, [&](float dx, float dy) {
                c.Line(x + dx, y + dy, nx + dx, ny + dy, 1.2f, WithAlpha(Hex(0xffffff), 0.55f));
            });
            // The end point becomes the next start, which keeps the crack unbroken.
            x = nx;
            y = ny;
            angle += rng.Range(-0.6f, 0.6f);
        }
    }
    return c;
}

Canvas Spots(int size, Color base, Color spot, std::uint32_t seed)
{
    Canvas c = Speckled(size, Scaled(base, 0.8f), base, 4, seed, 0.6f);
    BakeRandom rng(seed);
    for (int i = 0; i < 9; ++i) {
        const float x = rng.Range(0, size), y = rng.Range(0, size), r = rng.Range(size * 0.05f, size * 0.09f);
        // Wrapped circles stay whole across the seam. At size 256 the radius is about 13 to 23
        // pixels.
        Wrapped(size, [&](float dx, float dy) { c.FillCircle(x + dx, y + dy, r, spot); });
    }
    return c;
}

Canvas Lantern(int size, Color glow, Color frame)
{
    Canvas c(size, size);
    c.RadialGlow(size / 2.0f, size / 2.0f, size * 0.8f, glow);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x - size / 2.0f, y - size / 2.0f) / size;
            // The pale centre reaches the full glow colour at 0.625 of the size from the middle,
            // so the middle of each side is at 80% and the corners are pure glow.
            c.Ref(x, y) = Mix(Hex(0xfff6d0), glow, Clamp01(d * 1.6f));
        }
    const float w = size * 0.07f;
    c.FillRect(0, 0, size, w, frame);
    c.FillRect(0, size - w, size, size, frame);
    c.FillRect(0, 0, w, size, frame);
    c.FillRect(size - w, 0, size, size, frame);
    c.FillRect(size / 2.0f - w / 3, 0, size / 2.0f + w / 3, size, WithAlpha(frame, 0.7f));
    c.FillRect(0, size / 2.0f - w / 3, size, size / 2.0f + w / 3, WithAlpha(frame, 0.7f));
    return c;
}

Canvas Ribbed(int size, Color dark, Color light, int ribs, std::uint32_t seed)
{
    Canvas c(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // A whole number of waves makes the left and right edges meet. The crest lies at x = 0
            // and the dark groove half a rib further on.
            const float rib = 0.5f + 0.5f * std::cos(x / static_cast<float>(size) * ribs * 2 * Pi);
            const float n = Tiled(x, y, size, 8, 3, seed);
            c.Ref(x, y) = Mix(dark, light, Clamp01(rib * 0.8f + n * 0.3f - 0.05f));
        }
    BakeRandom rng(seed);
    for (int r = 0; r < ribs; ++r)
        for (int k = 0; k < 10; ++k) {
            // The x position is the middle of the groove. Each dot stays in its own tenth of the
            // height, at least 2% of the size from the top and bottom, so at size 256 no dot
            // crosses an edge and none needs wrapping.
            const float x = (r + 0.5f) * size / ribs, y = (k + rng.Range(0.2f, 0.8f)) * size / 10.0f;
            c.FillCircle(x, y, 1.4f, Hex(0xf4efd8));
        }
    return c;
}

namespace {

constexpr float HorizonRow = 0.39f; // the eye height on the walls, from the top

// No period is passed, since the walk along the walls does not close on itself. At roughness 1 a
// noise cell is about 14 world units long.
float Profile(float p, float rough, std::uint32_t seed)
{
    return FractalNoise(p * 0.07f * rough, 0.5f, 4, seed);
}

float TreeLine(float p, std::uint32_t seed)
{
    // Conifer silhouettes: triangles of varying height on a low base.
    float best = 0.3f + 0.15f * Profile(p, 2, seed);
    const float spacing = 1.5f;
    const int i0 = static_cast<int>(std::floor(p / spacing));
    for (int i = i0 - 2; i <= i0 + 2; ++i) {
        // The tree depends only on its slot number, so each column and wall that looks at the slot
        // finds the same tree. Adding 1000 keeps the sum positive for the slots just left of p =
        // 0. The widest tree reaches 1.1 units each way, less than the 1.5 units of one slot, so
        // two slots either side cover all trees that can touch p.
        BakeRandom r(seed + static_cast<std::uint32_t>(i + 1000));
        const float centre = (i + r.Range(0.2f, 0.8f)) * spacing, height = r.Range(0.55f, 1.0f);
        const float halfWidth = height * 1.1f;
        const float d = std::abs(p - centre);
        // Taking the highest triangle merges overlapping trees into one outline. A tree of height
        // 0.8 is 0.88 wide on each side and has fallen to 0.4 at a distance of 0.44.
        if (d < halfWidth)
            best = std::max(best, height * (1 - d / halfWidth));
    }
    return best;
}

float NearProfile(const Panorama& look, float p)
{
    switch (look.nearKind) {
    case 1:
        return TreeLine(p, look.seed + 5);
    case 3: // ice ridges: jagged
        return Clamp01(Profile(p, 3.5f, look.seed + 5) * 1.3f - 0.1f);
    default:
        return Profile(p, look.nearRough, look.seed + 5);
    }
}

} // namespace

Canvas PanoramaSide(const Panorama& look, int side, int size)
{
    Canvas c(size, size);
    const float horizon = HorizonRow * size;
    const Color haze = Sample(look.sky, 1.0f);
    // The left wall covers 0 to 40, the front 40 to 70 and the right 70 to 110. At size 512 the
    // last left column is at 39.96 and the first front column at 40.03, so outlines, clouds and
    // ground texture run on round the corner.
    const auto walk = [side](float s) { return side == 0 ? s * 40 : side == 1 ? 40 + s * 30 : 70 + s * 40; };
    const float step = 0.05f;
    for (int x = 0; x < size; ++x) {
        const float p = walk((x + 0.5f) / size);
        const float farShape = Profile(p, look.farRough, look.seed);
        // The far range keeps at least 35% of its height where the noise is 0. With size 512 and
        // farHeight 0.2 the crest lies between rows 97 and 164, above a horizon at about 200.
        const float farTop = horizon - look.farHeight * size * (0.35f + 0.65f * farShape);
        const float nearShape = NearProfile(look, p);
        const float nearTop = horizon - look.nearHeight * size * nearShape;
        // Slopes facing the light (from the left) are brighter.
        const float farSlope = (Profile(p + step, look.farRough, look.seed) - Profile(p - step, look.farRough, look.seed)) / step;
        const float nearSlope = (NearProfile(look, p + step) - NearProfile(look, p - step)) / step;
        const float farLight = std::clamp(1.0f - 1.6f * farSlope, 0.7f, 1.25f);
        // A tree line gets no slope light: the steep sides of its triangles would throw the factor
        // from one limit to the other at each tree.
        const float nearLight = look.nearKind == 1 ? 1.0f : std::clamp(1.0f - 0.5f * nearSlope, 0.8f, 1.15f);
        for (int y = 0; y < size; ++y) {
            Color col = Sample(look.sky, Clamp01(y / horizon));
            if (look.clouds > 0 && y < horizon) {
                const float n = FractalNoise(p * 0.12f, y / horizon * 3.0f, 5, look.seed + 11);
                // Only noise above 1 - clouds counts: with clouds 0.6 and n = 0.5 the cover is
                // 0.3. The second factor is 0 on the top row and full from a third of the way
                // down, so the wall begins with the plain colour that PanoramaTop starts from.
                const float cover = Clamp01((n - (1 - look.clouds)) * 3.0f) * Clamp01(y / horizon * 3.0f);
                col = Mix(col, look.cloud, cover * 0.8f);
            }
            const float texture = 0.88f + 0.24f * FractalNoise(p * 0.8f, y * 0.06f, 3, look.seed + 2);
            if (y + 1 > farTop) {
                // The added 1 avoids a division by zero when the far range has no height.
                const float depth = Clamp01((y - farTop) / (horizon - farTop + 1));
                const float light = 1 + (farLight - 1) * std::exp(-(y - farTop) / (size * 0.06f));
                const Color rock = Mix(Scaled(look.far, light * texture), haze, 0.15f + 0.35f * depth);
                // The weight is the part of the pixel below the crest, which smooths the outline:
                // with farTop at 97.3, row 97 is covered by 0.7.
                col = Mix(col, rock, Clamp01(y + 1 - farTop));
            }
            if (y + 1 > nearTop) {
                // The near layer fades smoothly into the open ground below the horizon.
                const float down = Clamp01((y - horizon) / (size * 0.3f));
                // The crest's light and shade fade out down the face of the dune or hill.
                const float crest = std::exp(-(y - nearTop) / (size * 0.05f));
                const float light = 1 + (nearLight - 1) * crest;
                const Color land = Scaled(Mix(Scaled(look.near, light), look.ground, down), texture);
                col = Mix(col, land, Clamp01(y + 1 - nearTop));
            }
            c.Ref(x, y) = col;
        }
    }
    if (side == 1 && look.sun.a > 0) {
        const float sx = look.sunX * size, sy = look.sunY * size;
        c.RadialGlow(sx, sy, look.sunRadius * 4, WithAlpha(look.sun, 0.35f));
        Canvas disc(size, size);
        disc.FillCircle(sx, sy, look.sunRadius, look.sun);
        // The disc sinks behind the mountains: draw it only where sky remains.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const Color& d = disc.At(x, y);
                if (d.a > 0 && y < horizon - look.farHeight * size * 0.2f)
                    c.Blend(x, y, d, d.a);
            }
    }
    if (look.stars > 0) {
        // Each wall gets its own seed, or the three would show the same stars.
        BakeRandom rng(look.seed + static_cast<std::uint32_t>(side) * 17u);
        // At size 512 and one star per 1000 pixels this gives 102 stars.
        const int count = static_cast<int>(look.stars * size * horizon / 1000);
        for (int i = 0; i < count; ++i) {
            const float x = rng.Range(0, size), y = rng.Range(0, horizon * 0.8f);
            const float r = rng.Range(0.5f, 1.4f);
            c.FillCircle(x, y, r, WithAlpha(Hex(0xfff8e8), rng.Range(0.4f, 1.0f)));
        }
    }
    return c;
}

Canvas PanoramaTop(const Panorama& look, int size)
{
    Canvas c(size, size, Sample(look.sky, 0));
    if (look.clouds > 0)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Uses the tiling noise, unlike the walls, because the ceiling has no walked
                // distance to follow.
                const float n = Tiled(x, y, size, 4, 5, look.seed + 21);
                c.Ref(x, y) = Mix(c.At(x, y), look.cloud, Clamp01((n - (1 - look.clouds)) * 3.0f) * 0.7f);
            }
    if (look.stars > 0) {
        BakeRandom rng(look.seed + 99);
        for (int i = 0; i < static_cast<int>(look.stars * size * size / 1000); ++i)
            c.FillCircle(rng.Range(0, size), rng.Range(0, size), rng.Range(0.5f, 1.3f),
                WithAlpha(Hex(0xfff8e8), rng.Range(0.4f, 1.0f)));
    }
    return c;
}

Canvas StripTile(int size, Color back, Color motif, int kind, std::uint32_t seed)
{
    Canvas c = Speckled(size, Scaled(back, 0.8f), back, 4, seed, 0.5f);
    const float m = size / 2.0f;
    switch (kind) {
    case 0: // a leaf
        c.FillEllipse(m, m, size * 0.32f, size * 0.16f, motif, -35);
        // The vein rises at about 35 degrees, matching the tilt of the leaf; change both together.
        c.Line(m - size * 0.26f, m + size * 0.18f, m + size * 0.2f, m - size * 0.14f, 1.5f, Scaled(motif, 0.6f));
        break;
    case 1: // a snowflake
        for (int k = 0; k < 6; ++k) {
            const float a = k * Pi / 3, r = size * 0.34f;
            const float ex = m + std::cos(a) * r, ey = m + std::sin(a) * r;
            c.Line(m, m, ex, ey, 2.2f, motif);
            const float bx = m + std::cos(a) * r * 0.6f, by = m + std::sin(a) * r * 0.6f;
            // The two barbs leave the arm at 60% of its length, 0.8 radians to either side.
            c.Line(bx, by, bx + std::cos(a + 0.8f) * r * 0.3f, by + std::sin(a + 0.8f) * r * 0.3f, 1.6f, motif);
            c.Line(bx, by, bx + std::cos(a - 0.8f) * r * 0.3f, by + std::sin(a - 0.8f) * r * 0.3f, 1.6f, motif);
        }
        break;
    case 2: // sand ripples and a sun
        for (int k = 0; k < 3; ++k)
            c.Arc(m, size * (0.75f + 0.25f * k), size * 0.45f, 200, 340, 2.0f, WithAlpha(motif, 0.6f));
        c.FillCircle(m, size * 0.3f, size * 0.13f, motif);
        break;
    default: { // a star
        std::vector<float> xy;
        for (int k = 0; k < 10; ++k) {
            // Ten corners, 36 degrees apart, alternate between the outer and inner radius. The
            // first is at -90 degrees, which points up because y grows downward.
            const float a = -Pi / 2 + k * Pi / 5, r = (k % 2 ? 0.16f : 0.36f) * size;
            xy.push_back(m + std::cos(a) * r);
            xy.push_back(m + std::sin(a) * r);
        }
        c.FillPolygon(xy, motif);
        break;
    }
    }
    return c;
}

Canvas Scoreboard(const Canvas& surface, Color edge, float brightness)
{
    const int w = 256, h = 80;
    Canvas c(w, h, Scaled(edge, 0.5f));
    c.FillRoundedRect(1, 1, w - 1, h - 1, 12, edge);
    c.FillRoundedRect(4, 4, w - 4, h - 4, 9, Scaled(edge, 0.6f));
    for (int y = 7; y < h - 7; ++y)
        for (int x = 7; x < w - 7; ++x) {
            // The light falls from the full brightness on the top row to about 70% of it on the
            // bottom row.
            const float shade = brightness * (1.0f - 0.3f * (y - 7) / static_cast<float>(h - 14)); // lit from above
            // The remainder repeats a surface smaller than the panel. The surface must not be
            // empty, or this divides by zero.
            c.Blend(x, y, Scaled(surface.At(x % surface.Width(), y % surface.Height()), shade), 1);
        }
    c.FillRect(7, 7, w - 7, 9, WithAlpha(Hex(0xffffff), 0.2f));
    c.FillRect(7, h - 9, w - 7, h - 7, WithAlpha(Hex(0x000000), 0.25f));
    return c;
}

} // namespace bake::paint
