#pragma once

#include <cstdint>

// The virtual-key codes that dworp.ini stores and the game compares with its
// key-down events, and the one table that maps the toolkits' keys onto them.
namespace VirtualKeys {

constexpr uint16_t Back = 8;
constexpr uint16_t Tab = 9;
constexpr uint16_t Return = 13;
constexpr uint16_t Shift = 16;
constexpr uint16_t Control = 17;
constexpr uint16_t Menu = 18; // Alt
constexpr uint16_t Escape = 27;
constexpr uint16_t Space = 32;
constexpr uint16_t Left = 37;
constexpr uint16_t Up = 38;
constexpr uint16_t Right = 39;
constexpr uint16_t Down = 40;
constexpr uint16_t F1 = 112;
constexpr uint16_t F11 = 122;
constexpr uint16_t F12 = 123;

// Code of a letter 'A'..'Z' or digit '0'..'9' key.
constexpr uint16_t Char(char c) { return static_cast<uint16_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

// SDL keycode (SDL_Keycode value) to virtual-key code; 0 when the key has none.
uint16_t FromSdlKey(int32_t sdlKey);
// The first SDL keycode mapped to `vk`, or 0.
int32_t ToSdlKey(uint16_t vk);
// Every SDL keycode mapped to `vk` (left and right Shift, say); returns how many were written.
int SdlKeysFor(uint16_t vk, int32_t* out, int max);
// Qt key code (Qt::Key value) to virtual-key code; `keypad` when the key came
// with the keypad modifier. 0 when the key has none.
uint16_t FromQtKey(int qtKey, bool keypad);
// The Qt key of `vk` and whether it is a keypad key; false when Qt has none.
bool ToQtKey(uint16_t vk, int& qtKey, bool& keypad);

} // namespace VirtualKeys
