// What a scenario's settings file gives its set, without any pictures.
#include "Dworpatron_Global.h"
#include "Error.h"
#include "ScenarioSet.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Writes small ini files, has TDworpScenarioSet read them and checks the fields it fills or the
// error it throws. Nearly all tests call ReadSettings, which works without pictures or an OpenGL
// context; LoadFromFile appears only for a file that does not exist. The display name depends on
// the global Language, so the fixture saves that before each test and puts it back afterwards,
// whatever the test set it to.
class ScenarioSettingsTest : public testing::Test {
protected:
    void SetUp() override { savedLanguage = Language; }
    void TearDown() override { Language = savedLanguage; }

    // Binary mode keeps line ends as given, and truncation lets a loop reuse one name without
    // traces of the previous text. The path returned is ready for ReadSettings.
    static std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = testing::TempDir() + "dworp_scenario_" + name;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }

    std::string savedLanguage;
};

TEST_F(ScenarioSettingsTest, MinimalFileTakesTheDefaults)
{
    TDworpScenarioSet set;
    // The lines end in CR LF, so a carriage return left on the value would show up in Directory.
    set.ReadSettings(Write("minimal.ini", "[scenario]\r\ndirectory=plain\r\n"));
    EXPECT_EQ(set.Directory, "data\\scenarios\\plain");
    EXPECT_EQ(set.DworpMap, "refmap_1");
    EXPECT_EQ(set.Author, "- ? -");
    EXPECT_EQ(set.DisplayName, "- ? -");
    EXPECT_FALSE(set.FogEnabled);
    EXPECT_EQ(set.FogStart, 0.0f);
    EXPECT_EQ(set.FogEnd, 0.0f);
    EXPECT_EQ(set.FogColor[0], 0.0f);
}

TEST_F(ScenarioSettingsTest, FogInTenthsAndColourInTwoHundredFiftyFifths)
{
    TDworpScenarioSet set;
    // Section and key names are written in mixed case here and in lower case elsewhere; both have
    // to be found.
    set.ReadSettings(Write("fog.ini",
        "[Scenario]\nDirectory=misty\nDworpMap=refmap_mist\nauthor=Someone\n"
        "[FOG]\nenabled=2\nred=255\ngreen=51\nblue=0\nstart=50\nend=300\n"
        "[language]\nenglish=Misty Moor\n"));
    EXPECT_EQ(set.Directory, "data\\scenarios\\misty");
    EXPECT_EQ(set.DworpMap, "refmap_mist");
    EXPECT_EQ(set.Author, "Someone");
    // The file says 2, so enabled is not limited to 1.
    EXPECT_TRUE(set.FogEnabled);
    EXPECT_FLOAT_EQ(set.FogColor[0], 1.0f);
    // 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(set.FogColor[1], 0.2f);
    EXPECT_FLOAT_EQ(set.FogColor[2], 0.0f);
    // 50 tenths make 5.0.
    EXPECT_FLOAT_EQ(set.FogStart, 5.0f);
    EXPECT_FLOAT_EQ(set.FogEnd, 30.0f);
}

TEST_F(ScenarioSettingsTest, DisplayNameFollowsTheLanguage)
{
    // There is no scenario section at all, and the names are still read.
    const std::string path = Write("names.ini", "[language]\nEnglish=Glade\nDeutsch=Lichtung\n");
    const struct {
        const char* language;
        const char* name;
    } cases[] = {{"english", "Glade"}, {"Deutsch", "Lichtung"}, {"francais", "- ? -"}};
    for (const auto& c : cases) {
        // Has to be set before reading, because the name is chosen then. "english" finds the key
        // English despite its case, and "francais" has no key and gets the default.
        Language = c.language;
        TDworpScenarioSet set;
        set.ReadSettings(path);
        EXPECT_EQ(set.DisplayName, c.name) << c.language;
    }
}

TEST_F(ScenarioSettingsTest, BakedDesertKeepsItsWindows1252Name)
{
    Language = "Deutsch";
    TDworpScenarioSet set;
    set.ReadSettings(DWORP_DATA_DIR "/scenarios/desert.ini");
    // FC is the single Windows-1252 byte for the umlaut; converted to UTF-8 it would be the two
    // bytes C3 BC.
    EXPECT_EQ(set.DisplayName, "W\xFCstensonne");
    EXPECT_EQ(set.Directory, "data\\scenarios\\desert");
    EXPECT_EQ(set.DworpMap, "refmap_desert");
}

TEST_F(ScenarioSettingsTest, MissingFileNamesItself)
{
    TDworpScenarioSet set;
    try {
        set.LoadFromFile("data\\scenarios\\nowhere.ini");
        FAIL() << "no error";
    } catch (const DworpError& error) {
        // The path appears in the message just as it was passed in, backslashes included.
        EXPECT_STREQ(error.what(), "TDworpScenarioSet->LoadFromFile->data\\scenarios\\nowhere.ini not found!");
    }
}

// An add-on's ini cannot send the game out of its data directory: a
// directory or reflection map that climbs out, or is absolute, is refused
// naming the file; names that only look alike are not.
TEST_F(ScenarioSettingsTest, NamesThatClimbOutOfTheDataAreRefused)
{
    // Whole path parts decide, with either kind of slash: ".." as a part of its own is refused
    // even after an ordinary name, as in plain/../../other, while a..b and ..hidden merely contain
    // the dots and pass.
    const struct {
        const char* key;
        const char* value;
        bool refused;
    } cases[] = {
        {"directory", "../../../etc", true},
        {"directory", "..\\..\\home", true},
        {"directory", "plain/../../other", true},
        {"directory", "..", true},
        {"directory", "/etc", true},
        {"directory", "\\etc", true},
        {"dworpmap", "../../../../tmp/map", true},
        {"directory", "plain", false},
        {"directory", "sub/dir", false},
        {"directory", "a..b", false},
        {"directory", "..hidden", false},
        {"dworpmap", "refmap_1", false},
    };
    for (const auto& c : cases) {
        const std::string path = Write("climb.ini", std::string("[scenario]\n") + c.key + "=" + c.value + "\n");
        TDworpScenarioSet set;
        try {
            set.ReadSettings(path);
            // Reached only when nothing was thrown, so a value marked as refused fails here, and
            // one that should pass fails in the handler.
            EXPECT_FALSE(c.refused) << c.key << "=" << c.value << " was taken";
        } catch (const DworpError& error) {
            EXPECT_TRUE(c.refused) << error.what();
            const std::string what = error.what();
            // Searching backwards from position 0 can match only at the very start, so this checks
            // the prefix.
            EXPECT_EQ(what.rfind("TDworpScenarioSet->LoadFromFile->" + path + ": the ", 0), 0u) << what;
            EXPECT_NE(what.find(std::string(" ") + c.value + " is not inside data\\"), std::string::npos) << what;
        }
    }
}

} // namespace
