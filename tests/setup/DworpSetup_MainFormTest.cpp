/*
 * Runs the settings window against a real settings file and checks the whole way of a value: from
 * the file into the controls, from the controls back through OK, and from the file into the
 * settings the game reads. Tests write a file first, or leave it missing, and only then open the
 * window with a chosen list of display modes, as the controls are filled from what is there at
 * that time. Clicking Button1 saves and clicking Button2 cancels. Tables of cases cover the values
 * that are missing, out of range or unknown.
 */
#include "SetupFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QApplication>
#include <QTabWidget>

#include <filesystem>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

using Modes = std::vector<Displays::Mode>;

class MainFormTest : public testing::Test, public SetupFixture {};

TEST_F(MainFormTest, MissingFileShowsTheDefaultsAndOkWritesThemForTheGame)
{
    // No file has been written before the window opens, so what the controls show are the tool's
    // own defaults.
    TMainForm& form = Open();
    EXPECT_EQ(form.DisplayModes->currentText(), "640x480 - 32 Bit [60 Hz]");
    // The order is that of the action indexes: left, right, drop, rotate and instant drop for
    // player 1, the same five for player 2, then the two rotate back keys. Index 8 is therefore
    // player 2's rotate, 87.
    const std::array<uint16_t, ActionCount> defaults{37, 39, 40, 38, 13, 65, 68, 83, 87, 70, 46, 81};
    EXPECT_EQ(form.KeyCodes, defaults);
    const char* const shown[ActionCount] = {"Left", "Right", "Down", "Up", "Return", "A", "D", "S", "W", "F", "Del", "Q"};
    for (size_t action = 0; action < ActionCount; ++action)
        EXPECT_EQ(form.KeyLabels[action]->text(), QString("Key : \"%1\"").arg(shown[action]))
            << "without a stored text the label names the key in use";
    EXPECT_EQ(form.KeyWarning->text(), "") << "the default keys are all different";
    EXPECT_EQ(form.ComboDworpDetailsSP->currentText(), "High detail");
    EXPECT_EQ(form.ComboDworpDetailsTP->currentText(), "High detail");
    EXPECT_EQ(form.Language->currentText(), "English");

    form.Button1->click();
    EXPECT_FALSE(form.isVisible());
    // From here on the values come from the saved file as the game sees it, no longer from the
    // controls.
    const GameSettings game = GameView();
    EXPECT_EQ(game.Width, 640);
    EXPECT_EQ(game.Height, 480) << "the tool's defaults, not the game's 800 x 600";
    EXPECT_EQ(game.Bpp, 32);
    EXPECT_EQ(game.Freq, 60);
    EXPECT_FALSE(game.FullScreen);
    EXPECT_EQ(game.Keys[0].Left, 37);
    EXPECT_EQ(game.Keys[0].InstaDrop, 13);
    EXPECT_EQ(game.Keys[1].Rotate, 87);
    EXPECT_EQ(game.Language, "English");
    EXPECT_EQ(game.DetailSP, "high");
    EXPECT_TRUE(form.CheckFastDraw->isChecked());
    EXPECT_TRUE(game.FastDraw);
    // Find gives an optional, so this tells a key stored with an empty text from a key that is
    // absent. Only the first is right here.
    EXPECT_EQ(Ini().Find("player2", "keyinstadropN"), std::optional<std::string>(""))
        << "the file keeps what it had: the shown name is not stored";
    EXPECT_TRUE(game.Vsync);
    EXPECT_FALSE(game.DesktopFullScreen);
    EXPECT_TRUE(game.PauseOnFocusLoss);
    EXPECT_EQ(game.MusicVolume, 80);
    EXPECT_EQ(game.EffectsVolume, 80);
}

TEST_F(MainFormTest, OptionsAreShownAndWrittenForTheGame)
{
    // Each option is stored with the opposite of its default, so a control that ignored the file
    // would show. The volume of 140 is above the slider's range and comes out as 100.
    WriteSettings("[display]\nvsync=0\ndesktopfullscreen=1\ncolourmarks=1\n[audio]\nmusicvolume=140\neffectsvolume=25\n"
                  "[game]\npauseonfocusloss=0\n");
    TMainForm& form = Open();
    EXPECT_TRUE(form.CheckColourMarks->isChecked());
    EXPECT_FALSE(form.CheckVsync->isChecked());
    EXPECT_TRUE(form.CheckDesktopFullScreen->isChecked());
    EXPECT_FALSE(form.CheckPauseOnFocusLoss->isChecked());
    EXPECT_EQ(form.SliderMusicVolume->value(), 100) << "held to the range, as the game reads it";
    EXPECT_EQ(form.SliderEffectsVolume->value(), 25);

    form.CheckVsync->setChecked(true);
    form.CheckPauseOnFocusLoss->setChecked(true);
    // Zero is a real choice at the low end of the range and must not be taken for a missing value,
    // which would give 80.
    form.SliderMusicVolume->setValue(0);
    form.SliderEffectsVolume->setValue(60);
    form.CheckColourMarks->setChecked(false);
    form.Button1->click();
    const GameSettings game = GameView();
    EXPECT_FALSE(game.ColourMarks);
    EXPECT_TRUE(game.Vsync);
    EXPECT_TRUE(game.DesktopFullScreen);
    EXPECT_TRUE(game.PauseOnFocusLoss);
    EXPECT_EQ(game.MusicVolume, 0);
    EXPECT_EQ(game.EffectsVolume, 60);
}

