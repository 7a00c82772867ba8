// Every input kept in fuzz/regressions/<target>/ for the game's file readers
// runs through its harness again: each once broke a reader or is a hand-made
// hostile case. The image, package and model inputs have tests of their own.
#include "FuzzHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

TEST(GameFuzzRegressionTest, EveryKeptInputIsAnsweredCleanly)
{
    FuzzHarness::Prepare();
    std::vector<fs::path> files;
    for (const char* target : {"ini", "story", "score", "font_metrics", "wav"}) {
        const fs::path dir = fs::path(DWORP_FUZZ_REGRESSIONS) / target;
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        for (const auto& file : fs::directory_iterator(dir))
            if (file.is_regular_file() && file.path().filename().string()[0] != '.')
                files.push_back(file.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        FuzzHarness::ByName(file.parent_path().filename().string())(
            reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
}

} // namespace
