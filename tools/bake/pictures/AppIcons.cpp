// The programs' icons for the desktop's menus: a falling pair in a round
// well for the game, a dworp before a cogwheel for the settings dialog.
// Each size is painted at four times its size and shrunk, so the small ones
// stay clean.
#include "Pictures.h"

#include "Dworp2D.h"
#include "ImageFiles.h"

#include <cmath>
#include <string>

namespace {

constexpr int Oversample = 4;

// The rounded square behind both icons, dark blue with a light rim.
void PaintTile(Canvas& c, float s)
{
    const float m = s * 0.04f, r = s * 0.2f;
    c.FillRoundedRect(m, m + s * 0.015f, s - m, s - m + s * 0.015f, r, Color{0, 0, 0, 0.35f});
    c.FillRoundedRect(m, m, s - m, s - m, r, Hex(0x9FC8FF));
    Canvas inner(c.Width(), c.Height());
    inner.VerticalGradient({{0, Hex(0x2C5FB8)}, {0.55f, Hex(0x173A7A)}, {1, Hex(0x0B1D44)}});
    Canvas shape(c.Width(), c.Height());
    const float e = m + s * 0.025f;
    shape.FillRoundedRect(e, e, s - e, s - e, r - s * 0.025f, Color{1, 1, 1, 1});
    c.FillMask(shape.Alpha(), 0, 0, [&inner](int x, int y) { return inner.At(x, y); });
    c.FillEllipse(s * 0.5f, s * 0.22f, s * 0.34f, s * 0.1f, Color{1, 1, 1, 0.12f});
}

Canvas GameIcon(float s)
{
    Canvas c(static_cast<int>(s), static_cast<int>(s));
    PaintTile(c, s);
    // The well's floor with one resting dworp, and the pair coming down.
    c.FillRoundedRect(s * 0.18f, s * 0.8f, s * 0.82f, s * 0.86f, s * 0.03f, Hex(0x6E8FC8, 0.8f));
    PaintDworp(c, s * 0.68f, s * 0.66f, s * 0.15f, 4, DworpPose{-0.4f, 0, false, true, 0.1f});
    PaintDworp(c, s * 0.38f, s * 0.62f, s * 0.19f, 0, DworpPose{0.3f, 0.2f});
    PaintDworp(c, s * 0.38f, s * 0.28f, s * 0.17f, 1, DworpPose{0.2f, 0.5f});
    return c;
}

// A cogwheel as a signed distance: a ring of teeth around a hub.
void PaintCog(Canvas& c, float cx, float cy, float r, const Color& color)
{
    const int teeth = 8;
    c.FillDistance(cx - r * 1.3f, cy - r * 1.3f, cx + r * 1.3f, cy + r * 1.3f,
        [=](float x, float y) {
            const float dx = x - cx, dy = y - cy;
            const float d = std::hypot(dx, dy);
            const float a = std::atan2(dy, dx);
            const float wave = std::cos(a * teeth);
            const float outer = r * (wave > 0.3f ? 1.0f : 0.8f);
            return std::max(d - outer, r * 0.38f - d);
        },
        color);
}

Canvas SetupIcon(float s)
{
    Canvas c(static_cast<int>(s), static_cast<int>(s));
    PaintTile(c, s);
    PaintCog(c, s * 0.64f, s * 0.38f, s * 0.25f, Hex(0x10224A));
    PaintCog(c, s * 0.62f, s * 0.36f, s * 0.25f, Hex(0xD7DEEA));
    PaintDworp(c, s * 0.37f, s * 0.63f, s * 0.22f, 2, DworpPose{0.5f, -0.3f});
    return c;
}

} // namespace

void BakeAppIcons(const std::string& iconDir)
{
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string apps = iconDir + "/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/";
        const float big = static_cast<float>(size * Oversample);
        WriteBytes(apps + "org.dworpatron.Dworpatron.png", EncodePng(GameIcon(big).Resized(size, size)));
        WriteBytes(apps + "org.dworpatron.DworpSetup.png", EncodePng(SetupIcon(big).Resized(size, size)));
    }
}
