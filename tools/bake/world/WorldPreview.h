#pragma once
// --preview views of the baked models and scenarios, drawn the way the game
// draws them.

#include "Raster.h"

#include <string>

struct BakeContext;

namespace bake {

void PreviewDworps(const BakeContext& ctx, const std::string& modelsDir);

struct ScenarioView {
    LoadedModel scenery;
    const std::map<std::string, Picture>* textures = nullptr;  // by the file names the materials use
    const std::map<std::string, Picture>* backdrops = nullptr; // "front", "left", "right", "top"
    bool fog = false;
    Colour4 fogColour;
    float fogStart = 0, fogEnd = 1;
    Picture refmap;
    std::string modelsDir;
    Mat4 camera = Mat4::Translate(0, 6, -20); // the game's camera
};
// The scenario from the game's camera with a few dworps in the well.
Picture RenderScenario(const ScenarioView& view, int width, int height);

LoadedModel ReadModel(const std::string& path);
// A reflection map for previews: the baked one when it exists.
Picture LoadRefmap(const BakeContext& ctx, const std::string& name);
Picture ReadTga(const std::string& path); // empty picture when unreadable

} // namespace bake
