#pragma once

#include <cstdint>
#include <functional>
#include <exception>
#include <string>
#include <vector>

class GLWindow;
class GamePads;
enum class PadButton : uint8_t;

// The message loop: events first, then due timers, then the idle handler.
// Timers and events reach the program only between idle calls.
namespace Application {

// Returns true while it wants to be called again at once (frames back to back);
// false lets the loop sleep until the next event or timer.
using IdleHandler = std::function<bool()>;

void SetTitle(const std::string& title);
const std::string& Title();

// The program's arguments after its name.
void SetArguments(int argc, char** argv);
const std::vector<std::string>& Arguments();

// Shows an error the way the framework shows one that nobody caught:
// a message box captioned with the title. The loop goes on afterwards.
void ShowException(const std::exception& error);

void SetMainWindow(GLWindow* window);
void SetIdleHandler(IdleHandler handler);

// Runs until Terminate; returns the exit code given to it. An error that
// escapes a handler is shown with ShowException and the loop goes on.
int Run();
void Terminate(int exitCode = 0);
bool Terminated();
// The code given to the first Terminate.
int ExitCode();

// Where the loop's own notices go (the game's log); none by default.
void SetLogHandler(std::function<void(const std::string&)> handler);

// Delivers every waiting event and due timer once. When the desktop session
// has ended (DesktopSession), the window is asked to close, once.
void ProcessMessages();

// Whether the key with this virtual-key code is held down now.
bool KeyIsDown(uint16_t vk);
// Whether a game controller holds the button down now.
bool PadButtonIsDown(PadButton button);

// The game controllers; their events arrive through the loop like keys.
GamePads& Pads();

// Whether the window has been asked to close (or the desktop session has
// ended), without taking the request from the queue: code that waits outside
// the loop can stop waiting and leave the close to the loop.
bool QuitRequested();

} // namespace Application
