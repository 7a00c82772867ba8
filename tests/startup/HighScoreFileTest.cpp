// The high score files: twenty name/score records, byte for byte.
#include "Error.h"
#include "HighScores.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Builds the expected bytes of a score file by hand and compares them with what THighScoreList
// saves, then feeds saved and handmade files back through LoadFromFile. A file is twenty records
// with no header, each a tag byte, a length, the name and a four-byte score. ShortRecord and Le32
// spell out that layout on their own, so a mistake shared by saving and loading still shows up.
// The parameterized test at the end runs damaged files through the loader.
std::string TempPath(const std::string& name) { return testing::TempDir() + "dworp_hiscore_" + name; }

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Puts the low byte first whatever the host's byte order, so 300 becomes 2C 01 00 00.
std::string Le32(uint32_t value)
{
    std::string out;
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// The length takes a single byte, so this form holds names of up to 255 bytes. Negative scores go
// out as two's complement.
std::string ShortRecord(const std::string& name, int32_t score)
{
    return std::string(1, '\x06') + static_cast<char>(name.size()) + name + Le32(static_cast<uint32_t>(score));
}

// Order has to be set before SetDefaults, which picks the scores by it: 0 starts at 1900 and 1 at
// 1000000.
THighScoreList Defaults(uint8_t order)
{
    THighScoreList list;
    list.Order = order;
    list.SetDefaults();
    return list;
}

TEST(HighScoreFile, DefaultListIsTwentyShortRecords)
{
    const std::string path = TempPath("defaults.dat");
    Defaults(0).SaveToFile(path);
    std::string expected;
    for (int i = 0; i < 20; ++i)
        expected += ShortRecord("Herr von Dworpel", (19 - i) * 100);
    EXPECT_EQ(ReadBytes(path), expected);

    // The first record is 22 bytes: tag, length, 16 for the name and 4 for the score.
    Defaults(1).SaveToFile(path);
    EXPECT_EQ(ReadBytes(path).substr(0, 22), ShortRecord("Herr von Dworpel", 1000000));
}

TEST(HighScoreFile, RoundTripKeepsNamesOfEveryKind)
{
    THighScoreList list = Defaults(1);
    list.EntryNames[0] = "J\xF6rg M\xFCller";   // Windows-1252 umlauts
    list.EntryNames[1] = std::string(300, 'x'); // longer than a short string holds
    list.EntryNames[2] = "";
    // A small score ahead of the largest one also shows that neither saving nor loading sorts the
    // list.
    list.EntryScores[0] = -5;
    list.EntryScores[1] = 2147483647;
    const std::string path = TempPath("roundtrip.dat");
    list.SaveToFile(path);

    const std::string bytes = ReadBytes(path);
    // The umlaut name is stored as UTF-8 with its 4-byte length.
    const std::string utf8 = "J\xC3\xB6rg M\xC3\xBCller";
    EXPECT_EQ(bytes.substr(0, 5 + utf8.size()), std::string(1, '\x14') + Le32(utf8.size()) + utf8);
    // The first record takes 5 + 13 + 4 = 22 bytes, so the second starts there. Its name is plain
    // ASCII but too long for a one-byte length, hence another tag and a four-byte length.
    EXPECT_EQ(bytes.substr(5 + utf8.size() + 4, 5), std::string(1, '\x0C') + Le32(300));

    THighScoreList read;
    read.LoadFromFile(path);
    EXPECT_EQ(read.EntryNames, list.EntryNames);
    EXPECT_EQ(read.EntryScores, list.EntryScores);
}

TEST(HighScoreFile, EveryByteOfANameSurvivesSaveAndLoad)
{
    THighScoreList list = Defaults(0);
    std::string every;
    for (int c = 0; c < 256; ++c)
        every += static_cast<char>(c);
    list.EntryNames[0] = every;
    // The explicit length is needed because a bare literal would end at its first NUL.
    list.EntryNames[1] = std::string("\0\x81\x8D\x8F\x90\x9D", 6); // NUL and the undefined bytes
    list.EntryNames[2] = std::string("a\0b", 3);                      // plain ASCII with a NUL
    const std::string path = TempPath("everybyte.dat");
    list.SaveToFile(path);
    THighScoreList read;
    read.LoadFromFile(path);
    EXPECT_EQ(read.EntryNames, list.EntryNames);
    // Saving what was read gives the same bytes again.
    read.SaveToFile(path + "2");
    EXPECT_EQ(ReadBytes(path + "2"), ReadBytes(path));
}

TEST(HighScoreFile, ReadsUtf16Names)
{
    // The length counts 16-bit units, not bytes: 3 stands for the six bytes that follow.
    std::string bytes = std::string(1, '\x12') + Le32(3) + std::string("A\0\xE4\0\xAC\x20", 6) + Le32(77);
    for (int i = 1; i < 20; ++i)
        bytes += ShortRecord("n", i);
    const std::string path = TempPath("utf16.dat");
    WriteBytes(path, bytes);
    THighScoreList list;
    list.LoadFromFile(path);
    EXPECT_EQ(list.EntryNames[0], "A\xE4\x80"); // ä and the euro sign in Windows-1252
    EXPECT_EQ(list.EntryScores[0], 77);
    EXPECT_EQ(list.EntryScores[19], 19);
}

// The name serves both as file name and as test name suffix, so it must be unique and made of
// letters, digits or underscores.
struct BadFile {
    const char* name;
    std::string bytes; // written unless empty, which stands for a missing file
};

class HighScoreBadFileTest : public testing::TestWithParam<BadFile> {};

TEST_P(HighScoreBadFileTest, FailsAndKeepsTheList)
{
    const std::string path = TempPath(GetParam().name);
    std::remove(path.c_str());
    if (!GetParam().bytes.empty())
        WriteBytes(path, GetParam().bytes);
    THighScoreList list = Defaults(0);
    EXPECT_THROW(list.LoadFromFile(path), DworpError);
    // The damaged files hold valid records with other scores before the damage, so a loader that
    // filled the list as it read would fail here.
    EXPECT_EQ(list.EntryScores, Defaults(0).EntryScores);
}

// Each record is 9 bytes, so twenty make 180 and dropping the last byte cuts into the final score.
std::string Records(int count)
{
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += ShortRecord("abc", i);
    return bytes;
}

// UnknownTag has twenty good records around the stray byte, so the tag is at fault and not a short
// file. CutInAName promises nine bytes and gives three.
const BadFile BadFiles[] = {
    {"Missing", ""},
    {"NineteenRecords", Records(19)},
    {"CutInTheLastScore", Records(20).substr(0, Records(20).size() - 1)},
    {"CutInAName", Records(19) + std::string(1, '\x06') + "\x09" + "abc"},
    {"UnknownTag", Records(3) + std::string(1, '\x07') + Records(17)},
};
INSTANTIATE_TEST_SUITE_P(HighScores, HighScoreBadFileTest, testing::ValuesIn(BadFiles),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

} // namespace
