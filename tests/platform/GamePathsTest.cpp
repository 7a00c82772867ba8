/*
 * Checks where the game looks for its data and keeps its settings, scores, log and screenshots.
 * Each row of a table is turned into a described environment, given to GamePaths::Decide(), and
 * the resulting paths are compared one by one; whether the executable's directory is writable or
 * holds data is a flag in that description, so the invented paths need not exist. Two further
 * tests cover the source of the default score lists and the answers given before any
 * configuration. The last one depends on process-wide state: it holds only while nothing in the
 * same program has called Configure().
 */
#include "GamePaths.h"

#include "FileSystem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using GamePaths::Layout;
using GamePaths::Locations;

// One environment and where each file must be found in it.
struct LocationCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    // The portable layout needs both flags, this one and holdsData; if either is false the layout
    // is Installed.
    bool writable;
    bool holdsData;
    std::map<std::string, std::string> variables;
    const char* dataOption;
    const char* configOption;
    Layout layout;
    const char* data;
    const char* settings;
    const char* highScores;
    const char* log;
    const char* screenshots;
};

// googletest finds this through the argument's namespace, so it has to stay beside LocationCase.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const LocationCase& c, std::ostream* out) { *out << c.name; }

// The executable, install and home directories are the same for all cases, so the expected paths
// in the table can be written out in full.
GamePaths::Environment EnvironmentOf(const LocationCase& c)
{
    GamePaths::Environment e;
    e.executableDirectory = "/opt/game/bin";
    e.executableDirectoryWritable = c.writable;
    e.executableDirectoryHoldsData = c.holdsData;
    e.installDataDirectory = "/opt/game/share/dworpatron";
    e.home = "/home/kim";
    e.variables = c.variables;
    e.dataDirectoryOption = c.dataOption;
    e.settingsFileOption = c.configOption;
    return e;
}

class LocationTable : public testing::TestWithParam<LocationCase> {};

TEST_P(LocationTable, EveryFileInItsPlace)
{
    const LocationCase& c = GetParam();
    const Locations l = GamePaths::Decide(EnvironmentOf(c));
    EXPECT_EQ(l.layout, c.layout);
    EXPECT_EQ(l.dataDirectory, c.data);
    EXPECT_EQ(l.settingsFile, c.settings);
    EXPECT_EQ(l.highScoreFile, c.highScores);
    EXPECT_EQ(l.logFile, c.log);
    EXPECT_EQ(l.screenshotDirectory, c.screenshots);
    EXPECT_EQ(l.homeDirectory, "/opt/game/bin") << "the game changes into its own directory in every layout";
}

// Each variable has a directory of its own, so a file placed by the wrong variable fails its
// comparison.
const std::map<std::string, std::string> AllSet = {{"XDG_CONFIG_HOME", "/x/config"}, {"XDG_DATA_HOME", "/x/data"},
    {"XDG_STATE_HOME", "/x/state"}, {"XDG_PICTURES_DIR", "/x/pics"}};
