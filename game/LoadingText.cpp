/*
 * Hands both language versions and the preview picture to the menu, if one exists.
 */
#include "LoadingText.h"

#include "Menu.h"

void ShowLoadingText(const std::string& German, const std::string& English, uint32_t Preview)
{
    if (!Menu)
        return;
    Menu->DrawLoadingScreen({German, English}, Preview);
}
