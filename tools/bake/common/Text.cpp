/*
 * Renders text with FreeType and paints it in styled layers. A line is decoded to code points,
 * given pen positions, and gathered glyph by glyph into one coverage mask, which is then painted
 * as shadow, outline, fill and gloss. Measuring and drawing share the same pen positions, so
 * widths agree with what is painted. The faces are shared and carry their current size as state,
 * so each size-dependent call sets the size again.
 */
#include "Text.h"

#include "Error.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace {

const char* const kFontDir = "/usr/share/fonts/truetype/dejavu/";

FT_Library Library()
{
    struct Holder {
        FT_Library library = nullptr;
        Holder()
        {
            if (FT_Init_FreeType(&library))
                throw InOutError("FreeType cannot start");
        }
        ~Holder() { FT_Done_FreeType(library); }
    };
    // Created on first use. A Font calls this in its constructor, so the holder is complete before
    // any static Font is, and is destroyed after it; faces must be released before the library.
    static Holder holder;
    return holder.library;
}

} // namespace

struct Font::Impl {
    FT_Face face = nullptr;
    void SetSize(float pixelSize) const
    {
        // FreeType takes sizes in 1/64 points, and at 72 dpi a point is a pixel: 40 pixels are
        // passed as 2560.
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(pixelSize * 64)), 72, 72);
    }
};

Font::Font(const std::string& fileName) : impl_(std::make_unique<Impl>())
{
    const std::string path = kFontDir + fileName;
    if (FT_New_Face(Library(), path.c_str(), 0, &impl_->face))
        throw InOutError("Cannot open the font " + path + " (package fonts-dejavu-core)");
}

Font::~Font()
{
    FT_Done_Face(impl_->face);
}

Font::Glyph Font::Render(char32_t code, float pixelSize) const
{
    impl_->SetSize(pixelSize);
    Glyph glyph;
    // A character the face lacks gives index 0, the face's "missing" glyph, so it still takes up
    // room. Only a failed load returns an empty glyph with no advance.
    const FT_UInt index = FT_Get_Char_Index(impl_->face, code);
    // Unhinted outlines keep the shapes true at every size.
    if (FT_Load_Glyph(impl_->face, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING))
        return glyph;
    const FT_GlyphSlot slot = impl_->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // The glyph slot belongs to the face and is overwritten by the next load, so the coverage is
    // copied out. Rows lie pitch bytes apart, which need not equal the width.
    glyph.coverage = Mask(static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows));
    for (unsigned y = 0; y < bitmap.rows; ++y)
        for (unsigned x = 0; x < bitmap.width; ++x)
            glyph.coverage.Ref(static_cast<int>(x), static_cast<int>(y)) =
                bitmap.buffer[y * bitmap.pitch + x] / 255.0f;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.advance = slot->advance.x / 64.0f;
    return glyph;
}

float Font::Kerning(char32_t left, char32_t right, float pixelSize) const
{
    if (!FT_HAS_KERNING(impl_->face))
        return 0;
    impl_->SetSize(pixelSize);
    FT_Vector delta{};
    FT_Get_Kerning(impl_->face, FT_Get_Char_Index(impl_->face, left), FT_Get_Char_Index(impl_->face, right),
        FT_KERNING_UNFITTED, &delta);
    return delta.x / 64.0f;
}

float Font::Ascender(float pixelSize) const
{
    // Scaled from font units, so this does not depend on the size last set on the face.
    return impl_->face->ascender * pixelSize / impl_->face->units_per_EM;
}

float Font::Descender(float pixelSize) const
{
    // FreeType counts depths below the baseline as negative; the sign is turned here.
    return -impl_->face->descender * pixelSize / impl_->face->units_per_EM;
}

bool Font::HasGlyph(char32_t code) const
{
    return FT_Get_Char_Index(impl_->face, code) != 0;
}

const Font& SansBold()
{
    static const Font font("DejaVuSans-Bold.ttf");
    return font;
}

const Font& Sans()
{
    static const Font font("DejaVuSans.ttf");
    return font;
}

const Font& CondensedBold()
{
    static const Font font("DejaVuSansCondensed-Bold.ttf");
    return font;
}

std::u32string DecodeUtf8(const std::string& text)
{
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow, and each adds six bits: C3 A9 gives 3, then 3
        // * 64 + 41 = 233, which is é. A sequence cut off by the end of the text yields the bits
        // gathered so far.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t code = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
        ++i;
        for (; extra > 0 && i < text.size(); --extra, ++i)
            code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        out.push_back(code);
    }
    return out;
}

namespace {

const Font& FontOf(const TextStyle& style)
{
    return style.font ? *style.font : SansBold();
}

// Pen positions of each character of a line, starting at 0.
std::vector<float> PenPositions(const std::u32string& codes, const TextStyle& style, float* totalWidth)
{
    const Font& font = FontOf(style);
    std::vector<float> pens;
    float pen = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
        // Kerning and tracking apply only between characters, so three letters with a tracking of
        // 2 grow by 4 pixels, not 6.
        if (i > 0)
            pen += font.Kerning(codes[i - 1], codes[i], style.size) + style.tracking;
        pens.push_back(pen);
        pen += font.Render(codes[i], style.size).advance;
    }
    if (totalWidth)
        *totalWidth = pen;
    return pens;
}

} // namespace

