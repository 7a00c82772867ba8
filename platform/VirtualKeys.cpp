/*
 * Translates key codes between SDL, Qt and the virtual-key numbers the game uses. One table built
 * at compile time holds a row for each pairing, and the lookups walk it from the top, so where
 * rows share a code their order decides the answer. The SDL lookups ignore the keypad column; the
 * Qt ones need it, because Qt gives a keypad digit and a main digit the same key code.
 */
#include "VirtualKeys.h"

#include <SDL_keycode.h>

#include <array>

namespace VirtualKeys {
namespace {

// Qt::Key values, stable across Qt versions; kept here as numbers so that the
// platform layer does not depend on Qt.
constexpr int QtSpecial = 0x01000000;
// Of the function keys only F1 is named; BuildTable counts on from it to F12.
constexpr int QtEscape = QtSpecial + 0x00, QtTab = QtSpecial + 0x01, QtBackspace = QtSpecial + 0x03,
              QtReturn = QtSpecial + 0x04, QtEnter = QtSpecial + 0x05, QtInsert = QtSpecial + 0x06,
              QtDelete = QtSpecial + 0x07, QtPause = QtSpecial + 0x08, QtPrint = QtSpecial + 0x09,
              QtClear = QtSpecial + 0x0b, QtHome = QtSpecial + 0x10, QtEnd = QtSpecial + 0x11,
              QtLeft = QtSpecial + 0x12, QtUp = QtSpecial + 0x13, QtRight = QtSpecial + 0x14,
              QtDown = QtSpecial + 0x15, QtPageUp = QtSpecial + 0x16, QtPageDown = QtSpecial + 0x17,
              QtShift = QtSpecial + 0x20, QtControl = QtSpecial + 0x21, QtMeta = QtSpecial + 0x22,
              QtAlt = QtSpecial + 0x23, QtCapsLock = QtSpecial + 0x24, QtNumLock = QtSpecial + 0x25,
              QtScrollLock = QtSpecial + 0x26, QtF1 = QtSpecial + 0x30, QtMenu = QtSpecial + 0x55;

// Which Qt key events a row accepts: with or without the keypad flag, only without it, or only
// with it. The rows for 53 and 101 both have Qt code '5' and are told apart by this alone.
enum Pad : uint8_t { Any, MainOnly, PadOnly };

// One virtual key with its SDL and Qt codes. A `qt` of 0 marks a row that ToQtKey passes over,
// such as the right Shift, whose Qt key stands in the left Shift's row.
struct Row {
    uint16_t vk;
    int32_t sdl;
    int qt;
    Pad pad;
};

// Order matters where a virtual key has two rows: ToSdlKey and ToQtKey answer with the first
// usable one. Code 13 gives the main Return key, though keypad Enter also leads to 13, so a
// further alias belongs below the preferred row.
constexpr Row fixedRows[] = {
    {8, SDLK_BACKSPACE, QtBackspace, Any},
    {9, SDLK_TAB, QtTab, Any},
    {12, SDLK_CLEAR, QtClear, Any},
    {13, SDLK_RETURN, QtReturn, Any},
    {13, SDLK_KP_ENTER, QtEnter, Any},
    {16, SDLK_LSHIFT, QtShift, Any},
    {16, SDLK_RSHIFT, 0, Any},
    {17, SDLK_LCTRL, QtControl, Any},
    {17, SDLK_RCTRL, 0, Any},
    {18, SDLK_LALT, QtAlt, Any},
    {18, SDLK_RALT, 0, Any},
    {19, SDLK_PAUSE, QtPause, Any},
    {20, SDLK_CAPSLOCK, QtCapsLock, Any},
    {27, SDLK_ESCAPE, QtEscape, Any},
    {32, SDLK_SPACE, 0x20, Any},
    {33, SDLK_PAGEUP, QtPageUp, MainOnly},
    {34, SDLK_PAGEDOWN, QtPageDown, MainOnly},
    {35, SDLK_END, QtEnd, MainOnly},
    {36, SDLK_HOME, QtHome, MainOnly},
    {37, SDLK_LEFT, QtLeft, MainOnly},
    {38, SDLK_UP, QtUp, MainOnly},
    {39, SDLK_RIGHT, QtRight, MainOnly},
    {40, SDLK_DOWN, QtDown, MainOnly},
    {44, SDLK_PRINTSCREEN, QtPrint, Any},
    {45, SDLK_INSERT, QtInsert, MainOnly},
    {46, SDLK_DELETE, QtDelete, MainOnly},
    {91, SDLK_LGUI, QtMeta, Any},
    {92, SDLK_RGUI, 0, Any},
    {93, SDLK_APPLICATION, QtMenu, Any},
    {96, SDLK_KP_0, '0', PadOnly},
    {97, SDLK_KP_1, '1', PadOnly},
    {98, SDLK_KP_2, '2', PadOnly},
    {99, SDLK_KP_3, '3', PadOnly},
    {100, SDLK_KP_4, '4', PadOnly},
    {101, SDLK_KP_5, '5', PadOnly},
    {102, SDLK_KP_6, '6', PadOnly},
    {103, SDLK_KP_7, '7', PadOnly},
    {104, SDLK_KP_8, '8', PadOnly},
    {105, SDLK_KP_9, '9', PadOnly},
    {106, SDLK_KP_MULTIPLY, '*', PadOnly},
    {107, SDLK_KP_PLUS, '+', PadOnly},
    {109, SDLK_KP_MINUS, '-', PadOnly},
    {110, SDLK_KP_PERIOD, '.', PadOnly},
    {111, SDLK_KP_DIVIDE, '/', PadOnly},
    {144, SDLK_NUMLOCKCLEAR, QtNumLock, Any},
    {145, SDLK_SCROLLLOCK, QtScrollLock, Any},
    {186, SDLK_SEMICOLON, ';', MainOnly},
    {187, SDLK_EQUALS, '=', MainOnly},
    {188, SDLK_COMMA, ',', MainOnly},
    {189, SDLK_MINUS, '-', MainOnly},
    {190, SDLK_PERIOD, '.', MainOnly},
    {191, SDLK_SLASH, '/', MainOnly},
    {192, SDLK_BACKQUOTE, '`', MainOnly},
    {219, SDLK_LEFTBRACKET, '[', MainOnly},
    {220, SDLK_BACKSLASH, '\\', MainOnly},
    {221, SDLK_RIGHTBRACKET, ']', MainOnly},
    {222, SDLK_QUOTE, '\'', MainOnly},
    {226, SDLK_LESS, '<', MainOnly},
};

constexpr size_t fixedCount = sizeof(fixedRows) / sizeof(fixedRows[0]);
// Must match what BuildTable appends: 26 letters, 10 digits, 12 function keys. Too small a count
// fails to compile, and too large a one leaves zeroed rows at the end.
constexpr size_t rowCount = fixedCount + 26 + 10 + 12;

// Letters, digits and F1..F12 follow the fixed rows.
constexpr std::array<Row, rowCount> BuildTable()
{
    std::array<Row, rowCount> rows{};
    size_t n = 0;
    for (const Row& row : fixedRows)
        rows[n++] = row;
    // Virtual-key and Qt codes use the capital letter, SDL the small one: i = 2 gives 67, SDLK_c
    // and 'C'.
    for (int i = 0; i < 26; ++i)
        rows[n++] = {static_cast<uint16_t>('A' + i), SDLK_a + i, 'A' + i, MainOnly};
    for (int i = 0; i < 10; ++i)
        rows[n++] = {static_cast<uint16_t>('0' + i), SDLK_0 + i, '0' + i, MainOnly};
    // F1 here is the virtual key 112, so i = 10 gives 122, which is F11.
    for (int i = 0; i < 12; ++i)
        rows[n++] = {static_cast<uint16_t>(F1 + i), SDLK_F1 + i, QtF1 + i, Any};
    return rows;
}

constexpr std::array<Row, rowCount> table = BuildTable();

} // namespace

// Several SDL keys can share one code, so the way back may name another key: right Shift gives 16,
// and ToSdlKey(16) gives left Shift.
uint16_t FromSdlKey(int32_t sdlKey)
{
    for (const Row& row : table)
        if (row.sdl == sdlKey)
            return row.vk;
    return 0;
}

int32_t ToSdlKey(uint16_t vk)
{
    for (const Row& row : table)
        if (row.vk == vk)
            return row.sdl;
    return 0;
}

// Writes at most `max` codes in table order and returns that number, so a full buffer does not
// tell whether more would follow. No code has more than two rows in this table.
int SdlKeysFor(uint16_t vk, int32_t* out, int max)
{
    int n = 0;
    for (const Row& row : table)
        if (row.vk == vk && n < max)
            out[n++] = row.sdl;
    return n;
}

uint16_t FromQtKey(int qtKey, bool keypad)
{
    for (const Row& row : table) {
        // '5' gives 101 with the keypad flag and 53 without. Home with the flag finds no row in
        // this pass, as its row is MainOnly; the second pass, without the flag, gives 36. That
        // pass can't recurse again.
        if (row.qt != qtKey || (row.pad == PadOnly && !keypad) || (row.pad == MainOnly && keypad))
            continue;
        return row.vk;
    }
    // Keypad keys with Num Lock off arrive as cursor keys with the keypad flag.
    if (keypad)
        return FromQtKey(qtKey, false);
    return 0;
}

// Leaves `qtKey` and `keypad` untouched when it returns false. Code 101 gives '5' with `keypad`
// true.
bool ToQtKey(uint16_t vk, int& qtKey, bool& keypad)
{
    for (const Row& row : table) {
        if (row.vk != vk || row.qt == 0)
            continue;
        qtKey = row.qt;
        keypad = row.pad == PadOnly;
        return true;
    }
    return false;
}

} // namespace VirtualKeys
