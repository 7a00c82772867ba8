// The data tree dworpbake writes: every file the game loads is there and
// reads by the rules of its format, and the tree is the same on every run.
#include "DataFormats.h"
#include "Looks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One fresh tree for the whole program, baked into a temporary directory.
class BakedTree : public testing::Environment {
public:
    // Runs the tool once, before the first test. The process ID in the directory name keeps test
    // programs running side by side apart, and remove_all clears a tree left under the same name.
    // The tool's result is only stored here, so a failure shows up in ToolSucceeds and in the
    // tests that miss its files.
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("dworp_bake_test_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        // The quotes keep paths with spaces as single words for the shell that std::system starts.
        const std::string command = std::string("\"") + DWORPBAKE + "\" \"" + dir.string() + "\"";
        exitCode = std::system(command.c_str());
    }
    void TearDown() override { fs::remove_all(dir); }

    // Empty until SetUp has run, so paths may be built inside test bodies but not in tables or
    // parameter lists, which are set up earlier.
    static inline fs::path dir;
    static inline int exitCode = -1;
};

// Initialised before main runs the tests, which is what registers the environment in time.
// GoogleTest takes ownership of the object and deletes it.
const testing::Environment* const kTree = testing::AddGlobalTestEnvironment(new BakedTree);

std::string Path(const std::string& relative)
{
    return (BakedTree::dir / relative).string();
}

TEST(BakeTest, ToolSucceeds)
{
    EXPECT_EQ(BakedTree::exitCode, 0);
}

// Present asks only that the file exists and is not empty; the other kinds name the reader that
// must accept it.
enum class Kind { Tga32, Tga24, Jpeg, Package, Present };

struct Expected {
    const char* path;
    Kind kind;
    int width = 0, height = 0; // 0: any size
};

// GoogleTest prints a failing parameter through this operator; without it the output would be a
// dump of the struct's bytes.
std::ostream& operator<<(std::ostream& out, const Expected& e)
{
    return out << e.path;
}

// Every file of the tree apart from the language pictures and the sphere
// maps, which have their own tables below. Generators that add files to the
// tree add their rows here (with a new Kind and its check where the format
// is new).
const Expected kFiles[] = {
    {"textures/title.jpg", Kind::Jpeg, 1024, 768},
    {"textures/storyend.jpg", Kind::Jpeg, 1024, 768},
    {"textures/menuarrows.tga", Kind::Tga32},
    {"textures/stopwatch.tga", Kind::Tga32},
    {"textures/dworp.tga", Kind::Tga32},
    {"textures/star0.tga", Kind::Tga32},
    {"textures/star1.tga", Kind::Tga32},
    {"textures/star2.tga", Kind::Tga32},
    {"textures/star3.tga", Kind::Tga32},
    {"textures/star4.tga", Kind::Tga32},
    {"textures/star5.tga", Kind::Tga32},
    {"font.tga", Kind::Tga32},
    {"font2.tga", Kind::Tga32},
    {"font.fnt", Kind::Present},
    {"font2.fnt", Kind::Present},
    {"storymode.txt", Kind::Present},
    {"hiscore.dat", Kind::Present},
    {"storyscore.dat", Kind::Present},
    {"Deutsch.dat", Kind::Package},
    {"language/Deutsch/loading.tga", Kind::Tga32},
};

// Returns an empty string for a good file, as the readers do. Only the picture kinds fill image.
// For the others it keeps its size of 0, so their rows must leave width and height at 0.
std::string Check(const Bytes& bytes, Kind kind, Image& image)
{
    std::vector<PackageFile> files;
    switch (kind) {
    case Kind::Tga32:
    case Kind::Tga24: {
        const std::string fault = ReadTga(bytes, image);
        if (!fault.empty())
            return fault;
        // ReadTga accepts both depths, so the one the row asks for is compared here.
        return image.bits == (kind == Kind::Tga32 ? 32 : 24) ? "" : "depth " + std::to_string(image.bits);
    }
    case Kind::Jpeg:
        return ReadJpeg(bytes, image);
    case Kind::Package:
        return ReadPackage(bytes, files);
    case Kind::Present:
        return "";
    }
    // The switch has no default, so a compiler that warns about unhandled enum values points at a
    // Kind added without a check.
    return "unknown kind";
}

