/*
 * Turns dworp.ini into a GameSettings and writes back the one address worth keeping. Sections,
 * names, ranges and defaults come from SettingsSchema. Bad values are met in different ways:
 * display values and key codes throw, volumes are clamped, and a bad port or address quietly falls
 * back. CheckDisplaySize is a second step on settings already read, because it needs the display's
 * limits.
 */
#include "Settings.h"

#include "Error.h"
#include "IniFile.h"
#include "NameCharacters.h"
#include "NetAddress.h"
#include "Online.h"
#include "Player2Choices.h"
#include "TextCodec.h"

#include <algorithm>

namespace {

// Takes 64-bit values so that signed settings and unsigned display limits compare without
// wrapping. The lower bound is fixed at 0.
void CheckRange(const std::string& section, const std::string& key, int64_t value, int64_t max)
{
    if (value < 0 || value > max)
        throw RangeError("Range check error: dworp.ini [" + section + "] " + key + "=" + std::to_string(value) +
            " is outside 0.." + std::to_string(max));
}

uint16_t ReadWord(const IniFile& ini, const SettingsSchema::Key& key)
{
    // Checked as an int before it is narrowed: 65536 cast straight to uint16_t would become 0 and
    // pass unnoticed.
    const int value = SettingsSchema::ReadWhole(ini, key);
    CheckRange(key.Section, key.Name, value, key.Max);
    return static_cast<uint16_t>(value);
}

// A display maximum of 1920 gives 1920, while 0 or 20000 gives 16384.
int64_t Limit(uint32_t displayMax)
{
    return displayMax == 0 ? MaxDisplaySide : std::min<int64_t>(displayMax, MaxDisplaySide);
}

void ReadKeys(const IniFile& ini, int player, TPlayerKeys& keys)
{
    using namespace SettingsSchema;
    // The schema row is indexed by PlayerAction, so player must be 0 or 1.
    const auto& schema = PlayerKeys[player];
    keys.Left = ReadWord(ini, schema[Left]);
    keys.Right = ReadWord(ini, schema[Right]);
    keys.Drop = ReadWord(ini, schema[Drop]);
    keys.Rotate = ReadWord(ini, schema[Rotate]);
    keys.InstaDrop = ReadWord(ini, schema[InstaDrop]);
    keys.RotateBack = ReadWord(ini, schema[RotateBack]);
}

// A name the opponent can be shown: name characters only, at most 15.
std::string ShownName(const std::string& text)
{
    // Characters that are not allowed are skipped and do not count towards the length, so later
    // ones can still fill the name.
    std::string name;
    for (char c : text)
        if (IsNameCharacter(static_cast<uint8_t>(c)) && name.size() < MaxNameLength)
            name += c;
    return name;
}

void ReadOnline(const IniFile& ini, OnlineSettings& online)
{
    using namespace SettingsSchema;
    // Range-checked before the cast: 0 or 70000 gives 7117.
    const int port = ReadWhole(ini, OnlinePort);
    online.Port = static_cast<uint16_t>(InRange(OnlinePort, port) ? port : OnlinePort.Default);
    const std::string address = ReadText(ini, OnlineAddress);
    // These only receive the parser's results. Parsing serves as a check, and the text is stored
    // as written; if it does not parse, the field keeps its value, empty in a fresh GameSettings.
    std::string host;
    uint16_t ignored = 0;
    if (NetAddress::ParseHostAndPort(address, online.Port, host, ignored))
        online.Address = address;
    const std::string meet = ReadText(ini, MeetServer);
    if (NetAddress::ParseHostAndPort(meet, MeetDefaultPort, host, ignored))
        online.MeetServer = meet;
    // The settings dialog writes UTF-8; the game's texts are Windows-1252.
    online.Name = ShownName(TextCodec::Utf8ToCp1252(ReadText(ini, OnlineName)));
}

} // namespace

// A RangeError from any display value or key code leaves through here, so the caller never gets
// half-read settings.
GameSettings ReadGameSettings(const IniFile& ini)
{
    using namespace SettingsSchema;
    GameSettings s;
    s.Width = ReadWord(ini, Width);
    s.Height = ReadWord(ini, Height);
    s.Bpp = ReadWord(ini, Bpp);
    s.Freq = ReadWord(ini, Freq);
    s.FullScreen = ReadFlag(ini, FullScreen);
    s.Music = ReadFlag(ini, Music);
    ReadKeys(ini, 0, s.Keys[0]);
    ReadKeys(ini, 1, s.Keys[1]);
    s.Language = ReadText(ini, Language);
    // Any detail but high is low.
    s.DetailSP = ReadWhole(ini, DetailSP) == 0 ? "high" : "low";
    s.DetailMP = ReadWhole(ini, DetailMP) == 0 ? "high" : "low";
    ReadOnline(ini, s.Online);
    s.Player2 = Player2ChoiceIndex(ReadText(ini, Opponent));
    s.Vsync = ReadFlag(ini, Vsync);
    s.DesktopFullScreen = ReadFlag(ini, DesktopFullScreen);
    // A volume of 150 becomes 100, and -5 becomes 0.
    s.MusicVolume = ReadNearest(ini, MusicVolume);
    s.EffectsVolume = ReadNearest(ini, EffectsVolume);
    s.PauseOnFocusLoss = ReadFlag(ini, PauseOnFocusLoss);
    s.FastDraw = ReadFlag(ini, FastDraw);
    s.ColourMarks = ReadFlag(ini, ColourMarks);
    return s;
}

// Width is checked first, so when both sides are too large the error names the width.
void CheckDisplaySize(const GameSettings& settings, uint32_t maxWidth, uint32_t maxHeight)
{
    CheckRange(SettingsSchema::Width.Section, SettingsSchema::Width.Name, settings.Width, Limit(maxWidth));
    CheckRange(SettingsSchema::Height.Section, SettingsSchema::Height.Name, settings.Height, Limit(maxHeight));
}

bool SaveOnlineAddress(const std::string& settingsFile, const std::string& address)
{
    try {
        // The callback changes just the address key in the IniFile that Update passes it.
        IniFile::Update(settingsFile, [&address](IniFile& ini) {
            SettingsSchema::Write(ini, SettingsSchema::OnlineAddress, address);
        });
        return true;
    } catch (const std::exception&) {
        // A failed save is reported by the result alone; the reason is dropped.
        return false;
    }
}
