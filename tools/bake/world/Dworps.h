#pragma once
// The dworp models: body, open and closed eyes at two levels of detail, and
// the black dworp. Model units, z up, the face looking along -y.

#include "Model3ds.h"

namespace bake {

enum class Detail { High, Low };

Model3ds DworpBody(Detail detail);
Model3ds DworpEyes(Detail detail, bool closed);
Model3ds BlackDworp();

} // namespace bake
