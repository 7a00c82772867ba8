#include "LoadingText.h"

#include "Menu.h"

void ShowLoadingText(const std::string& German, const std::string& English, uint32_t Preview)
{
    if (!Menu)
        return;
    (void)German;
    (void)English;
    (void)Preview;
}
