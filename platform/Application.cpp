/*
 * Drives the program from one loop: Run calls ProcessMessages, which checks for a session end,
 * passes queued SDL events to the main window's handlers, updates the pads and fires due timers,
 * and then Run calls the idle handler. The setters fill file-level variables that these functions
 * share. Terminated() is asked again between the steps because a handler may end the program at
 * any of them. KeyIsDown, PadButtonIsDown and QuitRequested pump SDL but take nothing from its
 * queue, so the loop still delivers what they saw.
 */
#include "Application.h"

#include "Clock.h"
#include "DesktopSession.h"
#include "GamePads.h"
#include "MessageBox.h"
#include "TextCodec.h"
#include "Timer.h"
#include "VirtualKeys.h"
#include "Window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>

namespace Application {
namespace {

std::string title;
std::vector<std::string> arguments;
// Not owned: nothing here deletes it. Close and Dispatch use it until SetMainWindow replaces it,
// so it must be set to null before the window goes away.
GLWindow* mainWindow = nullptr;
IdleHandler idle;
GamePads pads;
std::function<void(const std::string&)> logHandler;
// Set once and not reset here: DesktopSession::Ended() keeps its answer, and without this flag
// every pass of the loop would ask the window to close again.
bool sessionEndHandled = false;
// The last X key press came from another program (XSendEvent, as xdotool
// sends keys to a window without the focus) rather than from the keyboard.
bool sentKeyPress = false;

// Keys that also produce a character on the desktop the game was made for.
uint8_t CharacterOfKey(SDL_Keycode key)
{
    switch (key) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_ESCAPE: return 27;
    default: return 0;
    }
}

void Close()
{
    // A session end can arrive while no main window is set, so the pointer is tested here as well
    // as in Dispatch. A close handler takes over the decision; Terminate(0) is only for when there
    // is none.
    const GLWindow::Handlers* handlers = mainWindow ? &mainWindow->GetHandlers() : nullptr;
    if (handlers && handlers->close)
        handlers->close();
    else
        Terminate(0);
}

// A logout or a lost display closes the game as its window's close button would.
void CloseIfSessionEnded()
{
    const char* reason = DesktopSession::Ended();
    if (!reason || sessionEndHandled)
        return;
    // Set before Close, since a close handler that itself runs ProcessMessages would come back
    // here and close a second time.
    sessionEndHandled = true;
    if (logHandler)
        logHandler(std::string("The desktop session ended (") + reason + "): the game closes");
    Close();
}

void NoteWindowSystemEvent(const SDL_SysWMmsg* message)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    // Other X events leave the flag alone, so it still describes the latest key press when the
    // SDL_KEYDOWN made from it is dispatched. This relies on the raw X event coming out of the
    // queue first.
    if (message && message->subsystem == SDL_SYSWM_X11 && message->msg.x11.event.type == KeyPress)
        sentKeyPress = message->msg.x11.event.xkey.send_event != 0;
#else
    (void)message;
#endif
}

void Dispatch(const SDL_Event& event)
{
    if (!mainWindow)
        return;
    const GLWindow::Handlers& handlers = mainWindow->GetHandlers();
    switch (event.type) {
    case SDL_QUIT:
        Close();
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            Close();
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && handlers.focusLost) {
            handlers.focusLost();
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            if (handlers.exposed)
                handlers.exposed();
        }
        break;
    case SDL_KEYDOWN: {
        const SDL_Keycode sym = event.key.keysym.sym;
        const bool altEnter = (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT);
        if (sym == SDLK_F11 || altEnter) {
            // A held key repeats, and without this test the window would flip back and forth. The
            // break below swallows the key in either case, so handlers get neither a keyDown nor a
            // keyPress for F11 or Alt+Enter.
            if (!event.key.repeat && handlers.toggleFullScreen)
                handlers.toggleFullScreen();
            break;
        }
        const uint16_t vk = VirtualKeys::FromSdlKey(event.key.keysym.sym);
        // SDL takes a release and a press of the same key with one time
        // stamp for the keyboard's repeat; keys sent by another program all
        // carry the same stamp, so its second press would count as a key
        // still held. Only the keyboard holds keys.
        const bool repeated = event.key.repeat != 0 && !sentKeyPress;
        if (vk && handlers.keyDown)
            handlers.keyDown(vk, repeated);
        // SDL_TEXTINPUT carries printable text only, so the control characters are made here from
        // the key itself. Return thus gives keyDown first and then keyPress with 13, also on each
        // repeat.
        const uint8_t ch = CharacterOfKey(event.key.keysym.sym);
        if (ch && handlers.keyPress)
            handlers.keyPress(ch);
        break;
    }
    case SDL_TEXTINPUT:
        // One text event may hold several characters, and each byte becomes its own keyPress. The
        // cast makes a byte such as 0xE9 arrive as 233 where a signed char would hold -23.
        if (handlers.keyPress)
            for (char c : TextCodec::Utf8ToCp1252(event.text.text))
                handlers.keyPress(static_cast<uint8_t>(c));
        break;
    case SDL_MOUSEMOTION:
        if (handlers.mouseMove) {
            // Copies, because the event is const and ToDrawable adjusts the pair in place before
            // the handler gets it.
            int x = event.motion.x, y = event.motion.y;
            mainWindow->ToDrawable(x, y);
            handlers.mouseMove(x, y);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && handlers.mouseClick) {
            int x = event.button.x, y = event.button.y;
            mainWindow->ToDrawable(x, y);
            handlers.mouseClick(x, y);
        }
        break;
    case SDL_MOUSEWHEEL:
        // A purely sideways scroll has y == 0 and is not passed on. A flipped wheel reports the
        // opposite sign, so its -1 reaches the handler as 1.
        if (handlers.mouseWheel && event.wheel.y != 0)
            handlers.mouseWheel(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y);
        break;
    case SDL_SYSWMEVENT:
        NoteWindowSystemEvent(event.syswm.msg);
        break;
    default:
        // Everything not handled above goes to the pads, stamped with the same clock that
        // ProcessMessages gives to pads.Update.
        pads.HandleEvent(event, Clock::Milliseconds());
        break;
    }
}

} // namespace

