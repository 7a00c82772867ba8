#pragma once

// What the drawing tests and the frame benchmark share: an offscreen
// picture, the game data loaded as start-up loads it, and small stand-ins
// for a scenario's pictures. Everything needs a current OpenGL context.

#include <cstdint>
#include <string>
#include <vector>

class TDworpScenarioSet;

namespace PlayScene {

// A hidden window's context, made once per program.
void EnsureContext();

// Changes into binDir (which holds the baked data/) and loads the dworp
// models, the star pictures, the main font and the effect systems as the
// game's start-up does. Once per program.
void LoadGameData(const std::string& binDir);

struct TRgb {
    int R, G, B;
};

// A framebuffer of its own, bound while the object lives.
class TOffscreen {
public:
    TOffscreen(int width, int height);
    ~TOffscreen();
    TOffscreen(const TOffscreen&) = delete;
    TOffscreen& operator=(const TOffscreen&) = delete;

    // Binds it for drawing and reading, with a viewport over all of it.
    void Bind();
    // Reads the picture after drawing; pixels are then addressed with y
    // from the bottom, as OpenGL's window coordinates are.
    void Read();
    TRgb Pixel(int x, int y) const;
    // The picture read last, as a binary PPM, top row first (to look at).
    void SavePpm(const std::string& path) const;
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }

private:
    int FWidth, FHeight;
    uint32_t FFramebuffer = 0, FColour = 0, FDepth = 0;
    std::vector<uint8_t> FPixels;
};

// A texture of one colour.
uint32_t SolidTexture(int r, int g, int b);
// A texture black in its lower half (t < 0.5) and white in its upper half.
uint32_t SkyTexture();
// A display list drawing a wall of one colour behind the well, as a
// scenario's scenery does, in camera space.
uint32_t WallList(int r, int g, int b);
// A generated scenario set: a grey reflection map, a wall of the given
// colour behind the well and, for two players, an orange background.
void FillScenarioSet(TDworpScenarioSet& set, TRgb wall);

} // namespace PlayScene