// Set but empty has to count as unset: the case using this map expects the same paths as
// InstalledVariablesUnset.
const std::map<std::string, std::string> AllEmpty = {
    {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", ""}, {"XDG_STATE_HOME", ""}, {"XDG_PICTURES_DIR", ""}};

// The layout is settled before the variables count: the first case sets them all and still keeps
// everything beside the executable. A read-only directory that holds data is Installed, but its
// data is read from /opt/game/bin/data and not from the install directory. The options move the
// data and the settings only; scores, log and screenshots stay where the layout puts them. A
// relative value is ignored, so XDG_CONFIG_HOME=cfg gives /home/kim/.config.
INSTANTIATE_TEST_SUITE_P(GamePaths, LocationTable,
    testing::Values(
        LocationCase{"PortableBesideTheExecutable", true, true, AllSet, "", "", Layout::Portable, "data",
            "/opt/game/bin/dworp.ini", "data\\hiscore.dat", "/opt/game/bin/dworpatron.html", "/opt/game/bin/screenshots"},
        LocationCase{"PortableWithOptionsReadsThemButKeepsScores", true, true, {}, "/mine/data", "/mine/my.ini",
            Layout::Portable, "/mine/data", "/mine/my.ini", "data\\hiscore.dat", "/opt/game/bin/dworpatron.html",
            "/opt/game/bin/screenshots"},
        LocationCase{"ReadOnlyDirectoryIsInstalled", false, true, AllSet, "", "", Layout::Installed,
            "/opt/game/bin/data", "/x/config/dworpatron/dworp.ini", "/x/data/dworpatron/hiscore.dat",
            "/x/state/dworpatron/dworpatron.html", "/x/pics/Dworpatron"},
        LocationCase{"NoDataBesideIsInstalled", true, false, AllSet, "", "", Layout::Installed,
            "/opt/game/share/dworpatron", "/x/config/dworpatron/dworp.ini", "/x/data/dworpatron/hiscore.dat",
            "/x/state/dworpatron/dworpatron.html", "/x/pics/Dworpatron"},
        LocationCase{"InstalledVariablesUnset", false, false, {}, "", "", Layout::Installed,
            "/opt/game/share/dworpatron", "/home/kim/.config/dworpatron/dworp.ini",
            "/home/kim/.local/share/dworpatron/hiscore.dat", "/home/kim/.local/state/dworpatron/dworpatron.html",
            "/home/kim/Pictures/Dworpatron"},
        LocationCase{"InstalledVariablesEmpty", false, false, AllEmpty, "", "", Layout::Installed,
            "/opt/game/share/dworpatron", "/home/kim/.config/dworpatron/dworp.ini",
            "/home/kim/.local/share/dworpatron/hiscore.dat", "/home/kim/.local/state/dworpatron/dworpatron.html",
            "/home/kim/Pictures/Dworpatron"},
        LocationCase{"InstalledRelativeVariablesIgnored", false, false,
            {{"XDG_CONFIG_HOME", "cfg"}, {"XDG_DATA_HOME", "./d"}, {"XDG_STATE_HOME", "s"}}, "", "",
            Layout::Installed, "/opt/game/share/dworpatron", "/home/kim/.config/dworpatron/dworp.ini",
            "/home/kim/.local/share/dworpatron/hiscore.dat", "/home/kim/.local/state/dworpatron/dworpatron.html",
            "/home/kim/Pictures/Dworpatron"},
        LocationCase{"InstalledWithOptions", false, false, AllSet, "/mine/data", "/mine/my.ini", Layout::Installed,
            "/mine/data", "/mine/my.ini", "/x/data/dworpatron/hiscore.dat", "/x/state/dworpatron/dworpatron.html",
            "/x/pics/Dworpatron"}),
    [](const testing::TestParamInfo<LocationCase>& info) { return std::string(info.param.name); });

TEST(GamePaths, InstalledDefaultsComeFromTheDataTheGameReads)
{
    // No variables are filled in, so the player's own list below falls under .local/share in the
    // home directory.
    GamePaths::Environment e;
    e.executableDirectory = "/usr/bin";
    e.installDataDirectory = "/usr/share/dworpatron";
    e.home = "/home/kim";
    Locations l = GamePaths::Decide(e);
    EXPECT_EQ(l.defaultHighScoreFile, "/usr/share/dworpatron/hiscore.dat");
    EXPECT_EQ(l.defaultStoryScoreFile, "/usr/share/dworpatron/storyscore.dat");
    EXPECT_EQ(l.storyScoreFile, "/home/kim/.local/share/dworpatron/storyscore.dat");
    // The defaults follow the option, so a first run copies the lists of the data actually in use
    // and not those of the install directory.
    e.dataDirectoryOption = "/mine/data";
    l = GamePaths::Decide(e);
    EXPECT_EQ(l.defaultHighScoreFile, "/mine/data/hiscore.dat");
}

TEST(GamePaths, WithoutConfigureTheAnswersStayBesideTheExecutable)
{
    // Tools and tests never configure: the game's relative paths are kept as
    // they are; the log is beside the executable whatever the directory.
    EXPECT_EQ(GamePaths::DataFile("data\\textures\\title.jpg"), "data\\textures\\title.jpg");
    // The same relative name, backslash included, that the portable rows of the table expect.
    EXPECT_EQ(GamePaths::HighScoreFile(), "data\\hiscore.dat");
    EXPECT_EQ(GamePaths::LogFileName(), Fs::ExecutableDirectory() + "/dworpatron.html");
}

} // namespace
