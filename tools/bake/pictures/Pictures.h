#pragma once

// The parts of BakePictures, one file each.

#include "Bake.h"
#include "Canvas.h"

void BakeTitle(const BakeContext& ctx);
void BakeIcons(const BakeContext& ctx);      // menuarrows, stopwatch, dworp, stars
void BakeStoryEnd(const BakeContext& ctx);   // storyend background
void BakeRefmaps(const BakeContext& ctx);
void BakeLanguages(const BakeContext& ctx);  // language pictures and Deutsch.dat

// The title picture, shared with the screen previews.
Canvas TitlePicture();
