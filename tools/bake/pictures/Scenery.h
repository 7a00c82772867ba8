#pragma once

// Landscape pieces shared by the full-screen pictures.

#include "Canvas.h"

#include <cstdint>

// Rolling hills: everything below a noisy ridge line around baseY (amplitude
// in pixels) is filled with a vertical gradient from top to bottom colour.
void PaintHills(Canvas& canvas, float baseY, float amplitude, float wavelength, uint32_t seed, const Color& top,
    const Color& bottom);
// Twinkling stars in the band y0..y1, fading towards y1.
void PaintStars(Canvas& canvas, int count, float y0, float y1, uint32_t seed);
// A four-pointed sparkle.
void PaintSparkle(Canvas& canvas, float x, float y, float size, const Color& color);
// A soft cumulus cloud centred at (x, y), about width pixels wide.
void PaintCloud(Canvas& canvas, float x, float y, float width, uint32_t seed, const Color& light, const Color& shade);
// Tufts of grass and small flowers along a hill top, between x0 and x1.
void PaintMeadow(Canvas& canvas, float y0, float y1, int tufts, uint32_t seed);
// Darkens the corners.
void PaintVignette(Canvas& canvas, float strength);
