#include "Settings.h"

#include "Error.h"
#include "IniFile.h"
#include "Player2Choices.h"

#include <algorithm>

namespace {

uint16_t ReadWord(const IniFile& ini, const std::string& section, const std::string& key, uint16_t fallback)
{
    const int value = ini.ReadInteger(section, key, fallback);
    if (value < 0 || value > 65535)
        throw RangeError("Range check error: dworp.ini [" + section + "] " + key + "=" + std::to_string(value) +
            " is outside 0..65535");
    return static_cast<uint16_t>(value);
}

void ReadKeys(const IniFile& ini, const std::string& section, TPlayerKeys& keys)
{
    keys.Left = ReadWord(ini, section, "keyleft", keys.Left);
    keys.Right = ReadWord(ini, section, "keyright", keys.Right);
    keys.Drop = ReadWord(ini, section, "keydrop", keys.Drop);
    keys.Rotate = ReadWord(ini, section, "keyrotate", keys.Rotate);
    keys.InstaDrop = ReadWord(ini, section, "keyinstadrop", keys.InstaDrop);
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
    s.Player2 = Player2ChoiceIndex(ini.ReadString("player2", "opponent", "person"));
    s.Vsync = ini.ReadBool("display", "vsync", s.Vsync);
    s.DesktopFullScreen = ini.ReadBool("display", "desktopfullscreen", s.DesktopFullScreen);
    s.MusicVolume = std::clamp(ini.ReadInteger("audio", "musicvolume", s.MusicVolume), 0, 100);
    s.EffectsVolume = std::clamp(ini.ReadInteger("audio", "effectsvolume", s.EffectsVolume), 0, 100);
    s.PauseOnFocusLoss = ini.ReadBool("game", "pauseonfocusloss", s.PauseOnFocusLoss);
    s.FastDraw = ini.ReadInteger("display", "fastdraw", 1) != 0;
    return s;
}
