/*
 * Shows a message in an SDL dialog, or on stderr when dialogs are off or SDL cannot open one. The
 * hook and the parent window are shared by the whole process and read at each Show, so they affect
 * only messages shown after they are set.
 */
#include "MessageBox.h"

#include "TextCodec.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace MessageBox {
namespace {
std::function<void(const std::string&)> messageHook;
SDL_Window* parent = nullptr;
} // namespace

bool DialogsDisabled()
{
    const char* value = std::getenv("DWORP_NO_DIALOGS");
    return value && std::strcmp(value, "1") == 0;
}

void SetHook(std::function<void(const std::string&)> hook) { messageHook = std::move(hook); }

void SetParentWindow(void* window) { parent = static_cast<SDL_Window*>(window); }

void Show(const std::string& caption, const std::string& text, Kind kind)
{
    // Runs before the dialog, which blocks until it is closed, and gets the text still in
    // Windows-1252 and without the caption.
    if (messageHook)
        messageHook(text);
    if (DialogsDisabled()) {
        std::cerr << TextCodec::Cp1252ToUtf8(caption) << ": " << TextCodec::Cp1252ToUtf8(text) << std::endl;
        return;
    }
    const Uint32 flags = kind == Kind::Error ? SDL_MESSAGEBOX_ERROR
        : kind == Kind::Warning              ? SDL_MESSAGEBOX_WARNING
                                             : SDL_MESSAGEBOX_INFORMATION;
    const std::string utf8Caption = TextCodec::Cp1252ToUtf8(caption);
    const std::string utf8Text = TextCodec::Cp1252ToUtf8(text);
    if (SDL_ShowSimpleMessageBox(flags, utf8Caption.c_str(), utf8Text.c_str(), parent) != 0)
        std::cerr << utf8Caption << ": " << utf8Text << std::endl;
}

} // namespace MessageBox
