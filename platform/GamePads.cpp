/*
 * Turns SDL's controller events into presses for one handler. An event finds its pad by SDL's
 * instance id, the d-pad and left stick are merged per pad, and a new press goes both to the
 * handler and to the repeater, which Update later asks for what is due. HandleEvent and Update
 * must be given times of the same clock, since the repeater compares them.
 */
#include "GamePads.h"

#include <SDL.h>

#include <algorithm>

namespace {

// Rests on the enum's order: Left, Right, Up and Down are 0 to 3 and also index each pad's
// four-element arrays.
bool IsDirection(PadButton button) { return static_cast<int>(button) <= static_cast<int>(PadButton::Down); }

int DirectionIndex(PadButton button) { return static_cast<int>(button); }

// SDL's buttons the game uses; false for the rest.
bool ButtonOf(int sdlButton, PadButton& button)
{
    switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: button = PadButton::Left; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: button = PadButton::Right; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: button = PadButton::Up; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: button = PadButton::Down; return true;
    case SDL_CONTROLLER_BUTTON_A: button = PadButton::A; return true;
    case SDL_CONTROLLER_BUTTON_B: button = PadButton::B; return true;
    case SDL_CONTROLLER_BUTTON_START: button = PadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_BACK: button = PadButton::Back; return true;
    case SDL_CONTROLLER_BUTTON_X: button = PadButton::X; return true;
    default: return false;
    }
}

// One axis as -1, 0 or 1, where `previous` is the last result. From 0, a value of 12000 stays 0;
// once 16000 has given 1, 12000 still gives 1 and 9999 gives 0. The other side has to reach
// PressAt afresh: -12000 after 1 gives 0.
int Step(int value, int previous)
{
    const int magnitude = value < 0 ? -value : value;
    const int sign = value < 0 ? -1 : 1;
    if (previous == sign && magnitude >= StickDirections::ReleaseAt)
        return sign;
    return magnitude >= StickDirections::PressAt ? sign : 0;
}

} // namespace

void PadRepeater::Pressed(int slot, PadButton button, int64_t nowMs)
{
    // Drops an entry for the same slot and button first, so one direction cannot repeat twice
    // over.
    Released(slot, button);
    if (IsDirection(button))
        held_.push_back({slot, button, nowMs + DelayMs});
}

void PadRepeater::Released(int slot, PadButton button)
{
    held_.erase(std::remove_if(held_.begin(), held_.end(),
                    [&](const Held& h) { return h.slot == slot && h.button == button; }),
        held_.end());
}

void PadRepeater::ReleaseSlot(int slot)
{
    held_.erase(std::remove_if(held_.begin(), held_.end(), [&](const Held& h) { return h.slot == slot; }),
        held_.end());
}

std::vector<PadPress> PadRepeater::Due(int64_t nowMs)
{
    std::vector<PadPress> due;
    for (Held& h : held_) {
        if (nowMs < h.nextMs)
            continue;
        due.push_back({h.slot, h.button, true});
        // Counting from the due time keeps the rhythm: due at 500 and asked at 510, the next is
        // 533. Asked at 600, 533 has passed already, so the next is 633.
        h.nextMs += IntervalMs;
        if (h.nextMs <= nowMs)
            h.nextMs = nowMs + IntervalMs;
    }
    return due;
}

std::vector<std::pair<PadButton, bool>> StickDirections::Move(int x, int y)
{
    std::vector<std::pair<PadButton, bool>> changes;
    const int nx = Step(x, x_), ny = Step(y, y_);
    auto change = [&](int before, int after, PadButton negative, PadButton positive) {
        if (before == after)
            return;
        // The release goes before the press, so a stick thrown from left to right within one move
        // ends Left before Right begins.
        if (before != 0)
            changes.emplace_back(before < 0 ? negative : positive, false);
        if (after != 0)
            changes.emplace_back(after < 0 ? negative : positive, true);
    };
    change(x_, nx, PadButton::Left, PadButton::Right);
    change(y_, ny, PadButton::Up, PadButton::Down); // SDL's y grows downwards
    x_ = nx;
    y_ = ny;
    return changes;
}

GamePads::~GamePads()
{
    // The handles belong to SDL's subsystem, so they are closed before it quits.
    for (auto& [instance, pad] : pads_)
        SDL_GameControllerClose(static_cast<SDL_GameController*>(pad.controller));
    if (started_)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool GamePads::Start()
{
    // SDL counts the starts of a subsystem; a second one would not be balanced by the destructor's
    // single quit.
    if (started_)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Notice(std::string("Game controllers unavailable: ") + SDL_GetError());
        return false;
    }
    started_ = true;
    return true;
}

void GamePads::Notice(const std::string& text) const
{
    if (handlers_.notice)
        handlers_.notice(text);
}

