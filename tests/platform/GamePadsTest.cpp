// Game controllers: SDL's virtual game controller plugged in and out and its
// buttons and stick moved, through the same event path as a real pad; the
// repeat of held directions on a clock of the test's own.
#include "GamePads.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Outside the unnamed namespace, beside PadPress, where GoogleTest looks for it when it prints a
// list of presses that differs.
void PrintTo(const PadPress& p, std::ostream* out)
{
    *out << "{slot " << p.slot << ", button " << static_cast<int>(p.button) << (p.repeated ? ", repeated}" : "}");
}

namespace {

// Each change to a virtual pad is followed by Pump, which passes SDL's events to the pads under
// test; their handlers then fill presses, notices and changes, which the tests compare. Everything
// runs on one thread, so the results are there when a helper returns.
class VirtualPads : public testing::Test {
protected:
    void SetUp() override
    {
        // SDL drops joystick input while the program has no focused window, and this test opens
        // none. The hint comes before the start so that it holds from the first event.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        pads.SetHandlers({[this](const PadPress& p) { presses.push_back(p); }, [this] { ++changes; },
            [this](const std::string& text) { notices.push_back(text); }});
        ASSERT_TRUE(pads.Start());
        // Events from starting up, such as those of real pads plugged into the machine, are
        // handled here and their traces cleared, so the tests count only their own.
        Pump();
        presses.clear();
        notices.clear();
        changes = 0;
    }
    void TearDown() override
    {
        for (int index : attached)
            SDL_JoystickDetachVirtual(index);
    }

    // A virtual pad with the standard buttons and axes, or a plain joystick
    // SDL knows no controller layout for. Returns its instance id.
    SDL_JoystickID Attach(bool controller)
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = controller ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = controller ? SDL_CONTROLLER_AXIS_MAX : 1;
        desc.nbuttons = controller ? SDL_CONTROLLER_BUTTON_MAX : 1;
        desc.name = controller ? "Test pad" : "Mystery stick";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        attached.push_back(index);
        // A device index can shift when another pad goes; the instance id stays with its pad, so
        // the tests hold on to that.
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        // The pads must handle the arrival before a test presses anything.
        Pump();
        return id;
    }

    void Detach(SDL_JoystickID id)
    {
        // The index is looked up again from the id, because it may have changed since the pad was
        // attached.
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickDetachVirtual(i);
                std::erase(attached, i);
            }
        Pump();
    }

    void Button(SDL_JoystickID id, SDL_GameControllerButton button, bool down)
    {
        // SDL finds a joystick by instance id only while it is open, so the pads must have opened
        // it when they handled its arrival.
        SDL_JoystickSetVirtualButton(SDL_JoystickFromInstanceID(id), button, down ? 1 : 0);
        Pump();
    }

    void Axis(SDL_JoystickID id, SDL_GameControllerAxis axis, int value)
    {
        // SDL takes 16 bits, so values must lie between -32768 and 32767.
        SDL_JoystickSetVirtualAxis(SDL_JoystickFromInstanceID(id), axis, static_cast<Sint16>(value));
        Pump();
    }

    void Pump()
    {
        SDL_JoystickUpdate();
        SDL_Event event;
        // Emptying the queue keeps events of one step from turning up in the next. The time passed
        // along is the test's own.
        while (SDL_PollEvent(&event))
            pads.HandleEvent(event, now);
    }

    GamePads pads;
    // Milliseconds. It stands still unless a test changes it, so every press here happens at 1000.
    int64_t now = 1000;
    std::vector<int> attached;
    std::vector<PadPress> presses;
    std::vector<std::string> notices;
    int changes = 0;
};

