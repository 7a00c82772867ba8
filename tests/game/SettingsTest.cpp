/*
 * Feeds ini text to ReadGameSettings and compares the resulting settings field by field. The cases
 * separate three outcomes: a value that cannot be read as asked falls back to its default, a
 * readable size, rate or key code outside its range raises a RangeError, and a volume outside its
 * range is moved to the nearest end. CheckDisplaySize is a second step on settings already read,
 * which holds the size against what the display can show.
 */
#include "Error.h"
#include "IniFile.h"
#include "Player2Choices.h"
#include "Settings.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsTest, MissingFileGivesTheGameDefaults)
{
    // An empty IniFile stands for the missing file, so each value below is a built-in default.
    const GameSettings s = ReadGameSettings(IniFile());
    EXPECT_EQ(s.Width, 800);
    EXPECT_EQ(s.Height, 600);
    EXPECT_EQ(s.Bpp, 32);
    EXPECT_EQ(s.Freq, 60);
    EXPECT_FALSE(s.FullScreen);
    EXPECT_FALSE(s.Music);
    EXPECT_EQ(s.Keys[0].Left, 37);
    EXPECT_EQ(s.Keys[0].InstaDrop, 13);
    EXPECT_EQ(s.Keys[1].Rotate, 87);
    EXPECT_EQ(s.Keys[1].InstaDrop, 70);
    EXPECT_EQ(s.Language, "english");
    EXPECT_EQ(s.DetailSP, "high");
    EXPECT_EQ(s.DetailMP, "high");
    EXPECT_TRUE(s.FastDraw);
}

TEST(SettingsTest, ReadsEveryKey)
{
    // The text mixes forms the reader must accept: a section name in capitals, a hexadecimal
    // height (0x1E0 is 480), a flag of 2 that counts as on, and a last line without a line end.
    // The key keyleftN must not be taken for keyleft, and both detail values 1 and 2 read as low.
    const GameSettings s = ReadGameSettings(IniFile::FromText(
        "[DISPLAY]\r\nwidth=640\r\nheight=0x1E0\r\nbpp=16\r\nfreq=75\r\nfullscreen=2\r\ndworpdetail_sp=2\r\n"
        "dworpdetail_mp=1\r\nfastdraw=0\r\n[audio]\r\nmusic=1\r\n[player1]\r\nkeyleft=65\r\nkeyleftN=Key : \"A\"\r\n"
        "[player2]\r\nkeyinstadrop=32\r\n[game]\r\nlanguage=Deutsch"));
    EXPECT_EQ(s.Width, 640);
    EXPECT_EQ(s.Height, 480);
    EXPECT_EQ(s.Bpp, 16);
    EXPECT_EQ(s.Freq, 75);
    EXPECT_TRUE(s.FullScreen);
    EXPECT_TRUE(s.Music);
    EXPECT_EQ(s.Keys[0].Left, 65);
    // This key is not in the text, so it keeps its default although its section is present.
    EXPECT_EQ(s.Keys[0].Right, 39);
    EXPECT_EQ(s.Keys[1].InstaDrop, 32);
    EXPECT_EQ(s.Language, "Deutsch");
    EXPECT_EQ(s.DetailSP, "low");
    EXPECT_EQ(s.DetailMP, "low");
    EXPECT_FALSE(s.FastDraw);
}

TEST(SettingsTest, GarbageValuesFallBackToDefaults)
{
    // None of these is a whole number the reader can use. The height has too many digits for 32
    // bits and gives the default, not a range error. The word low is no valid detail either, since
    // that setting is read as a number, and so it stays high.
    const GameSettings s = ReadGameSettings(IniFile::FromText(
        "[display]\nwidth=wide\nheight=99999999999\nbpp=\nfullscreen=yes\ndworpdetail_sp=low\nfastdraw=no\n"
        "[player1]\nkeyleft=3.5\n"));
    EXPECT_EQ(s.Width, 800);
    EXPECT_EQ(s.Height, 600);
    EXPECT_EQ(s.Bpp, 32);
    EXPECT_FALSE(s.FullScreen);
    EXPECT_EQ(s.DetailSP, "high");
    EXPECT_TRUE(s.FastDraw);
    EXPECT_EQ(s.Keys[0].Left, 37);
}

struct RangeCase {
    const char* text;
    const char* key;
};

class SettingsRangeTest : public testing::TestWithParam<RangeCase> {};

// These values do parse as numbers, which is what sets them apart from the garbage above: they
// must stop the reading, and the message must name the key so that the player can find it.
TEST_P(SettingsRangeTest, OutOfRangeValueIsARangeErrorNamingTheKey)
{
    try {
        ReadGameSettings(IniFile::FromText(GetParam().text));
        FAIL() << "no error";
    } catch (const RangeError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().key), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, SettingsRangeTest,
    testing::Values(RangeCase{"[display]\nwidth=65536\n", "width"}, RangeCase{"[display]\nfreq=-1\n", "freq"},
        RangeCase{"[display]\nbpp=0xFFFFFFFF\n", "bpp"}, RangeCase{"[player2]\nkeydrop=70000\n", "keydrop"},
        RangeCase{"[player1]\nkeyinstadrop=-13\n", "keyinstadrop"}));

// Both ends of 0..65535 belong to the range. Whether such a size can be shown is left to
// CheckDisplaySize.
TEST(SettingsTest, BoundaryValuesAreAccepted)
{
    const GameSettings s = ReadGameSettings(IniFile::FromText("[display]\nwidth=65535\nheight=0\n"));
    EXPECT_EQ(s.Width, 65535);
    EXPECT_EQ(s.Height, 0);
}

