// The settings the options page of the menu changes while the game runs:
// each applies at once and is kept in dworp.ini.
#include "Dworpatron_Global.h"

#include "FileSystem.h"
#include "GamePaths.h"
#include "IniFile.h"
#include "SettingsSchema.h"
#include "SoundSystem.h"
#include "htmlLogger.h"

#include <algorithm>

namespace {

// Writes one value over the file as it is now; the headless game writes nothing.
void KeepOption(const TDworpatron& game, const SettingsSchema::Key& key, int value)
{
    // Callers change the running game before they come here, so a headless game still takes the
    // option and only the file is left alone.
    if (game.Headless())
        return;
    try {
        IniFile::Update(GamePaths::SettingsFile(), [&](IniFile& ini) { SettingsSchema::Write(ini, key, value); });
    } catch (const std::exception& error) {
        // A failed write is logged and goes no further: the option stays in force for this run,
        // though the file keeps its old value. Log can be null, hence the test.
        if (Log)
            Log->LogMessage(std::string("Could not keep the option ") + key.Name + ": " + error.what());
    }
}

} // namespace

// The window is asked first because F11 can switch it without passing through SetFullScreenOption;
// the stored setting answers only when there is no window.
bool TDworpatron::FullScreenShown() const
{
    return FWindow ? FWindow->FullScreenShown() : FSettings.FullScreen;
}

void TDworpatron::SetMusicOption(bool on)
{
    FMusic = on;
    FSettings.Music = on;
    if (SoundSystem) {
        const std::string theme = GamePaths::DataFile("data\\sounds\\dworp_theme.mp3");
        // Switching on opens the theme only if no stream exists, so a second "on" does not restart
        // the music. A missing theme file leaves silence, yet the option is still stored and kept.
        if (!on)
            SoundSystem->CloseStream();
        else if (!SoundSystem->HasStream() && Fs::FileExists(theme)) {
            SoundSystem->OpenStream(theme);
            SoundSystem->PlayStream();
        }
    }
    KeepOption(*this, SettingsSchema::Music, on ? 1 : 0);
}

void TDworpatron::SetVolumeOptions(int music, int effects)
{
    music = std::clamp(music, SettingsSchema::MusicVolume.Min, SettingsSchema::MusicVolume.Max);
    effects = std::clamp(effects, SettingsSchema::EffectsVolume.Min, SettingsSchema::EffectsVolume.Max);
    if (SoundSystem)
        SoundSystem->SetVolumes(music, effects);
    // Both comparisons need the old values, so FSettings is updated after them. A step that clamps
    // back to the stored volume therefore writes nothing to the file.
    if (music != FSettings.MusicVolume)
        KeepOption(*this, SettingsSchema::MusicVolume, music);
    if (effects != FSettings.EffectsVolume)
        KeepOption(*this, SettingsSchema::EffectsVolume, effects);
    FSettings.MusicVolume = music;
    FSettings.EffectsVolume = effects;
}

void TDworpatron::SetFullScreenOption(bool on)
{
    // The window offers a toggle here, not a set, so a request for the state already shown must
    // stop here or it would switch the wrong way.
    if (on == FullScreenShown())
        return;
    if (!FWindow) {
        FSettings.FullScreen = on;
        return;
    }
    // As F11 does it, and remembered the same way.
    FWindow->ToggleFullScreen();
}

void TDworpatron::SetFastDrawOption(bool on)
{
    FastDraw = on;
    FSettings.FastDraw = on;
    KeepOption(*this, SettingsSchema::FastDraw, on ? 1 : 0);
}

void TDworpatron::SetColourMarksOption(bool on)
{
    // DrawDworp tests this flag for each dworp it draws, so the marks come or go with the next
    // drawing; FSettings holds the matching copy.
    ColourMarks = on;
    FSettings.ColourMarks = on;
    KeepOption(*this, SettingsSchema::ColourMarks, on ? 1 : 0);
}