class FileTest : public testing::TestWithParam<Expected> {};

TEST_P(FileTest, ExistsAndReads)
{
    const Expected& e = GetParam();
    // The assertions end only this file's test; the other rows still run as tests of their own.
    ASSERT_TRUE(fs::is_regular_file(Path(e.path))) << "missing";
    const Bytes bytes = ReadAll(Path(e.path));
    ASSERT_FALSE(bytes.empty());
    Image image;
    EXPECT_EQ(Check(bytes, e.kind, image), "");
    if (e.width) {
        EXPECT_EQ(image.width, e.width);
    }
    if (e.height) {
        EXPECT_EQ(image.height, e.height);
    }
}

// Makes one test per row, numbered by position, so a row put in the middle renumbers those after
// it.
INSTANTIATE_TEST_SUITE_P(Tree, FileTest, testing::ValuesIn(kFiles));

TEST(BakeTest, SphereMapForTheDefaultAndEveryLook)
{
    std::vector<std::string> names = {kDefaultRefmap};
    for (const ScenarioLook& look : kScenarioLooks)
        names.push_back(look.refmap);
    for (const std::string& name : names) {
        Image image;
        // A missing file needs no check of its own: ReadAll gives no bytes and ReadTga then
        // reports it as shorter than its header.
        EXPECT_EQ(ReadTga(ReadAll(Path("textures/refmaps/" + name + ".tga")), image), "") << name;
    }
}

// The pictures with text, which each language has.
const char* const kLanguagePictures[] = {"loading", "continue", "ngame", "storymode", "splitscreen", "hiscore", "quit",
    "choosescenario", "difficulty", "startlevel", "startgame", "back", "easy", "middle", "hard", "number_0",
    "number_1", "number_2", "number_3", "number_4", "number_5", "caption_freeplay", "caption_splitscreen", "levelup",
    "gameover", "entername", "nohiscore", "pause", "playerwin", "hiscoretitle", "hiscore_title1", "hiscore_title2",
    "storyend_caption", "storyend_entry", "storyend_noentry", "player2", "opponent_person", "opponent_easy",
    "opponent_normal", "opponent_hard", "screenshotsaved", "screenshotfailed", "replays", "replaytitle", "replay_none",
    "replay_keys", "replay_single", "replay_story", "replay_twoplayer", "replay_computer", "replay_watching",
    "online_host", "online_join", "caption_online", "online_address", "online_waiting", "online_connecting",
    "online_cancel", "online_code", "online_mapping", "online_mapped", "online_unmapped", "online_meeting",
    "online_relayed", "online_lost", "online_mismatch", "online_busy", "online_noanswer", "online_left",
    "online_portinuse", "online_badaddress", "online_leave", "online_win", "online_lose", "online_lookup",
    "online_notlocal", "online_trouble", "abandon_question", "yes", "no",
    "rematch_hint", "rematch_wait", "rematch_offered", "rematch_gone", "options", "caption_options", "option_music", "option_musicvolume",
    "option_effectsvolume", "option_fullscreen", "option_fastdraw", "option_colourmarks", "value_on", "value_off"};

// Looks for a pixel with alpha above 25 in the rows from firstRow up to but not including endRow.
// The fourth byte of each pixel is its alpha, and the rows must lie within the image.
bool HasInk(const Image& image, int firstRow, int endRow)
{
    for (int y = firstRow; y < endRow; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.rgba[(static_cast<size_t>(y) * image.width + x) * 4 + 3] > 25)
                return true;
    return false;
}

