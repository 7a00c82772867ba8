#pragma once

#include <functional>
#include <string>

// Message boxes. With DWORP_NO_DIALOGS=1 in the environment the text goes to
// stderr and to the message hook instead, so no test can hang on a dialog.
namespace MessageBox {

enum class Kind { Information, Warning, Error };

// Texts are Windows-1252, as the game holds them.
void Show(const std::string& caption, const std::string& text, Kind kind = Kind::Error);

bool DialogsDisabled();

// Called with every message text; the game points it at its log.
void SetHook(std::function<void(const std::string&)> hook);

// Parent window for the dialogs (an SDL_Window*); may stay null.
void SetParentWindow(void* window);

} // namespace MessageBox
