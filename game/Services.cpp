/*
 * Makes the game's long-lived services and hands them out through global pointers. The ServiceSet
 * here owns what CreateServices makes, while the globals only point at it. DestroyServices uses
 * that difference to leave alone whatever was made elsewhere.
 */
#include "Services.h"

#include "Dworpatron_Global.h"
#include "Dworpatron_FX.h"
#include "HighScores.h"
#include "Menu.h"
#include "SoundSystem.h"

#include <memory>

namespace {

// A slot stays null when its global was already set by other code, so a filled slot marks a
// service this module owns.
struct ServiceSet {
    std::unique_ptr<TDworpMenu> menu;
    std::unique_ptr<THighScoreList> highScores;
    std::unique_ptr<THighScoreList> storyScores;
    std::unique_ptr<TfmodSoundSystem> sound;
    std::unique_ptr<TTextParticleSystem> texts[2];
    std::unique_ptr<TStarParticleSystem> stars[2];
};

ServiceSet services;

// Returns current untouched if there is one, and the arguments then go unused. Otherwise the new
// object replaces whatever the slot held, and the slot keeps ownership of the pointer returned.
template <typename T, typename... Args>
T* Make(std::unique_ptr<T>& slot, T* current, Args&&... args)
{
    if (current)
        return current;
    slot = std::make_unique<T>(std::forward<Args>(args)...);
    return slot.get();
}

std::unique_ptr<THighScoreList> MakeList(uint8_t order)
{
    // The lists start with their default entries until they can be read from disk.
    auto list = std::make_unique<THighScoreList>();
    list->Order = order;
    list->SetDefaults();
    list->HighlightIndex = -1;
    return list;
}

} // namespace

void CreateServices()
{
    Menu = Make(services.menu, Menu);
    if (!HighScores) {
        services.highScores = MakeList(0);
        HighScores = services.highScores.get();
    }
    if (!StoryScores) {
        services.storyScores = MakeList(1);
        StoryScores = services.storyScores.get();
    }
    // Silent unless start-up has already made the real one.
    SoundSystem = Make(services.sound, SoundSystem, true);
    for (int p = 0; p < 2; ++p)
        TextParticles[p] = Make(services.texts[p], TextParticles[p]);
    for (int p = 0; p < 2; ++p)
        StarParticles[p] = Make(services.stars[p], StarParticles[p]);
}

void DestroyServices()
{
    // Only what this module made is cleared; a service made elsewhere belongs to its maker.
    auto release = [](auto& slot, auto*& global) {
        // The global is cleared before the object is destroyed, so it never points at a dead
        // service. If it has since been pointed at another object, it is left as it is.
        if (slot && global == slot.get())
            global = nullptr;
        slot.reset();
    };
    release(services.menu, Menu);
    release(services.highScores, HighScores);
    release(services.storyScores, StoryScores);
    release(services.sound, SoundSystem);
    for (int p = 0; p < 2; ++p) {
        release(services.texts[p], TextParticles[p]);
        release(services.stars[p], StarParticles[p]);
    }
}

void ResetGameGlobals()
{
    PlayFlags = {};
    // A default-constructed GameSettings holds the schema's defaults without reading dworp.ini:
    // FastDraw on, ColourMarks off.
    const GameSettings defaults;
    FastDraw = defaults.FastDraw;
    ColourMarks = defaults.ColourMarks;
}
