/*
 * Paints a round, shaded cartoon figure onto a Canvas, and separately a soft shadow for it to
 * stand on. PaintDworp turns position, radius and pose into a Body, then layers the dark rim, lit
 * body, eyes, mouth and cheeks; each layer covers the one before, so the order matters. Face
 * features are placed in body units and mapped to pixels by Body::Place, which makes them follow
 * size and tilt. The shadow is not part of PaintDworp and has to be painted before the figure to
 * lie beneath it.
 */
#include "Dworp2D.h"

#include "Looks.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

struct Vec3 {
    float x, y, z;
};

// The length must not be zero; the vectors passed here all have a z above zero.
Vec3 Normalised(Vec3 v)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / l, v.y / l, v.z / l};
}

float Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The index is clamped to 0..5, so an out-of-range one takes the nearest entry instead of reading
// past the table.
Color BodyColour(int index)
{
    const DworpColour& c = kDworpColours[std::clamp(index, 0, 5)];
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1};
}

// The body: an ellipse a little wider than tall with a flatter bottom.
struct Body {
    // Centre and r are in pixels, the three radii in units of r; ca and sa are the cosine and sine
    // of the tilt.
    float cx, cy, r, rx, ryTop, ryBottom, ca, sa;

    // Local, unrotated coordinates in units of r.
    void Local(float x, float y, float& u, float& v) const
    {
        const float dx = (x - cx) / r, dy = (y - cy) / r;
        u = dx * ca + dy * sa;
        v = -dx * sa + dy * ca;
    }
    // v grows downwards, so positive values belong to the flatter lower half. Both halves share rx
    // and therefore meet without a step at v 0.
    float Ry(float v) const { return v > 0 ? ryBottom : ryTop; }
    // Signed distance estimate in pixels.
    float Distance(float x, float y) const
    {
        float u, v;
        Local(x, y, u, v);
        const float ry = Ry(v);
        const float k = std::sqrt(u * u / (rx * rx) + v * v / (ry * ry));
        if (k <= 0)
            return -r;
        const float gu = u / (rx * rx * k), gv = v / (ry * ry * k);
        return (k - 1) / std::sqrt(gu * gu + gv * gv) * r;
    }
    // Screen position of a point given in local units.
    void Place(float u, float v, float& x, float& y) const
    {
        x = cx + (u * ca - v * sa) * r;
        y = cy + (u * sa + v * ca) * r;
    }
};

// The rim is a filled shape slightly larger than the body; the body painted over it leaves just a
// ring visible.
void PaintBody(Canvas& canvas, const Body& body, const Color& base, bool black)
{
    // Points towards the light: left, up (negative y) and out of the picture. The half vector lies
    // between it and the viewer, who looks along z, and places the highlight.
    const Vec3 light = Normalised({-0.45f, -0.7f, 0.75f});
    const Vec3 half = Normalised({light.x, light.y, light.z + 1});
    const Color outline = black ? Color{0.02f, 0.02f, 0.03f, 1} : Scaled(base, 0.35f);
    // Grows with the figure, 4.5 pixels at r 100, but stays at least one pixel so that small
    // figures keep their outline.
    const float ring = std::max(1.0f, body.r * 0.045f);
    // Half the side of the box for both passes; radii plus rim have to fit within it, or the shape
    // is cut.
    const float reach = body.r * 1.4f;
    // Dark rim first, then the shaded body inside it.
    canvas.FillDistance(body.cx - reach, body.cy - reach, body.cx + reach, body.cy + reach,
        [&](float x, float y) { return body.Distance(x, y) - ring; }, outline);
    for (int y = std::max(0, static_cast<int>(body.cy - reach)); y < std::min(canvas.Height(), static_cast<int>(body.cy + reach)); ++y)
        for (int x = std::max(0, static_cast<int>(body.cx - reach)); x < std::min(canvas.Width(), static_cast<int>(body.cx + reach)); ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float coverage = CoverageFromDistance(body.Distance(px, py));
            if (coverage <= 0)
                continue;
            float u, v;
            body.Local(px, py, u, v);
            // Scaled so that the outline lies at length 1. Soft edge pixels lie slightly outside,
            // hence the limit on k2.
            const float nu = u / body.rx, nv = v / body.Ry(v);
            const float k2 = std::min(1.0f, nu * nu + nv * nv);
            // Screen-space normal (rotation undone is close enough for lighting).
            const float dx = (px - body.cx) / body.r / body.rx, dy = (py - body.cy) / body.r / body.Ry(v);
            // Treats the body as a dome: facing the viewer in the middle, sideways at the edge.
            // The lower bound keeps the root valid and z above zero.
            const Vec3 n = Normalised({dx, dy, std::sqrt(std::max(0.02f, 1 - k2))});
            const float diffuse = std::max(0.0f, Dot(n, light));
            // Surfaces facing down lose up to 30 percent, and the rim term below gives their outer
            // edge some reflected light back.
            const float occlusion = 1 - 0.3f * std::pow(std::max(0.0f, n.y), 2.0f);
            // The high exponent makes a small, sharp highlight; sheen uses the same angle with a
            // low one for a wide, faint gloss.
            const float spec = std::pow(std::max(0.0f, Dot(n, half)), black ? 60.0f : 40.0f) * (black ? 1.0f : 0.85f);
            const float sheen = std::pow(std::max(0.0f, Dot(n, half)), 6.0f) * 0.12f;
            const float rim = std::pow(1 - n.z, 2.0f) * std::max(0.0f, n.y) * 0.45f;
            // A surface facing the light reaches 1.1 before the highlight is added, so the
            // channels are capped below, as Blend does not limit colours.
            const float shade = (0.36f + 0.74f * diffuse) * occlusion;
            const Color bounce = black ? Color{0.35f, 0.3f, 0.5f, 1} : Mix(base, Color{1, 1, 1, 1}, 0.35f);
            Color c{base.r * shade + bounce.r * rim + spec + sheen, base.g * shade + bounce.g * rim + spec + sheen,
                base.b * shade + bounce.b * rim + spec + sheen, 1};
            c.r = std::min(1.0f, c.r);
            c.g = std::min(1.0f, c.g);
            c.b = std::min(1.0f, c.b);
            canvas.Blend(x, y, c, coverage);
        }
}