TEST(BakeTest, EnglishPicturesAreLooseFilesWithText)
{
    for (const char* name : kLanguagePictures) {
        Image image;
        EXPECT_EQ(ReadTga(ReadAll(Path(std::string("language/English/") + name + ".tga")), image), "") << name;
        // ReadTga gives every pixel of a 24-bit file an alpha of 255, which would count as ink
        // everywhere. The ink check below says something only for 32 bits.
        EXPECT_EQ(image.bits, 32) << name;
        EXPECT_TRUE(HasInk(image, 0, image.height)) << name;
    }
}

TEST(BakeTest, GermanPackageHoldsEveryPicture)
{
    const Bytes package = ReadAll(Path("Deutsch.dat"));
    std::vector<PackageFile> files;
    ASSERT_EQ(ReadPackage(package, files), "");
    // Entries are looked up by name, and a repeated name keeps just the last one. The count at the
    // end of the test catches such repeats, as well as entries that are not in the list.
    std::map<std::string, PackageFile> byName;
    for (const PackageFile& f : files)
        byName[f.name] = f;
    for (const char* name : kLanguagePictures) {
        const auto found = byName.find(std::string(name) + ".tga");
        ASSERT_NE(found, byName.end()) << name;
        // ReadPackage has accepted the directory, so each entry's range lies within the package.
        const Bytes entry(package.begin() + found->second.offset,
            package.begin() + found->second.offset + found->second.size);
        Image image;
        EXPECT_EQ(ReadTga(entry, image), "") << name;
        EXPECT_EQ(image.bits, 32) << name;
        EXPECT_TRUE(HasInk(image, 0, image.height)) << name;
    }
    EXPECT_EQ(files.size(), std::size(kLanguagePictures));
}

// The game draws one half of "playerwin" or the other: each holds a text of
// its own and nothing crosses the line between them.
TEST(BakeTest, PlayerWinHalvesStandApart)
{
    Image image;
    ASSERT_EQ(ReadTga(ReadAll(Path("language/English/playerwin.tga")), image), "");
    // With 256 rows, half is 128: there must be ink in rows 0 to 123 and in rows 132 to 255, and
    // none in rows 127 and 128. The 4 row margin means that specks beside the line do not pass for
    // text.
    const int half = image.height / 2;
    EXPECT_TRUE(HasInk(image, 0, half - 4));
    EXPECT_TRUE(HasInk(image, half + 4, image.height));
    EXPECT_FALSE(HasInk(image, half - 1, half + 1));
}

struct SheetCase {
    const char* name;
    // Divides a glyph's metric to give its width in units, 16 of which make a cell.
    float scale;
};

class FontSheetTest : public testing::TestWithParam<SheetCase> {};

// Glyph c is drawn from a span metrics[c] / scale units wide (of 16 per cell)
// centred in its cell: all ink must lie in that span, or the game cuts it off.
TEST_P(FontSheetTest, InkFitsTheMetricsSpan)
{
    const SheetCase& c = GetParam();
    const Bytes metrics = ReadAll(Path(std::string(c.name) + ".fnt"));
    // One byte per character code, so a code serves directly as the index.
    ASSERT_EQ(metrics.size(), 256u);
    Image sheet;
    ASSERT_EQ(ReadTga(ReadAll(Path(std::string(c.name) + ".tga")), sheet), "");
    ASSERT_EQ(sheet.bits, 32);
    // The sheet is a grid of 16 by 16 cells. Being square, it lets the cell size taken from the
    // width serve for rows too.
    ASSERT_EQ(sheet.width, sheet.height);
    ASSERT_GE(sheet.width, 512);
    const int cell = sheet.width / 16;
    const float pixelsPerUnit = cell / 16.0f;
    for (int code = 0; code < 256; ++code) {
        // Half the drawn width in pixels, with one pixel to spare for soft edges. On a 512 pixel
        // sheet a unit is 2 pixels, so a metric of 23 at scale 2.3 is 10 units wide and gives 10 +
        // 1 = 11.
        const float halfSpan = metrics[code] / c.scale / 2 * pixelsPerUnit + 1;
        // The low four bits of the code pick the column and the rest the row. 'A' is 65, so with
        // 32 pixel cells it sits in column 1, row 4, centred at x = 48.
        const float centre = (code % 16) * cell + cell / 2.0f;
        for (int y = (code / 16) * cell; y < (code / 16 + 1) * cell; ++y)
            for (int x = (code % 16) * cell; x < (code % 16 + 1) * cell; ++x) {
                const unsigned char* p = &sheet.rgba[(static_cast<size_t>(y) * sheet.width + x) * 4];
                if (p[3] <= 25) // below the game's alpha test
                    continue;
                // The added 0.5 measures from the pixel's middle. With a centre of 16 and a half
                // span of 11, x = 5 is 10.5 away and passes, while x = 4 is 11.5 away and fails.
                ASSERT_LE(std::abs(x + 0.5f - centre), halfSpan) << "glyph " << code << " at " << x << "," << y;
                ASSERT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255) << "glyph " << code << " is not white";
            }
    }
}

