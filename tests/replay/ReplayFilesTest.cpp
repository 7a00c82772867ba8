// The replays folder: names by date and mode, the newest 100 kept and
// nothing else touched, a write that fails leaves the game going, and the
// only story files a recording can make the game read.
#include "Error.h"
#include "ReplayFiles.h"
#include "ReplayFormat.h"
#include "Sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class ReplayFolder : public testing::Test {
protected:
    void SetUp() override
    {
        // A parameterised test has a slash in its name, as in
        // "IsReadOnlyInsideTheDataDirectory/Missing", which makes this a folder within a folder;
        // create_directories makes both. What an earlier run left is removed first, so the counts
        // of files start from nothing.
        dir = fs::path(testing::TempDir()) / ("replays_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }

    // The folder must exist already: a stream that cannot open its file drops the text without an
    // error.
    void Touch(const std::string& name, const std::string& text = "seed 1\n") { std::ofstream(dir / name) << text; }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted to be compared
        // with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // A recording of `minute` minutes after 2024-01-01 10:00.
    static std::string NameAt(int minute, const char* mode = "single")
    {
        char name[64];
        // Minute 102 gives 10 + 1 hours and 42 minutes, "20240101-114200". The padding with zeros
        // makes the order of the names the order in time.
        std::snprintf(name, sizeof name, "20240101-%02d%02d00-%s.sim", 10 + minute / 60, minute % 60, mode);
        return name;
    }

    fs::path dir;
};

TEST_F(ReplayFolder, KeepsTheNewestHundredAndNothingElseGoes)
{
    // Minutes 0 to 102 make 103 recordings with alternating modes, so pruning has to go by the
    // date and not by the mode. With the unfinished one below there are 104, and the oldest four
    // must go: that one and minutes 0, 1 and 2.
    for (int minute = 0; minute < 103; ++minute)
        Touch(NameAt(minute, minute % 2 ? "story" : "twoplayer"));
    Touch("20231231-235900-single.sim.part"); // a game that crashed, oldest of all
    Touch("mine.sim");                        // the player's own files stay
    // Named like a recording except for its ending, which is enough to keep it out of the pruning.
    Touch("20240101-100000-single.txt");
    Touch("notes.txt");
    Replay::PruneRecordings(dir.string());
    const std::vector<std::string> names = Names();
    EXPECT_EQ(names.size(), 100u + 3u);
    EXPECT_FALSE(fs::exists(dir / "20231231-235900-single.sim.part"));
    for (int minute = 0; minute < 3; ++minute)
        EXPECT_FALSE(fs::exists(dir / NameAt(minute, minute % 2 ? "story" : "twoplayer"))) << minute;
    EXPECT_TRUE(fs::exists(dir / NameAt(3, "story")));
    EXPECT_TRUE(fs::exists(dir / NameAt(102, "twoplayer")));
    EXPECT_TRUE(fs::exists(dir / "mine.sim"));
    EXPECT_TRUE(fs::exists(dir / "notes.txt"));
    EXPECT_TRUE(fs::exists(dir / "20240101-100000-single.txt"));
}

TEST_F(ReplayFolder, SinkWritesEachGameAndKeepsTheNewest)
{
    Replay::FileSink sink(dir.string(), 3);
    std::tm start{};
    // Years count from 1900, so 124 is 2024; the month left at 0 is January.
    start.tm_year = 124;
    start.tm_mday = 1;
    start.tm_hour = 12;
    for (int game = 0; game < 5; ++game) {
        // mktime may rewrite the structure it is given, so each game starts from a fresh copy.
        std::tm when = start;
        // The five games get the seconds 0, 0, 1, 1 and 2. The second game within a second has to
        // take another name, ending in "-2", and must not overwrite the first.
        when.tm_sec = game / 2; // two games in one second
        const Replay::RecordingInfo info{std::mktime(&when), Replay::Mode::Single};
        sink.Begin(info, "# Dworpatron recording\n");
        sink.Append("seed 1\n");
        const std::vector<std::string> during = Names();
        EXPECT_TRUE(std::any_of(during.begin(), during.end(), [](const std::string& n) { return n.ends_with(".sim.part"); }))
            << "no copy of the game being recorded";
        sink.End(info, "# Dworpatron recording\nseed 1\nnewgame 0 0\n# final {}\n");
        EXPECT_FALSE(sink.LastWritten().empty());
    }
    // With three kept, both games of second 0 are gone. "single-2.sim" sorts before "single.sim"
    // because the hyphen comes before the full stop in ASCII.
    EXPECT_EQ(Names(), (std::vector<std::string>{"20240101-120001-single-2.sim", "20240101-120001-single.sim",
                           "20240101-120002-single.sim"}));
    std::ifstream in(dir / "20240101-120002-single.sim");
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "# Dworpatron recording");
}

