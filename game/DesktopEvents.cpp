// What the desktop tells the game beside its keys: focus, controllers
// coming and going, the mute key.
#include "Dworpatron_Global.h"

#include "Menu.h"
#include "SoundSystem.h"
#include "htmlLogger.h"

bool TDworpatron::GameRunning() const
{
    return GameInProgress && !GameOver && !EnteringName && Menu && !Menu->FVisible;
}

bool TDworpatron::TypingName() const
{
    // The host's address is typed too, letters and all.
    return EnteringName ||
        (Menu && Menu->FVisible &&
            ((Menu->FScreen == 3 && Menu->FStoryEntryQualifies) || Menu->FScreen == AddressPage));
}

void TDworpatron::FocusLost()
{
    if (FSettings.PauseOnFocusLoss && GameRunning() && !Paused) {
        Paused = true;
        LogMessage("The window lost the focus: game paused");
    }
}

void TDworpatron::ControllersChanged()
{
    if (GameRunning() && !Paused) {
        Paused = true;
        LogMessage("A game controller came or went: game paused");
    }
}

void TDworpatron::ToggleMute()
{
    if (SoundSystem)
        SoundSystem->SetMuted(!SoundSystem->Muted());
}
