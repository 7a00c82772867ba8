/*
 * Paints landscape pieces straight onto the caller's canvas, so a later call covers what earlier
 * ones left there and the caller sets the depth by the order of its calls. Irregular shapes take
 * their variation from a seed argument, through noise for the ridge lines and through a random
 * sequence for stars, clouds and meadows. PaintStars hands some of its stars on to PaintSparkle;
 * apart from that the pieces share nothing but the canvas.
 */
#include "Scenery.h"

#include "Noise.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

} // namespace

void PaintHills(Canvas& canvas, float baseY, float amplitude, float wavelength, uint32_t seed, const Color& top,
    const Color& bottom)
{
    for (int x = 0; x < canvas.Width(); ++x) {
        // A noise value of 0.5 leaves the ridge at baseY and 0.75 lifts it by half the amplitude,
        // since y grows downwards.
        const float ridge = baseY - amplitude * (FractalNoise(x / wavelength, 0.5f, 3, seed) - 0.5f) * 2;
        const int first = std::max(0, static_cast<int>(std::floor(ridge)));
        for (int y = first; y < canvas.Height(); ++y) {
            const float t = (y - ridge) / std::max(1.0f, canvas.Height() - ridge);
            // A ridge at 100.3 gives row 100 a cover of 0.7, which smooths the edge. In that row t
            // is negative, hence the clamp before the square root.
            const float cover = std::clamp(y + 1.0f - ridge, 0.0f, 1.0f);
            canvas.Blend(x, y, Mix(top, bottom, std::sqrt(std::max(0.0f, t))), cover);
        }
    }
}

void PaintSparkle(Canvas& canvas, float x, float y, float size, const Color& color)
{
    canvas.RadialGlow(x, y, size * 1.2f, WithAlpha(color, color.a * 0.5f));
    // The notches keep a minimum width, so sparkles smaller than about 6.7 do not thin out to
    // nothing.
    const float w = std::max(0.8f, size * 0.12f);
    canvas.FillPolygon({x - size, y, x - w, y - w, x, y - size, x + w, y - w, x + size, y, x + w, y + w, x, y + size,
                           x - w, y + w},
        color);
}

void PaintStars(Canvas& canvas, int count, float y0, float y1, uint32_t seed)
{
    BakeRandom random(seed);
    for (int i = 0; i < count; ++i) {
        const float x = random.Range(0, static_cast<float>(canvas.Width()));
        // The power crowds the stars towards y0: a draw of 0.5 lands a third of the way down. y0
        // and y1 must differ, because fade divides by the band.
        const float y = y0 + (y1 - y0) * std::pow(random.Uniform(), 1.6f);
        const float fade = 1 - (y - y0) / (y1 - y0);
        const float size = random.Range(0.8f, 2.2f);
        canvas.FillCircle(x, y, size * 0.6f, Color{1, 1, 0.92f, 0.9f * fade});
        if (random.Uniform() < 0.12f)
            PaintSparkle(canvas, x, y, size * 4, Color{1, 1, 0.9f, 0.85f * fade});
    }
}

void PaintCloud(Canvas& canvas, float x, float y, float width, uint32_t seed, const Color& light, const Color& shade)
{
    BakeRandom random(seed);
    // The blobs merge here as opaque white first, so a translucent cloud colour shows no overlaps.
    Canvas puff(canvas.Width(), canvas.Height());
    const int blobs = 9;
    for (int i = 0; i < blobs; ++i) {
        const float t = (i + 0.5f) / blobs;
        const float bx = x - width / 2 + width * t;
        const float r = width * (0.12f + 0.12f * std::sin(t * kPi)) * random.Range(0.8f, 1.15f);
        puff.FillCircle(bx, y - r * 0.35f, r, Color{1, 1, 1, 1});
    }
    puff.FillRoundedRect(x - width / 2, y - width * 0.06f, x + width / 2, y + width * 0.05f, width * 0.05f,
        Color{1, 1, 1, 1});
    Mask shape = Blur(puff.Alpha(), 3);
    const float top = y - width * 0.3f, bottom = y + width * 0.05f;
    canvas.FillMask(shape, 0, 0, [&](int, int py) {
        const float t = std::clamp((py - top) / (bottom - top), 0.0f, 1.0f);
        return Mix(light, shade, t * t);
    });
}

void PaintMeadow(Canvas& canvas, float y0, float y1, int tufts, uint32_t seed)
{
    BakeRandom random(seed);
    const Color flowers[] = {Hex(0xFFE14A), Hex(0xFFFFFF), Hex(0xFF7AB0), Hex(0xB48CFF)};
    for (int i = 0; i < tufts; ++i) {
        const float x = random.Range(0, static_cast<float>(canvas.Width()));
        const float y = random.Range(y0, y1);
        // Runs from 0.5 at y0 to 1.5 at y1, so lower tufts look nearer.
        const float scale = 0.5f + (y - y0) / (y1 - y0);
        const Color blade = Mix(Hex(0x2E7A24), Hex(0x8CD45A), random.Uniform());
        for (int b = 0; b < 5; ++b) {
            const float lean = random.Range(-0.6f, 0.6f);
            const float h = random.Range(8, 16) * scale;
            canvas.Line(x + b * 2 * scale, y, x + b * 2 * scale + lean * h, y - h, 1.6f * scale, blade);
        }
        if (random.Uniform() < 0.3f) {
            const Color petal = flowers[random.Below(4)];
            const float fx = x + random.Range(-4, 8), fy = y - random.Range(10, 18) * scale;
            for (int p = 0; p < 5; ++p) {
                const float a = p * 2 * kPi / 5;
                canvas.FillCircle(fx + std::cos(a) * 2.6f * scale, fy + std::sin(a) * 2.6f * scale, 2.0f * scale, petal);
            }
            canvas.FillCircle(fx, fy, 1.6f * scale, Hex(0xF0A020));
        }
    }
}

void PaintVignette(Canvas& canvas, float strength)
{
    const float cx = canvas.Width() / 2.0f, cy = canvas.Height() / 2.0f;
    const float reach = std::hypot(cx, cy);
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) {
            const float d = std::hypot(x - cx, y - cy) / reach;
            // On a 1024 x 768 canvas reach is 640, so the darkening starts 352 pixels from the
            // centre and is full in the corners.
            const float k = std::clamp((d - 0.55f) / 0.45f, 0.0f, 1.0f);
            canvas.Blend(x, y, Color{0, 0, 0.05f, strength}, k * k);
        }
}
