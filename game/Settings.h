#pragma once

#include "SettingsSchema.h"

#include <cstdint>
#include <string>

class IniFile;

struct TPlayerKeys {
    uint16_t Left;
    uint16_t Right;
    uint16_t Drop;
    uint16_t Rotate;
    uint16_t InstaDrop;
    // Turns the pair the other way; not bound in the first settings.
    uint16_t RotateBack = 0;
};

// A player's keys as dworp.ini has them without a value.
constexpr TPlayerKeys DefaultKeys(int player)
{
    const auto code = [player](SettingsSchema::PlayerAction action) {
        return static_cast<uint16_t>(SettingsSchema::PlayerKeys[player][action].Default);
    };
    using namespace SettingsSchema;
    return {code(Left), code(Right), code(Drop), code(Rotate), code(InstaDrop), code(RotateBack)};
}

// [online]: the port a hosted match listens on, the address last joined
// and the name shown to the opponent.
struct OnlineSettings {
    uint16_t Port = DefaultOnlinePort;
    std::string Address;
    std::string Name;
    // The one address to listen on, "" for all; only the command line sets it.
    std::string BindAddress;
    // The meeting service as HOST[:PORT] ("" for none): match codes, hole punching, relay.
    std::string MeetServer;
};

// The game's view of dworp.ini.
struct GameSettings {
    uint16_t Width = SettingsSchema::Width.Default;
    uint16_t Height = SettingsSchema::Height.Default;
    uint16_t Bpp = SettingsSchema::Bpp.Default;
    uint16_t Freq = SettingsSchema::Freq.Default;
    bool FullScreen = SettingsSchema::FullScreen.Default != 0;
    bool Music = SettingsSchema::Music.Default != 0;
    TPlayerKeys Keys[2] = {DefaultKeys(0), DefaultKeys(1)};
    std::string Language = SettingsSchema::Language.DefaultText;
    std::string DetailSP = "high";
    std::string DetailMP = "high";
    OnlineSettings Online;
    // Who plays player 2's side of a match: an index into Player2Choices().
    int Player2 = 0;
    // Beyond the first settings: the desktop's share.
    bool Vsync = SettingsSchema::Vsync.Default != 0; // wait for the vertical blank
    bool DesktopFullScreen = SettingsSchema::DesktopFullScreen.Default != 0;
    int MusicVolume = SettingsSchema::MusicVolume.Default;
    int EffectsVolume = SettingsSchema::EffectsVolume.Default;
    bool PauseOnFocusLoss = SettingsSchema::PauseOnFocusLoss.Default != 0;
    bool FastDraw = SettingsSchema::FastDraw.Default != 0;
    bool ColourMarks = SettingsSchema::ColourMarks.Default != 0;
};

// Reads every key with its default. A display value or key code outside
// 0..65535 throws RangeError naming the key; a volume outside 0..100 is
// taken as the nearest end.
GameSettings ReadGameSettings(const IniFile& ini);

// The largest window or screen the game asks for, whatever the display offers:
// bigger sizes overflow the window system's buffers.
constexpr uint16_t MaxDisplaySide = 16384;

// Refuses a width or height above what the display can show (its largest
// mode, maxWidth × maxHeight; 0 when the display does not say) or above
// MaxDisplaySide with a RangeError naming the key, as ReadGameSettings does.
void CheckDisplaySize(const GameSettings& settings, uint32_t maxWidth, uint32_t maxHeight);
// Keeps the address a player joined for the next time; false when the file
// cannot be written.
bool SaveOnlineAddress(const std::string& settingsFile, const std::string& address);