GamePads& Pads() { return pads; }

void SetLogHandler(std::function<void(const std::string&)> handler) { logHandler = std::move(handler); }

void SetTitle(const std::string& newTitle) { title = newTitle; }

void SetArguments(int argc, char** argv)
{
    // Skips the program's name: argc 3 keeps words 1 and 2, while argc 0 gives an empty range
    // instead of one starting past its end.
    arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

const std::vector<std::string>& Arguments() { return arguments; }

void ShowException(const std::exception& error)
{
    MessageBox::Show(title, error.what(), MessageBox::Kind::Error);
}
const std::string& Title() { return title; }
void SetMainWindow(GLWindow* window)
{
    mainWindow = window;
    // The X events come along, to tell the keyboard's keys from sent ones.
    if (window)
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}
void SetIdleHandler(IdleHandler handler) { idle = std::move(handler); }

void ProcessMessages()
{
    CloseIfSessionEnded();
    SDL_Event event;
    // Terminated() comes first, so an event that follows the one that ended the program stays in
    // the queue undelivered.
    while (!Terminated() && SDL_PollEvent(&event))
        Dispatch(event);
    if (!Terminated())
        pads.Update(Clock::Milliseconds());
    if (!Terminated())
        Timer::FireDue(Clock::Milliseconds());
}

int Run()
{
    while (!Terminated()) {
        bool more = false;
        try {
            ProcessMessages();
            if (Terminated())
                break;
            more = idle && idle();
        } catch (const std::exception& error) {
            // more is still false here, so the loop goes on to the wait below instead of calling a
            // failing idle handler again at once. Events queued behind the failed one are
            // delivered on the next pass.
            ShowException(error);
        }
        if (more)
            continue;
        const int64_t wait = Timer::MillisecondsToNext(Clock::Milliseconds());
        // A null event only waits and leaves what arrives for ProcessMessages. The cap of 100 ms
        // keeps the hang-up flag and the pads looked at when no event comes: a timer due in 250 ms
        // is reached over several waits, and a negative value, meaning no timer, waits 100.
        SDL_WaitEventTimeout(nullptr, wait < 0 ? 100 : static_cast<int>(std::min<int64_t>(wait, 100)));
    }
    return ExitCode();
}

bool PadButtonIsDown(PadButton button)
{
    SDL_PumpEvents();
    return pads.Held(button);
}

bool KeyIsDown(uint16_t vk)
{
    SDL_PumpEvents();
    int numKeys = 0;
    // The array belongs to SDL and is indexed by scancode, whereas SdlKeysFor gives key codes,
    // hence the translation below. One virtual key may stand for several SDL keys, and any of them
    // held is enough.
    const Uint8* state = SDL_GetKeyboardState(&numKeys);
    int32_t keys[4];
    const int n = VirtualKeys::SdlKeysFor(vk, keys, 4);
    for (int i = 0; i < n; ++i) {
        const SDL_Scancode sc = SDL_GetScancodeFromKey(keys[i]);
        // Scancode 0 means that the current layout has no such key, and numKeys bounds the array.
        if (sc > 0 && sc < numKeys && state[sc])
            return true;
    }
    return false;
}

bool QuitRequested()
{
    if (Terminated() || DesktopSession::Ended())
        return true;
    SDL_PumpEvents();
    SDL_Event events[64];
    // Peeking leaves the events for the loop. The range also takes in types numbered between the
    // two, so each event's type is tested again below; a negative count on an error skips the loop
    // and gives false.
    const int n = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_QUIT, SDL_WINDOWEVENT);
    for (int i = 0; i < n; ++i)
        if (events[i].type == SDL_QUIT || (events[i].type == SDL_WINDOWEVENT && events[i].window.event == SDL_WINDOWEVENT_CLOSE))
            return true;
    return false;
}

} // namespace Application