TEST_F(ReplayFolder, UnwritableFolderLeavesTheGameGoing)
{
    // A plain file stands where a parent folder is needed, so the folder cannot be made whatever
    // rights the user has. An exception from any of the three calls would fail the test.
    Touch("blocked");
    Replay::FileSink sink((dir / "blocked" / "replays").string());
    const Replay::RecordingInfo info{0, Replay::Mode::Story};
    sink.Begin(info, "# head\n");
    sink.Append("seed 1\n");
    sink.End(info, "seed 1\n");
    EXPECT_TRUE(sink.LastWritten().empty());
}

TEST_F(ReplayFolder, ListShowsTheHeadersNewestFirst)
{
    Touch(NameAt(1), "# Dworpatron recording\n# mode: single\n# player: Ann\n# score: 300\nseed 1\n");
    // The control character after the header must not keep the recording out of the list.
    Touch(NameAt(2, "twoplayer"), "# Dworpatron recording\n# mode: twoplayer\n# score: 1 2\n\x01garbage\n");
    Touch("notes.txt");
    Touch("20240101-120000-single.sim.part", "# Dworpatron recording\n# mode: single\n");
    const std::vector<Replay::Listed> list = Replay::ListRecordings(dir.string());
    // Stops the test here if the count is wrong, as the lines below index both entries.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Mode, "twoplayer");
    EXPECT_EQ(list[0].Score, "1 2");
    EXPECT_EQ(list[1].Player, "Ann");
    EXPECT_EQ(list[1].Score, "300");
}

// What a game that crashed, or whose disk filled up, leaves: its header, the
// lines it sent so far, and the line it was in the middle of.
const std::string UnfinishedHead = "# Dworpatron recording\n# version: 1.0\n# date: 2024-01-01 10:00:00\n# mode: single\n"
                                   "# end: unfinished (the game did not close this recording)\n";
const std::string UnfinishedBody = "seed 5\nnext 0 1 2\nnewgame 0 0\nframes 1.6*30 g 2.5\nkey 37\nframes 1.6*10\n";

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(UnfinishedRecording, EndsWithItsWholeLinesAndPlays)
{
    // The last line has no line end, so it is dropped whole: its four complete frames are not
    // counted either. The header's "end" line is replaced, and "print" is added at the end so that
    // playing the file shows a result.
    const std::string finished = Replay::FinishedText(UnfinishedHead + UnfinishedBody + "frames 1.6*4 1.");
    EXPECT_EQ(finished, "# Dworpatron recording\n# version: 1.0\n# date: 2024-01-01 10:00:00\n# mode: single\n"
                        "# end: cut off\n# frames: 41 (0.7 s)\n" + UnfinishedBody + "print\n");
    const Replay::Script script = Replay::ParseScript(finished);
    EXPECT_EQ(script.Frames, 41);
    EXPECT_EQ(Replay::HeaderValue(script, "end"), "cut off");
    Sim::Runner runner;
    std::istringstream in(finished);
    std::ostringstream out;
    runner.Run(in, out);
    // rfind from position 0 can match only at the start, so this checks how the output begins.
    EXPECT_EQ(out.str().rfind("{\"players\":", 0), 0u) << out.str();
    // Lines a full disk garbled end it where they begin.
    EXPECT_EQ(Replay::FinishedText(UnfinishedHead + UnfinishedBody + "fr\x01mes\nkey 37\n"), finished);
    // The length is given because the text contains a zero byte, at which a C string would end.
    // The intact "key 37" after the garbled line must go as well.
    EXPECT_EQ(Replay::FinishedText(UnfinishedHead + UnfinishedBody + std::string("key 3\0\nkey 37\n", 13)), finished);
    // Without a frame played after its start there is no game to keep.
    EXPECT_EQ(Replay::FinishedText(UnfinishedHead), "");
    EXPECT_EQ(Replay::FinishedText(UnfinishedHead + "seed 5\nnewgame 0 0\n"), "");
    // Here a frame is played but no game was started, which is no recording to keep either.
    EXPECT_EQ(Replay::FinishedText(UnfinishedHead + "seed 5\nframes 1.6\n"), "");
}

