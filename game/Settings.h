#pragma once

#include <cstdint>
#include <string>

class IniFile;

// The UDP port a hosted match listens on unless dworp.ini or the command
// line says otherwise; the game, the network and DworpSetup share it.
constexpr uint16_t DefaultOnlinePort = 7117;

struct TPlayerKeys {
    uint16_t Left;
    uint16_t Right;
    uint16_t Drop;
    uint16_t Rotate;
    uint16_t InstaDrop;
    // Turns the pair the other way; not bound in the first settings.
    uint16_t RotateBack = 0;
};

// The second rotate key's defaults: Delete beside the cursor keys, Q beside W.
constexpr uint16_t DefaultRotateBack[2] = {46, 81};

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
    uint16_t Width = 800;
    uint16_t Height = 600;
    uint16_t Bpp = 32;
    uint16_t Freq = 60;
    bool FullScreen = false;
    bool Music = false;
    TPlayerKeys Keys[2] = {{37, 39, 40, 38, 13, DefaultRotateBack[0]}, {65, 68, 83, 87, 70, DefaultRotateBack[1]}};
    std::string Language = "english";
    std::string DetailSP = "high";
    std::string DetailMP = "high";
    OnlineSettings Online;
    // Who plays player 2's side of a match: an index into Player2Choices().
    int Player2 = 0;
    // Beyond the first settings: the desktop's share.
    bool Vsync = true;              // [display] vsync: wait for the vertical blank
    bool DesktopFullScreen = false; // [display] desktopfullscreen: full screen at the desktop's resolution
    int MusicVolume = 80;           // [audio] musicvolume, 0..100
    int EffectsVolume = 80;         // [audio] effectsvolume, 0..100
    bool PauseOnFocusLoss = true;   // [game] pauseonfocusloss
    bool FastDraw = true; // draw the wells from cached pictures
    bool ColourMarks = false; // [display] colourmarks: a symbol on each colour of dworp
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
