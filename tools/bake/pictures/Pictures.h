#pragma once

// The parts of BakePictures, one file each.

#include "Bake.h"
#include "Canvas.h"

#include <string>

void BakeTitle(const BakeContext& ctx);
void BakeIcons(const BakeContext& ctx);      // menuarrows, stopwatch, dworp, stars
void BakeStoryEnd(const BakeContext& ctx);   // storyend background
void BakeRefmaps(const BakeContext& ctx);
void BakeLanguages(const BakeContext& ctx);  // language pictures and Deutsch.dat

void BakeScreenPreviews(const BakeContext& ctx); // only with --preview
// The desktop icons of both programs, hicolor/<n>x<n>/apps/*.png below iconDir.
void BakeAppIcons(const std::string& iconDir);

// The pictures by name, shared with the screen previews.
Canvas TitlePicture();
Canvas StoryEndPicture();
Canvas IconPicture(const std::string& name);                    // "menuarrows", "dworp", "star3", ...
Canvas LanguagePicture(const std::string& name, bool german); // "ngame", "playerwin", ...