TEST_F(VirtualPads, FirstPadIsSlotZeroSecondSlotOneAndAFreedSlotIsTakenAgain)
{
    const SDL_JoystickID first = Attach(true);
    const SDL_JoystickID second = Attach(true);
    EXPECT_EQ(pads.Count(), 2);
    EXPECT_EQ(changes, 2);
    Button(first, SDL_CONTROLLER_BUTTON_A, true);
    Button(second, SDL_CONTROLLER_BUTTON_B, true);
    Button(second, SDL_CONTROLLER_BUTTON_START, true);
    Button(first, SDL_CONTROLLER_BUTTON_BACK, true);
    Button(second, SDL_CONTROLLER_BUTTON_X, true);
    Button(first, SDL_CONTROLLER_BUTTON_Y, true); // not one the game uses
    EXPECT_EQ(presses, (std::vector<PadPress>{{0, PadButton::A, false}, {1, PadButton::B, false},
                           {1, PadButton::Start, false}, {0, PadButton::Back, false}, {1, PadButton::X, false}}));
    // A was pressed on the first pad and not let go, so it counts as held; the question names no
    // slot.
    EXPECT_TRUE(pads.Held(PadButton::A));
    EXPECT_FALSE(pads.Held(PadButton::Up));

    Detach(first);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(pads.Count(), 1);
    // The second pad stays in slot 1, leaving slot 0 free for this one.
    const SDL_JoystickID third = Attach(true);
    presses.clear();
    Button(third, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    Button(second, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    EXPECT_EQ(presses, (std::vector<PadPress>{{0, PadButton::Left, false}, {1, PadButton::Down, false}}))
        << "the new pad took the free first slot; the second kept its own";
}

TEST_F(VirtualPads, StickAndDpadAreOneSetOfDirections)
{
    const SDL_JoystickID pad = Attach(true);
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, -9000); // inside the dead zone
    EXPECT_TRUE(presses.empty());
    // This is the only press of Left. The d-pad adds none while the stick holds it, and centring
    // the stick does not release it because the d-pad still does. Down and Right follow, since
    // positive values mean down and right: three presses in all.
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, -30000);
    Button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true); // already held by the stick
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, -12000);       // above the release point: still held
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    Button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_EQ(presses, (std::vector<PadPress>{{0, PadButton::Left, false}, {0, PadButton::Down, false},
                           {0, PadButton::Right, false}}));
}

TEST_F(VirtualPads, HeldDirectionsRepeatLikeKeysAndStopOnRelease)
{
    const SDL_JoystickID pad = Attach(true);
    Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    // It stays down to the end, so a repeat of it would show up in the lists below.
    Button(pad, SDL_CONTROLLER_BUTTON_A, true); // buttons never repeat
    presses.clear();
    // Times are counted from the press at now, which does not move: nothing one millisecond before
    // the delay is over, the first repeat exactly at its end, the second one interval later.
    pads.Update(now + PadRepeater::DelayMs - 1);
    EXPECT_TRUE(presses.empty());
    pads.Update(now + PadRepeater::DelayMs);
    pads.Update(now + PadRepeater::DelayMs + PadRepeater::IntervalMs);
    EXPECT_EQ(presses, (std::vector<PadPress>{{0, PadButton::Right, true}, {0, PadButton::Right, true}}));
    presses.clear();
    // Many intervals have passed since the last update, yet they give a single press.
    pads.Update(now + 60000);
    EXPECT_EQ(presses.size(), 1u) << "a loop that fell behind gets one repeat, not a burst";
    Button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    presses.clear();
    pads.Update(now + 120000);
    EXPECT_TRUE(presses.empty());
}

// The pad has no known layout, so it takes no slot and reports no change; the player gets one
// notice with its name.
TEST_F(VirtualPads, UnknownControllerIgnoredWithOneLine)
{
    Attach(false);
    EXPECT_EQ(pads.Count(), 0);
    EXPECT_EQ(changes, 0);
    // Stops the test if the list is empty, as the next lines read its first entry.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("Mystery stick"), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("ignored"), std::string::npos) << notices[0];
}

} // namespace
