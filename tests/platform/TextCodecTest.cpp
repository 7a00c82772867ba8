/*
 * Checks conversion between Windows-1252, UTF-8 and UTF-16LE: text the code page can hold survives
 * the round trip, and what it cannot hold is dropped with no replacement character.
 */
#include "TextCodec.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCodecTest, UmlautsAndEuroRoundTrip)
{
    const std::string cp1252 = "\xc4\xd6\xdc\xe4\xf6\xfc\xdf\x80 ok";
    const std::string utf8 = TextCodec::Cp1252ToUtf8(cp1252);
    EXPECT_EQ(utf8, "ÄÖÜäöüß€ ok");
    EXPECT_EQ(TextCodec::Utf8ToCp1252(utf8), cp1252);
}

TEST(TextCodecTest, EveryByteRoundTrips)
{
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    EXPECT_EQ(TextCodec::Utf8ToCp1252(TextCodec::Cp1252ToUtf8(all)), all);
    // The explicit lengths keep the embedded zero. 0x81 and 0x9d become two UTF-8 bytes each, so 3
    // bytes grow to 5.
    EXPECT_EQ(TextCodec::Cp1252ToUtf8(std::string("\x81\0\x9d", 3)), std::string("\xc2\x81\0\xc2\x9d", 5));
}

TEST(TextCodecTest, DropsWhatHasNoSingleByteForm)
{
    // The literal is split because b would extend the hex escape.
    EXPECT_EQ(TextCodec::Utf8ToCp1252("a\xe2\x98\x83" "b"), "ab"); // snowman
    EXPECT_EQ(TextCodec::Utf8ToCp1252("a\xff\xc3"), "a");          // broken sequences
}

} // namespace

namespace {

TEST(TextCodecTest, Utf16NamesBecomeSingleBytes)
{
    // "Ä€b", a surrogate pair (dropped) and a trailing odd byte (ignored).
    const std::string utf16("\xc4\x00\xac\x20\x62\x00\x3d\xd8\x00\xde\x41", 11);
    EXPECT_EQ(TextCodec::Utf16LeToCp1252(utf16), "\xc4\x80" "b");
}

} // namespace
