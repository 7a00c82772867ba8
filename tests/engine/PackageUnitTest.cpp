/*
 * Checks TPackage, which reads a directory of names, groups and offsets and then serves entry data
 * from the open file. Packages are built as bytes, written to a temporary directory and loaded, so
 * the reader runs on real files. Extraction, size and seek calls depend on the stream that a
 * successful load leaves in FStream. A wrong ID is reported through the message box, while an
 * unreadable directory raises InOutError; the fixture records messages to tell the two apart.
 */
#include "EngineTestData.h"

#include "Error.h"
#include "MessageBox.h"
#include "PackageUnit.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace TestData;

namespace {

class PackageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook captures the fixture, so TearDown has to remove it before messages is
        // destroyed; a later message would otherwise write into a dead vector.
        MessageBox::SetHook([this](const std::string& text) { messages.push_back(text); });
    }
    void TearDown() override { MessageBox::SetHook(nullptr); }

    std::string Write(const Bytes& bytes, const std::string& name = "test.dat")
    {
        WriteFile(dir.Path() / name, bytes);
        return dir.File(name);
    }

    std::string Extracted(TPackage& package, const std::string& entry)
    {
        TMemoryStream stream;
        package.ExtractToStream(entry, stream);
        return std::string(stream.Data().begin(), stream.Data().end());
    }

    TTempDir dir;
    std::vector<std::string> messages;
};

// The order matters: the empty entry sits before another one and shares its offset, which gives
// size 0, and the last entry has no following offset, so its size comes from the file's end.
const std::vector<TEntry> ThreeEntries = {
    {"preview.tga", "PREVIEW-DATA", "pics"},
    {"empty.bin", "", ""},
    {"model.3ds", "MODEL-BYTES-AT-THE-END", "models"},
};

