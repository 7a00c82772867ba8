/*
 * Turns a pad button into the virtual-key code it stands for, using one of two mappings.
 * CurrentPadContext picks the mapping from the state of the game, and PadKey applies it. Nothing
 * is remembered between calls, so a change of context or of key bindings counts at the next
 * button.
 */
#include "PadKeys.h"

#include "Dworpatron_Global.h"
#include "VirtualKeys.h"

namespace {

uint16_t NavigationKey(PadButton button)
{
    switch (button) {
    case PadButton::Left: return VirtualKeys::Left;
    case PadButton::Right: return VirtualKeys::Right;
    case PadButton::Up: return VirtualKeys::Up;
    case PadButton::Down: return VirtualKeys::Down;
    case PadButton::A:
    case PadButton::Start: return VirtualKeys::Return;
    case PadButton::B:
    case PadButton::Back: return VirtualKeys::Escape;
    case PadButton::X: return 0;
    }
    return 0;
}

uint16_t PlayKey(int slot, PadButton button)
{
    if (button == PadButton::Start)
        return VirtualKeys::Char('P');
    if (button == PadButton::Back)
        return VirtualKeys::Escape;
    // Start and Back are answered above this test, so a third pad can still pause. The test also
    // keeps the slot within the two entries of PlayerKeys.
    if (slot < 0 || slot > 1)
        return 0; // a third pad has no well to play
    const TPlayerKeys& keys = PlayerKeys[slot];
    switch (button) {
    case PadButton::Left: return keys.Left;
    case PadButton::Right: return keys.Right;
    case PadButton::Down: return keys.Drop;
    case PadButton::A: return keys.Rotate;
    case PadButton::B: return keys.InstaDrop;
    case PadButton::X: return keys.RotateBack;
    default: return 0;
    }
}

} // namespace

PadContext CurrentPadContext()
{
    // Before the game object exists, buttons navigate.
    return Game && Game->GameRunning() ? PadContext::Play : PadContext::Navigate;
}

uint16_t PadKey(PadContext context, int slot, PadButton button)
{
    return context == PadContext::Play ? PlayKey(slot, button) : NavigationKey(button);
}
