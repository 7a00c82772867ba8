#pragma once

// Text through FreeType with the DejaVu fonts of the system
// (/usr/share/fonts/truetype/dejavu): single glyphs for font sheets and
// styled lines (colour gradient, outline, soft shadow, gloss) for the
// pictures with text. Texts are UTF-8.

#include "Canvas.h"

#include <memory>
#include <string>
#include <vector>

// One face of one DejaVu file, e.g. Font("DejaVuSans-Bold.ttf"). Throws
// InOutError when the file is missing (package fonts-dejavu-core).
class Font {
public:
    explicit Font(const std::string& fileName);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    struct Glyph {
        Mask coverage; // antialiased ink
        int left = 0;  // ink's left edge relative to the pen
        int top = 0;   // ink's top row above the baseline (positive up)
        float advance = 0;
    };
    // The glyph of a Unicode code point at pixelSize pixels per em.
    Glyph Render(char32_t code, float pixelSize) const;
    float Kerning(char32_t left, char32_t right, float pixelSize) const;
    float Ascender(float pixelSize) const;  // above the baseline, positive
    float Descender(float pixelSize) const; // below the baseline, positive
    bool HasGlyph(char32_t code) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The shared faces, loaded once.
const Font& SansBold();      // DejaVuSans-Bold
const Font& Sans();          // DejaVuSans
const Font& CondensedBold(); // DejaVuSansCondensed-Bold

std::u32string DecodeUtf8(const std::string& text);

struct TextStyle {
    const Font* font = nullptr;            // nullptr: SansBold()
    float size = 40;                       // pixels per em
    std::vector<GradientStop> fill;        // over the cap height: 0 top, 1 baseline; empty: white
    Color outline = {0.1f, 0.06f, 0.02f, 1};
    float outlineWidth = 0;                // pixels; 0 for none
    Color shadow = {0, 0, 0, 0.65f};
    int shadowDx = 0, shadowDy = 0;        // offset; shadow drawn when it or shadowBlur is set
    int shadowBlur = 0;
    float gloss = 0;                       // strength of a white sheen on the upper half
    float tracking = 0;                    // extra pixels between letters
};

enum class Align { Left, Center, Right };

// Width in pixels of the line's advance (without outline or shadow).
float TextWidth(const std::string& text, const TextStyle& style);
// The style made smaller, if needed, so that the text (with its outline) fits maxWidth.
TextStyle FitWidth(const std::string& text, TextStyle style, float maxWidth);
// Cap height in pixels (top of "H" above the baseline).
float CapHeight(const TextStyle& style);
// Draws one line with its baseline at y; x is its left end, centre or right end.
void DrawText(Canvas& canvas, const std::string& text, float x, float y, const TextStyle& style,
    Align align = Align::Left);
// Paints any coverage mask (placed with its top-left at x, y) in a text
// style: shadow, outline, gradient fill running from row fillTop (t 0) to
// fillBottom (t 1) in canvas rows, gloss. The mask needs room around the ink
// for the outline and shadow.
void DrawStyledMask(Canvas& canvas, const Mask& ink, int x, int y, const TextStyle& style, float fillTop,
    float fillBottom);
// Coverage mask of one line with the baseline at row baseline and ink from column 0.
Mask TextMask(const std::string& text, const TextStyle& style, int width, int height, float x, float baseline);