// The second rotate keys sit below each player's five, in the player's section.
TEST_F(MainFormTest, RotateBackKeysAreCapturedAndWrittenForTheGame)
{
    TMainForm& form = Open();
    EXPECT_EQ(form.ActionButtons[10]->text(), "Rotate Back");
    // Index 11 is player 2's rotate back key. Player 1's is left alone, so the game reads its
    // default, 46, and only the captured one changes to 69.
    EXPECT_TRUE(WhileCapturing(11, [](TKeySelectForm& dialog) { QTest::keyClick(&dialog, Qt::Key_E); }));
    EXPECT_EQ(form.KeyLabels[11]->text(), "Key : \"E\"");
    form.Button1->click();
    const GameSettings game = GameView();
    EXPECT_EQ(game.Keys[0].RotateBack, 46);
    EXPECT_EQ(game.Keys[1].RotateBack, 69);
    EXPECT_EQ(game.Keys[1].Rotate, 87) << "player 2's first rotate key stays";
}

TEST_F(MainFormTest, AKeyOnTwoActionsIsWarnedInRedAndOkStillSaves)
{
    // Player 1's left key is not stored and falls back to its default, 37, so the clash is between
    // a default and a stored key. The warning has to look at the keys in use, not only at those in
    // the file.
    WriteSettings("[player2]\nkeyleft=37\n");
    TMainForm& form = Open();
    EXPECT_EQ(form.KeyWarning->text(),
        "Warning: \"Left\" is bound to Move left (Player 1) and Move left (Player 2).");
    // indexOf gives -1 when the text is not found, so "not -1" means the colour is part of the
    // style.
    EXPECT_NE(form.KeyWarning->styleSheet().indexOf("#C00000"), -1);
    EXPECT_NE(form.KeyLabels[0]->styleSheet().indexOf("#C00000"), -1) << "both labels of the key in red";
    EXPECT_NE(form.KeyLabels[5]->styleSheet().indexOf("#C00000"), -1);
    // A label whose key is used once has no style at all, so the red must be taken off again when
    // a clash ends, as checked further down.
    EXPECT_EQ(form.KeyLabels[1]->styleSheet(), "");

    // Setting player 2's key to another one clears the warning.
    EXPECT_TRUE(WhileCapturing(5, [](TKeySelectForm& dialog) { QTest::keyClick(&dialog, Qt::Key_A); }));
    EXPECT_EQ(form.KeyWarning->text(), "");
    EXPECT_EQ(form.KeyLabels[0]->styleSheet(), "");

    // The key A now belongs to action 5, so giving it to action 9 makes a new clash between two
    // keys of the same player.
    EXPECT_TRUE(WhileCapturing(9, [](TKeySelectForm& dialog) { QTest::keyClick(&dialog, Qt::Key_A); }));
    EXPECT_NE(form.KeyWarning->text(), "");
    form.Button1->click();
    EXPECT_FALSE(form.isVisible()) << "the warning does not stop OK";
    EXPECT_EQ(GameView().Keys[1].InstaDrop, 65);
}

TEST_F(MainFormTest, StoredValuesAreShownAndWrittenBackUnchanged)
{
    // The instant drop key is stored in hexadecimal: 0x20 is read as 32, the code of the space
    // key.
    WriteSettings("[display]\nwidth=800\nheight=600\nbpp=16\nfreq=75\ndworpdetail_sp=1\ndworpdetail_mp=0\n"
                  "[player1]\nkeyleft=65\nkeyleftN=Key : \"A\"\n[player2]\nkeyinstadrop=0x20\n"
                  "keyinstadropN=Key : \"Space\"\n[game]\nlanguage=Deutsch\n");
    // The two modes differ only in colour depth, so the stored 16 must decide. If the depth were
    // left out of the comparison, the later entry would be chosen, since the last match wins.
    TMainForm& form = Open({{800, 600, 16, 75}, {800, 600, 32, 75}});
    EXPECT_EQ(form.DisplayModes->currentIndex(), 0);
    EXPECT_EQ(form.KeyCodes[0], 65);
    EXPECT_EQ(form.KeyCodes[9], 32);
    EXPECT_EQ(form.KeyLabels[0]->text(), "Key : \"A\"");
    EXPECT_EQ(form.KeyLabels[9]->text(), "Key : \"Space\"");
    EXPECT_EQ(form.ComboDworpDetailsSP->currentIndex(), 1);
    EXPECT_EQ(form.Language->currentText(), "Deutsch");

    form.Button1->click();
    const GameSettings game = GameView();
    EXPECT_EQ(game.Bpp, 16);
    EXPECT_EQ(game.Freq, 75);
    EXPECT_EQ(game.Keys[0].Left, 65);
    EXPECT_EQ(game.Keys[1].InstaDrop, 32);
    EXPECT_EQ(game.DetailSP, "low");
    EXPECT_EQ(game.Language, "Deutsch");
    // An action with a stored label text gets the same text back, unlike the empty one written
    // when no text was stored.
    EXPECT_EQ(Ini().ReadString("player2", "keyinstadropN", ""), "Key : \"Space\"");
}

// One display list: the stored mode, the modes the system reports, the entries that must appear
// and the index chosen, with -1 for none. The desktop's mode is optional and absent in the cases
// that do not give it.
struct DisplayListCase {
    const char* name;
    const char* stored; // the [display] lines of the file
    Modes modes;
    std::vector<QString> entries;
    int selected;
    std::optional<Displays::Mode> desktop = std::nullopt;
};

