#pragma once
// The scenery models that frame the well, built in scene units (one cell per
// unit, y up, the well's columns at x -2.5..2.5 and rows at y 0..-13) and
// stored in model units the way the game draws them (scale 0.015, z up).

#include "Model3ds.h"

#include <string>

namespace bake {

// Materials are textured; each names its texture file, which the caller paints.
Model3ds ForestScenery();
Model3ds IceScenery();
Model3ds DesertScenery();
Model3ds NightScenery();

// Scene units to model units: x/s, -z/s, y/s.
Model3ds ToModelUnits(const Model3ds& scene);

} // namespace bake
