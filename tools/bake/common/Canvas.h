#pragma once

// An RGBA picture in floating point with the drawing helpers the generators
// share. Colours are straight (not premultiplied) 0..1 values; (0, 0) is the
// top-left pixel and y grows downwards, like every picture viewer shows it.
// Shapes are antialiased: their coverage of a pixel is its blend weight.

#include <functional>
#include <vector>

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB with an optional alpha.
Color Hex(unsigned rgb, float alpha = 1.0f);
Color Mix(const Color& from, const Color& to, float t); // t 0 gives from, 1 gives to
Color Scaled(const Color& c, float factor);             // rgb * factor, alpha kept
Color WithAlpha(const Color& c, float alpha);

// A gradient through colour stops at positions 0..1 (ascending).
struct GradientStop {
    float at;
    Color color;
};
Color Sample(const std::vector<GradientStop>& stops, float t);

// One float per pixel: coverage, a height map or an alpha channel.
struct Mask {
    int width = 0, height = 0;
    std::vector<float> value;

    Mask() = default;
    Mask(int w, int h) : width(w), height(h), value(static_cast<size_t>(w) * h, 0.0f) {}
    float At(int x, int y) const; // 0 outside
    float& Ref(int x, int y) { return value[static_cast<size_t>(y) * width + x]; }
};

// Grows a mask by radius pixels with a round, antialiased edge.
Mask Dilate(const Mask& mask, float radius);
// Blurs with three box passes (close to a Gaussian of about radius / 1.5).
Mask Blur(const Mask& mask, int radius);
Mask Shifted(const Mask& mask, int dx, int dy);

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height, Color fill = {0, 0, 0, 0});

    int Width() const { return width_; }
    int Height() const { return height_; }
    const Color& At(int x, int y) const { return pixels_[Index(x, y)]; }
    Color& Ref(int x, int y) { return pixels_[Index(x, y)]; }

    // Paints color over one pixel with the weight coverage (0..1); outside does nothing.
    void Blend(int x, int y, const Color& color, float coverage = 1.0f);
    // Adds light: rgb += color.rgb * coverage * color.a, alpha kept.
    void AddLight(int x, int y, const Color& color, float coverage);

    void Fill(const Color& color);
    void FillRect(float x0, float y0, float x1, float y1, const Color& color);
    // Every pixel of the rows y0..y1 gets the gradient from top (t 0) to bottom (t 1).
    void VerticalGradient(const std::vector<GradientStop>& stops, int y0 = 0, int y1 = -1);
    void RadialGlow(float cx, float cy, float radius, const Color& color); // soft light falling off to the edge

    void FillCircle(float cx, float cy, float radius, const Color& color);
    void FillEllipse(float cx, float cy, float rx, float ry, const Color& color, float angleDegrees = 0);
    void StrokeCircle(float cx, float cy, float radius, float width, const Color& color);
    void FillRoundedRect(float x0, float y0, float x1, float y1, float radius, const Color& color);
    // Thick line with round ends.
    void Line(float x0, float y0, float x1, float y1, float width, const Color& color);
    // Circular arc with round ends; angles in degrees, 0 along +x, 90 downwards (+y).
    void Arc(float cx, float cy, float radius, float fromDegrees, float toDegrees, float width, const Color& color);
    // Any simple or self-crossing polygon (even-odd), 4x4 samples per pixel.
    void FillPolygon(const std::vector<float>& xy, const Color& color);
    // A shape given by a signed distance (negative inside, in pixels) over a box.
    void FillDistance(float x0, float y0, float x1, float y1, const std::function<float(float, float)>& distance,
        const Color& color);
    // Paints color through a coverage mask placed at (x, y).
    void FillMask(const Mask& mask, int x, int y, const Color& color);
    // Paints a per-pixel colour through a mask; colorAt gets canvas coordinates.
    void FillMask(const Mask& mask, int x, int y, const std::function<Color(int, int)>& colorAt);

    // Draws another canvas over this one with its top-left corner at (x, y).
    void Draw(const Canvas& picture, int x, int y, float opacity = 1.0f);
    // The alpha channel as a mask.
    Mask Alpha() const;

    // Area-averaged resize (for shrinking a supersampled drawing).
    Canvas Resized(int width, int height) const;
    Canvas Cropped(int x, int y, int width, int height) const;

    // 8-bit rows, top row first, rounded: 4 bytes RGBA or 3 bytes RGB per pixel.
    std::vector<unsigned char> Rgba8() const;
    std::vector<unsigned char> Rgb8() const;

private:
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }

    int width_ = 0, height_ = 0;
    std::vector<Color> pixels_;
};

// Coverage of a pixel from a signed distance in pixels.
inline float CoverageFromDistance(float distance)
{
    const float c = 0.5f - distance;
    return c < 0 ? 0 : (c > 1 ? 1 : c);
}