TEST_F(ReplayFolder, UnfinishedRecordingsAreFinishedOrRemovedAtTheNextStart)
{
    const std::string crashed = "20240101-100000-single";
    const std::string empty = "20240101-100100-single";
    const std::string written = "20240101-100300-single"; // stopped between writing and tidying up
    const std::string recording = "20240101-100400-story"; // another copy records it now
    Touch(crashed + ".sim.part", UnfinishedHead + UnfinishedBody + "key 3");
    Touch(empty + ".sim.part", UnfinishedHead);
    Touch(written + ".sim.part", UnfinishedHead + UnfinishedBody);
    Touch(written + ".sim", "# Dworpatron recording\nthe whole game\n");
    Touch(empty + ".sim.tmp", "half of a recording's text");
    Touch(recording + ".sim.tmp", "being written");
    Touch("notes.sim.part", "not one of ours");
    {
        // While this sink lives, its recording counts as being made, and FinishUnfinished must
        // leave both of its files alone. The block ends the sink without a call to End.
        Replay::FileSink other(dir.string());
        std::tm when{};
        when.tm_year = 124;
        when.tm_mday = 1;
        when.tm_hour = 10;
        when.tm_min = 4;
        other.Begin({std::mktime(&when), Replay::Mode::Story}, UnfinishedHead);
        other.Append(UnfinishedBody);
        // Confirms that the sink chose the name expected here; otherwise the checks below would be
        // about another file.
        ASSERT_TRUE(fs::exists(dir / (recording + ".sim.part")));

        Replay::FinishUnfinished(dir.string());
        EXPECT_EQ(Names(), (std::vector<std::string>{crashed + ".sim", written + ".sim", recording + ".sim.part",
                               recording + ".sim.tmp", "notes.sim.part"}));
        EXPECT_EQ(ReadAll(dir / (crashed + ".sim")), Replay::FinishedText(UnfinishedHead + UnfinishedBody));
        // Where the finished recording exists, the leftover ".sim.part" is removed and must not
        // replace it.
        EXPECT_EQ(ReadAll(dir / (written + ".sim")), "# Dworpatron recording\nthe whole game\n");
    }
    // The other copy ended without finishing its recording, as in a crash:
    // what it left is finished at the next start too.
    Replay::FinishUnfinished(dir.string());
    // The recording's ".sim.tmp" goes too, now that nobody is writing it, while "notes.sim.part"
    // stays because its name is not that of a recording.
    EXPECT_EQ(Names(), (std::vector<std::string>{crashed + ".sim", written + ".sim", recording + ".sim", "notes.sim.part"}));
}

struct StoryPath {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::string path;
    bool readable;
};

class StoryFileOfARecording : public ReplayFolder, public testing::WithParamInterface<StoryPath> {};

// "data/" in a recording stands for the game's data directory, wherever the
// layout puts it: here where an installed game has it, away from the files
// beside it.
TEST_P(StoryFileOfARecording, IsReadOnlyInsideTheDataDirectory)
{
    const fs::path data = dir / "share" / "dworpatron";
    fs::create_directories(data / "sub");
    Touch("share/dworpatron/storymode.txt", "0\n");
    Touch("share/dworpatron/sub/other.txt", "0\n");
    // The files outside the data directory really exist, so a path that climbs out to them is
    // refused for where it leads and not because nothing is there. "data/../story.txt" would reach
    // this one.
    Touch("share/story.txt", "0\n");
    fs::create_directories(dir / "data");
    // This is where "../../data/storymode.txt" leads, counted from share/dworpatron.
    Touch("data/storymode.txt", "0\n");
    std::ofstream(data / "huge.txt") << std::string(2 * 1024 * 1024, '1');
    // A folder with the name of a text file: a check that the path exists would not be enough to
    // refuse it.
    fs::create_directories(data / "folder.txt");
    if (GetParam().readable) {
        const std::string found = Replay::StoryFileInData(GetParam().path, data.string());
        EXPECT_TRUE(fs::exists(found));
        // The result has to lie under the data directory itself; the slash rules out a neighbour
        // whose name merely begins the same.
        EXPECT_EQ(found.rfind(data.string() + "/", 0), 0u) << found;
    } else {
        EXPECT_THROW(Replay::StoryFileInData(GetParam().path, data.string()), DworpError);
    }
}

const StoryPath StoryPaths[] = {
    {"TheGamesOwn", "data/storymode.txt", true},
    {"WrittenTheOldWay", "DATA\\StoryMode.txt", true},
    {"InAFolderOfTheData", "data/sub/other.txt", true},
    {"Absolute", "/etc/passwd", false},
    {"BesideTheData", "story.txt", false},
    {"ClimbingOut", "data/../story.txt", false},
    {"ClimbingOutLater", "data/sub/../../story.txt", false},
    {"TheFolderBesideAnInstalledGame", "../../data/storymode.txt", false},
    {"Missing", "data/nowhere.txt", false},
    {"AFolder", "data/folder.txt", false},
    {"TooLarge", "data/huge.txt", false},
    {"ADevice", "data/../../../../dev/zero", false},
};
INSTANTIATE_TEST_SUITE_P(Replay, StoryFileOfARecording, testing::ValuesIn(StoryPaths),
    [](const testing::TestParamInfo<StoryPath>& info) { return info.param.name; });

} // namespace
