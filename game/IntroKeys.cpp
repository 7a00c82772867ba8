#include "IntroKeys.h"

#include "Application.h"
#include "VirtualKeys.h"

#include <chrono>
#include <memory>
#include <thread>

namespace {

struct KeyEdge {
    uint16_t key;
    bool released = false;

    bool Pressed()
    {
        const bool down = Application::KeyIsDown(key);
        if (!down)
            released = true;
        return down && released;
    }
};

} // namespace

IntroKeyPoller KeyboardIntroPoller()
{
    auto escape = std::make_shared<KeyEdge>(KeyEdge{VirtualKeys::Escape});
    auto enter = std::make_shared<KeyEdge>(KeyEdge{VirtualKeys::Return});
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