// Without this a failed case would be printed as raw bytes, since GoogleTest knows no other way to
// show the struct.
void PrintTo(const DisplayListCase& c, std::ostream* out) { *out << c.name; }

class DisplayListTest : public testing::TestWithParam<DisplayListCase>, public SetupFixture {};

TEST_P(DisplayListTest, ListsTheUsableModesInOrderAndSelectsTheLastMatch)
{
    const DisplayListCase& c = GetParam();
    WriteSettings(std::string("[display]\n") + c.stored);
    TMainForm& form = Open(c.modes, c.desktop);
    std::vector<QString> entries;
    for (int i = 0; i < form.DisplayModes->count(); ++i)
        entries.push_back(form.DisplayModes->itemText(i));
    EXPECT_EQ(entries, c.entries);
    // The modes kept beside the box must be as many as its entries, or an index chosen in the box
    // could stand for another mode.
    EXPECT_EQ(form.DisplayModeList.size(), c.entries.size());
    EXPECT_EQ(form.DisplayModes->currentIndex(), c.selected);
}

// The first case drops the 8 bit mode, the one 639 wide and the 320x200 one, so the stored mode,
// second in the system's list, becomes entry 0. In the second case entries 0 and 2 both match and
// 2 is chosen. The width 66176 is 65536 + 640 and so equals 640 in 16 bits. In the last case
// 320x240 is dropped, while the desktop's mode stays although it is only 600 wide.
INSTANTIATE_TEST_SUITE_P(Modes, DisplayListTest,
    testing::Values(
        DisplayListCase{"FilterAndText", "width=1024\nheight=768\nbpp=32\nfreq=85\n",
            {{640, 480, 8, 60}, {1024, 768, 32, 85}, {639, 480, 32, 60}, {640, 480, 16, 60}, {320, 200, 32, 70},
                {1920, 1080, 24, 144}},
            {"1024x768 - 32 Bit [85 Hz]", "640x480 - 16 Bit [60 Hz]", "1920x1080 - 24 Bit [144 Hz]"}, 0},
        // Two modes that differ in nothing the list shows, as the system may report them.
        DisplayListCase{"DuplicatesStayAndTheLastMatchWins", "width=800\nheight=600\nbpp=32\nfreq=60\n",
            {{800, 600, 32, 60}, {1024, 768, 32, 60}, {800, 600, 32, 60}, {1280, 1024, 32, 60}},
            {"800x600 - 32 Bit [60 Hz]", "1024x768 - 32 Bit [60 Hz]", "800x600 - 32 Bit [60 Hz]",
                "1280x1024 - 32 Bit [60 Hz]"},
            2},
        DisplayListCase{"AllFourValuesMustMatch", "width=800\nheight=600\nbpp=32\nfreq=60\n",
            {{800, 600, 16, 60}, {800, 600, 32, 75}, {800, 601, 32, 60}},
            {"800x600 - 16 Bit [60 Hz]", "800x600 - 32 Bit [75 Hz]", "800x601 - 32 Bit [60 Hz]"}, -1},
        DisplayListCase{"StoredValuesCompareAs16Bit", "width=66176\nheight=480\nbpp=32\nfreq=60\n",
            {{640, 480, 32, 60}}, {"640x480 - 32 Bit [60 Hz]"}, 0},
        DisplayListCase{"NoModesAtAll", "", {}, {}, -1},
        // The desktop's mode is always offered: after the system's modes when
        // they lack it, alone when the system lists none, whatever its size.
        DisplayListCase{"DesktopModeAddedWhenMissing", "width=1366\nheight=768\nbpp=32\nfreq=60\n",
            {{640, 480, 32, 60}, {1366, 768, 32, 75}}, {"640x480 - 32 Bit [60 Hz]", "1366x768 - 32 Bit [75 Hz]",
                "1366x768 - 32 Bit [60 Hz]"}, 2, Displays::Mode{1366, 768, 32, 60}},
        DisplayListCase{"DesktopModeListedOnce", "", {{1024, 600, 32, 60}, {800, 600, 32, 60}},
            {"1024x600 - 32 Bit [60 Hz]", "800x600 - 32 Bit [60 Hz]"}, -1, Displays::Mode{1024, 600, 32, 60}},
        DisplayListCase{"DesktopModeAloneWhenNothingIsListed", "width=1024\nheight=600\nbpp=32\nfreq=0\n", {},
            {"1024x600 - 32 Bit [0 Hz]"}, 0, Displays::Mode{1024, 600, 32, 0}},
        DisplayListCase{"DesktopModeEvenWhenSmall", "", {{320, 240, 32, 60}}, {"600x1024 - 32 Bit [60 Hz]"}, -1,
            Displays::Mode{600, 1024, 32, 60}}),
    [](const testing::TestParamInfo<DisplayListCase>& info) { return info.param.name; });