class PackageIdTagTest : public PackageTest, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(PackageIdTagTest, LoadsDirectoryAndEntries)
{
    TPackage package;
    package.LoadFromFile(Write(Package(ThreeEntries, GetParam())));
    ASSERT_NE(package.FStream, nullptr);
    ASSERT_EQ(package.Files().size(), 3u);
    EXPECT_EQ(package.Files()[0].Name, "preview.tga");
    EXPECT_EQ(package.Files()[0].Group, "pics");
    EXPECT_EQ(package.Files()[2].Group, "models");
    EXPECT_EQ(Extracted(package, "preview.tga"), "PREVIEW-DATA");
    EXPECT_EQ(Extracted(package, "model.3ds"), "MODEL-BYTES-AT-THE-END");
    EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(IdTags, PackageIdTagTest, ::testing::Values(uint8_t{3}, uint8_t{4}));

TEST_F(PackageTest, ReaderHandsBackThePositionAfterTheDirectory)
{
    const Bytes bytes = Package(ThreeEntries);
    TPackage package;
    package.LoadFromFile(Write(bytes));
    // The directory ends where the first entry's data begins.
    EXPECT_EQ(package.FStream->Position(), package.Files()[0].Offset);
}

TEST_F(PackageTest, DecodeNameHalvesEveryByte)
{
    // 0xC2 is 194, and half of it is 97, "a"; the odd 0xC3 rounds down to the same letter.
    EXPECT_EQ(TPackage::DecodeName("\xC2\xC4\xC6"), "abc");
    EXPECT_EQ(TPackage::DecodeName("\xC3"), "a");
    // 0x01 halves to a zero byte, so the expected string needs its explicit length to keep it.
    EXPECT_EQ(TPackage::DecodeName("\xFF\x01"), std::string("\x7F\x00", 2));
    EXPECT_EQ(TPackage::DecodeName(""), "");
}

TEST_F(PackageTest, EntrySizesRunToTheNextOffsetAndTheLastToTheFileEnd)
{
    const Bytes bytes = Package(ThreeEntries);
    TPackage package;
    package.LoadFromFile(Write(bytes));
    EXPECT_EQ(package.GetEntrySize("preview.tga"), 12);
    EXPECT_EQ(package.GetEntrySize("empty.bin"), 0);
    EXPECT_EQ(package.GetEntrySize("model.3ds"), static_cast<int64_t>(bytes.size()) - package.Files()[2].Offset);
    EXPECT_EQ(package.GetEntrySize("missing"), 0);
}

TEST_F(PackageTest, LookupIgnoresAsciiCaseOnly)
{
    TPackage package;
    package.LoadFromFile(Write(Package({{"preview.tga", "x", ""}, {"a[1].jpg", "y", ""}})));
    EXPECT_EQ(package.IndexOfFile("PREVIEW.TGA"), 0);
    EXPECT_EQ(package.IndexOfFile("Preview.Tga"), 0);
    EXPECT_EQ(package.IndexOfFile("preview"), -1);
    // "[" is 0x5B and "{" is 0x7B, as far apart as "A" and "a", so a fold that merely flips the
    // 0x20 bit would match the next lookup.
    EXPECT_EQ(package.IndexOfFile("A[1].JPG"), 1);
    // Only A to Z fold; "{" is not an upper-case "[".
    EXPECT_EQ(package.IndexOfFile("a{1}.jpg"), -1);
}

// IndexOfFile and extraction take the first match, the five bytes of "FIRST", while GetEntrySize
// and SeekToFile take the last, the seven bytes of "SECOND!". GetEntrySize therefore can't serve
// as the byte count of an extraction when a name occurs twice.
TEST_F(PackageTest, DuplicateNamesUseFirstForExtractAndLastForSeekAndSize)
{
    TPackage package;
    package.LoadFromFile(Write(Package({{"a.bin", "FIRST", ""}, {"b.bin", "-", ""}, {"A.BIN", "SECOND!", ""}})));
    EXPECT_EQ(package.IndexOfFile("a.bin"), 0);
    EXPECT_EQ(Extracted(package, "a.bin"), "FIRST");
    EXPECT_EQ(package.GetEntrySize("a.bin"), 7);
    package.SeekToFile("a.bin");
    EXPECT_EQ(package.FStream->Position(), package.Files()[2].Offset);
}

TEST_F(PackageTest, EmptyDirectoryLoadsAndEveryLookupFails)
{
    TPackage package;
    package.LoadFromFile(Write(Package({})));
    ASSERT_NE(package.FStream, nullptr);
    EXPECT_TRUE(package.Files().empty());
    EXPECT_EQ(package.IndexOfFile("x"), -1);
    EXPECT_EQ(package.GetEntrySize("x"), 0);
    EXPECT_FALSE(package.ExtractToFile("x", dir.File("out")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("out")));
    TMemoryStream stream(std::vector<uint8_t>{1, 2, 3});
    package.ExtractToStream("x", stream);
    EXPECT_EQ(stream.Data(), (std::vector<uint8_t>{1, 2, 3}));
    const int64_t before = package.FStream->Position();
    package.SeekToFile("x");
    EXPECT_EQ(package.FStream->Position(), before);
}

TEST_F(PackageTest, ExtractToFileCopiesExactlyTheEntry)
{
    TPackage package;
    package.LoadFromFile(Write(Package(ThreeEntries)));
    ASSERT_TRUE(package.ExtractToFile("EMPTY.BIN", dir.File("empty.out")));
    EXPECT_EQ(std::filesystem::file_size(dir.File("empty.out")), 0u);
    // The old file is longer than the entry's 12 bytes, so an output that isn't truncated would
    // keep a tail of it.
    WriteFile(dir.Path() / "prev.out", "OLD CONTENT THAT IS LONGER");
    ASSERT_TRUE(package.ExtractToFile("preview.tga", dir.File("prev.out")));
    std::ifstream in(dir.File("prev.out"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "PREVIEW-DATA");
}

TEST_F(PackageTest, ExtractToStreamWritesAtTheStreamPosition)
{
    TPackage package;
    package.LoadFromFile(Write(Package(ThreeEntries)));
    TMemoryStream stream(std::vector<uint8_t>{'a', 'b', 'c'});
    stream.SetPosition(1);
    package.ExtractToStream("preview.tga", stream);
    const std::string text(stream.Data().begin(), stream.Data().end());
    EXPECT_EQ(text, "aPREVIEW-DATA");
}

TEST_F(PackageTest, StringTagsOfEveryKindDecode)
{
    // ID, count 1, then the name in tag 12, the group in tag 18 (UTF-16) and
    // a second package... the name in tag 20 (UTF-8).
    auto directory = [](const Bytes& name, const Bytes& group) {
        return TaggedInt(666, 3) + TaggedInt(1, 2) + name + group + Int64(0);
    };
    // The four bytes after the tag hold the length, lowest byte first. They contain zeros, so the
    // literal needs an explicit size: 1 + 4 + 2 = 7.
    const Bytes tag12 = Bytes("\x0C\x02\x00\x00\x00\xC2\xC4", 7);
    // Here the length counts UTF-16 units, so 2 stands for four bytes; each unit is halved, 0xC6
    // to 0x63, "c".
    const Bytes tag18 = Bytes("\x12\x02\x00\x00\x00\xC6\x00\xC8\x00", 9); // U+00C6 U+00C8 -> "cd"
    // Here the length counts UTF-8 bytes: two of them make the one character 0xCA, and halving
    // after the conversion gives 0x65.
    const Bytes tag20 = Bytes("\x14\x02\x00\x00\x00\xC3\x8A", 7);         // U+00CA in UTF-8 -> "e"
    TPackage package;
    package.LoadFromFile(Write(directory(tag12, tag18)));
    ASSERT_EQ(package.Files().size(), 1u);
    EXPECT_EQ(package.Files()[0].Name, "ab");
    EXPECT_EQ(package.Files()[0].Group, "cd");
    package.LoadFromFile(Write(directory(tag20, ScrambledString("")), "second.dat"));
    EXPECT_EQ(package.Files()[0].Name, "e");
}

// The first load gives the package a directory to keep. Afterwards size, extraction and seek have
// to cope with known entries while FStream is null; the closing SeekToFile passes by returning at
// all.
TEST_F(PackageTest, WrongIdShowsMessageAndLeavesNoStream)
{
    TPackage package;
    package.LoadFromFile(Write(Package(ThreeEntries)));
    Bytes wrong = Package({{"other", "x", ""}});
    wrong[1] = 0x01; // 666 becomes 665
    package.LoadFromFile(Write(wrong, "wrong.dat"));
    EXPECT_EQ(messages, std::vector<std::string>{"Wrong PackageID!"});
    EXPECT_EQ(package.FStream, nullptr);
    // The directory of the earlier load stays; its data can no longer be read.
    EXPECT_EQ(package.Files().size(), 3u);
    EXPECT_EQ(package.GetEntrySize("preview.tga"), 0);
    EXPECT_FALSE(package.ExtractToFile("preview.tga", dir.File("out")));
    TMemoryStream stream;
    package.ExtractToStream("preview.tga", stream);
    EXPECT_EQ(stream.Size(), 0);
    package.SeekToFile("preview.tga");
}

TEST_F(PackageTest, MissingFileIsAnOpenError)
{
    TPackage package;
    EXPECT_THROW(package.LoadFromFile(dir.File("nope.dat")), InOutError);
}

struct TBadDirectory {
    const char* Name;
    Bytes Bytes_;
};

class PackageBadDirectoryTest : public PackageTest, public ::testing::WithParamInterface<TBadDirectory> {};

// Unlike a wrong ID, a directory that fails while being read leaves neither entries nor a stream,
// and shows no message.
TEST_P(PackageBadDirectoryTest, RaisesReadErrorAndEndsEmpty)
{
    TPackage package;
    EXPECT_THROW(package.LoadFromFile(Write(GetParam().Bytes_)), InOutError);
    EXPECT_TRUE(package.Files().empty());
    EXPECT_EQ(package.FStream, nullptr);
    EXPECT_TRUE(messages.empty());
}

const Bytes GoodHead = TaggedInt(666, 4);

// 0x9A 0x02 is 666 with the lowest byte first, so the first ID case fails by its tag alone.
// HugeCount promises 2147483647 entries where not even one is complete: the read has to run into
// the file's end, since reserving room for the count up front could raise a different exception.
// The split literals keep the "a" from being read as another hex digit.
INSTANTIATE_TEST_SUITE_P(Cases, PackageBadDirectoryTest,
    ::testing::Values(TBadDirectory{"EmptyFile", ""},
        TBadDirectory{"IdWithUnknownTag", Bytes("\x05\x9A\x02\x00\x00", 5)},
        TBadDirectory{"IdCutShort", Bytes("\x04\x9A\x02", 3)},
        TBadDirectory{"NegativeCount", GoodHead + TaggedInt(-1, 2)},
        TBadDirectory{"HugeCount", GoodHead + TaggedInt(0x7FFFFFFF, 4) + ScrambledString("a") + ScrambledString("")},
        TBadDirectory{"StringWithUnknownTag", GoodHead + TaggedInt(1, 2) + Bytes("\x07\x01" "a", 3)},
        TBadDirectory{"StringLongerThanFile", GoodHead + TaggedInt(1, 2) + Bytes("\x0C\xFF\xFF\xFF\xFF" "ab", 7)},
        TBadDirectory{"OffsetCutShort", GoodHead + TaggedInt(1, 2) + ScrambledString("a") + ScrambledString("") + "\x01\x02"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PackageTest, OffsetsOutOfOrderOrOutsideTheFileGiveEmptyEntries)
{
    Bytes bytes = TaggedInt(666, 4) + TaggedInt(3, 2);
    // The names have one letter each, so the directory's length is known before the offsets that
    // depend on it are written.
    const size_t directory = bytes.size() + 3 * (ScrambledString("a").size() + ScrambledString("").size() + 8);
    bytes += ScrambledString("a") + ScrambledString("") + Int64(static_cast<int64_t>(directory) + 4);
    bytes += ScrambledString("b") + ScrambledString("") + Int64(static_cast<int64_t>(directory));
    bytes += ScrambledString("c") + ScrambledString("") + Int64(1'000'000'000'000);
    bytes += "0123456789";
    TPackage package;
    package.LoadFromFile(Write(bytes));
    // "a" starts 4 bytes behind "b", so its size would be -4 and becomes 0. "b" would run to the
    // offset of "c", far outside the file, and is cut at the end after 10 bytes; "c" starts beyond
    // the end and has nothing.
    EXPECT_EQ(package.GetEntrySize("a"), 0);
    EXPECT_EQ(package.GetEntrySize("b"), 10);
    EXPECT_EQ(package.GetEntrySize("c"), 0);
    EXPECT_EQ(Extracted(package, "a"), "");
    EXPECT_EQ(Extracted(package, "c"), "");
    EXPECT_EQ(Extracted(package, "b"), "0123456789");
}

} // namespace
