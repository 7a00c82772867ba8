#include "FuzzHarness.h"

#include "Dworpatron_Global.h"
#include "Error.h"
#include "HighScores.h"
#include "IniFile.h"
#include "ScenarioSet.h"
#include "Settings.h"
#include "Streams.h"
#include "fsound.h"
#include "glFont.h"

#include <cmath>
#include <cstdlib>
#include <memory>

// The readers of the files a player or an add-on puts beside the game: the
// ini reader (dworp.ini and scenario settings), the story file, the high
// score lists, the font metrics and the sound layer's samples.
namespace FuzzHarness {
namespace {

void Ini(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    IniFile ini = IniFile::FromText(text);
    // Read and written back without losing a byte, as DworpSetup relies on.
    Require(ini.Text() == text);
    Expecting([&] { ReadGameSettings(ini); });
    ini.WriteInteger("display", "width", 640);
    ini.WriteString("player1", "keyleftN", "Key : \"Left\"");
    ini.WriteString("game", "language", "Deutsch");
    const IniFile again = IniFile::FromText(ini.Text());
    Require(again.ReadInteger("display", "width", 0) == 640);
    Require(again.ReadString("player1", "keyleftN", "") == "Key : \"Left\"");
    Require(again.ReadString("game", "language", "") == "Deutsch");

    // The same bytes as a scenario's settings file.
    const std::string path = Scratch("scenario.ini", data, size);
    Expecting([&] {
        TDworpScenarioSet set;
        set.ReadSettings(path);
        Require(std::isfinite(set.FogStart) && std::isfinite(set.FogEnd));
    });
}

void Story(const uint8_t* data, size_t size)
{
    static TDworpatron game(nullptr); // headless: the rules only
    const std::string path = Scratch("storymode.txt", data, size);
    game.FStory.Levels.clear();
    Expecting([&] {
        game.LoadStoryMode(path);
        Require(game.FStory.Levels.size() <= 127);
        for (const TStoryLevel& level : game.FStory.Levels)
            Require(std::isfinite(level.Time));
    });
}

void Score(const uint8_t* data, size_t size)
{
    const std::string path = Scratch("hiscore.dat", data, size);
    THighScoreList list;
    try {
        list.LoadFromFile(path);
    } catch (const DworpError&) {
        return;
    }
    Require(list.EntryNames.size() == 20 && list.EntryScores.size() == 20);
    // Load, save, load again: the same list.
    const std::string saved = ScratchPath("hiscore2.dat");
    list.SaveToFile(saved);
    THighScoreList again;
    again.LoadFromFile(saved);
    Require(again.EntryNames == list.EntryNames);
    Require(again.EntryScores == list.EntryScores);
}

void FontMetrics(const uint8_t* data, size_t size)
{
    const std::string path = Scratch("font.fnt", data, size);
    Expecting([&] {
        TFileStream file(path, TFileStream::Mode::OpenRead);
        const auto widths = ReadFontMetrics(file, 1.95f);
        for (const float width : widths)
            Require(width >= 0.0f && width <= 255.0f / 1.95f);
    });
}

void Wav(const uint8_t* data, size_t size)
{
    // The output stays open, as opening it loads every music decoder (the
    // MIDI synthesiser with its sound font) and costs more than a thousand
    // samples. Closing it frees the samples, so it closes once they could
    // have grown large: a sample is converted to the output's rate, up to
    // about 180 times its file.
    static int loaded = 0;
    static size_t bytes = 0;
    if (loaded == 0 && !FSOUND_Init(44100, 32, 0))
        std::abort();
    const std::string path = Scratch("sample.wav", data, size);
    if (FSoundSample* sample = FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), 0, 0, 0)) {
        const int channel = FSOUND_PlaySound(FSOUND_FREE, sample);
        FSOUND_SetLoopMode(channel, FSOUND_LOOP_NORMAL);
    }
    bytes += size;
    if (++loaded == 1024 || bytes > (1u << 20)) {
        FSOUND_Close();
        loaded = 0;
        bytes = 0;
    }
}

constexpr Entry GameEntries[] = {
    {"ini", Ini}, {"story", Story}, {"score", Score}, {"font_metrics", FontMetrics}, {"wav", Wav},
};

} // namespace

std::span<const Entry> Entries() { return GameEntries; }

} // namespace FuzzHarness
