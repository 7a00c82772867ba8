// Every input kept in fuzz/regressions/<target>/ runs through its harness
// again: each once crashed a reader or is a hand-made hostile case.
#include "FuzzHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

struct TInput {
    std::string Target;
    fs::path File;
};

// Collects the files one level below the root; the subdirectory's name becomes the target. Passing
// ec makes a missing root yield an empty list instead of an exception, which the test then
// reports.
std::vector<TInput> Inputs()
{
    std::vector<TInput> inputs;
    const fs::path root = DWORP_FUZZ_REGRESSIONS;
    std::error_code ec;
    for (const auto& dir : fs::directory_iterator(root, ec)) {
        if (!dir.is_directory())
            continue;
        for (const auto& file : fs::directory_iterator(dir.path()))
            if (file.is_regular_file() && file.path().filename().string()[0] != '.')
                inputs.push_back({dir.path().filename().string(), file.path()});
    }
    // Directory order is unspecified; sorting by path gives each run the same order.
    std::sort(inputs.begin(), inputs.end(), [](const TInput& a, const TInput& b) { return a.File < b.File; });
    return inputs;
}

TEST(FuzzRegressionTest, EveryKeptInputIsAnsweredCleanly)
{
    FuzzHarness::Prepare();
    const auto inputs = Inputs();
    EXPECT_FALSE(inputs.empty());
    for (const TInput& input : inputs) {
        SCOPED_TRACE(input.File.string());
        const FuzzHarness::TEntry entry = FuzzHarness::ByName(input.Target);
        // A null entry has to end the test here, since it is called below.
        ASSERT_NE(entry, nullptr) << "no harness called " << input.Target;
        std::ifstream in(input.File, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // No result is compared: an input passes when the harness returns without crashing or
        // throwing.
        entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
}

} // namespace
