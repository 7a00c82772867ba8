#include "Error.h"
#include "FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class FileSystemTest : public testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("dworp_fs_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "data" / "language" / "English");
        std::ofstream(root / "data" / "language" / "English" / "Loading.TGA") << "x";
        std::ofstream(root / "data" / "language" / "English" / "b.jpg") << "x";
        std::ofstream(root / "data" / "language" / "English" / "notes.txt") << "x";
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(FileSystemTest, ResolvesBackslashesAndCaseComponentByComponent)
{
    const std::string resolved = Fs::ResolvePath(root.string() + "\\DATA\\language\\english\\loading.tga");
    EXPECT_EQ(resolved, (root / "data" / "language" / "English" / "Loading.TGA").string());
    EXPECT_TRUE(Fs::FileExists(root.string() + "/data/LANGUAGE/english/LOADING.tga"));
    EXPECT_TRUE(Fs::DirectoryExists(root.string() + "\\data\\Language"));
}

TEST_F(FileSystemTest, UnmatchedComponentsKeepTheirSpelling)
{
    EXPECT_EQ(Fs::ResolvePath(root.string() + "/Data/new\\File.ini"), (root / "data" / "new" / "File.ini").string());
    EXPECT_FALSE(Fs::FileExists(root.string() + "/data/missing.tga"));
}

TEST_F(FileSystemTest, FindFilesMatchesWildcardIgnoringCase)
{
    const auto tgas = Fs::FindFiles(root.string() + "/data/language/english", "*.tga");
    ASSERT_EQ(tgas.size(), 1u);
    EXPECT_EQ(tgas[0], "Loading.TGA");
    EXPECT_EQ(Fs::FindFiles(root.string() + "/data/language/English", "*").size(), 3u);
    EXPECT_TRUE(Fs::FindFiles(root.string() + "/nowhere", "*").empty());
}

TEST(WildcardTest, Patterns)
{
    EXPECT_TRUE(Fs::WildcardMatch("*.ini", "Forest.INI"));
    EXPECT_TRUE(Fs::WildcardMatch("a?c*", "abcdef"));
    EXPECT_FALSE(Fs::WildcardMatch("*.ini", "forest.ini.bak"));
    EXPECT_FALSE(Fs::WildcardMatch("a?c", "ac"));
    EXPECT_TRUE(Fs::WildcardMatch("*", ""));
}

TEST_F(FileSystemTest, ChangeDirectoryFailsWithInOutError)
{
    EXPECT_THROW(Fs::ChangeDirectory((root / "nope").string()), InOutError);
    EXPECT_THROW(Fs::ReadFile((root / "nope.txt").string()), InOutError);
}

TEST(ExecutableDirectoryTest, HoldsTheRunningProgram)
{
    EXPECT_TRUE(fs::exists(fs::path(Fs::ExecutableDirectory()) / "platform_test"));
}

} // namespace