// Letters, digits and the German umlauts (Windows-1252 codes) have ink and a width.
TEST_P(FontSheetTest, GermanAndAsciiLettersDraw)
{
    const SheetCase& c = GetParam();
    const Bytes metrics = ReadAll(Path(std::string(c.name) + ".fnt"));
    Image sheet;
    ASSERT_EQ(ReadTga(ReadAll(Path(std::string(c.name) + ".tga")), sheet), "");
    ASSERT_EQ(metrics.size(), 256u);
    const int cell = sheet.width / 16;
    // The umlauts and the sharp s are given as numbers, since a literal in a UTF-8 source would
    // take two bytes and not match the sheet's single-byte codes.
    const int codes[] = {'A', 'W', 'i', 'm', '0', '9', ':', 0xC4, 0xD6, 0xDC, 0xE4, 0xF6, 0xFC, 0xDF};
    for (const int code : codes) {
        EXPECT_GT(metrics[code], 0) << code;
        // A wider span would reach into the neighbouring cells. The largest metric that fits is 31
        // at scale 1.95 and 36 at scale 2.3.
        EXPECT_LE(metrics[code] / c.scale, 16.0f) << code;
        bool ink = false;
        // Both loops stop at the first hit, so a later empty pixel cannot set ink back to false.
        // The limit of 128 is stricter than the 25 used for the span and asks for at least one
        // fairly solid pixel.
        for (int y = (code / 16) * cell; y < (code / 16 + 1) * cell && !ink; ++y)
            for (int x = (code % 16) * cell; x < (code % 16 + 1) * cell && !ink; ++x)
                ink = sheet.rgba[(static_cast<size_t>(y) * sheet.width + x) * 4 + 3] > 128;
        EXPECT_TRUE(ink) << code;
    }
    // The space is checked for width alone, as it has nothing to draw.
    EXPECT_GT(metrics[' '], 0);
}

// The lambda names the tests after their font. GoogleTest allows only letters, digits and
// underscores in such names and wants each to be unique.
INSTANTIATE_TEST_SUITE_P(Fonts, FontSheetTest, testing::Values(SheetCase{"font", 1.95f}, SheetCase{"font2", 2.3f}),
    [](const testing::TestParamInfo<SheetCase>& info) { return std::string(info.param.name); });

struct ScoreCase {
    const char* file;
    // With 1900 and -100 the list runs from 1900 down to 0 at entry 19; a step of 0 gives all
    // twenty the same score.
    int32_t first, step; // score of entry i: first + i * step
};

class ScoreFileTest : public testing::TestWithParam<ScoreCase> {};

TEST_P(ScoreFileTest, HoldsTheTwentyDefaults)
{
    const ScoreCase& c = GetParam();
    std::vector<ScoreEntry> entries;
    // A missing file also fails here, as ReadScores reports only 0 records for no bytes.
    ASSERT_EQ(ReadScores(ReadAll(Path(c.file)), entries), "");
    ASSERT_EQ(entries.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(entries[i].name, "Herr von Dworpel");
        EXPECT_EQ(entries[i].score, c.first + i * c.step);
    }
    // ReadScores takes two other string tags as well, so the first record's tag is pinned to the
    // one with a one-byte length.
    EXPECT_EQ(ReadAll(Path(c.file))[0], 0x06);
}

