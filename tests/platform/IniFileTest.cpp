/*
 * Checks how settings text is parsed, looked up and changed, all in memory and without touching a
 * file. One table feeds single values to ParseIniInteger(); the other tests build an IniFile with
 * FromText() and query it with ReadInteger() and ReadString(), which take the default to return
 * when nothing is found. The write table changes one key and compares the whole resulting text,
 * then reads the key back.
 */
#include "IniFile.h"

#include <gtest/gtest.h>

namespace {

struct IntegerCase {
    const char* text;
    int expected; // -777 stands for "falls back to the default"
};

class ParseIniIntegerTest : public testing::TestWithParam<IntegerCase> {};

TEST_P(ParseIniIntegerTest, ParsesOrFallsBack)
{
    const IntegerCase& c = GetParam();
    EXPECT_EQ(ParseIniInteger(c.text).value_or(-777), c.expected) << "'" << c.text << "'";
}

// Hexadecimal, with 0x or $, is taken as a 32-bit pattern: 0xFFFFFFFF is -1, and a minus sign then
// negates that, giving 1. Decimal is held to the range of an int, so 2147483648 is refused and
// does not wrap. The smallest int is written as a subtraction because 2147483648 itself does not
// fit an int.
INSTANTIATE_TEST_SUITE_P(Values, ParseIniIntegerTest,
    testing::Values(IntegerCase{"640", 640}, IntegerCase{"  480 ", 480}, IntegerCase{"-5", -5}, IntegerCase{"+7", 7},
        IntegerCase{"0x1F", 31}, IntegerCase{"0XfF", 255}, IntegerCase{"$10", 16}, IntegerCase{"0xFFFFFFFF", -1},
        IntegerCase{"-0x80000000", -2147483647 - 1}, IntegerCase{"-0xFFFFFFFF", 1}, IntegerCase{"-$1", -1},
        IntegerCase{"2147483647", 2147483647}, IntegerCase{"-2147483648", -2147483647 - 1},
        IntegerCase{"2147483648", -777}, IntegerCase{"99999999999999999999", -777}, IntegerCase{"12abc", -777},
        IntegerCase{"", -777}, IntegerCase{"0x", -777}, IntegerCase{"1.5", -777}, IntegerCase{"\xff\xfe", -777}));

TEST(IniFileTest, ReadsSectionsAndKeysIgnoringCase)
{
    // The carriage return must not stay on a value, and the last line counts although no line end
    // follows it.
    const IniFile ini = IniFile::FromText("; comment\r\n[Display]\r\n Width = 1024 \r\nHEIGHT=768\r\n[game]\r\nlanguage=Deutsch");
    EXPECT_EQ(ini.ReadInteger("display", "width", 0), 1024);
    EXPECT_EQ(ini.ReadInteger("DISPLAY", "height", 0), 768);
    EXPECT_EQ(ini.ReadString("GAME", "Language", "english"), "Deutsch");
    EXPECT_EQ(ini.ReadInteger("display", "bpp", 32), 32);
    EXPECT_EQ(ini.ReadString("audio", "music", "x"), "x");
}

TEST(IniFileTest, FirstOfDuplicateKeysAndSectionsWins)
{
    // [a] and [A] are one name, and a lookup stays in the first section found; j stands only in
    // the second, so the default comes back.
    const IniFile ini = IniFile::FromText("[a]\nk=1\nk=2\n[A]\nk=3\nj=4\n");
    EXPECT_EQ(ini.ReadInteger("a", "k", 0), 1);
    EXPECT_EQ(ini.ReadInteger("a", "j", 0), 0) << "keys of a later duplicate section are not seen";
}

TEST(IniFileTest, KeysBeforeAnySectionAndGarbageLinesAreIgnored)
{
    // The line without its closing bracket opens no section, and the width above it belongs to
    // none, so only 7 can be found.
    const IniFile ini = IniFile::FromText("width=5\n\x01\x02 garbage\n[display\n[display]\nnot a key\nwidth=7\n");
    EXPECT_EQ(ini.ReadInteger("display", "width", 0), 7);
}

TEST(IniFileTest, QuotedValuesLoseTheirQuotes)
{
    // Quotes are dropped when they enclose the whole value. The second value only ends in one, so
    // it keeps both.
    const IniFile ini = IniFile::FromText("[p]\na=\"Key : x\"\nb=Key : \"Left\"\n");
    EXPECT_EQ(ini.ReadString("p", "a", ""), "Key : x");
    EXPECT_EQ(ini.ReadString("p", "b", ""), "Key : \"Left\"");
}

struct WriteCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

class IniWriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(IniWriteTest, ChangesOnlyTheKeysLine)
{
    const WriteCase& c = GetParam();
    IniFile ini = IniFile::FromText(c.before);
    ini.WriteString(c.section, c.key, c.value);
    EXPECT_EQ(ini.Text(), c.after);
    EXPECT_EQ(ini.ReadString(c.section, c.key, ""), c.value);
}

// A new key goes after the last filled line of its section, before the blank lines. A last line
// without a line end gets one first, or the new key would run into it. The section is found as
// "Display" while the file's own spelling and its line ends stay.
INSTANTIATE_TEST_SUITE_P(Cases, IniWriteTest,
    testing::Values(
        WriteCase{"ReplacesInPlaceKeepingCrlf", "; top\r\n[display]\r\nwidth=800\r\n; keep\r\nheight=600\r\n", "Display",
            "width", "640", "; top\r\n[display]\r\nwidth=640\r\n; keep\r\nheight=600\r\n"},
        WriteCase{"AppendsToSectionBeforeBlankLines", "[a]\nx=1\n\n[b]\ny=2\n", "a", "z", "3", "[a]\nx=1\nz=3\n\n[b]\ny=2\n"},
        WriteCase{"AddsMissingSectionAtEnd", "[a]\nx=1", "b", "k", "v", "[a]\nx=1\n[b]\nk=v\n"},
        WriteCase{"EmptyFile", "", "game", "language", "English", "[game]\nlanguage=English\n"},
        WriteCase{"LastLineWithoutNewline", "[a]\nx=1", "a", "y", "2", "[a]\nx=1\ny=2\n"},
        WriteCase{"KeepsNonUtf8Bytes", "[a]\nname=\xe4\xf6\n", "a", "k", "1", "[a]\nname=\xe4\xf6\nk=1\n"}),
    [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

} // namespace
