#include "IntroKeys.h"

#include "Application.h"
#include "GamePads.h"
#include "VirtualKeys.h"

#include <chrono>
#include <memory>
#include <thread>

namespace {

// A key, or the pad buttons that stand for it.
struct KeyEdge {
    uint16_t key;
    PadButton padButtons[2];
    bool released = false;

    bool Down() const
    {
        return Application::KeyIsDown(key) || Application::PadButtonIsDown(padButtons[0]) ||
            Application::PadButtonIsDown(padButtons[1]);
    }

    bool Pressed()
    {
        const bool down = Down();
        if (!down)
            released = true;
        return down && released;
    }
};

} // namespace

IntroKeyPoller KeyboardIntroPoller()
{
    auto escape = std::make_shared<KeyEdge>(KeyEdge{VirtualKeys::Escape, {PadButton::B, PadButton::Back}});
    auto enter = std::make_shared<KeyEdge>(KeyEdge{VirtualKeys::Return, {PadButton::A, PadButton::Start}});
    return [escape, enter] {
        if (escape->Pressed())
            return IntroKey::Escape;
        if (enter->Pressed())
            return IntroKey::Enter;
        if (Application::QuitRequested())
            return IntroKey::Closed;
        // Polling, not spinning: the wait holds the loop but not a whole core.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return IntroKey::None;
    };
}
