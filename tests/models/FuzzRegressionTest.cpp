// Inputs the fuzzers once found troublesome, fed through the same steps as
// the fuzz targets: each may be refused with an error, never crash. Drawing
// runs without a GL context, where GL calls do nothing.
#include "Error.h"
#include "Streams.h"
#include "gl3ds.h"
#include "glTextureManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

void Feed(const std::filesystem::path& file, int format)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TTextureManager textures;
    ModelTextureManager = &textures;
    TAll3DSMesh model;
    model.FTextureDir = "/nonexistent-dworp-fuzz/";
    model.FFormat = format;
    TMemoryStream stream(bytes.data(), bytes.size());
    try {
        model.LoadFromStream(stream);
        model.FHasTangents = true;
        model.CalculateTangents();
        model.Draw();
        model.DrawNormals();
        model.GenerateVBO();
        model.DrawBuffers();
    } catch (const DworpError&) {
    }
    ModelTextureManager = nullptr;
    LoadMessages.clear();
}

TEST(FuzzRegressionTest, EveryKeptInputLoadsOrIsRefused)
{
    const std::filesystem::path root = DWORP_FUZZ_REGRESSIONS;
    int inputs = 0;
    for (const auto& [dir, format] : {std::pair{"model_3ds", 1}, std::pair{"model_text", 2}}) {
        ASSERT_TRUE(std::filesystem::is_directory(root / dir)) << dir;
        for (const auto& entry : std::filesystem::directory_iterator(root / dir)) {
            SCOPED_TRACE(entry.path().string());
            Feed(entry.path(), format);
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 0);
}

} // namespace
