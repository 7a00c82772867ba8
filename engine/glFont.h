#pragma once

#include "Error.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class TTextureManager;
class TStream;

// A position or colour handed to the font: three floats or more, as a braced
// list, an array or a vector. Reading past the end is a range error.
class TFloatArg {
public:
    TFloatArg(std::initializer_list<float> values) { Take(values.begin(), values.size()); }
    template <size_t N>
    TFloatArg(const float (&values)[N]) { Take(values, N); }
    template <size_t N>
    TFloatArg(const std::array<float, N>& values) { Take(values.data(), N); }
    TFloatArg(const std::vector<float>& values) { Take(values.data(), values.size()); }

    float operator[](size_t i) const
    {
        if (i >= FSize)
            throw RangeError();
        return FValues[i];
    }

private:
    // Copied, so a braced list may end before the argument is read.
    void Take(const float* values, size_t count)
    {
        FSize = count < FValues.size() ? count : FValues.size();
        for (size_t i = 0; i < FSize; ++i)
            FValues[i] = values[i];
    }

    std::array<float, 4> FValues{};
    size_t FSize = 0;
};

// The glyph widths of a metrics file: its first 256 bytes, each divided by
// Scale. A shorter stream is an InOutError.
std::array<float, 256> ReadFontMetrics(TStream& Stream, float Scale);

// A bitmap font: 256 glyphs in a 16 x 16 grid of one texture (row 0 at the
// top), one display list per glyph that draws its quad and moves the pen.
// Glyph units: a quad is FWidths[c] wide and 16 high. Text is single bytes
// (Windows-1252), one glyph per byte. Needs a current OpenGL context.
class TTexFont {
public:
    // Adds the glyph sheet to `Manager` (the main texture manager when null)
    // under its file name. Without a metrics file every glyph is 16 wide;
    // a metrics file shorter than 256 bytes is an InOutError naming the file.
    TTexFont(const std::string& TextureFile, const std::string& MetricsFile, float Scale,
        TTextureManager* Manager = nullptr);
    ~TTexFont();
    TTexFont(const TTexFont&) = delete;
    TTexFont& operator=(const TTexFont&) = delete;

    // Sum of FWidths[c] + 1 over the bytes of Text, in glyph units.
    float TextWidth(const std::string& Text) const;

    void DrawTextWhite(const std::string& Text, TFloatArg Pos, float Size, bool Shadow);
    // DrawTextWhite centred on Pos[0].
    void DrawTextCentered(const std::string& Text, TFloatArg Pos, float Size, bool Shadow);
    // Coloured and blended; blending stays on when Alpha is 1 or more.
    void DrawText(const std::string& Text, TFloatArg Pos, TFloatArg Color, float Alpha, float Size, bool Shadow);
    // In the current colour, y up; resets the list base to 0.
    void DrawText3D(const std::string& Text, TFloatArg Pos, float Size);

    const std::array<float, 256>& Widths() const { return FWidths; }
    uint32_t ListBase() const { return FListBase; }
    const std::string& TextureName() const { return FTextureName; }
    // Binds the glyph sheet as drawing a text does (texturing, and alpha
    // testing for a sheet with alpha), drawing nothing.
    void BindGlyphs() const;

private:
    void BuildLists();
    void CallLists(const std::string& Text) const;

    std::array<float, 256> FWidths{};
    uint32_t FListBase = 0;
    std::string FTextureName;
    TTextureManager* FManager;
};
