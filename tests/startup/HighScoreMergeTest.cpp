// Two copies of the game on the same score file keep each other's entries,
// and a score file is refused, with the message it deserves, before it can
// cost memory.
#include "Error.h"
#include "HighScores.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class TwoCopies : public testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("dworp_merge_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "hiscore.dat").string();
        THighScoreList defaults;
        defaults.SetDefaults();
        defaults.SaveToFile(file);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A copy of the game after its start: the list read, nothing marked.
    THighScoreList Started() const
    {
        THighScoreList list;
        list.LoadFromFile(file);
        list.HighlightIndex = -1;
        return list;
    }
    THighScoreList OnDisk() const { return Started(); }
    static int Place(const THighScoreList& list, const std::string& name)
    {
        for (size_t i = 0; i < list.EntryNames.size(); ++i)
            if (list.EntryNames[i] == name)
                return static_cast<int>(i);
        return -1;
    }

    fs::path dir;
    std::string file;
};

// Each copy saves its entry as it goes in and once more at its close; in
// either order of closing both entries stay.
TEST_F(TwoCopies, EachKeepsTheOthersEntriesInEitherClosingOrder)
{
    for (const bool annClosesFirst : {true, false}) {
        SetUp();
        THighScoreList ann = Started();
        THighScoreList bob = Started();
        ann.InsertScore(1450, "Ann");
        ann.MergeIntoFile(file);
        bob.InsertScore(1750, "Bob");
        bob.MergeIntoFile(file);
        EXPECT_EQ(Place(bob, "Ann"), 6) << "Bob's copy shows Ann's entry once it saved";
        EXPECT_EQ(bob.HighlightIndex, Place(bob, "Bob"));
        if (annClosesFirst) {
            ann.MergeIntoFile(file);
            bob.MergeIntoFile(file);
        } else {
            bob.MergeIntoFile(file);
            ann.MergeIntoFile(file);
        }
        const THighScoreList disk = OnDisk();
        EXPECT_EQ(Place(disk, "Bob"), 2) << "closing order Ann first: " << annClosesFirst;
        EXPECT_EQ(Place(disk, "Ann"), 6) << "closing order Ann first: " << annClosesFirst;
        EXPECT_EQ(disk.EntryScores[19], 200) << "two defaults dropped out, no more";
    }
}

// The page opens on the list as the file holds it; the entry marked last
// stays marked where the other copy's entries moved it.
TEST_F(TwoCopies, TheOpenedPageShowsTheOtherCopysEntriesAndKeepsTheMark)
{
    THighScoreList ann = Started();
    THighScoreList bob = Started();
    ann.InsertScore(1450, "Ann");
    ann.MergeIntoFile(file);
    ASSERT_EQ(ann.HighlightIndex, 5);
    bob.InsertScore(5000, "Bob");
    bob.MergeIntoFile(file);

    ann.Refresh(file);
    EXPECT_EQ(Place(ann, "Bob"), 0);
    EXPECT_EQ(ann.HighlightIndex, 6);
    EXPECT_EQ(ann.EntryNames[6], "Ann");
    // Left, the page marks nothing, and opening it again marks nothing.
    ann.HighlightIndex = -1;
    ann.Refresh(file);
    EXPECT_EQ(ann.HighlightIndex, -1);
}

// Scores kept in memory only (a save failed, or the folder is read-only)
// stay in the list the page shows, over whatever the file holds.
TEST_F(TwoCopies, UnsavedEntriesStayOverTheFile)
{
    THighScoreList ann = Started();
    ann.InsertScore(1450, "Ann");
    THighScoreList bob = Started();
    bob.InsertScore(1750, "Bob");
    bob.MergeIntoFile(file);
    ann.Refresh(file);
    EXPECT_EQ(Place(ann, "Bob"), 2);
    EXPECT_EQ(Place(ann, "Ann"), 6);
    EXPECT_EQ(ann.HighlightIndex, 6);
    EXPECT_EQ(Place(OnDisk(), "Ann"), -1);
    ann.MergeIntoFile(file);
    EXPECT_EQ(Place(OnDisk(), "Ann"), 6);
    EXPECT_TRUE(ann.NewEntries.empty());
}

// Two programs saving at the same moments, their writes stretched so that
// they overlap: the lock keeps every entry of both.
TEST_F(TwoCopies, TwoProgramsSavingAtOnceLoseNothing)
{
    setenv("DWORP_TEST_SLOW_SAVE_MS", "1", 1);
    const fs::path go = dir / "go";
    pid_t children[2] = {};
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            THighScoreList list = Started();
            while (!fs::exists(go))
                usleep(500);
            for (int i = 0; i < 5; ++i) {
                list.InsertScore(3000 + 100 * i + c, std::string(1, static_cast<char>('A' + c)) + std::to_string(i));
                list.MergeIntoFile(file);
            }
            _exit(0);
        }
    }
    std::ofstream(go) << "";
    for (const pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    unsetenv("DWORP_TEST_SLOW_SAVE_MS");
    const THighScoreList disk = OnDisk();
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 5; ++i)
            EXPECT_GE(Place(disk, std::string(1, static_cast<char>('A' + c)) + std::to_string(i)), 0) << c << " " << i;
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(TwoCopies, FilesNoListCanBeAreRefusedWithTheirOwnMessage)
{
    fs::create_directories(dir / "folder.dat");
    // A gigabyte that takes no room on the disk.
    std::ofstream(dir / "huge.dat") << "";
    fs::resize_file(dir / "huge.dat", uintmax_t{1} << 30);
    fs::create_symlink(dir / "elsewhere" / "hiscore.dat", dir / "link.dat");
    const std::string size = std::to_string(THighScoreList::MaxFileSize);
    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {"missing.dat", " not found!"},
        {"folder.dat", " is not a file"},
        {"huge.dat", " is larger than " + size + " bytes"},
        {"link.dat", " is a symbolic link to " + (dir / "elsewhere" / "hiscore.dat").string() + ", which does not exist"},
    };
    const long before = PeakKilobytes();
    for (const auto& c : cases) {
        const std::string path = (dir / c.file).string();
        THighScoreList list;
        try {
            list.LoadFromFile(path);
            ADD_FAILURE() << c.file << " was read";
        } catch (const InOutError& error) {
            EXPECT_EQ(std::string(error.what()), "THighScoreList->LoadFromFile->" + path + c.message);
        }
    }
    EXPECT_LT(PeakKilobytes() - before, 16 * 1024) << "the gigabyte was read";
}

// The longest names a list may hold, in the widest writing, still make a
// file that is read back; one character more is refused.
TEST_F(TwoCopies, TheLongestNamesFitTheLargestFile)
{
    THighScoreList list;
    list.SetDefaults();
    for (auto& name : list.EntryNames)
        name = std::string(THighScoreList::MaxNameLength, '\x80'); // the euro sign: three bytes of UTF-8
    list.SaveToFile(file);
    EXPECT_EQ(fs::file_size(file), THighScoreList::MaxFileSize);
    THighScoreList read;
    read.LoadFromFile(file);
    EXPECT_EQ(read.EntryNames, list.EntryNames);

    list.EntryNames[7] += 'x';
    list.EntryNames[8] = "short";
    list.SaveToFile(file);
    try {
        read.LoadFromFile(file);
        ADD_FAILURE() << "a name of " << list.EntryNames[7].size() << " characters was read";
    } catch (const DworpError& error) {
        EXPECT_NE(std::string(error.what()).find("a name is longer than 1024 characters"), std::string::npos)
            << error.what();
    }
}

} // namespace
