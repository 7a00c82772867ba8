// Generators not written yet; each is replaced by its own file.
#include "Bake.h"

void BakeModels(const BakeContext&) {}
void BakeScenarios(const BakeContext&) {}
void BakeSounds(const BakeContext&) {}