// u and v are body units, while angle is the tilt in degrees, needed because the ellipses and arcs
// are drawn in screen space.
void PaintEye(Canvas& canvas, const Body& body, float u, float v, const DworpPose& pose, float angle)
{
    float x, y;
    body.Place(u, v, x, y);
    const float r = body.r;
    const Color ink{0.06f, 0.04f, 0.05f, 1};
    if (pose.eyesClosed) {
        // A happy closed eye: an upward curve.
        canvas.Arc(x, y + 0.08f * r, 0.15f * r, 200 + angle, 340 + angle, std::max(1.2f, 0.06f * r), ink);
        return;
    }
    // The ink ellipse is 0.03 r larger than the white one on it, which leaves an even outline.
    canvas.FillEllipse(x, y, 0.215f * r, 0.285f * r, ink, angle);
    canvas.FillEllipse(x, y, 0.185f * r, 0.255f * r, Color{1, 1, 1, 1}, angle);
    // A touch of shade at the bottom of the eyeball.
    canvas.FillEllipse(x + 0.02f * r, y + 0.09f * r, 0.15f * r, 0.12f * r, Color{0.75f, 0.78f, 0.86f, 0.45f}, angle);
    // The gaze shifts along the screen axes, not the tilted ones. Keep lookX within -1..1: at 1
    // the pupil's edge is at 0.07 + 0.115 = 0.185 r, exactly the half width of the white, and
    // nothing clips it.
    const float px = x + pose.lookX * 0.07f * r, py = y + pose.lookY * 0.1f * r + 0.03f * r;
    canvas.FillCircle(px, py, 0.115f * r, ink);
    // The minimum sizes keep the glints from vanishing in small pictures.
    canvas.FillCircle(px - 0.04f * r, py - 0.05f * r, std::max(0.8f, 0.042f * r), Color{1, 1, 1, 0.95f});
    canvas.FillCircle(px + 0.045f * r, py + 0.045f * r, std::max(0.5f, 0.018f * r), Color{1, 1, 1, 0.7f});
}

} // namespace

// The weight is (1 - d squared) squared, with d 1 on the ellipse's edge: halfway out it is still
// 0.56, and it fades smoothly to nothing at the rim.
void PaintGroundShadow(Canvas& canvas, float cx, float cy, float rx, float ry, float opacity)
{
    for (int y = std::max(0, static_cast<int>(cy - ry)); y < std::min(canvas.Height(), static_cast<int>(cy + ry) + 1); ++y)
        for (int x = std::max(0, static_cast<int>(cx - rx)); x < std::min(canvas.Width(), static_cast<int>(cx + rx) + 1); ++x) {
            const float d = std::hypot((x + 0.5f - cx) / rx, (y + 0.5f - cy) / ry);
            if (d < 1) {
                const float f = 1 - d * d;
                canvas.Blend(x, y, Color{0, 0, 0, opacity}, f * f);
            }
        }
}

void PaintDworp(Canvas& canvas, float cx, float cy, float r, int colourIndex, const DworpPose& pose)
{
    const float a = pose.tilt * kPi / 180.0f;
    // Squash widens as it flattens: 0.5 gives 1.15 times the width and 0.85 times the height.
    // Negative values stretch the figure upwards.
    const float wide = 1 + pose.squash * 0.3f, tall = 1 - pose.squash * 0.3f;
    const Body body{cx, cy, r, 1.06f * wide, 0.96f * tall, 0.84f * tall, std::cos(a), std::sin(a)};
    const bool black = colourIndex == 5;
    PaintBody(canvas, body, BodyColour(colourIndex), black);

    PaintEye(canvas, body, -0.36f, -0.2f, pose, pose.tilt);
    PaintEye(canvas, body, 0.36f, -0.2f, pose, pose.tilt);

    float mx, my;
    // The mouth's centre goes through Place, and its arc angles get the tilt added, so position
    // and curve turn together.
    body.Place(0, 0.05f, mx, my);
    const Color ink{0.08f, 0.04f, 0.05f, 1};
    // Index 5 frowns whatever pose.smile says. Its arc runs around 270 degrees, the top of a
    // circle centred lower down, so it bulges upwards; the smile runs around 90, the bottom. The
    // others have no mouth when smile is off.
    const float width = std::max(1.2f, 0.055f * r);
    if (black)
        canvas.Arc(mx, my + 0.42f * r, 0.3f * r, 245 + pose.tilt, 295 + pose.tilt, width, ink); // a grumpy frown
    else if (pose.smile)
        canvas.Arc(mx, my, 0.24f * r, 35 + pose.tilt, 145 + pose.tilt, width, ink);
    if (!black) {
        // Rosy cheeks.
        float x, y;
        body.Place(-0.6f, 0.12f, x, y);
        canvas.FillEllipse(x, y, 0.13f * r, 0.08f * r, Color{1, 0.45f, 0.55f, 0.35f}, pose.tilt);
        body.Place(0.6f, 0.12f, x, y);
        canvas.FillEllipse(x, y, 0.13f * r, 0.08f * r, Color{1, 0.45f, 0.55f, 0.35f}, pose.tilt);
    }
}
