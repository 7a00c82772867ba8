// One list of dworp.ini's keys: the game without a file, and DworpSetup on a
// missing file, both come out at the schema's defaults, and both keep each
// key to the schema's range.
#include "SettingsSchema.h"
#include "SetupFixture.h"

#include "Error.h"

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>

#include <cstring>
#include <string>

namespace {

using SettingsSchema::Key;
using SettingsSchema::Kind;

// Keys are told apart by address, not by section and name, so the argument must be a reference to
// the schema's own object; a copy of Width would not match. The dialog test uses this to check
// these four against SetupMode instead of their defaults.
bool IsDisplayMode(const Key& key)
{
    return &key == &SettingsSchema::Width || &key == &SettingsSchema::Height || &key == &SettingsSchema::Bpp ||
        &key == &SettingsSchema::Freq;
}

std::string Named(const Key& key) { return std::string("[") + key.Section + "] " + key.Name; }

// The game's value of every key as it would write it back.
std::string GameValue(const GameSettings& s, const Key& key)
{
    namespace S = SettingsSchema;
    const auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
    // Player keys are looked up first, by their address in the PlayerKeys table, with the player
    // as first index and the action as second.
    for (int p = 0; p < 2; ++p) {
        const TPlayerKeys& k = s.Keys[p];
        // The order here must follow the second index of PlayerKeys. Swapping two entries would
        // compare one action's code with another action's default.
        const uint16_t codes[S::PlayerActionCount] = {k.Left, k.Right, k.Drop, k.Rotate, k.InstaDrop, k.RotateBack};
        for (int a = 0; a < S::PlayerActionCount; ++a)
            if (&key == &S::PlayerKeys[p][a])
                return std::to_string(codes[a]);
    }
    // The whole table is built on each call, whichever key is asked for, so s.Player2 must be a
    // valid index into OpponentValues even when the caller wants the width. The detail levels are
    // texts in GameSettings: "high" becomes "0" and any other text becomes "1".
    const std::pair<const Key*, std::string> values[] = {
        {&S::Width, std::to_string(s.Width)}, {&S::Height, std::to_string(s.Height)},
        {&S::Bpp, std::to_string(s.Bpp)}, {&S::Freq, std::to_string(s.Freq)}, {&S::FullScreen, flag(s.FullScreen)},
        {&S::DetailSP, s.DetailSP == "high" ? "0" : "1"}, {&S::DetailMP, s.DetailMP == "high" ? "0" : "1"},
        {&S::Vsync, flag(s.Vsync)}, {&S::DesktopFullScreen, flag(s.DesktopFullScreen)},
        {&S::FastDraw, flag(s.FastDraw)}, {&S::ColourMarks, flag(s.ColourMarks)}, {&S::Music, flag(s.Music)},
        {&S::MusicVolume, std::to_string(s.MusicVolume)}, {&S::EffectsVolume, std::to_string(s.EffectsVolume)},
        {&S::Language, s.Language}, {&S::PauseOnFocusLoss, flag(s.PauseOnFocusLoss)},
        {&S::Opponent, S::OpponentValues[s.Player2]}, {&S::OnlinePort, std::to_string(s.Online.Port)},
        {&S::OnlineAddress, s.Online.Address}, {&S::OnlineName, s.Online.Name}, {&S::MeetServer, s.Online.MeetServer},
    };
    for (const auto& [k, value] : values)
        if (k == &key)
            return value;
    // A key added to AllKeys but not to the table above ends here, so the test fails with the
    // key's name instead of passing over it.
    ADD_FAILURE() << "the game has no field for " << Named(key);
    return {};
}

std::string DefaultValue(const Key& key)
{
    // Every kind but Text goes through its number, so a switch with default 1 gives "1", the same
    // text that flag() yields in GameValue.
    return key.Type == Kind::Text ? std::string(key.DefaultText) : std::to_string(key.Default);
}

std::string Lower(std::string text)
{
    // std::tolower is undefined for negative values other than EOF, and a plain char may be
    // negative, hence the cast to unsigned char first.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST(SettingsSchema, GameWithoutAFileTakesEveryDefault)
{
    // Two routes must agree: settings read from an empty ini, and settings that are only
    // default-constructed.
    const GameSettings read = ReadGameSettings(IniFile());
    const GameSettings built;
    for (const Key* key : SettingsSchema::AllKeys) {
        EXPECT_EQ(GameValue(read, *key), DefaultValue(*key)) << Named(*key);
        EXPECT_EQ(GameValue(built, *key), DefaultValue(*key)) << Named(*key);
    }
    EXPECT_EQ(DefaultOnlinePort, SettingsSchema::OnlinePort.Default);
}

TEST(SettingsSchema, GameKeepsEveryWholeNumberToItsRange)
{
    for (const Key* key : SettingsSchema::AllKeys) {
        // GameValue reduces both detail levels to "0" or "1", so a range check on its result would
        // prove nothing about them.
        if (key->Type != Kind::Whole || key == &SettingsSchema::DetailSP || key == &SettingsSchema::DetailMP)
            continue;
        // Probes one step past each end: a range of 0 to 10 would be tried with -1 and 11.
        for (const int outside : {key->Min - 1, key->Max + 1}) {
            IniFile ini;
            ini.WriteInteger(key->Section, key->Name, outside);
            // Two outcomes pass: a value brought into the range, or a RangeError. Any other
            // exception fails the test.
            try {
                const std::string value = GameValue(ReadGameSettings(ini), *key);
                const int read = std::stoi(value);
                EXPECT_TRUE(SettingsSchema::InRange(*key, read)) << Named(*key) << "=" << outside << " read as " << read;
            } catch (const RangeError&) {
                // Refused, naming the key.
            }
        }
    }
}

class SettingsSchemaDialog : public testing::Test, public SetupFixture {};

// What DworpSetup writes for a file without any key, and the ranges of its controls.
TEST_F(SettingsSchemaDialog, ShowsTheDefaultsOfAMissingFileWithinTheSchemasRanges)
{
    TMainForm& form = Open({{640, 480, 32, 60}, {800, 600, 32, 60}});
    const IniFile written = form.DialogValues(IniFile());
    const SettingsSchema::DisplayMode& mode = SettingsSchema::SetupMode;
    for (const Key* key : SettingsSchema::AllKeys) {
        if (IsDisplayMode(*key))
            continue;
        // This has to come before the ASSERT below, which demands that the key is present.
        if (key == &SettingsSchema::FullScreen) {
            EXPECT_FALSE(written.Find(key->Section, key->Name).has_value()) << "the dialog leaves fullscreen alone";
            continue;
        }
        const std::optional<std::string> value = written.Find(key->Section, key->Name);
        // ASSERT ends the test here, because the next check dereferences the optional.
        ASSERT_TRUE(value.has_value()) << Named(*key);
        // The language list shows its entries capitalised; both read it ignoring case.
        EXPECT_EQ(Lower(*value), Lower(DefaultValue(*key))) << Named(*key);
    }
    EXPECT_EQ(written.ReadInteger("display", "width", 0), mode.Width);
    EXPECT_EQ(written.ReadInteger("display", "height", 0), mode.Height);
    EXPECT_EQ(written.ReadInteger("display", "bpp", 0), mode.Bpp);
    EXPECT_EQ(written.ReadInteger("display", "freq", 0), mode.Freq);

    const auto range = [](const Key& key) { return std::make_pair(key.Min, key.Max); };
    EXPECT_EQ(std::make_pair(form.OnlinePort->minimum(), form.OnlinePort->maximum()), range(SettingsSchema::OnlinePort));
    EXPECT_EQ(std::make_pair(form.SliderMusicVolume->minimum(), form.SliderMusicVolume->maximum()),
        range(SettingsSchema::MusicVolume));
    EXPECT_EQ(std::make_pair(form.SliderEffectsVolume->minimum(), form.SliderEffectsVolume->maximum()),
        range(SettingsSchema::EffectsVolume));
    // List entries count from 0, so a Max of 1 means two entries.
    EXPECT_EQ(form.ComboDworpDetailsSP->count(), SettingsSchema::DetailSP.Max + 1);
    EXPECT_EQ(form.ComboDworpDetailsTP->count(), SettingsSchema::DetailMP.Max + 1);
    EXPECT_EQ(form.ComboOpponent->count(), static_cast<int>(std::size(SettingsSchema::OpponentValues)));
    // The label is found by its object name, so renaming it in the form breaks this lookup.
    const QString hint = form.findChild<QLabel*>("Image6")->toolTip();
    EXPECT_TRUE(hint.contains(QString("(UDP, default %1)").arg(SettingsSchema::OnlinePort.Default))) << hint.toStdString();
    // A leftover %1 would mean the port was never filled into the hint.
    EXPECT_FALSE(hint.contains("%1")) << hint.toStdString();
}

} // namespace
