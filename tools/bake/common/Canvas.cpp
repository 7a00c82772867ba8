/*
 * Paints antialiased shapes, gradients, masks and other pictures into a grid of floating-point
 * colours, and reshapes or exports the result. The curved shapes, lines and arcs each build a
 * signed distance function and hand it to FillDistance, which turns distance into coverage; the
 * remaining painters work out coverage themselves. Apart from Fill and AddLight, the painters end
 * in Blend, which clips to the picture and composites over what is already there, so the order of
 * calls decides what covers what. The mask functions return new masks and leave their input
 * unchanged, and the byte exports come last, as they clamp and round.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace {

float Clamp01(float v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

unsigned char ToByte(float v)
{
    return static_cast<unsigned char>(std::lround(Clamp01(v) * 255.0f));
}

constexpr float kPi = 3.14159265358979f;

} // namespace

Color Hex(unsigned rgb, float alpha)
{
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}

Color Mix(const Color& from, const Color& to, float t)
{
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
        from.a + (to.a - from.a) * t};
}

Color Scaled(const Color& c, float factor)
{
    return {c.r * factor, c.g * factor, c.b * factor, c.a};
}

Color WithAlpha(const Color& c, float alpha)
{
    return {c.r, c.g, c.b, alpha};
}

// Positions before the first stop or after the last take that stop's colour, and an empty list
// gives the default Color, opaque black. With stops at 0 and 0.4, t 0.1 mixes a quarter of the
// second colour. Two stops at the same position make a hard edge: t exactly there gets the first
// one's colour, anything above it starts from the second.
Color Sample(const std::vector<GradientStop>& stops, float t)
{
    if (stops.empty())
        return {};
    if (t <= stops.front().at)
        return stops.front().color;
    for (size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].at) {
            const float span = stops[i].at - stops[i - 1].at;
            return Mix(stops[i - 1].color, stops[i].color, span > 0 ? (t - stops[i - 1].at) / span : 1.0f);
        }
    }
    return stops.back().color;
}

// The zero outside the mask lets the filters below read past the border without checks of their
// own; it also means that blurring fades a shape touching the border.
float Mask::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return value[static_cast<size_t>(y) * width + x];
}

// Each output pixel is the largest weighted value among its neighbours. Taking the maximum instead
// of a sum keeps overlapping neighbours from exceeding the source values.
Mask Dilate(const Mask& mask, float radius)
{
    Mask out(mask.width, mask.height);
    // The weight reaches zero at radius + 0.5, so this square holds every offset that can count.
    const int reach = static_cast<int>(std::ceil(radius + 1));
    struct Offset {
        int dx, dy;
        float weight;
    };
    // The weights depend only on the offset, so they are worked out once and reused for each
    // pixel. Offsets of zero weight are dropped, which leaves a disc rather than the whole square.
    std::vector<Offset> offsets;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            // For radius 2, a neighbour at distance 1 weighs 1, at distance 2 it weighs 0.5 and at
            // 2.5 or more nothing. From radius 0.5 upwards the centre weighs 1, so no pixel comes
            // out lower than it went in.
            const float w = Clamp01(radius + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)));
            if (w > 0)
                offsets.push_back({dx, dy, w});
        }
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            float best = 0;
            for (const Offset& o : offsets) {
                const float v = mask.At(x + o.dx, y + o.dy) * o.weight;
                if (v > best)
                    best = v;
            }
            out.Ref(x, y) = best;
        }
    return out;
}

namespace {

// One box pass along x (horizontal) or y.
Mask BoxPass(const Mask& in, int radius, bool horizontal)
{
    // The result needs its own mask, because the sliding window still reads input pixels that have
    // already been passed.
    Mask out(in.width, in.height);
    const int length = horizontal ? in.width : in.height;
    const int lines = horizontal ? in.height : in.width;
    // The divisor stays the full window size at the borders too, where the missing pixels count as
    // zero.
    const float scale = 1.0f / (2 * radius + 1);
    for (int line = 0; line < lines; ++line) {
        auto at = [&](int i) { return horizontal ? in.At(i, line) : in.At(line, i); };
        float sum = 0;
        // Fills the window for pixel 0, i.e. positions -radius to +radius.
        for (int i = -radius; i <= radius; ++i)
            sum += at(i);
        for (int i = 0; i < length; ++i) {
            (horizontal ? out.Ref(i, line) : out.Ref(line, i)) = sum * scale;
            // Slides the window one pixel on: the next value enters and the oldest leaves, so the
            // cost per pixel does not grow with the radius. With radius 1, going from pixel 0 to 1
            // adds value 2 and removes value -1.
            sum += at(i + radius + 1) - at(i - radius);
        }
    }
    return out;
}

} // namespace

// A radius of zero or less returns a plain copy. The box radius is half the given one, rounded
// down but at least 1, so radius 6 averages 7 pixels per pass and radii 1 to 3 give the same
// result.
Mask Blur(const Mask& mask, int radius)
{
    if (radius <= 0)
        return mask;
    const int box = std::max(1, radius / 2);
    Mask m = mask;
    for (int pass = 0; pass < 3; ++pass)
        m = BoxPass(BoxPass(m, box, true), box, false);
    return m;
}

// Positive offsets move the content right and down. What leaves the mask is lost, and the
// uncovered strip is zero.
Mask Shifted(const Mask& mask, int dx, int dy)
{
    Mask out(mask.width, mask.height);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            out.Ref(x, y) = mask.At(x - dx, y - dy);
    return out;
}

Canvas::Canvas(int width, int height, Color fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill)
{
}

// Source-over compositing for straight colours. Both colours are weighted by their alpha and
// divided by the resulting alpha, so the hidden colour of a fully transparent pixel does not show
// through. White at alpha 0.5 over opaque black gives keep 0.5, alpha 1 and grey 0.5; over an
// empty pixel it stays white with alpha 0.5.
void Canvas::Blend(int x, int y, const Color& color, float coverage)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    const float a = Clamp01(color.a * coverage);
    // Leaving here also keeps outA above zero for the divisions below.
    if (a <= 0)
        return;
    Color& d = pixels_[Index(x, y)];
    const float keep = d.a * (1 - a);
    const float outA = a + keep;
    d.r = (color.r * a + d.r * keep) / outA;
    d.g = (color.g * a + d.g * keep) / outA;
    d.b = (color.b * a + d.b * keep) / outA;
    d.a = outA;
}

// Unlike Blend, this never darkens. The channels saturate at 1, and a pixel that was transparent
// stays so, whatever light it receives.
void Canvas::AddLight(int x, int y, const Color& color, float coverage)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    const float k = color.a * coverage;
    Color& d = pixels_[Index(x, y)];
    d.r = Clamp01(d.r + color.r * k);
    d.g = Clamp01(d.g + color.g * k);
    d.b = Clamp01(d.b + color.b * k);
}

void Canvas::Fill(const Color& color)
{
    std::fill(pixels_.begin(), pixels_.end(), color);
}

// Coverage is the overlap of pixel and rectangle in x times that in y. From x0 1.25 to x1 3, pixel
// 1 gets 0.75 and pixel 2 gets 1, so fractional edges come out soft.
void Canvas::FillRect(float x0, float y0, float x1, float y1, const Color& color)
{
    for (int y = std::max(0, static_cast<int>(std::floor(y0))); y < std::min(height_, static_cast<int>(std::ceil(y1))); ++y)
        for (int x = std::max(0, static_cast<int>(std::floor(x0))); x < std::min(width_, static_cast<int>(std::ceil(x1)));
             ++x) {
            const float cx = Clamp01(std::min(x1, x + 1.0f) - std::max(x0, static_cast<float>(x)));
            const float cy = Clamp01(std::min(y1, y + 1.0f) - std::max(y0, static_cast<float>(y)));
            Blend(x, y, color, cx * cy);
        }
}

// Both end rows are included, and a negative y1 means the last row of the picture. Stop colours
// are blended, so translucent stops let the old content show.
void Canvas::VerticalGradient(const std::vector<GradientStop>& stops, int y0, int y1)
{
    if (y1 < 0)
        y1 = height_ - 1;
    for (int y = std::max(0, y0); y <= std::min(y1, height_ - 1); ++y) {
        // Measured from the unclipped y0, so a gradient starting above the picture enters it part
        // way through. Rows 0 to 4 give row 1 a t of 0.25; a single row gets t 0.
        const Color c = Sample(stops, y1 > y0 ? static_cast<float>(y - y0) / (y1 - y0) : 0.0f);
        for (int x = 0; x < width_; ++x)
            Blend(x, y, c);
    }
}

// The weight is the square of the remaining distance to the edge: full at the centre, 0.25 at half
// the radius and 0 at the rim, which hides the boundary.
void Canvas::RadialGlow(float cx, float cy, float radius, const Color& color)
{
    for (int y = std::max(0, static_cast<int>(cy - radius)); y < std::min(height_, static_cast<int>(cy + radius) + 1); ++y)
        for (int x = std::max(0, static_cast<int>(cx - radius)); x < std::min(width_, static_cast<int>(cx + radius) + 1);
             ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
            if (d < 1) {
                const float f = 1 - d;
                Blend(x, y, color, f * f);
            }
        }
}

// The box must enclose the shape, since nothing beyond it is painted. It is widened by a pixel for
// the soft edge, which reaches half a pixel outside the outline. Each pixel is blended at most
// once per call, so a translucent colour does not build up within one shape.
void Canvas::FillDistance(float x0, float y0, float x1, float y1, const std::function<float(float, float)>& distance,
    const Color& color)
{
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
    const int ix1 = std::min(width_ - 1, static_cast<int>(std::ceil(x1)) + 1);
    const int iy1 = std::min(height_ - 1, static_cast<int>(std::ceil(y1)) + 1);
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x) {
            const float c = CoverageFromDistance(distance(x + 0.5f, y + 0.5f));
            if (c > 0)
                Blend(x, y, color, c);
        }
}

void Canvas::FillCircle(float cx, float cy, float radius, const Color& color)
{
    FillDistance(cx - radius, cy - radius, cx + radius, cy + radius,
        [&](float x, float y) { return std::hypot(x - cx, y - cy) - radius; }, color);
}

// The stroke is centred on the radius: radius 10 with width 4 covers distances 8 to 12.
void Canvas::StrokeCircle(float cx, float cy, float radius, float width, const Color& color)
{
    const float outer = radius + width / 2;
    FillDistance(cx - outer, cy - outer, cx + outer, cy + outer,
        [&](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - radius) - width / 2; }, color);
}

// Positive angles turn clockwise on screen, as y grows downwards. Both radii must be above zero
// because they are divisors.
void Canvas::FillEllipse(float cx, float cy, float rx, float ry, const Color& color, float angleDegrees)
{
    const float a = angleDegrees * kPi / 180.0f;
    const float ca = std::cos(a), sa = std::sin(a);
    // The larger radius on both axes gives a box that holds the ellipse at any angle.
    const float reach = std::max(rx, ry);
    FillDistance(cx - reach, cy - reach, cx + reach, cy + reach,
        [&](float x, float y) {
            const float dx = x - cx, dy = y - cy;
            const float u = dx * ca + dy * sa, v = -dx * sa + dy * ca;
            // k is 0 at the centre and 1 on the outline. The centre is answered separately, as the
            // gradient below divides by k.
            const float k = std::sqrt((u * u) / (rx * rx) + (v * v) / (ry * ry));
            if (k <= 0)
                return -std::min(rx, ry);
            // First-order distance: the level value over its gradient length.
            const float gu = u / (rx * rx * k), gv = v / (ry * ry * k);
            // Along an axis this is exact: with rx 10 and u 12, k is 1.2 and the gradient 0.1,
            // which gives 2 pixels. Elsewhere it is an estimate, closest near the outline, where
            // the soft edge needs it.
            return (k - 1) / std::sqrt(gu * gu + gv * gv);
        },
        color);
}

void Canvas::FillRoundedRect(float x0, float y0, float x1, float y1, float radius, const Color& color)
{
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // Half sizes of the inner box that is left when the radius is taken off each side. Keep the
    // radius within half the shorter side so that neither is negative; a 20 by 10 box with radius
    // 5 gives 5 and 0, so its short ends become half circles.
    const float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    FillDistance(x0, y0, x1, y1,
        [&](float x, float y) {
            const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
            const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
            // The first term is the distance from the inner box for points beyond it, the second
            // the negative depth for points within it; one of them is always zero. Subtracting the
            // radius moves the outline outwards and rounds the corners.
            return outside + std::min(std::max(qx, qy), 0.0f) - radius;
        },
        color);
}

void Canvas::Line(float x0, float y0, float x1, float y1, float width, const Color& color)
{
    const float r = width / 2;
    const float dx = x1 - x0, dy = y1 - y0;
    const float len2 = dx * dx + dy * dy;
    FillDistance(std::min(x0, x1) - r, std::min(y0, y1) - r, std::max(x0, x1) + r, std::max(y0, y1) + r,
        [&](float x, float y) {
            // Projects the point onto the line, 0 at the start and 1 at the end. Clamping t
            // measures points past an end from that end, which makes the round caps. A line of no
            // length keeps t 0 and draws a dot.
            float t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0;
            t = Clamp01(t);
            return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) - r;
        },
        color);
}

// The span is stored as middle and half width, so swapping the two angles changes nothing. An arc
// across zero needs continuous angles: 350 to 370 is a short one, while 350 to 10 has middle 180
// and half width 170 and goes the long way round.
void Canvas::Arc(float cx, float cy, float radius, float fromDegrees, float toDegrees, float width, const Color& color)
{
    const float a0 = fromDegrees * kPi / 180.0f, a1 = toDegrees * kPi / 180.0f;
    const float mid = (a0 + a1) / 2, half = std::fabs(a1 - a0) / 2;
    const float ex0 = cx + radius * std::cos(a0), ey0 = cy + radius * std::sin(a0);
    const float ex1 = cx + radius * std::cos(a1), ey1 = cy + radius * std::sin(a1);
    const float reach = radius + width;
    FillDistance(cx - reach, cy - reach, cx + reach, cy + reach,
        [&](float x, float y) {
            const float dx = x - cx, dy = y - cy;
            float off = std::atan2(dy, dx) - mid;
            // Brings the offset from the middle into -180 to 180 degrees, so that it can be
            // compared with half the span.
            while (off > kPi)
                off -= 2 * kPi;
            while (off < -kPi)
                off += 2 * kPi;
            if (std::fabs(off) <= half)
                return std::fabs(std::hypot(dx, dy) - radius) - width / 2;
            // Beyond the span, the distance to the nearer end point gives the round ends.
            return std::min(std::hypot(x - ex0, y - ey0), std::hypot(x - ex1, y - ey1)) - width / 2;
        },
        color);
}

// The list holds x, y pairs and is closed automatically. Fewer than three points paint nothing.
void Canvas::FillPolygon(const std::vector<float>& xy, const Color& color)
{
    const size_t n = xy.size() / 2;
    if (n < 3)
        return;
    float minX = xy[0], maxX = xy[0], minY = xy[1], maxY = xy[1];
    for (size_t i = 0; i < n; ++i) {
        minX = std::min(minX, xy[2 * i]);
        maxX = std::max(maxX, xy[2 * i]);
        minY = std::min(minY, xy[2 * i + 1]);
        maxY = std::max(maxY, xy[2 * i + 1]);
    }
    auto inside = [&](float px, float py) {
        bool in = false;
        // Counts the edges crossed by a ray to the right; an odd count means inside. j trails i
        // and starts at the last point, which supplies the closing edge.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
            // The first test holds only if the edge's ends lie on different sides of the ray, so
            // horizontal edges are skipped and yj - yi cannot be zero. The strict comparison on
            // both ends also counts a shared corner consistently.
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
                in = !in;
        }
        return in;
    };
    for (int y = std::max(0, static_cast<int>(minY)); y <= std::min(height_ - 1, static_cast<int>(maxY)); ++y)
        for (int x = std::max(0, static_cast<int>(minX)); x <= std::min(width_ - 1, static_cast<int>(maxX)); ++x) {
            // The 16 samples sit at 0.125, 0.375, 0.625 and 0.875 in each direction; 8 hits give a
            // coverage of 0.5.
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    hits += inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4) ? 1 : 0;
            if (hits)
                Blend(x, y, color, hits / 16.0f);
        }
}

void Canvas::FillMask(const Mask& mask, int x, int y, const Color& color)
{
    FillMask(mask, x, y, [&](int, int) { return color; });
}

// colorAt is asked only where the mask is above zero, and may be called for positions outside the
// picture, which Blend then drops.
void Canvas::FillMask(const Mask& mask, int x, int y, const std::function<Color(int, int)>& colorAt)
{
    for (int my = 0; my < mask.height; ++my)
        for (int mx = 0; mx < mask.width; ++mx) {
            const float c = mask.value[static_cast<size_t>(my) * mask.width + mx];
            if (c > 0)
                Blend(x + mx, y + my, colorAt(x + mx, y + my), c);
        }
}

void Canvas::Draw(const Canvas& picture, int x, int y, float opacity)
{
    for (int py = 0; py < picture.Height(); ++py)
        for (int px = 0; px < picture.Width(); ++px)
            Blend(x + px, y + py, picture.At(px, py), opacity);
}

Mask Canvas::Alpha() const
{
    Mask m(width_, height_);
    for (size_t i = 0; i < pixels_.size(); ++i)
        m.value[i] = pixels_[i].a;
    return m;
}

// Every target pixel averages the source rectangle it covers. From 10 to 4 columns sx is 2.5, so
// column 1 spans 2.5 to 5 and takes half of source column 2 and all of columns 3 and 4. The target
// size must not be zero.
Canvas Canvas::Resized(int width, int height) const
{
    Canvas out(width, height);
    const float sx = static_cast<float>(width_) / width, sy = static_cast<float>(height_) / height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Average over the source area; colours weighted by alpha so that
            // transparent pixels do not darken the edges.
            const float fx0 = x * sx, fx1 = (x + 1) * sx, fy0 = y * sy, fy1 = (y + 1) * sy;
            double r = 0, g = 0, b = 0, a = 0, area = 0;
            for (int iy = static_cast<int>(fy0); iy < std::min(height_, static_cast<int>(std::ceil(fy1))); ++iy)
                for (int ix = static_cast<int>(fx0); ix < std::min(width_, static_cast<int>(std::ceil(fx1))); ++ix) {
                    const float w = (std::min(fx1, ix + 1.0f) - std::max(fx0, static_cast<float>(ix))) *
                        (std::min(fy1, iy + 1.0f) - std::max(fy0, static_cast<float>(iy)));
                    const Color& c = At(ix, iy);
                    r += c.r * c.a * w;
                    g += c.g * c.a * w;
                    b += c.b * c.a * w;
                    a += c.a * w;
                    area += w;
                }
            Color& o = out.Ref(x, y);
            // With no alpha at all there is no colour to recover, and the pixel keeps the
            // transparent black of the new canvas.
            if (a > 0) {
                o.r = static_cast<float>(r / a);
                o.g = static_cast<float>(g / a);
                o.b = static_cast<float>(b / a);
            }
            o.a = area > 0 ? static_cast<float>(a / area) : 0;
        }
    return out;
}

// The rectangle may reach past the picture; those pixels stay transparent black, so a negative x
// or y adds a margin.
Canvas Canvas::Cropped(int x, int y, int width, int height) const
{
    Canvas out(width, height);
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px)
            if (x + px >= 0 && y + py >= 0 && x + px < width_ && y + py < height_)
                out.Ref(px, py) = At(x + px, y + py);
    return out;
}

std::vector<unsigned char> Canvas::Rgba8() const
{
    std::vector<unsigned char> bytes;
    bytes.reserve(pixels_.size() * 4);
    for (const Color& c : pixels_) {
        bytes.push_back(ToByte(c.r));
        bytes.push_back(ToByte(c.g));
        bytes.push_back(ToByte(c.b));
        bytes.push_back(ToByte(c.a));
    }
    return bytes;
}

std::vector<unsigned char> Canvas::Rgb8() const
{
    std::vector<unsigned char> bytes;
    bytes.reserve(pixels_.size() * 3);
    for (const Color& c : pixels_) {
        // Flatten onto black where a picture without alpha is asked for.
        bytes.push_back(ToByte(c.r * c.a));
        bytes.push_back(ToByte(c.g * c.a));
        bytes.push_back(ToByte(c.b * c.a));
    }
    return bytes;
}
