// The two glyph sheets with their metrics. A sheet holds the 256 characters
// of Windows-1252 in a 16 x 16 grid (code c in column c mod 16, row c div 16
// from the top), white with the ink in the alpha channel. The game draws
// glyph c as a quad metrics[c] / scale units wide out of a 16-unit cell,
// centred in the cell, starting at the pen, and advances the pen by that
// width plus one unit; so a glyph's metrics byte is its advance less that one
// unit, in cell units, times the scale, and its ink sits in the middle span
// of its cell that the quad shows.
#include "Bake.h"
#include "Output.h"
#include "Text.h"

#include "TextCodec.h"

#include <algorithm>
#include <cmath>

namespace {

struct SheetSpec {
    const char* name;  // file name without extension
    const Font& (*face)();
    int size;          // pixels per side
    float scale;       // the divisor the game reads the metrics with
};

char32_t CodePoint(int code)
{
    const std::u32string decoded = DecodeUtf8(TextCodec::Cp1252ToUtf8(std::string(1, static_cast<char>(code))));
    const char32_t cp = decoded.empty() ? 0 : decoded[0];
    // Control codes and the bytes Windows-1252 leaves undefined draw nothing.
    if (cp < 32 || cp == 127 || (cp >= 0x80 && cp < 0xA0) || cp == 0xFFFD)
        return 0;
    return cp == 0xA0 ? U' ' : cp;
}

struct Sheet {
    Canvas picture;
    Bytes metrics;
};

Sheet BuildSheet(const SheetSpec& spec)
{
    const Font& font = spec.face();
    const float cell = spec.size / 16.0f, unit = cell / 16.0f;
    const float em = cell * 0.97f / ((font.Ascender(1) + font.Descender(1)));
    const float top = (cell - (font.Ascender(em) + font.Descender(em))) / 2;
    Sheet sheet{Canvas(spec.size, spec.size, Color{1, 1, 1, 0}), Bytes(256, 0)};
    for (int code = 0; code < 256; ++code) {
        const char32_t cp = CodePoint(code);
        if (cp == 0 || !font.HasGlyph(cp))
            continue;
        const Font::Glyph g = font.Render(cp, em);
        // The game's quad shows the glyph's advance less one unit; the unit is
        // trimmed from both sides, but never from the ink, so a glyph whose ink
        // is wider than that gets a wider quad.
        const float inkWidth = static_cast<float>(std::min(g.coverage.width, static_cast<int>(cell)));
        const float wanted = std::min(cell, std::max(g.advance - unit, inkWidth));
        long metric = std::lround(wanted / unit * spec.scale);
        if (metric / spec.scale * unit < inkWidth)
            metric = static_cast<long>(std::ceil(inkWidth / unit * spec.scale));
        sheet.metrics[code] = static_cast<unsigned char>(std::clamp(metric, 0L, 255L));
        const float quad = sheet.metrics[code] / spec.scale * unit;
        const float inkStart = std::clamp(g.left - (g.advance - quad) / 2, 0.0f, std::max(0.0f, quad - inkWidth));

        const float cellX = (code % 16) * cell, cellY = (code / 16) * cell;
        const float quadLeft = cellX + cell / 2 - quad / 2;
        const int penX = static_cast<int>(std::lround(quadLeft + inkStart)) - g.left;
        const int baseline = static_cast<int>(std::lround(cellY + top + font.Ascender(em)));
        for (int y = 0; y < g.coverage.height; ++y)
            for (int x = 0; x < g.coverage.width; ++x) {
                const int px = penX + g.left + x, py = baseline - g.top + y;
                // Ink stays inside its own cell so that neighbours never bleed in.
                if (px < cellX || px >= cellX + cell || py < cellY || py >= cellY + cell)
                    continue;
                Color& c = sheet.picture.Ref(px, py);
                c.a = std::max(c.a, g.coverage.At(x, y));
            }
    }
    return sheet;
}

// Bilinear look-up of the sheet at texture coordinates (t = 1 at the top).
float SheetAlpha(const Canvas& sheet, float s, float t)
{
    const float x = s * sheet.Width() - 0.5f, y = (1 - t) * sheet.Height() - 0.5f;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    auto at = [&](int px, int py) {
        px = std::clamp(px, 0, sheet.Width() - 1);
        py = std::clamp(py, 0, sheet.Height() - 1);
        return sheet.At(px, py).a;
    };
    return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
        (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

// Draws a line the way the game's font does (quads, texture spans, pen
// advance), so the preview shows what the metrics really give.
void DrawLikeGame(Canvas& canvas, const Sheet& sheet, float scale, const std::string& cp1252, float x, float y,
    float size)
{
    float pen = x;
    for (const char ch : cp1252) {
        const int c = static_cast<unsigned char>(ch);
        const float w = sheet.metrics[c] / scale;
        const float cx = (c % 16) / 16.0f, cy = (c / 16) / 16.0f, off = (16 - w) / 2 / 256;
        const float s0 = cx + off, s1 = cx + off + w / 256 + 0.001953125f;
        for (int py = static_cast<int>(y); py < static_cast<int>(y + 16 * size); ++py)
            for (int px = static_cast<int>(pen); px < static_cast<int>(pen + w * size); ++px) {
                const float u = (px + 0.5f - pen) / (w * size), v = (py + 0.5f - y) / (16 * size);
                const float a = SheetAlpha(sheet.picture, s0 + (s1 - s0) * u, 1 - cy - 0.0625f * v);
                if (a > 0.1f) // the game's alpha test
                    canvas.Blend(px, py, Color{1, 1, 1, 1}, a);
            }
        pen += (w + 1) * size;
    }
}

void BakeSheet(const BakeContext& ctx, const SheetSpec& spec)
{
    const Sheet sheet = BuildSheet(spec);
    const std::string name = spec.name;
    WriteData(ctx, name + ".tga", EncodeTga(sheet.picture, 32, true));
    WriteData(ctx, name + ".fnt", sheet.metrics);
    if (ctx.previewDir.empty())
        return;
    Canvas view(spec.size, spec.size, Hex(0x202838));
    view.Draw(sheet.picture, 0, 0);
    SavePreview(ctx, name, view);
    Canvas sample(900, 260, Hex(0x283048));
    const char* lines[] = {"Score : 12345  Level : 3", "Herr von Dworpel 16:40 1:30'500",
        ("\xC4pfel \xD6l \xDC" "ber \xE4\xF6\xFC\xDF \x80 Combo x 4!"), "The quick brown fox jumps (over) the lazy dog?"};
    for (int i = 0; i < 4; ++i)
        DrawLikeGame(sample, sheet, spec.scale, lines[i], 10, 10 + i * 60.0f, 3.0f);
    SavePreview(ctx, name + "_sample", sample);
}

} // namespace

void BakeFonts(const BakeContext& ctx)
{
    BakeSheet(ctx, {"font", &SansBold, 1024, 1.95f});
    BakeSheet(ctx, {"font2", &Sans, 512, 2.3f});
}
