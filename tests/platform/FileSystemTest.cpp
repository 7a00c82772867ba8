/*
 * Tries the file functions on a real directory tree: finding paths whatever their case or slashes,
 * wildcard search, errors, and writing a file so that it is either fully replaced or left alone.
 * The fixture builds the tree anew before each of its tests and removes it afterwards, so they can
 * write in it without affecting one another. The names in the tree mix upper and lower case on
 * purpose, and the tests ask for them in other spellings.
 */
#include "Error.h"
#include "FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

class FileSystemTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's trees.
        root = fs::temp_directory_path() / ("dworp_fs_" + std::to_string(::getpid()));
        // A run that died before TearDown may have left a tree under the same id.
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

// "Data" matches a directory and takes its spelling from the disk; "new" matches nothing, so it
// and "File.ini" stay as written and only the backslash is turned. A path to a file not yet made
// therefore still works.
TEST_F(FileSystemTest, UnmatchedComponentsKeepTheirSpelling)
{
    EXPECT_EQ(Fs::ResolvePath(root.string() + "/Data/new\\File.ini"), (root / "data" / "new" / "File.ini").string());
    EXPECT_FALSE(Fs::FileExists(root.string() + "/data/missing.tga"));
}

TEST_F(FileSystemTest, FindFilesMatchesWildcardIgnoringCase)
{
    const auto tgas = Fs::FindFiles(root.string() + "/data/language/english", "*.tga");
    ASSERT_EQ(tgas.size(), 1u);
    // The result is the bare name as spelled on disk, without the directory.
    EXPECT_EQ(tgas[0], "Loading.TGA");
    EXPECT_EQ(Fs::FindFiles(root.string() + "/data/language/English", "*").size(), 3u);
    // A missing directory gives an empty list, not an exception.
    EXPECT_TRUE(Fs::FindFiles(root.string() + "/nowhere", "*").empty());
}

TEST(WildcardTest, Patterns)
{
    // The pattern must cover the whole name, so ".bak" at the end spoils the match. A question
    // mark stands for exactly one character, which "ac" lacks, while a star may stand for none.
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

std::string Contents(const fs::path& path)
{
    // Binary, so that every byte comes back unchanged. A file that cannot be opened reads as an
    // empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Names in the directory other than the expected ones: a left-over temporary file shows here.
std::vector<std::string> Strangers(const fs::path& dir, const std::vector<std::string>& expected)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (std::find(expected.begin(), expected.end(), entry.path().filename().string()) == expected.end())
            names.push_back(entry.path().filename().string());
    return names;
}

TEST_F(FileSystemTest, AtomicWriteReplacesTheFileAndKeepsItsPermissions)
{
    const fs::path file = root / "data" / "scores.dat";
    Fs::WriteFileAtomic(file.string(), "first");
    EXPECT_EQ(Contents(file), "first");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The length is given because the text holds a zero byte, where a plain literal would end
    // after "sec". The path says DATA, so the write must also find the existing directory to
    // replace the right file.
    Fs::WriteFileAtomic((root / "DATA" / "scores.dat").string(), std::string("sec\0ond", 7));
    EXPECT_EQ(Contents(file), std::string("sec\0ond", 7));
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Strangers(root / "data", {"scores.dat", "language"}), std::vector<std::string>{});
}

TEST_F(FileSystemTest, FailedAtomicWriteNamesFileAndReasonAndKeepsTheOldFile)
{
    const fs::path file = root / "data" / "scores.dat";
    Fs::WriteFileAtomic(file.string(), "old list");
    try {
        Fs::WriteFileAtomic((root / "gone" / "scores.dat").string(), "x");
        FAIL() << "a file in a missing directory was written";
    } catch (const InOutError& error) {
        EXPECT_EQ(std::string(error.what()),
            "Could not write " + (root / "gone" / "scores.dat").string() + ": No such file or directory");
    }

    // A write that stops part-way, as on a full disk: the size limit lets
    // the first bytes through and refuses the rest.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // By default this signal ends the process when the size limit is hit. Ignored, it lets the
    // write fail with an error the code can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit drops, so the process may raise it again without special rights. Four of
    // the 22 bytes fit.
    small.rlim_cur = 4;
    setrlimit(RLIMIT_FSIZE, &small);
    // The message is kept and checked later: the limit holds for the whole process, and a failed
    // check printing to a log file would run into it too.
    std::string message;
    try {
        Fs::WriteFileAtomic(file.string(), "a much longer new list");
    } catch (const InOutError& error) {
        message = error.what();
    }
    // The limit goes back before the signal handler, so no write can meet the limit with the
    // deadly default in force.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(message, "Could not write " + file.string() + ": File too large");
    EXPECT_EQ(Contents(file), "old list");
    EXPECT_EQ(Strangers(root / "data", {"scores.dat", "language"}), std::vector<std::string>{});
}

TEST(ExecutableDirectoryTest, HoldsTheRunningProgram)
{
    // The test program must be named platform_test for this to pass.
    EXPECT_TRUE(fs::exists(fs::path(Fs::ExecutableDirectory()) / "platform_test"));
}

} // namespace