TEST_F(MainFormTest, OkWithoutAChosenModeKeepsTheStoredDisplayLines)
{
    // No listed mode fits the stored size, so nothing is selected. The height is hexadecimal to
    // show that the line keeps its very text, not just its value.
    WriteSettings("[display]\nwidth=1234\nheight=0x300\n");
    TMainForm& form = Open({{640, 480, 32, 60}});
    ASSERT_EQ(form.DisplayModes->currentIndex(), -1);
    form.Button1->click();
    const IniFile ini = Ini();
    EXPECT_EQ(ini.ReadString("display", "width", ""), "1234");
    EXPECT_EQ(ini.ReadString("display", "height", ""), "0x300");
    // The two keys were not in the file and stay out of it, as there is no chosen mode to take
    // them from.
    EXPECT_FALSE(ini.Find("display", "bpp"));
    EXPECT_FALSE(ini.Find("display", "freq"));
}

TEST_F(MainFormTest, OkWritesTheChosenMode)
{
    // With no file the default 640x480 mode at 60 Hz is entry 0, so choosing entry 1 is a real
    // change in all four values.
    TMainForm& form = Open({{640, 480, 32, 60}, {1600, 1200, 16, 85}});
    form.DisplayModes->setCurrentIndex(1);
    form.Button1->click();
    const GameSettings game = GameView();
    EXPECT_EQ(game.Width, 1600);
    EXPECT_EQ(game.Height, 1200);
    EXPECT_EQ(game.Bpp, 16);
    EXPECT_EQ(game.Freq, 85);
}

// Shared by the tests of language, detail, fast drawing and music. The selected value is a list
// index in the first two, with -1 for no entry, and 1 or 0 for a ticked or empty box in the
// others.
struct ListValueCase {
    const char* stored; // a [game]/[display] line, or "" for none
    int selected;
    const char* written;
};

void PrintTo(const ListValueCase& c, std::ostream* out) { *out << '"' << c.stored << '"'; }

class LanguageTest : public testing::TestWithParam<ListValueCase>, public SetupFixture {};

TEST_P(LanguageTest, SelectsTheEntryIgnoringCaseAndWritesItsText)
{
    const ListValueCase& c = GetParam();
    // The stored part is a whole line with its line break, or empty, which leaves the section
    // without the key.
    WriteSettings(std::string("[game]\n") + c.stored);
    TMainForm& form = Open();
    EXPECT_EQ(form.Language->currentIndex(), c.selected);
    form.Button1->click();
    // The text written is the list's own spelling, so "english" in the file becomes "English".
    EXPECT_EQ(Ini().Find("game", "language"), std::optional<std::string>(c.written));
}

// A missing key selects English, but a key with an empty or unknown value selects nothing, and OK
// then writes an empty text. Entry 0 is Deutsch and entry 1 English.
INSTANTIATE_TEST_SUITE_P(Values, LanguageTest,
    testing::Values(ListValueCase{"language=english\n", 1, "English"},
        ListValueCase{"language=DEUTSCH\n", 0, "Deutsch"}, ListValueCase{"", 1, "English"},
        ListValueCase{"language=Klingon\n", -1, ""}, ListValueCase{"language=\n", -1, ""}));

class DetailTest : public testing::TestWithParam<ListValueCase>, public SetupFixture {};

TEST_P(DetailTest, SelectsTheEntryWithThatIndexOrNone)
{
    const ListValueCase& c = GetParam();
    // Here the stored part is only the value, as the key and the line break are added around it.
    // The cases of this test must not hold a whole line.
    WriteSettings(std::string("[display]\ndworpdetail_mp=") + c.stored + "\n");
    TMainForm& form = Open();
    EXPECT_EQ(form.ComboDworpDetailsTP->currentIndex(), c.selected);
    // The single player detail is not in the file and stays at entry 0, which shows that the two
    // lists do not share a value.
    EXPECT_EQ(form.ComboDworpDetailsSP->currentIndex(), 0);
    form.Button1->click();
    EXPECT_EQ(Ini().Find("display", "dworpdetail_mp"), std::optional<std::string>(c.written));
    EXPECT_EQ(Ini().Find("display", "dworpdetail_sp"), std::optional<std::string>("0"));
}

class FastDrawTest : public testing::TestWithParam<ListValueCase>, public SetupFixture {};

TEST_P(FastDrawTest, CheckBoxShowsTheStoredValueAndWritesWhatTheGameReads)
{
    const ListValueCase& c = GetParam();
    WriteSettings(std::string("[display]\n") + c.stored);
    TMainForm& form = Open();
    // Any selected value but 1 stands for an empty box.
    EXPECT_EQ(form.CheckFastDraw->isChecked(), c.selected == 1);
    form.Button1->click();
    EXPECT_EQ(Ini().Find("display", "fastdraw"), std::optional<std::string>(c.written));
    EXPECT_EQ(GameView().FastDraw, c.selected == 1);

    // Unticked in the dialog, the game draws every model.
    WriteSettings(std::string("[display]\n") + c.stored);
    // The file was put back just above because the first OK has already rewritten it. The second
    // window thus starts from the stored text and not from the 1 or 0 saved before.
    TMainForm& again = Open();
    again.CheckFastDraw->setChecked(false);
    again.Button1->click();
    EXPECT_FALSE(GameView().FastDraw);
}

// A missing key means on, and so does a text that is no number, so "off" leaves the box ticked.
// Any number but 0, such as 7, also ticks it and is written back as 1.
INSTANTIATE_TEST_SUITE_P(Values, FastDrawTest,
    testing::Values(ListValueCase{"", 1, "1"}, ListValueCase{"fastdraw=0\n", 0, "0"},
        ListValueCase{"fastdraw=1\n", 1, "1"}, ListValueCase{"fastdraw=7\n", 1, "1"},
        ListValueCase{"fastdraw=off\n", 1, "1"}));

