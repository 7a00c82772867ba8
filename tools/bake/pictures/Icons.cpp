// Small pictures without text: the menu arrow, the stopwatch and dworp icons
// of the story panel and high score list, and the six star sprites.
#include "Pictures.h"

#include "Dworp2D.h"
#include "Looks.h"
#include "Output.h"
#include "Text.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr float kPi = 3.14159265358979f;

// Marks the chosen menu row from the right: a golden arrow pointing at it.
Canvas MenuArrows()
{
    Canvas shape(128, 64);
    const std::vector<float> arrow = {14, 32, 50, 8, 50, 22, 112, 22, 112, 42, 50, 42, 50, 56};
    shape.FillPolygon(arrow, Color{1, 1, 1, 1});
    // Round the shaft's end.
    shape.FillCircle(112, 32, 10, Color{1, 1, 1, 1});
    TextStyle style;
    style.fill = {{0, Hex(0xFFF7B8)}, {0.5f, Hex(0xFFC62A)}, {1, Hex(0xF07212)}};
    style.outline = Hex(0x3A1A06);
    style.outlineWidth = 3;
    style.shadowDx = 2;
    style.shadowDy = 3;
    style.shadowBlur = 4;
    style.gloss = 0.35f;
    Canvas out(128, 64);
    DrawStyledMask(out, shape.Alpha(), 0, 0, style, 8, 56);
    return out;
}

Canvas Stopwatch()
{
    Canvas c(64, 64);
    const float cx = 32, cy = 36, r = 23;
    // Crown and side button.
    c.FillRoundedRect(27, 3, 37, 11, 2, Hex(0x2A2E36));
    c.FillRoundedRect(28.5f, 4.5f, 35.5f, 9.5f, 1.5f, Hex(0xC9D0DA));
    c.Line(cx + 17, cy - 19, cx + 21, cy - 23, 6, Hex(0x2A2E36));
    c.Line(cx + 17, cy - 19, cx + 21, cy - 23, 3, Hex(0xB8C0CC));
    c.FillCircle(cx, cy, r + 3, Hex(0x1E2229));
    // Metal rim, light from the upper left.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            const float d = std::hypot(dx, dy);
            const float cover = CoverageFromDistance(d - (r + 1.5f));
            if (cover <= 0)
                continue;
            const float light = 0.55f + 0.45f * (-(dx + dy) / (1.414f * std::max(d, 1.0f)));
            c.Blend(x, y, Mix(Hex(0x6A7280), Hex(0xF2F5FA), light), cover);
        }
    // Face: warm white, a little darker at the edge.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            const float cover = CoverageFromDistance(d - (r - 3));
            if (cover > 0)
                c.Blend(x, y, Mix(Hex(0xFFFDF4), Hex(0xE2DCCB), std::pow(d / r, 3.0f)), cover);
        }
    for (int tick = 0; tick < 12; ++tick) {
        const float a = tick * kPi / 6;
        const float inner = tick % 3 == 0 ? r - 9 : r - 7;
        c.Line(cx + std::sin(a) * inner, cy - std::cos(a) * inner, cx + std::sin(a) * (r - 5), cy - std::cos(a) * (r - 5),
            tick % 3 == 0 ? 2.2f : 1.4f, Hex(0x30343C));
    }
    c.Line(cx, cy, cx + 9, cy - 9, 3, Hex(0x22262E));            // minute hand
    c.Line(cx, cy + 4, cx - 5, cy - 15, 1.6f, Hex(0xE0262A));    // second hand
    c.FillCircle(cx, cy, 2.6f, Hex(0xE0262A));
    // Glass shine.
    c.FillEllipse(cx - 8, cy - 10, 9, 5, Color{1, 1, 1, 0.35f}, -35);
    return c;
}

Canvas DworpIcon()
{
    Canvas c(64, 64);
    PaintDworp(c, 32, 34, 26, 1, DworpPose{0.2f, -0.1f});
    return c;
}

// A five-pointed star with a soft glow, made for additive drawing: its colour
// is its light, black where it gives none; alpha follows the brightness.
Canvas Star(int variant)
{
    const bool black = variant == 5;
    const DworpColour& dc = kDworpColours[std::min(variant, 4)];
    const Color tint = black ? Color{0.75f, 0.7f, 1.0f, 1} : Mix(Color{dc.r / 255.0f, dc.g / 255.0f, dc.b / 255.0f, 1},
        Color{1, 1, 1, 1}, variant == 3 ? 0.3f : 0.15f);
    Canvas c(64, 64, Color{0, 0, 0, 1});
    c.RadialGlow(32, 32, 31, WithAlpha(Scaled(tint, black ? 0.35f : 0.55f), 1));
    std::vector<float> points;
    for (int i = 0; i < 10; ++i) {
        const float a = i * kPi / 5 - kPi / 2;
        const float radius = i % 2 == 0 ? 27.0f : 11.5f;
        points.push_back(32 + std::cos(a) * radius);
        points.push_back(33 + std::sin(a) * radius);
    }
    if (black) {
        // A sooty star with a silvery edge: only the edge lights up.
        c.FillPolygon(points, Hex(0xB8B0D8));
        std::vector<float> inner;
        for (size_t i = 0; i < points.size(); i += 2) {
            inner.push_back(32 + (points[i] - 32) * 0.78f);
            inner.push_back(33 + (points[i + 1] - 33) * 0.78f);
        }
        c.FillPolygon(inner, Hex(0x141018));
        c.RadialGlow(32, 33, 8, Color{0.5f, 0.45f, 0.7f, 0.6f});
    } else {
        c.FillPolygon(points, tint);
        std::vector<float> inner;
        for (size_t i = 0; i < points.size(); i += 2) {
            inner.push_back(32 + (points[i] - 32) * 0.55f);
            inner.push_back(33 + (points[i + 1] - 33) * 0.55f);
        }
        c.FillPolygon(inner, Mix(tint, Color{1, 1, 1, 1}, 0.55f));
        c.RadialGlow(32, 33, 12, Color{1, 1, 1, 0.9f});
    }
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            Color& p = c.Ref(x, y);
            p.a = std::min(1.0f, std::max({p.r, p.g, p.b}) * 1.4f);
        }
    return c;
}

} // namespace

Canvas IconPicture(const std::string& name)
{
    if (name == "menuarrows")
        return MenuArrows();
    if (name == "stopwatch")
        return Stopwatch();
    if (name == "dworp")
        return DworpIcon();
    if (name.size() == 5 && name.compare(0, 4, "star") == 0 && name[4] >= '0' && name[4] <= '5')
        return Star(name[4] - '0');
    return {};
}

void BakeIcons(const BakeContext& ctx)
{
    for (const char* name : {"menuarrows", "stopwatch", "dworp", "star0", "star1", "star2", "star3", "star4", "star5"})
        WriteTga(ctx, std::string("textures/") + name + ".tga", IconPicture(name));
}
