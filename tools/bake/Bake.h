#pragma once

#include <string>

// What every generator needs to know about the run.
struct BakeContext {
    std::string dataDir;    // the data/ tree being written
    std::string previewDir; // where --preview writes PNG views; empty when not asked
};

// Each generator writes its share of the data tree. They are independent of
// one another and deterministic: the same build writes the same bytes.
void BakePictures(const BakeContext& ctx);     // data/textures, refmaps, language pictures, Deutsch.dat
void BakeFonts(const BakeContext& ctx);        // font.tga/.fnt, font2.tga/.fnt
void BakeStoryAndScores(const BakeContext& ctx); // storymode.txt, hiscore.dat, storyscore.dat
void BakeModels(const BakeContext& ctx);       // data/models
void BakeScenarios(const BakeContext& ctx);    // data/scenarios
void BakeSounds(const BakeContext& ctx);       // data/sounds