// Index 2 is past the two entries and selects nothing, and OK then writes -1. The word "low" is no
// number and reads as 0, the first entry, which is the high detail.
INSTANTIATE_TEST_SUITE_P(Values, DetailTest,
    testing::Values(ListValueCase{"2", -1, "-1"}, ListValueCase{"1", 1, "1"}, ListValueCase{"0", 0, "0"},
        ListValueCase{"-1", -1, "-1"}, ListValueCase{"low", 0, "0"}));

TEST_F(MainFormTest, OkRewritesOnlyItsOwnKeysAndKeepsEverythingElse)
{
    // The input mixes what a rewrite could lose: comments, a key in another case, a comment behind
    // a value, an unknown section and Windows line ends.
    WriteSettings("; written by hand\r\n"
                  "[display]\r\n"
                  "fullscreen=1\r\n"
                  "width=640 ; old\r\n"
                  "Height=480\r\n"
                  "\r\n"
                  "[audio]\r\n"
                  "music=1\r\n"
                  "[extra]\r\n"
                  "colour=blue\r\n"
                  "[game]\r\n"
                  "language=english\r\n"
                  "; end\r\n");
    // The stored 640x480 is not among the modes, so one has to be chosen by hand for the display
    // lines to be rewritten.
    TMainForm& form = Open({{800, 600, 32, 60}});
    form.DisplayModes->setCurrentIndex(0);
    form.Button1->click();
    // Known keys are replaced where they stand, "Height" by the lower case name, and the comment
    // behind the width goes with its old value. New keys come at the end of their section, before
    // a blank line but after a comment, and missing sections follow at the end of the file. The
    // added lines take the file's own line ends.
    EXPECT_EQ(ReadSettings(),
        "; written by hand\r\n"
        "[display]\r\n"
        "fullscreen=1\r\n"
        "width=800\r\n"
        "height=600\r\n"
        "bpp=32\r\n"
        "freq=60\r\n"
        "dworpdetail_sp=0\r\n"
        "dworpdetail_mp=0\r\n"
        "fastdraw=1\r\n"
        "colourmarks=0\r\n"
        "vsync=1\r\n"
        "desktopfullscreen=0\r\n"
        "\r\n"
        "[audio]\r\n"
        "music=1\r\n"
        "musicvolume=80\r\n"
        "effectsvolume=80\r\n"
        "[extra]\r\n"
        "colour=blue\r\n"
        "[game]\r\n"
        "language=English\r\n"
        "; end\r\n"
        "pauseonfocusloss=1\r\n"
        "[player1]\r\n"
        "keyleft=37\r\nkeyleftN=\r\nkeyright=39\r\nkeyrightN=\r\nkeydrop=40\r\nkeydropN=\r\n"
        "keyrotate=38\r\nkeyrotateN=\r\nkeyinstadrop=13\r\nkeyinstadropN=\r\n"
        "keyrotateback=46\r\nkeyrotatebackN=\r\n"
        "[player2]\r\n"
        "keyleft=65\r\nkeyleftN=\r\nkeyright=68\r\nkeyrightN=\r\nkeydrop=83\r\nkeydropN=\r\n"
        "keyrotate=87\r\nkeyrotateN=\r\nkeyinstadrop=70\r\nkeyinstadropN=\r\n"
        "keyrotateback=81\r\nkeyrotatebackN=\r\n"
        "opponent=person\r\n"
        "[online]\r\n"
        "name=\r\nport=7117\r\naddress=\r\nmeetserver=\r\n");
    // The full screen line passed through the save unchanged and the game still reads it.
    EXPECT_TRUE(GameView().FullScreen);
    EXPECT_TRUE(GameView().Music);
}

// One opponent setting from the file through the dialog to the game. In the table the game's
// number is the same as the index of the entry that is saved.
struct OpponentCase {
    const char* stored; // the [player2] line, or "" for none
    const char* shown;
    int chosen;         // the entry chosen before OK; -1 leaves it
    const char* written;
    int gameReads;      // the game's "Player 2" choice
};

void PrintTo(const OpponentCase& c, std::ostream* out) { *out << '"' << c.stored << "\" then " << c.chosen; }

class OpponentTest : public testing::TestWithParam<OpponentCase>, public SetupFixture {};

TEST_P(OpponentTest, ShowsTheStoredChoiceAndWritesWhatTheGameReads)
{
    const OpponentCase& c = GetParam();
    WriteSettings(std::string("[player2]\n") + c.stored);
    TMainForm& form = Open();
    EXPECT_EQ(form.ComboOpponent->currentText(), c.shown);
    // With -1 the box is not touched, so the case checks that a stored choice survives a save, or
    // that an unknown one is replaced.
    if (c.chosen >= 0)
        form.ComboOpponent->setCurrentIndex(c.chosen);
    form.Button1->click();
    EXPECT_EQ(Ini().Find("player2", "opponent"), std::optional<std::string>(c.written));
    EXPECT_EQ(GameView().Player2, c.gameReads);
}

