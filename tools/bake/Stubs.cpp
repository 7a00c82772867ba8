// Generators not written yet; each is replaced by its own file.
#include "Bake.h"

void BakePictures(const BakeContext&) {}
void BakeFonts(const BakeContext&) {}
void BakeStoryAndScores(const BakeContext&) {}