// The name comes from the file's first letter. Another file added here needs a name of its own,
// because two equal names are refused.
INSTANTIATE_TEST_SUITE_P(Lists, ScoreFileTest,
    testing::Values(ScoreCase{"hiscore.dat", 1900, -100}, ScoreCase{"storyscore.dat", 1000000, 0}),
    [](const testing::TestParamInfo<ScoreCase>& info) { return info.param.file[0] == 'h' ? "points" : "times"; });

TEST(BakeTest, StoryLevelsRiseThroughEveryLook)
{
    // The first line holds the number of levels, and each level then takes three lines: scenario,
    // time and goal.
    const Bytes bytes = ReadAll(Path("storymode.txt"));
    const std::string text(bytes.begin(), bytes.end());
    ASSERT_EQ(text.find('\r'), std::string::npos) << "a carriage return would end up in the scenario names";
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    // Text that is not a number makes std::stoi throw, which GoogleTest reports as a failure of
    // this test.
    const int count = std::stoi(line);
    EXPECT_GE(count, 8);
    std::set<std::string> looks, used;
    for (const ScenarioLook& look : kScenarioLooks)
        looks.insert(look.iniFile);
    // Starting from 0 makes the first level's time and goal positive, and each later one must be
    // strictly greater than the one before.
    double lastTime = 0;
    int lastGoal = 0;
    for (int i = 0; i < count; ++i) {
        std::string name, time, goal;
        ASSERT_TRUE(std::getline(in, name) && std::getline(in, time) && std::getline(in, goal)) << "level " << i;
        EXPECT_TRUE(looks.count(name)) << "unknown scenario " << name;
        used.insert(name);
        EXPECT_GT(std::stod(time), lastTime) << "level " << i;
        EXPECT_GT(std::stoi(goal), lastGoal) << "level " << i;
        lastTime = std::stod(time);
        lastGoal = std::stoi(goal);
    }
    // Together with the check for unknown names, this shows that every look appears in at least
    // one level.
    EXPECT_EQ(used, looks);
    // A newline that ends the last goal is fine, as getline finds nothing after it, but one more
    // blank line counts as text.
    EXPECT_FALSE(std::getline(in, line)) << "text after the last level";
}

// The build's tree and a fresh one are the same byte for byte, apart from the
// high score files a player may have written since and the recorded games.
TEST(BakeTest, SameTreeOnEveryRun)
{
    const fs::path built = DWORP_BUILT_DATA;
    ASSERT_TRUE(fs::is_directory(built));
    std::set<std::string> fresh, old;
    // Paths are kept relative to each root, so the two sets can be compared although the trees lie
    // in different places.
    for (const auto& e : fs::recursive_directory_iterator(BakedTree::dir))
        if (e.is_regular_file())
            fresh.insert(fs::relative(e.path(), BakedTree::dir).string());
    for (const auto& e : fs::recursive_directory_iterator(built))
        if (e.is_regular_file() && fs::relative(e.path(), built).begin()->string() != "replays")
            old.insert(fs::relative(e.path(), built).string());
    EXPECT_EQ(fresh, old);
    for (const std::string& file : fresh) {
        // The score files are skipped for their content only; their names must still be in both
        // sets. A file absent from the built tree has been reported by the comparison of the sets.
        if (file == "hiscore.dat" || file == "storyscore.dat" || !old.count(file))
            continue;
        // Compared inside EXPECT_TRUE, so a mismatch prints the file's name and not the contents
        // of both files.
        EXPECT_TRUE(ReadAll((BakedTree::dir / file).string()) == ReadAll((built / file).string())) << file;
    }
}

} // namespace
