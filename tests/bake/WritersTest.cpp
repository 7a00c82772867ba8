// The baker's file writers read back by the format rules the game applies.
#include "DataFormats.h"

#include "ImageFiles.h"
#include "Package.h"

#include "Error.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A picture with long runs (past the 128-pixel packet limit and across row
// ends), lone pixels and a transparent corner.
Canvas Patterned()
{
    Canvas c(300, 7, Color{0.2f, 0.4f, 0.6f, 1});
    // Every third pixel differs from its neighbours, which mixes single pixels with runs of two.
    for (int x = 0; x < 300; x += 3)
        c.Ref(x, 2) = Color{1, 0, 0, 0.5f};
    // 129 equal pixels are one more than a packet can hold, so the run has to be split.
    for (int x = 0; x < 129; ++x)
        c.Ref(x, 4) = Color{0, 1, 0, 1};
    c.Ref(299, 5) = Color{0, 0, 0, 0};
    c.Ref(0, 6) = Color{1, 1, 1, 0.25f};
    return c;
}

struct TgaCase {
    int bits;
    bool runLength;
};

class TgaWriterTest : public testing::TestWithParam<TgaCase> {};

// Encodes and decodes the same canvas in each combination of depth and packing. The decoder
// reports success as an empty string.
TEST_P(TgaWriterTest, ReadsBackPixelForPixel)
{
    const Canvas canvas = Patterned();
    Image image;
    ASSERT_EQ(ReadTga(EncodeTga(canvas, GetParam().bits, GetParam().runLength), image), "");
    ASSERT_EQ(image.width, 300);
    ASSERT_EQ(image.height, 7);
    EXPECT_EQ(image.bits, GetParam().bits);
    const std::vector<unsigned char> expected = canvas.Rgba8();
    for (size_t i = 0; i < expected.size(); i += 4) {
        if (GetParam().bits == 32) {
            // With 32 bits all four channels must survive exactly.
            ASSERT_EQ(std::vector<unsigned char>(image.rgba.begin() + i, image.rgba.begin() + i + 4),
                std::vector<unsigned char>(expected.begin() + i, expected.begin() + i + 4))
                << "pixel " << i / 4;
        } else { // flattened onto black
            // 24 bits have no room for alpha, so the colour arrives multiplied by it: white with
            // alpha 64 should read back as 64, give or take 1 for rounding. Only the red byte is
            // compared.
            ASSERT_NEAR(image.rgba[i], expected[i] * expected[i + 3] / 255.0, 1.0) << "pixel " << i / 4;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TgaWriterTest,
    testing::Values(TgaCase{32, false}, TgaCase{32, true}, TgaCase{24, false}, TgaCase{24, true}),
    [](const testing::TestParamInfo<TgaCase>& info) {
        return std::to_string(info.param.bits) + (info.param.runLength ? "bitRunLength" : "bitPlain");
    });

TEST(WritersTest, RunLengthIsSmallerForFlatPictures)
{
    const Canvas flat(256, 256, Color{1, 1, 1, 0});
    // Plain pixels take 256 * 256 * 4 = 262144 bytes. Full runs of 128 need 512 packets of 5
    // bytes, 2560 in all, well below a twentieth.
    EXPECT_LT(EncodeTga(flat, 32, true).size(), EncodeTga(flat, 32, false).size() / 20);
}

// The entries cover an empty file, a group, mixed-case letters and a size that does not fit in one
// byte.
TEST(WritersTest, PackageEntriesReadBackInOrder)
{
    const std::vector<PackageEntry> entries = {
        {"preview.tga", Bytes{1, 2, 3}, ""}, {"empty.jpg", Bytes{}, "group"}, {"Scenery.3DS", Bytes(300, 7), ""}};
    const Bytes package = EncodePackage(entries);
    std::vector<PackageFile> files;
    ASSERT_EQ(ReadPackage(package, files), "");
    ASSERT_EQ(files.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(files[i].name, entries[i].name);
        EXPECT_EQ(files[i].group, entries[i].group);
        // Must hold before the comparison below, which reads as many bytes from the package as the
        // entry has.
        ASSERT_EQ(files[i].size, entries[i].data.size());
        EXPECT_TRUE(std::equal(entries[i].data.begin(), entries[i].data.end(), package.begin() + files[i].offset));
    }
}

TEST(WritersTest, PackageWithoutEntriesIsJustTheHeader)
{
    std::vector<PackageFile> files;
    EXPECT_EQ(ReadPackage(EncodePackage({}), files), "");
    EXPECT_TRUE(files.empty());
}

TEST(WritersTest, PackageNamesMustBeSevenBit)
{
    // Scrambling shifts each character left by one bit, so a character with the top bit set would
    // lose it.
    EXPECT_THROW(ScrambleName("b\xE4r.tga"), RangeError);
    // The letter a is 0x61, and doubled it gives 0xC2.
    EXPECT_EQ(ScrambleName("abc"), "\xC2\xC4\xC6");
}

TEST(WritersTest, JpegDecodesToTheSameSizeAndColours)
{
    Canvas canvas(64, 48, Color{0.9f, 0.5f, 0.1f, 1});
    canvas.FillRect(0, 24, 64, 48, Color{0.1f, 0.2f, 0.8f, 1});
    Image image;
    ASSERT_EQ(ReadJpeg(EncodeJpeg(canvas), image), "");
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 48);
    // JPEG is lossy, hence the tolerance of 8. The samples at rows 10 and 40 lie well away from
    // the colour edge at row 24, where blocks could blur: 0.9 * 255 rounds to 230 and 0.8 * 255 is
    // 204.
    EXPECT_NEAR(image.rgba[(10 * 64 + 10) * 4 + 0], 230, 8);
    EXPECT_NEAR(image.rgba[(40 * 64 + 10) * 4 + 2], 204, 8);
}

} // namespace