struct SizeCase {
    const char* name;
    uint16_t width, height;
    uint32_t displayWidth, displayHeight; // 0: the display does not say
    const char* refused;                  // the message, or null when the size is accepted
};

class DisplaySizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(DisplaySizeTest, RefusesWhatTheDisplayCannotShow)
{
    const SizeCase& c = GetParam();
    GameSettings s;
    s.Width = c.width;
    s.Height = c.height;
    if (!c.refused) {
        EXPECT_NO_THROW(CheckDisplaySize(s, c.displayWidth, c.displayHeight));
        return;
    }
    try {
        CheckDisplaySize(s, c.displayWidth, c.displayHeight);
        FAIL() << "no error";
    } catch (const RangeError& error) {
        // The whole message is compared, so the key, the value and the limit in it are all fixed.
        EXPECT_STREQ(error.what(), c.refused);
    }
}

// The limit is the display's side or 16384, whichever is smaller, and 16384 alone when the display
// gives 0. A side equal to the limit passes: 1280 fits on 1280 and 1281 does not. When both sides
// are too large, as with 65535 by 65535, the width is the one reported.
INSTANTIATE_TEST_SUITE_P(Sizes, DisplaySizeTest,
    testing::Values(SizeCase{"FitsTheDisplay", 1280, 1024, 1280, 1024, nullptr},
        SizeCase{"WiderThanTheDisplay", 1281, 600, 1280, 1024,
            "Range check error: dworp.ini [display] width=1281 is outside 0..1280"},
        SizeCase{"HigherThanTheDisplay", 800, 1025, 1280, 1024,
            "Range check error: dworp.ini [display] height=1025 is outside 0..1024"},
        SizeCase{"LargestSideWithAnUnknownDisplay", 16384, 16384, 0, 0, nullptr},
        SizeCase{"ThatCrashedTheWindowSystem", 65535, 65535, 0, 0,
            "Range check error: dworp.ini [display] width=65535 is outside 0..16384"},
        SizeCase{"HugeDisplayStillCapped", 800, 20000, 40000, 40000,
            "Range check error: dworp.ini [display] height=20000 is outside 0..16384"}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

struct OpponentCase {
    const char* text;
    int choice; // index into Player2Choices()
};

class OpponentSettingTest : public testing::TestWithParam<OpponentCase> {};

TEST_P(OpponentSettingTest, NamesWhoPlaysPlayerTwoAndAnythingElseIsAPerson)
{
    const GameSettings s = ReadGameSettings(IniFile::FromText(GetParam().text));
    EXPECT_EQ(s.Player2, GetParam().choice);
    // Player2 is an index into the list of choices, so it has to stay below the size of that list.
    ASSERT_LT(static_cast<size_t>(s.Player2), Player2Choices().size());
}

// Section, key and value are matched without regard to case. The setting is a word and not an
// index, so 3 does not mean the third choice but falls back to 0, and the key counts in the
// player2 section alone.
INSTANTIATE_TEST_SUITE_P(Values, OpponentSettingTest,
    testing::Values(OpponentCase{"", 0}, OpponentCase{"[player2]\nopponent=person\n", 0},
        OpponentCase{"[player2]\nopponent=easy\n", 1}, OpponentCase{"[player2]\nopponent=normal\n", 2},
        OpponentCase{"[Player2]\nOpponent=HARD\n", 3}, OpponentCase{"[player2]\nopponent=robot\n", 0},
        OpponentCase{"[player2]\nopponent=\n", 0}, OpponentCase{"[player1]\nopponent=hard\n", 0},
        OpponentCase{"[player2]\nopponent=3\n", 0}));

} // namespace

namespace {

// The settings the desktop version added: their defaults, their values,
// and volumes held to 0..100.
struct DesktopCase {
    const char* name;
    const char* text;
    // The three flags follow the order in which the test compares them; a row with two swapped
    // would still compile.
    bool vsync, desktopFullScreen, pauseOnFocusLoss;
    int music, effects;
};

void PrintTo(const DesktopCase& c, std::ostream* out) { *out << c.name; }

class DesktopSettings : public testing::TestWithParam<DesktopCase> {};

TEST_P(DesktopSettings, ReadAsTheGameUsesThem)
{
    const DesktopCase& c = GetParam();
    const GameSettings s = ReadGameSettings(IniFile::FromText(c.text));
    EXPECT_EQ(s.Vsync, c.vsync);
    EXPECT_EQ(s.DesktopFullScreen, c.desktopFullScreen);
    EXPECT_EQ(s.PauseOnFocusLoss, c.pauseOnFocusLoss);
    EXPECT_EQ(s.MusicVolume, c.music);
    EXPECT_EQ(s.EffectsVolume, c.effects);
}

// Volumes are held to the range where a width would raise an error: 250 becomes 100 and -4 becomes
// 0. The word on is not a number, so vsync keeps its default, which happens to be true as well.
INSTANTIATE_TEST_SUITE_P(SettingsTest, DesktopSettings,
    testing::Values(DesktopCase{"Defaults", "", true, false, true, 80, 80},
        DesktopCase{"AllSet", "[display]\nvsync=0\ndesktopfullscreen=1\n[audio]\nmusicvolume=35\neffectsvolume=0\n"
                              "[game]\npauseonfocusloss=0\n",
            false, true, false, 35, 0},
        DesktopCase{"VolumesHeldToTheRange", "[audio]\nmusicvolume=250\neffectsvolume=-4\n", true, false, true, 100, 0},
        DesktopCase{"GarbageKeepsDefaults", "[audio]\nmusicvolume=loud\n[display]\nvsync=on\n", true, false, true, 80,
            80}),
    [](const testing::TestParamInfo<DesktopCase>& info) { return std::string(info.param.name); });

} // namespace
