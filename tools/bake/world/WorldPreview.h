#pragma once
// --preview views of the baked models and scenarios, drawn the way the game
// draws them.

#include "Raster.h"

#include <string>

struct BakeContext;

namespace bake {

struct Scenario;

void PreviewDworps(const BakeContext& ctx, const std::string& modelsDir);
// The scenario scene with a few dworps in the well, from the game's camera.
void PreviewScenario(const BakeContext& ctx, const std::string& modelsDir, const std::string& name,
                     const LoadedModel& scenery, const std::map<std::string, Picture>& textures,
                     const std::map<std::string, Picture>& backdrops, bool fog, Colour4 fogColour,
                     float fogStart, float fogEnd, const Picture& refmap);

LoadedModel ReadModel(const std::string& path);
// A reflection map for previews: the baked one when it exists.
Picture LoadRefmap(const BakeContext& ctx, const std::string& name);
Picture ReadTga(const std::string& path); // empty picture when unreadable

} // namespace bake
