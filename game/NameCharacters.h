#pragma once

#include <cstddef>
#include <cstdint>

// The characters a typed name may hold: the blank, digits, letters and the
// umlauts Ä Ö Ü ä ö ü of Windows-1252. Shared by the name entry and the
// online match, which checks the names it is sent against the same rule.
constexpr size_t MaxNameLength = 15;

constexpr bool IsNameCharacter(uint8_t ch)
{
    switch (ch) {
    case 196: case 214: case 220: case 228: case 246: case 252:
        return true;
    default:
        return ch == ' ' || (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
    }
}
