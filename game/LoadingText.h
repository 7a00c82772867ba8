#pragma once

#include <cstdint>
#include <string>

// Shows one frame of the menu's loading screen with the German or the
// English text (by Language) and a preview picture (0 for none). Nothing
// happens without a menu or an OpenGL context.
void ShowLoadingText(const std::string& German, const std::string& English, uint32_t Preview);
