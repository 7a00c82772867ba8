// The player's files of an installed game: made, copied and reported. This
// configures the process-wide answers, so it runs in a program of its own.
#include "GamePaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, so comparing the result with a known text
// also proves that the file exists.
std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every test gets a fresh directory tree and fresh variables, but SetUp() does not configure: a
// test calls Configure() itself, after it has changed the variables or put links in the way.
class PlayerFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps two runs at the same time apart; removing the tree first clears
        // what an earlier run with the same id left behind.
        root = fs::temp_directory_path() / ("dworp_paths_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "data");
        // The two lists hold different texts, so a copy that mixed them up would show. Each stream
        // is a temporary, closed at the end of its statement, so the text is in the file before a
        // test reads it.
        std::ofstream(root / "data" / "hiscore.dat") << "default points";
        std::ofstream(root / "data" / "storyscore.dat") << "default times";
        Set("XDG_CONFIG_HOME", root / "cfg");
        Set("XDG_DATA_HOME", root / "share");
        Set("XDG_STATE_HOME", root / "state");
    }
    void TearDown() override { fs::remove_all(root); }
    // The last argument makes setenv replace a value that is already there. Variables outlive a
    // test, so SetUp() needs this to undo what another test has set.
    static void Set(const char* name, const fs::path& value) { setenv(name, value.c_str(), 1); }
    // The test program has no data beside it: an installed layout.
    void Configure() { GamePaths::Configure((root / "data").string(), ""); }

    fs::path root;
};

TEST_F(PlayerFiles, FirstRunCopiesTheDefaultsAndLaterRunsKeepThePlayersLists)
{
    Configure();
    EXPECT_TRUE(GamePaths::PrepareUserFiles().empty());
    EXPECT_TRUE(GamePaths::ScoresWritable());
    EXPECT_TRUE(GamePaths::LogWritable());
    EXPECT_EQ(GamePaths::HighScoreFile(), (root / "share" / "dworpatron" / "hiscore.dat").string());
    EXPECT_EQ(Read(GamePaths::HighScoreFile()), "default points");
    EXPECT_EQ(Read(GamePaths::StoryScoreFile()), "default times");
    // Nothing is copied into these two directories, yet preparing must make them.
    EXPECT_TRUE(fs::is_directory(root / "cfg" / "dworpatron"));
    EXPECT_TRUE(fs::is_directory(root / "state" / "dworpatron"));

    // Opening the stream empties the copied list first, so the file holds just "played". The
    // second preparation must find it there and not copy the default over it.
    std::ofstream(GamePaths::HighScoreFile()) << "played";
    Configure();
    EXPECT_TRUE(GamePaths::PrepareUserFiles().empty());
    EXPECT_EQ(Read(GamePaths::HighScoreFile()), "played");
}

TEST_F(PlayerFiles, DataNamesMoveToTheDataDirectory)
{
    Configure();
    const std::string data = (root / "data").string();
    // Two things change: the leading "data" gives way to the configured directory, and the
    // backslashes become slashes.
    EXPECT_EQ(GamePaths::DataFile("data\\textures\\title.jpg"), data + "/textures/title.jpg");
    EXPECT_EQ(GamePaths::DataFile("data\\scenarios"), data + "/scenarios");
    EXPECT_EQ(GamePaths::DataFile("data"), data);
}

// Recordings name a data file this way, so that they play in every layout.
TEST_F(PlayerFiles, AFileOfTheDataIsNamedFromTheDataDirectory)
{
    Configure();
    const std::string data = (root / "data").string();
    EXPECT_EQ(GamePaths::DataDirectory(), data);
    EXPECT_EQ(GamePaths::GamePathOf(data + "/storymode.txt"), "data/storymode.txt");
    // The ".." is resolved before the name is formed: stories/../more becomes more.
    EXPECT_EQ(GamePaths::GamePathOf(data + "/stories/../more/story.txt"), "data/more/story.txt");
    EXPECT_EQ(GamePaths::GamePathOf(GamePaths::DataFile("data\\storymode.txt")), "data/storymode.txt");
    // A path that merely begins with the text of the data directory is not inside it:
    // data/../storymode.txt climbs out again. The directory itself has no such name either.
    for (const std::string& outside : {(root / "storymode.txt").string(), data + "/../storymode.txt", data,
             std::string("/etc/passwd"), std::string()})
        EXPECT_EQ(GamePaths::GamePathOf(outside), "") << outside;
}

TEST_F(PlayerFiles, UnwritableDirectoriesAreNamedAndTheGameReadsTheDefaults)
{
    // A file where a directory should be: no one, root included, can make it.
    std::ofstream(root / "blocker") << "x";
    // Only the scores and the log lose their place. The settings directory can still be made, so
    // two problems are expected and not three.
    Set("XDG_DATA_HOME", root / "blocker" / "share");
    Set("XDG_STATE_HOME", root / "blocker" / "state");
    Configure();
    const std::vector<GamePaths::Problem> problems = GamePaths::PrepareUserFiles();
    // This must be an ASSERT: the lines below index the vector, and a shorter one would be read
    // past its end.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].directory, (root / "blocker" / "share" / "dworpatron").string());
    EXPECT_NE(problems[0].consequence.find("in memory"), std::string::npos);
    EXPECT_EQ(problems[1].directory, (root / "blocker" / "state" / "dworpatron").string());
    EXPECT_FALSE(GamePaths::ScoresWritable());
    EXPECT_FALSE(GamePaths::LogWritable());
    EXPECT_EQ(GamePaths::HighScoreFile(), (root / "data" / "hiscore.dat").string());
}

// A dotfile manager's link to a list (or settings) it no longer has: named
// as what it is, left pointing where it points, and the game plays on
// with the default lists kept in memory.
TEST_F(PlayerFiles, ALinkToNothingIsNamedAndLeftAsItIs)
{
    // The directories are made by hand, because the links have to be in place before
    // PrepareUserFiles() looks.
    fs::create_directories(root / "share" / "dworpatron");
    fs::create_directories(root / "cfg" / "dworpatron");
    const fs::path scores = root / "share" / "dworpatron" / "hiscore.dat";
    const fs::path settings = root / "cfg" / "dworpatron" / "dworp.ini";
    fs::create_symlink(root / "dotfiles" / "hiscore.dat", scores);
    fs::create_symlink(root / "dotfiles" / "dworp.ini", settings);
    Configure();
    const std::vector<GamePaths::Problem> problems = GamePaths::PrepareUserFiles();
    ASSERT_EQ(problems.size(), 2u);
    // The settings are reported before the scores, although the test made the scores link first.
    EXPECT_EQ(problems[0].Text(), settings.string() + " is a symbolic link to " + (root / "dotfiles" / "dworp.ini").string() +
                                      ", which does not exist: settings changed in the game are not saved.");
    EXPECT_EQ(problems[1].Text(), scores.string() + " is a symbolic link to " + (root / "dotfiles" / "hiscore.dat").string() +
                                      ", which does not exist: high scores are kept in memory for this run only.");
    EXPECT_FALSE(GamePaths::ScoresWritable());
    EXPECT_EQ(GamePaths::HighScoreFile(), (root / "data" / "hiscore.dat").string());
    // The story list has no broken link of its own, yet it too is read from the defaults: one list
    // that cannot be kept sends both there.
    EXPECT_EQ(GamePaths::StoryScoreFile(), (root / "data" / "storyscore.dat").string());
    EXPECT_TRUE(fs::is_symlink(scores));
    // The folder the links point into was never made, so finding it here would mean that preparing
    // had written through a link.
    EXPECT_FALSE(fs::exists(root / "dotfiles"));
}

} // namespace