// Case is ignored, so "Normal" is understood and written back in lower case. An unknown word such
// as "robot" shows as Person, and OK then stores "person" in its place.
INSTANTIATE_TEST_SUITE_P(Values, OpponentTest,
    testing::Values(OpponentCase{"opponent=hard\n", "Computer (hard)", -1, "hard", 3},
        OpponentCase{"opponent=Normal\n", "Computer (normal)", -1, "normal", 2},
        OpponentCase{"", "Person", -1, "person", 0},
        OpponentCase{"opponent=robot\n", "Person", -1, "person", 0},
        OpponentCase{"opponent=easy\n", "Computer (easy)", 0, "person", 0},
        OpponentCase{"", "Person", 3, "hard", 3},
        OpponentCase{"opponent=online-host\n", "Online: host", -1, "online-host", 4},
        OpponentCase{"", "Person", 5, "online-join", 5}));

// The online match's settings as the dialog shows them and the game reads them back.
struct OnlineCase {
    const char* name;
    const char* stored;
    QString shownName, shownAddress;
    int shownPort;
    // Empty by default, so a case that expects no meeting server can leave the value out.
    QString shownMeetServer = "";
};

void PrintTo(const OnlineCase& c, std::ostream* out) { *out << c.name; }

class OnlineSettingsTest : public testing::TestWithParam<OnlineCase>, public SetupFixture {};

TEST_P(OnlineSettingsTest, AreShownCheckedAndReachTheGame)
{
    const OnlineCase& c = GetParam();
    // This table brings its own section header, unlike the others, as the first case needs a file
    // without the section.
    WriteSettings(c.stored);
    TMainForm& form = Open();
    EXPECT_EQ(form.OnlineName->text(), c.shownName);
    EXPECT_EQ(form.OnlineAddress->text(), c.shownAddress);
    EXPECT_EQ(form.OnlinePort->value(), c.shownPort);
    EXPECT_EQ(form.OnlineMeetServer->text(), c.shownMeetServer);
    form.Button1->click();
    const GameSettings game = GameView();
    // The game is held to the same values as the dialog, so a stored value the dialog refused must
    // not reach the game by way of the saved file.
    EXPECT_EQ(game.Online.Port, c.shownPort);
    EXPECT_EQ(game.Online.Address, c.shownAddress.toStdString());
    EXPECT_EQ(game.Online.MeetServer, c.shownMeetServer.toStdString());
    // The game keeps names in Windows-1252.
    EXPECT_EQ(QString::fromLatin1(game.Online.Name.c_str()), c.shownName);
}