float TextWidth(const std::string& text, const TextStyle& style)
{
    float width = 0;
    PenPositions(DecodeUtf8(text), style, &width);
    return width;
}

TextStyle FitWidth(const std::string& text, TextStyle style, float maxWidth)
{
    // The room left for the letters' advance once outline and shadow have their share, taken at
    // their original sizes.
    const float room = maxWidth - 2 * style.outlineWidth - std::abs(style.shadowDx) - style.shadowBlur;
    const float width = TextWidth(text, style);
    if (width > room && width > 0) {
        const float factor = room / width;
        style.size *= factor;
        // The outline shrinks more slowly than the letters so that it stays visible: at a factor
        // of 0.25 a size of 40 becomes 10, but an outline of 4 becomes 2. It still fits, because
        // room was reckoned with the wider one.
        style.outlineWidth *= std::sqrt(factor);
        style.tracking *= factor;
    }
    return style;
}

float CapHeight(const TextStyle& style)
{
    return static_cast<float>(FontOf(style).Render(U'H', style.size).top);
}

Mask TextMask(const std::string& text, const TextStyle& style, int width, int height, float x, float baseline)
{
    Mask mask(width, height);
    const std::u32string codes = DecodeUtf8(text);
    const std::vector<float> pens = PenPositions(codes, style, nullptr);
    for (size_t i = 0; i < codes.size(); ++i) {
        const Font::Glyph g = FontOf(style).Render(codes[i], style.size);
        // Each glyph is rounded to whole pixels from its own fractional pen position, so rounding
        // errors do not add up along the line.
        const int ox = static_cast<int>(std::lround(x + pens[i])) + g.left;
        const int oy = static_cast<int>(std::lround(baseline)) - g.top;
        for (int gy = 0; gy < g.coverage.height; ++gy)
            for (int gx = 0; gx < g.coverage.width; ++gx) {
                const int mx = ox + gx, my = oy + gy;
                if (mx < 0 || my < 0 || mx >= width || my >= height)
                    continue;
                float& v = mask.Ref(mx, my);
                // Neighbouring glyphs may overlap, so their coverage is added and capped at 1. Ink
                // outside the mask is dropped.
                v = std::min(1.0f, v + g.coverage.At(gx, gy));
            }
    }
    return mask;
}

void DrawText(Canvas& canvas, const std::string& text, float x, float y, const TextStyle& style, Align align)
{
    const float width = TextWidth(text, style);
    const float left = align == Align::Left ? x : align == Align::Center ? x - width / 2 : x - width;
    const Font& font = FontOf(style);
    // Work in a box around the line big enough for outline, shadow and blur.
    const int margin = static_cast<int>(std::ceil(style.outlineWidth)) + std::abs(style.shadowDx) +
        std::abs(style.shadowDy) + 2 * style.shadowBlur + 4;
    const float ascent = font.Ascender(style.size), descent = font.Descender(style.size);
    const int boxX = static_cast<int>(std::floor(left)) - margin;
    const int boxY = static_cast<int>(std::floor(y - ascent)) - margin;
    const int boxW = static_cast<int>(std::ceil(width)) + 2 * margin + static_cast<int>(style.size / 2);
    const int boxH = static_cast<int>(std::ceil(ascent + descent)) + 2 * margin;
    // Positions are turned into box coordinates: with left at 10.4 and a margin of 4, boxX is 6
    // and the ink starts at 4.4.
    const Mask ink = TextMask(text, style, boxW, boxH, left - boxX, y - boxY);
    DrawStyledMask(canvas, ink, boxX, boxY, style, y - CapHeight(style), y);
}

void DrawStyledMask(Canvas& canvas, const Mask& ink, int boxX, int boxY, const TextStyle& style, float fillTop,
    float fillBottom)
{
    // The shadow is cast by this widened shape, so it includes the outline. The layers go from
    // back to front, and the fill later covers the inner part of the rim.
    const Mask rim = style.outlineWidth > 0 ? Dilate(ink, style.outlineWidth) : ink;
    if (style.shadowDx || style.shadowDy || style.shadowBlur)
        canvas.FillMask(Blur(Shifted(rim, style.shadowDx, style.shadowDy), style.shadowBlur), boxX, boxY,
            style.shadow);
    if (style.outlineWidth > 0)
        canvas.FillMask(rim, boxX, boxY, style.outline);

    // At least 1, so that the divisions below hold when both rows coincide.
    const float span = std::max(1.0f, fillBottom - fillTop);
    canvas.FillMask(ink, boxX, boxY, [&](int, int py) {
        // Taken at the middle of the pixel row. Accents above fillTop give t below 0, descenders
        // give t above 1.
        const float t = (py + 0.5f - fillTop) / span;
        return style.fill.empty() ? Color{1, 1, 1, 1} : Sample(style.fill, t);
    });
    if (style.gloss > 0) {
        // A soft white sheen over the upper half, strongest at the top.
        canvas.FillMask(ink, boxX, boxY, [&](int, int py) {
            const float t = (py + 0.5f - fillTop) / span;
            // Squaring makes the sheen fade quickly: at t = 0.25, f is 0.5 and a quarter of the
            // gloss remains; from t = 0.5 down there is none.
            const float f = t < 0 ? 1.0f : (t < 0.5f ? 1.0f - t * 2.0f : 0.0f);
            return Color{1, 1, 1, style.gloss * f * f};
        });
    }
}
