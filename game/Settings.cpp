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

void CheckRange(const std::string& section, const std::string& key, int64_t value, int64_t max)
{
    if (value < 0 || value > max)
        throw RangeError("Range check error: dworp.ini [" + section + "] " + key + "=" + std::to_string(value) +
            " is outside 0.." + std::to_string(max));
}

uint16_t ReadWord(const IniFile& ini, const std::string& section, const std::string& key, uint16_t fallback)
{
    const int value = ini.ReadInteger(section, key, fallback);
    CheckRange(section, key, value, 65535);
    return static_cast<uint16_t>(value);
}

int64_t Limit(uint32_t displayMax)
{
    return displayMax == 0 ? MaxDisplaySide : std::min<int64_t>(displayMax, MaxDisplaySide);
}

void ReadKeys(const IniFile& ini, const std::string& section, TPlayerKeys& keys)
{
    keys.Left = ReadWord(ini, section, "keyleft", keys.Left);
    keys.Right = ReadWord(ini, section, "keyright", keys.Right);
    keys.Drop = ReadWord(ini, section, "keydrop", keys.Drop);
    keys.Rotate = ReadWord(ini, section, "keyrotate", keys.Rotate);
    keys.InstaDrop = ReadWord(ini, section, "keyinstadrop", keys.InstaDrop);
    keys.RotateBack = ReadWord(ini, section, "keyrotateback", keys.RotateBack);
}

// A name the opponent can be shown: name characters only, at most 15.
std::string OnlineName(const std::string& text)
{
    std::string name;
    for (char c : text)
        if (IsNameCharacter(static_cast<uint8_t>(c)) && name.size() < MaxNameLength)
            name += c;
    return name;
}

void ReadOnline(const IniFile& ini, OnlineSettings& online)
{
    const int port = ini.ReadInteger("online", "port", online.Port);
    if (port >= 1 && port <= 65535)
        online.Port = static_cast<uint16_t>(port);
    const std::string address = ini.ReadString("online", "address", "");
    std::string host;
    uint16_t ignored = 0;
    if (NetAddress::ParseHostAndPort(address, online.Port, host, ignored))
        online.Address = address;
    const std::string meet = ini.ReadString("online", "meetserver", "");
    if (NetAddress::ParseHostAndPort(meet, MeetDefaultPort, host, ignored))
        online.MeetServer = meet;
    // The settings dialog writes UTF-8; the game's texts are Windows-1252.
    online.Name = OnlineName(TextCodec::Utf8ToCp1252(ini.ReadString("online", "name", "")));
}

} // namespace

GameSettings ReadGameSettings(const IniFile& ini)
{
    GameSettings s;
    s.Width = ReadWord(ini, "display", "width", s.Width);
    s.Height = ReadWord(ini, "display", "height", s.Height);
    s.Bpp = ReadWord(ini, "display", "bpp", s.Bpp);
    s.Freq = ReadWord(ini, "display", "freq", s.Freq);
    s.FullScreen = ini.ReadBool("display", "fullscreen", false);
    s.Music = ini.ReadBool("audio", "music", false);
    ReadKeys(ini, "player1", s.Keys[0]);
    ReadKeys(ini, "player2", s.Keys[1]);
    s.Language = ini.ReadString("game", "language", s.Language);
    s.DetailSP = ini.ReadInteger("display", "dworpdetail_sp", 0) == 0 ? "high" : "low";
    s.DetailMP = ini.ReadInteger("display", "dworpdetail_mp", 0) == 0 ? "high" : "low";
    ReadOnline(ini, s.Online);
    s.Player2 = Player2ChoiceIndex(ini.ReadString("player2", "opponent", "person"));
    s.Vsync = ini.ReadBool("display", "vsync", s.Vsync);
    s.DesktopFullScreen = ini.ReadBool("display", "desktopfullscreen", s.DesktopFullScreen);
    s.MusicVolume = std::clamp(ini.ReadInteger("audio", "musicvolume", s.MusicVolume), 0, 100);
    s.EffectsVolume = std::clamp(ini.ReadInteger("audio", "effectsvolume", s.EffectsVolume), 0, 100);
    s.PauseOnFocusLoss = ini.ReadBool("game", "pauseonfocusloss", s.PauseOnFocusLoss);
    s.FastDraw = ini.ReadInteger("display", "fastdraw", 1) != 0;
    s.ColourMarks = ini.ReadBool("display", "colourmarks", s.ColourMarks);
    return s;
}

void CheckDisplaySize(const GameSettings& settings, uint32_t maxWidth, uint32_t maxHeight)
{
    CheckRange("display", "width", settings.Width, Limit(maxWidth));
    CheckRange("display", "height", settings.Height, Limit(maxHeight));
}

bool SaveOnlineAddress(const std::string& settingsFile, const std::string& address)
{
    try {
        IniFile::Update(settingsFile, [&address](IniFile& ini) { ini.WriteString("online", "address", address); });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