// The file holds the name in UTF-8, where the two bytes C3 BC are one letter. In the last case
// each value is refused by itself: the name for its length, the port because 70000 is above 65535,
// and the two addresses for their characters. The texts become empty and the port goes back to
// 7117.
INSTANTIATE_TEST_SUITE_P(Values, OnlineSettingsTest,
    testing::Values(OnlineCase{"Missing", "", "", "", 7117},
        OnlineCase{"Stored",
            "[online]\nname=J\xC3\xBCrgen 2\nport=8000\naddress=pc-7.local:8000\nmeetserver=meet.example.org:7200\n",
            QString::fromUtf8("J\xC3\xBCrgen 2"), "pc-7.local:8000", 8000, "meet.example.org:7200"},
        OnlineCase{"OutOfRange",
            "[online]\nname=Much too long a name\nport=70000\naddress=a/b\nmeetserver=meet/x;rm\n", "", "", 7117}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainFormTest, CancelAndClosingLeaveTheFileByteForByte)
{
    // The last line has no line break, so even a rewrite that only ended the file properly would
    // be noticed.
    const std::string original = "[display]\r\nwidth=1024\r\nheight=768\r\n; note\r\n[player1]\r\nkeyleft=37\r\n"
                                 "keyleftN=Key : \"Left\"\r\n[game]\r\nlanguage=english";
    // Each way out gets a fresh file and a new window, as the first round's changes must not help
    // or hide anything in the second.
    for (const bool viaCancel : {true, false}) {
        WriteSettings(original);
        TMainForm& form = Open({{1024, 768, 32, 60}, {640, 480, 16, 60}});
        // The Escape is caught as the new key and closes only the small dialog. The settings
        // window stays open for the changes that follow.
        EXPECT_TRUE(WhileCapturing(0, [](TKeySelectForm& d) { QTest::keyClick(d.Button1, Qt::Key_Escape); }));
        // Stops here if the key was not taken over, since an unchanged window would prove nothing
        // about throwing changes away.
        ASSERT_EQ(form.KeyCodes[0], 27);
        form.DisplayModes->setCurrentIndex(1);
        form.ComboDworpDetailsSP->setCurrentIndex(1);
        form.Language->setCurrentIndex(0);
        if (viaCancel)
            form.Button2->click();
        else
            form.close();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(ReadSettings(), original) << (viaCancel ? "Cancel" : "closing the window");
    }
}

// The game saves keys of its own while the dialog is open (the "Player 2"
// choice, the address last joined). OK writes the keys the dialog changed
// over the file as it is then, and a dworp.ini that is a link stays one.
TEST_F(MainFormTest, OkKeepsWhatTheGameSavedMeanwhileAndWritesThroughALink)
{
    // The real file lies beside the settings path, which is then made a link to it. The stream is
    // a temporary and closes at the end of its statement, so the text is complete before the
    // window reads it.
    const std::filesystem::path kept = Path() + ".dotfiles";
    std::ofstream(kept, std::ios::binary) << "[display]\r\nwidth=640\r\nheight=480\r\nbpp=32\r\nfreq=60\r\n"
                                               "[player2]\r\nopponent=person\r\n[game]\r\nlanguage=English\r\n";
    std::filesystem::create_symlink(kept, Path());
    // The first round leaves the opponent alone in the dialog, so the game's "hard" must stay. In
    // the second round the dialog chooses entry 1, and its "easy" must win over the same "hard".
    for (const bool dialogChoosesOpponent : {false, true}) {
        TMainForm& form = Open({{640, 480, 32, 60}});
        // This runs after the window has read the file and before OK, so the window still holds
        // "person". Saving all its values without asking which ones changed would undo the game's
        // choice.
        IniFile::Update(Path(), [](IniFile& ini) {
            ini.WriteString("player2", "opponent", "hard");
            ini.WriteString("online", "address", "192.0.2.7");
        });
        // The entry is found by its text, so the test does not depend on the order of the
        // languages.
        form.Language->setCurrentIndex(form.Language->findText("Deutsch"));
        if (dialogChoosesOpponent)
            form.ComboOpponent->setCurrentIndex(1);
        form.Button1->click();
        EXPECT_FALSE(form.isVisible());
        // Saving by putting a new file in the place of the old name would turn the link into a
        // plain file.
        EXPECT_TRUE(std::filesystem::is_symlink(Path()));
        // Loaded by the real file's own name, which proves that the text went through the link to
        // its target.
        const IniFile saved = IniFile::Load(kept.string());
        EXPECT_EQ(saved.ReadString("game", "language", ""), "Deutsch");
        EXPECT_EQ(saved.ReadString("online", "address", ""), "192.0.2.7");
        EXPECT_EQ(saved.ReadString("player2", "opponent", ""), dialogChoosesOpponent ? "easy" : "hard");
        EXPECT_EQ(saved.ReadInteger("display", "width", 0), 640);
        // Back as it was for the next round.
        IniFile::Update(Path(), [](IniFile& ini) {
            // Without this the second round would begin with "hard" and "Deutsch" in the file, and
            // the choices made in it would no longer be changes.
            ini.WriteString("player2", "opponent", "person");
            ini.WriteString("game", "language", "English");
        });
    }
}

TEST_F(MainFormTest, AMissingDirectoryIsMadeButAFileThatCannotBeWrittenKeepsTheWindowOpen)
{
    {
        // The window is built directly, as its path is not the fixture's own. Two levels of
        // directories are missing, so making just the last one would not be enough.
        TMainForm form(Path() + ".d/dworpatron/dworp.ini", [] { return Modes{{640, 480, 32, 60}}; });
        form.show();
        form.Button1->click();
        EXPECT_FALSE(form.isVisible()) << "an installed game's settings directory is made on the first save";
        EXPECT_TRUE(std::filesystem::is_regular_file(Path() + ".d/dworpatron/dworp.ini"));
        // Removes the directories the save has made, as they lie beside the fixture's file.
        std::filesystem::remove_all(Path() + ".d");
    }
    // The settings path is now a plain file, so no directory can be made below it. The save fails
    // whatever rights the user has, which a test with a write protected file could not promise.
    WriteSettings("a file where a directory should be");
    TMainForm form(Path() + "/dworpatron/dworp.ini", [] { return Modes{{640, 480, 32, 60}}; });
    form.show();
    form.Button1->click();
    // The window stays open after a failed save, so the choices made in it are still there.
    EXPECT_TRUE(form.isVisible());
}

class MusicTest : public testing::TestWithParam<ListValueCase>, public SetupFixture {};

TEST_P(MusicTest, CheckBoxShowsTheStoredValueAndTheGameReadsWhatItWrites)
{
    const ListValueCase& c = GetParam();
    WriteSettings(std::string("[audio]\n") + c.stored);
    TMainForm& form = Open();
    EXPECT_EQ(form.CheckMusic->isChecked(), c.selected == 1);
    form.Button1->click();
    EXPECT_EQ(Ini().Find("audio", "music"), std::optional<std::string>(c.written));
    EXPECT_EQ(GameView().Music, c.selected == 1);

    WriteSettings(std::string("[audio]\n") + c.stored);
    TMainForm& again = Open();
    // The box is set to the opposite of what the file gave, so each case also checks a change, on
    // to off or off to on.
    again.CheckMusic->setChecked(c.selected != 1);
    again.Button1->click();
    EXPECT_EQ(GameView().Music, c.selected != 1) << "the box turns the game's music on and off";
}

// Music is off when the key is missing, and the text "on" is no number and gives the same. This is
// the reverse of fast drawing, where both cases mean on.
INSTANTIATE_TEST_SUITE_P(Values, MusicTest,
    testing::Values(ListValueCase{"", 0, "0"}, ListValueCase{"music=1\n", 1, "1"}, ListValueCase{"music=0\n", 0, "0"},
        ListValueCase{"music=7\n", 1, "1"}, ListValueCase{"music=on\n", 0, "0"}));

// A laptop's 1024 x 600 screen less room for the title bar and a panel.
constexpr int ScreenRoomWidth = 1000;
constexpr int ScreenRoomHeight = 570;

TEST_F(MainFormTest, TheWindowAndEveryPageFitALaptopScreen)
{
    // Three actions share the code 37, which makes the warning name more actions than a clash of
    // two would.
    WriteSettings("[player1]\nkeyleft=37\n[player2]\nkeyleft=37\nkeyright=37\n");
    TMainForm& form = Open();
    ASSERT_FALSE(form.KeyWarning->text().isEmpty()) << "the longest controls page: with a warning";
    // The frame geometry includes the title bar and borders where the window system gives them,
    // while the plain size of the window would leave them out.
    const QRect frame = form.frameGeometry();
    EXPECT_LE(frame.width(), ScreenRoomWidth);
    EXPECT_LE(frame.height(), ScreenRoomHeight);
    for (int page = 0; page < form.Pages->count(); ++page) {
        // The page is turned to first so that it is shown and has its real size when it is
        // measured.
        form.Pages->setCurrentIndex(page);
        QWidget* shown = form.Pages->currentWidget();
        // The least size the page's layout asks for. A page given less than this would have its
        // controls squeezed or cut off.
        const QSize needed = shown->minimumSizeHint();
        EXPECT_LE(needed.width(), shown->width()) << form.Pages->tabText(page).toStdString();
        EXPECT_LE(needed.height(), shown->height()) << form.Pages->tabText(page).toStdString();
    }
}

// One key pressed with the focus on one control. The control is named by its object name, because
// a table built before any window exists cannot hold a pointer to it.
struct DialogKeyCase {
    const char* name;
    const char* focus; // object name of the control holding the focus
    Qt::Key key;
    bool saved;
};

void PrintTo(const DialogKeyCase& c, std::ostream* out) { *out << c.name; }

class DialogKeyTest : public testing::TestWithParam<DialogKeyCase>, public SetupFixture {};

TEST_P(DialogKeyTest, EnterIsOkAndEscapeIsCancelWhereverTheFocusIs)
{
    const DialogKeyCase& c = GetParam();
    // A short file without most of the keys: OK adds the missing ones, so the text differs after a
    // save even though nothing was changed in the dialog.
    const std::string original = "[display]\nwidth=800\n";
    WriteSettings(original);
    TMainForm& form = Open();
    form.activateWindow();
    // A control gets the keyboard focus only in an active window, and activation may come later
    // than the call that asks for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* target = form.findChild<QWidget*>(c.focus);
    ASSERT_NE(target, nullptr);
    for (int page = 0; page < form.Pages->count(); ++page)
        if (form.Pages->widget(page)->isAncestorOf(target))
            form.Pages->setCurrentIndex(page);
    target->setFocus();
    // Makes sure the case really starts on the named control, as a refused focus would test some
    // other one.
    ASSERT_EQ(QApplication::focusWidget(), target);

    QTest::keyClick(target, c.key);
    EXPECT_FALSE(form.isVisible()) << "the key closes the window";
    // Enter on an action button must press OK and must not start a capture by pressing the button
    // itself.
    EXPECT_FALSE(form.KeySelectForm->isVisible());
    if (c.saved)
        EXPECT_NE(ReadSettings(), original) << "OK wrote the file";
    else
        EXPECT_EQ(ReadSettings(), original) << "Cancel left the file alone";
}

// Return on the Cancel button is the one case where this key does not save: the focused button is
// pressed instead of OK. Lists, boxes and text fields pass the key on to OK.
INSTANTIATE_TEST_SUITE_P(Keys, DialogKeyTest,
    testing::Values(DialogKeyCase{"ReturnOnTheResolutionList", "DisplayModes", Qt::Key_Return, true},
        DialogKeyCase{"EnterOnAnActionButton", "BitBtn4", Qt::Key_Enter, true},
        DialogKeyCase{"ReturnOnTheMusicBox", "CheckMusic", Qt::Key_Return, true},
        DialogKeyCase{"ReturnInTheNameField", "OnlineName", Qt::Key_Return, true},
        DialogKeyCase{"ReturnInThePortField", "OnlinePort", Qt::Key_Return, true},
        DialogKeyCase{"ReturnOnCancel", "Button2", Qt::Key_Return, false},
        DialogKeyCase{"EscapeOnTheResolutionList", "DisplayModes", Qt::Key_Escape, false},
        DialogKeyCase{"EscapeOnAnActionButton", "BitBtn4", Qt::Key_Escape, false},
        DialogKeyCase{"EscapeInTheNameField", "OnlineName", Qt::Key_Escape, false},
        DialogKeyCase{"EscapeOnOk", "Button1", Qt::Key_Escape, false}),
    [](const testing::TestParamInfo<DialogKeyCase>& info) { return info.param.name; });

TEST_F(MainFormTest, CtrlTabTurnsThePagesEvenFromAList)
{
    TMainForm& form = Open();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_EQ(QApplication::focusWidget(), form.DisplayModes) << "the keys start on the first control";
    // The list has the focus and could keep the key for itself, so the window must see it first.
    QTest::keyClick(form.DisplayModes, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(form.Pages->currentIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), form.ActionButtons[0]) << "the keys go on with the page's first control";
    // The key goes to whichever control has the focus now, since turning the page has moved it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(form.Pages->currentIndex(), 2);
    EXPECT_EQ(QApplication::focusWidget(), form.CheckMusic);
    // From the last page, 2, the pages go round to 0, and the step back below goes round the other
    // way, from 0 to 2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(form.Pages->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), form.DisplayModes);
    // Qt delivers Tab with Shift as Backtab, so the way back needs a key of its own and not just
    // another modifier.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(form.Pages->currentIndex(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(form.Pages->currentIndex(), 1) << "each page has its Alt key";
    EXPECT_TRUE(form.isVisible());
}

} // namespace
