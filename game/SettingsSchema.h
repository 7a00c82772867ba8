#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

// The keys of dworp.ini: where each lives, what it holds, which values it
// takes and what it is without a value. The game's reader and DworpSetup
// both take them from here; this header needs nothing of either (the
// readers below take the platform's IniFile), so the dialog and the network
// code can use it without the game.

// The UDP port a hosted match listens on unless dworp.ini or the command
// line says otherwise; the game, the network and DworpSetup share it.
constexpr uint16_t DefaultOnlinePort = 7117;

namespace SettingsSchema {

enum class Kind : uint8_t {
    Whole, // a whole number in Min..Max
    Flag,  // 0 off, anything else on
    Text,
};

struct Key {
    const char* Section;
    const char* Name;
    Kind Type;
    int Min = 0;
    int Max = 0;
    int Default = 0;              // Whole and Flag
    const char* DefaultText = ""; // Text
};

constexpr Key Whole(const char* section, const char* name, int min, int max, int fallback)
{
    return {section, name, Kind::Whole, min, max, fallback, ""};
}
constexpr Key Flag(const char* section, const char* name, bool fallback)
{
    return {section, name, Kind::Flag, 0, 1, fallback ? 1 : 0, ""};
}
constexpr Key Text(const char* section, const char* name, const char* fallback)
{
    return {section, name, Kind::Text, 0, 0, 0, fallback};
}

// [display]. A size, depth or rate outside its range is refused by the game.
inline constexpr Key Width = Whole("display", "width", 0, 65535, 800);
inline constexpr Key Height = Whole("display", "height", 0, 65535, 600);
inline constexpr Key Bpp = Whole("display", "bpp", 0, 65535, 32);
inline constexpr Key Freq = Whole("display", "freq", 0, 65535, 60);
inline constexpr Key FullScreen = Flag("display", "fullscreen", false);
// 0 high detail, 1 low.
inline constexpr Key DetailSP = Whole("display", "dworpdetail_sp", 0, 1, 0);
inline constexpr Key DetailMP = Whole("display", "dworpdetail_mp", 0, 1, 0);
inline constexpr Key Vsync = Flag("display", "vsync", true);
inline constexpr Key DesktopFullScreen = Flag("display", "desktopfullscreen", false);
// Draws the wells from cached pictures.
inline constexpr Key FastDraw = Flag("display", "fastdraw", true);
// A symbol on each colour of dworp.
inline constexpr Key ColourMarks = Flag("display", "colourmarks", false);

// The mode DworpSetup selects when dworp.ini names none: the smallest it
// lists, as the first settings tool did, not the game's own default.
struct DisplayMode {
    int Width;
    int Height;
    int Bpp;
    int Freq;
};
inline constexpr DisplayMode SetupMode = {640, 480, 32, 60};

// [audio]. A volume outside its range is taken as the nearest end.
inline constexpr Key Music = Flag("audio", "music", false);
inline constexpr Key MusicVolume = Whole("audio", "musicvolume", 0, 100, 80);
inline constexpr Key EffectsVolume = Whole("audio", "effectsvolume", 0, 100, 80);

// [game]
inline constexpr Key Language = Text("game", "language", "english");
inline constexpr Key PauseOnFocusLoss = Flag("game", "pauseonfocusloss", true);

// [player1] and [player2]: virtual-key codes, each with its key's name as
// the dialog showed it under the name + "N". The order of TPlayerKeys.
enum PlayerAction { Left, Right, Drop, Rotate, InstaDrop, RotateBack, PlayerActionCount };
inline constexpr Key PlayerKeys[2][PlayerActionCount] = {
    {Whole("player1", "keyleft", 0, 65535, 37), Whole("player1", "keyright", 0, 65535, 39),
        Whole("player1", "keydrop", 0, 65535, 40), Whole("player1", "keyrotate", 0, 65535, 38),
        Whole("player1", "keyinstadrop", 0, 65535, 13),
        // The second rotate key came later: Delete beside the cursor keys.
        Whole("player1", "keyrotateback", 0, 65535, 46)},
    {Whole("player2", "keyleft", 0, 65535, 65), Whole("player2", "keyright", 0, 65535, 68),
        Whole("player2", "keydrop", 0, 65535, 83), Whole("player2", "keyrotate", 0, 65535, 87),
        Whole("player2", "keyinstadrop", 0, 65535, 70),
        // Q beside W.
        Whole("player2", "keyrotateback", 0, 65535, 81)},
};

// Who plays player 2's side of a match; any other value is a person.
inline constexpr Key Opponent = Text("player2", "opponent", "person");
inline constexpr const char* OpponentValues[] = {"person", "easy", "normal", "hard", "online-host", "online-join"};

// [online]. A port outside its range is taken as the default.
inline constexpr Key OnlinePort = Whole("online", "port", 1, 65535, DefaultOnlinePort);
inline constexpr Key OnlineAddress = Text("online", "address", "");
inline constexpr Key OnlineName = Text("online", "name", "");
inline constexpr Key MeetServer = Text("online", "meetserver", "");

// Every key, for the tools and tests that go through them all.
inline constexpr const Key* AllKeys[] = {
    &Width, &Height, &Bpp, &Freq, &FullScreen, &DetailSP, &DetailMP, &Vsync, &DesktopFullScreen, &FastDraw,
    &ColourMarks, &Music, &MusicVolume, &EffectsVolume, &Language, &PauseOnFocusLoss,
    &PlayerKeys[0][Left], &PlayerKeys[0][Right], &PlayerKeys[0][Drop], &PlayerKeys[0][Rotate],
    &PlayerKeys[0][InstaDrop], &PlayerKeys[0][RotateBack],
    &PlayerKeys[1][Left], &PlayerKeys[1][Right], &PlayerKeys[1][Drop], &PlayerKeys[1][Rotate],
    &PlayerKeys[1][InstaDrop], &PlayerKeys[1][RotateBack],
    &Opponent, &OnlinePort, &OnlineAddress, &OnlineName, &MeetServer,
};

// A key's value in an ini file (IniFile), its default when the file has none.
template <typename Ini>
int ReadWhole(const Ini& ini, const Key& key)
{
    return ini.ReadInteger(key.Section, key.Name, key.Default);
}
// The same, taken as the nearest end of the range when outside it.
template <typename Ini>
int ReadNearest(const Ini& ini, const Key& key)
{
    return std::clamp(ReadWhole(ini, key), key.Min, key.Max);
}
template <typename Ini>
bool ReadFlag(const Ini& ini, const Key& key)
{
    return ini.ReadBool(key.Section, key.Name, key.Default != 0);
}
template <typename Ini>
std::string ReadText(const Ini& ini, const Key& key)
{
    return ini.ReadString(key.Section, key.Name, key.DefaultText);
}
constexpr bool InRange(const Key& key, int value) { return value >= key.Min && value <= key.Max; }

template <typename Ini>
void Write(Ini& ini, const Key& key, int value)
{
    ini.WriteInteger(key.Section, key.Name, value);
}
template <typename Ini>
void Write(Ini& ini, const Key& key, const std::string& text)
{
    ini.WriteString(key.Section, key.Name, text);
}

} // namespace SettingsSchema