void GamePads::HandleEvent(const SDL_Event& event, int64_t nowMs)
{
    switch (event.type) {
    case SDL_JOYDEVICEADDED:
        if (!SDL_IsGameController(event.jdevice.which)) {
            const char* name = SDL_JoystickNameForIndex(event.jdevice.which);
            Notice(std::string("Game controller ignored, its buttons are not known: ") + (name ? name : "(no name)"));
        }
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // For an added device `which` is a device index; for the removal, button and axis events
        // it is the instance id.
        Added(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        Removed(event.cdevice.which);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        Button(event.cbutton.which, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN, nowMs);
        break;
    case SDL_CONTROLLERAXISMOTION:
        Axis(event.caxis.which, event.caxis.axis, event.caxis.value, nowMs);
        break;
    default:
        break;
    }
}

void GamePads::Added(int deviceIndex)
{
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller)
        return;
    const int32_t instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    // Opening a pad that is open already only raises SDL's count on it, so this close leaves the
    // stored handle usable.
    if (pads_.count(instance)) {
        SDL_GameControllerClose(controller); // told twice of the same pad
        return;
    }
    // Takes the lowest free number: with slots 0 and 2 in use, the new pad gets 1.
    int slot = 0;
    while (std::any_of(pads_.begin(), pads_.end(), [slot](const auto& p) { return p.second.slot == slot; }))
        ++slot;
    Pad& pad = pads_[instance];
    pad.controller = controller;
    pad.slot = slot;
    const char* name = SDL_GameControllerName(controller);
    Notice("Game controller " + std::to_string(slot + 1) + " connected: " + (name ? name : "(no name)"));
    if (handlers_.changed)
        handlers_.changed();
}

void GamePads::Removed(int32_t instance)
{
    const auto it = pads_.find(instance);
    if (it == pads_.end())
        return;
    // Without this a direction held while the pad is unplugged would go on repeating, as no
    // release follows.
    repeater_.ReleaseSlot(it->second.slot);
    Notice("Game controller " + std::to_string(it->second.slot + 1) + " disconnected");
    SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second.controller));
    // Erased before the handler runs, so Count and Held already leave the pad out.
    pads_.erase(it);
    if (handlers_.changed)
        handlers_.changed();
}

void GamePads::Button(int32_t instance, int sdlButton, bool down, int64_t nowMs)
{
    const auto it = pads_.find(instance);
    PadButton button;
    if (it == pads_.end() || !ButtonOf(sdlButton, button))
        return;
    if (IsDirection(button))
        Direction(it->second, button, false, down, nowMs);
    else if (down)
        Press(it->second.slot, button, nowMs);
}

void GamePads::Axis(int32_t instance, int axis, int value, int64_t nowMs)
{
    const auto it = pads_.find(instance);
    if (it == pads_.end() || (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY))
        return;
    Pad& pad = it->second;
    SDL_GameController* controller = static_cast<SDL_GameController*>(pad.controller);
    // An event carries one axis but Move needs both, so the other is read from the controller.
    const int x = axis == SDL_CONTROLLER_AXIS_LEFTX ? value : SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    const int y = axis == SDL_CONTROLLER_AXIS_LEFTY ? value : SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY);
    for (const auto& [button, down] : pad.directions.Move(x, y))
        Direction(pad, button, true, down, nowMs);
}

void GamePads::Direction(Pad& pad, PadButton button, bool fromStick, bool down, int64_t nowMs)
{
    const int i = DirectionIndex(button);
    // Only a change of the merged state counts: Left on the d-pad and then also on the stick is
    // one press, and it is released when the second of the two lets go.
    const bool before = pad.dpad[i] || pad.stick[i];
    (fromStick ? pad.stick : pad.dpad)[i] = down;
    const bool after = pad.dpad[i] || pad.stick[i];
    if (!before && after)
        Press(pad.slot, button, nowMs);
    else if (before && !after)
        repeater_.Released(pad.slot, button);
}

void GamePads::Press(int slot, PadButton button, int64_t nowMs)
{
    // A direction pressed at 1000 is first due again at 1500; for other buttons the repeater keeps
    // nothing.
    repeater_.Pressed(slot, button, nowMs);
    if (handlers_.press)
        handlers_.press({slot, button, false});
}

void GamePads::Update(int64_t nowMs)
{
    // Due returns a list of its own, so a handler that causes presses or removals does not disturb
    // this loop.
    for (const PadPress& press : repeater_.Due(nowMs))
        if (handlers_.press)
            handlers_.press(press);
}

bool GamePads::Held(PadButton button) const
{
    for (const auto& [instance, pad] : pads_) {
        auto* controller = static_cast<SDL_GameController*>(pad.controller);
        int sdlButton = 0;
        // Asks SDL for the state of the buttons that map to this one, so a direction held with the
        // stick does not count here.
        for (; sdlButton < SDL_CONTROLLER_BUTTON_MAX; ++sdlButton) {
            PadButton mapped;
            if (ButtonOf(sdlButton, mapped) && mapped == button &&
                SDL_GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(sdlButton)))
                return true;
        }
    }
    return false;
}
