/*
 * Checks that SDL and Qt key codes translate to the same virtual key code. Each table row holds
 * one key in both toolkits' numbering with the expected result; a separate test covers the way
 * back to SDL and unknown keys.
 */
#include "VirtualKeys.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

namespace {

struct KeyCase {
    int32_t sdl;
    int qt;
    // Qt uses one code for a digit on either part of the keyboard, so this flag decides: '5' with
    // it set gives 101, while '9' without it gives 57.
    bool keypad;
    uint16_t vk;
};

class VirtualKeysTest : public testing::TestWithParam<KeyCase> {};

TEST_P(VirtualKeysTest, SdlAndQtAgree)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(VirtualKeys::FromSdlKey(c.sdl), c.vk);
    EXPECT_EQ(VirtualKeys::FromQtKey(c.qt, c.keypad), c.vk);
}

INSTANTIATE_TEST_SUITE_P(Table, VirtualKeysTest,
    testing::Values(KeyCase{SDLK_LEFT, 0x01000012, false, 37}, KeyCase{SDLK_UP, 0x01000013, false, 38},
        KeyCase{SDLK_RIGHT, 0x01000014, false, 39}, KeyCase{SDLK_DOWN, 0x01000015, false, 40},
        KeyCase{SDLK_RETURN, 0x01000004, false, 13}, KeyCase{SDLK_KP_ENTER, 0x01000005, true, 13},
        KeyCase{SDLK_ESCAPE, 0x01000000, false, 27}, KeyCase{SDLK_BACKSPACE, 0x01000003, false, 8},
        KeyCase{SDLK_TAB, 0x01000001, false, 9}, KeyCase{SDLK_SPACE, 0x20, false, 32}, KeyCase{SDLK_a, 'A', false, 65},
        KeyCase{SDLK_z, 'Z', false, 90}, KeyCase{SDLK_0, '0', false, 48}, KeyCase{SDLK_9, '9', false, 57},
        KeyCase{SDLK_KP_5, '5', true, 101}, KeyCase{SDLK_F1, 0x01000030, false, 112},
        KeyCase{SDLK_F12, 0x0100003b, false, 123}, KeyCase{SDLK_LSHIFT, 0x01000020, false, 16},
        KeyCase{SDLK_p, 'P', false, 80}));

TEST(VirtualKeysTest, RoundTripAndUnknownKeys)
{
    for (uint16_t vk : {8, 9, 13, 27, 32, 37, 38, 39, 40, 65, 68, 70, 83, 87, 80, 112})
        EXPECT_EQ(VirtualKeys::FromSdlKey(VirtualKeys::ToSdlKey(vk)), vk) << vk;
    EXPECT_EQ(VirtualKeys::FromSdlKey(0x12345), 0);
    EXPECT_EQ(VirtualKeys::FromQtKey(0x01FFFFFF, false), 0);
    int32_t shifts[4];
    // Code 16 has two SDL keys, so this lookup takes an array with its size and returns a count.
    EXPECT_EQ(VirtualKeys::SdlKeysFor(16, shifts, 4), 2);
}

} // namespace
