#pragma once
// Painted pictures of the scenarios: tiling material textures, backdrop
// panoramas, the two-player strip tile and the scoreboard panel.

#include "Canvas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bake::paint {

// Tiling surfaces, size × size pixels.
Canvas Speckled(int size, Color dark, Color light, float features, std::uint32_t seed, float contrast = 1);
Canvas Grass(int size, std::uint32_t seed, Color dark, Color light);
Canvas Blocks(int size, Color stone, Color mortar, int rows, int columns, std::uint32_t seed);
Canvas Planks(int size, Color wood, int planks, std::uint32_t seed);
Canvas Bark(int size, Color dark, Color light, std::uint32_t seed);
Canvas Ice(int size, Color deep, Color light, std::uint32_t seed);
Canvas Spots(int size, Color base, Color spot, std::uint32_t seed);
Canvas Lantern(int size, Color glow, Color frame);
Canvas Ribbed(int size, Color dark, Color light, int ribs, std::uint32_t seed); // cactus

// One side of a sky box: the landscape is a function of the distance p
// (world units) walked along the left, front and right walls, so the
// corners meet.
struct Panorama {
    std::vector<GradientStop> sky;        // top (0) to horizon (1)
    Color far, near, ground;              // far mountains, nearer hills, ground
    float farHeight = 0.2f, nearHeight = 0.08f; // fraction of the picture above the horizon
    float farRough = 1, nearRough = 1;
    int nearKind = 0;                     // 0 hills or dunes, 1 tree line, 3 ice ridges
    float stars = 0;                      // stars per 1000 pixels of sky
    Color sun{0, 0, 0, 0};                // a sun or moon in the front picture when alpha > 0
    float sunX = 0.7f, sunY = 0.25f, sunRadius = 28;
    float clouds = 0;                     // 0..1 cover
    Color cloud{1, 1, 1, 1};
    std::uint32_t seed = 1;
};
// side 0 left, 1 front, 2 right; size × size pixels.
Canvas PanoramaSide(const Panorama& look, int side, int size);
// The ceiling: the sky colour at the top of the walls with clouds or stars.
Canvas PanoramaTop(const Panorama& look, int size);

Canvas StripTile(int size, Color back, Color motif, int kind, std::uint32_t seed);
// The panel behind the score texts: the look's own surface, dimmed so white
// text reads on it, inside a bevelled rim.
Canvas Scoreboard(const Canvas& surface, Color edge, float brightness);

} // namespace bake::paint
