/*
 * Checks the TGA, BMP and JPEG decoders against files built in memory: good pictures must give
 * back known pixels, and damaged ones must fail in the expected manner. For TGA the failure
 * depends on the origin: a file or resource cut short is a refusal with caption and message, a
 * stream cut short is an InOutError. Many bad files are good ones with a few header bytes changed
 * or the end cut off. Expected texts are exact, so a message changed in a decoder has to change
 * here too.
 */
#include "EngineTestData.h"

#include "Error.h"
#include "ImageDecoders.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace TestData;

namespace {

TMemoryStream StreamOf(const Bytes& bytes) { return TMemoryStream(bytes.data(), bytes.size()); }

// Hides TestData::Tga within this namespace, which is why the builder is called by its qualified
// name. The decoder is told how many bytes follow the 18-byte header; for a cut header that number
// is negative.
TImage Tga(const Bytes& bytes, TImageOrigin origin = TImageOrigin::File)
{
    TMemoryStream stream = StreamOf(bytes);
    return DecodeTga(stream, static_cast<int64_t>(bytes.size()) - 18, "pic.tga", origin);
}

// A picture whose equal-colour stretches run across the ends of its rows.
TPicture Blocks(uint16_t width, uint16_t height, int channels)
{
    TPicture p{width, height, channels, {}};
    // Seven pixels in a row share a colour, except that every 13th, from pixel 0 on, is one step
    // brighter. The picture thus holds both runs and single pixels, so both packet kinds occur.
    for (int i = 0; i < width * height; ++i)
        for (int c = 0; c < channels; ++c)
            p.Pixels.push_back(static_cast<uint8_t>((i / 7) * 30 + c * 5 + (i % 13 == 0 ? 1 : 0)));
    return p;
}

// Joins caption and message of a refusal for one comparison. Other exception types pass through,
// and a decode that succeeds gives a text that matches no expected message.
std::string RefusalText(const std::function<void()>& decode)
{
    try {
        decode();
    } catch (const TImageRefused& refused) {
        return refused.Caption + ": " + refused.what();
    }
    return "no refusal";
}

class TgaTwinTest : public ::testing::TestWithParam<int> {};

TEST_P(TgaTwinTest, RunLengthTwinDecodesLikeTheUncompressedOne)
{
    const TPicture picture = Blocks(5, 6, GetParam());
    const Bytes plain = TestData::Tga(picture, false);
    const Bytes packed = TestData::Tga(picture, true);
    ASSERT_LT(packed.size(), plain.size()); // it really has runs
    const TImage a = Tga(plain), b = Tga(packed);
    EXPECT_EQ(a.Pixels, picture.Pixels);
    EXPECT_EQ(b.Pixels, picture.Pixels);
    EXPECT_EQ(a.Format, GetParam() == 3 ? ImageFormatRGB : ImageFormatRGBA);
    EXPECT_EQ(b.Format, a.Format);
    EXPECT_EQ(b.Width, 5);
    EXPECT_EQ(b.Height, 6);
}

INSTANTIATE_TEST_SUITE_P(Depths, TgaTwinTest, ::testing::Values(3, 4));

TEST(TgaDecodeTest, IdBytesAreTakenAsPixels)
{
    const TPicture picture = Gradient(4, 2, 3);
    // The ID length says 3, yet the pixels start right after the header.
    EXPECT_EQ(Tga(TestData::Tga(picture, false, 3)).Pixels, picture.Pixels);
}

TEST(TgaDecodeTest, RunPastTheImageEndIsCut)
{
    Bytes bytes = TestData::Tga(Gradient(2, 2, 3), false).substr(0, 18);
    bytes += "\xFF\x01\x02\x03"; // one run of 128 pixels for an image of 4
    // Byte 2 becomes type 10, run-length. The BGR bytes 1, 2, 3 come out as RGB 3, 2, 1 for each
    // of the four pixels; the other 124 repeats are dropped.
    const TImage image = Tga(bytes.replace(2, 1, "\x0A"));
    EXPECT_EQ(image.Pixels, (std::vector<uint8_t>{3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1}));
}

struct TTgaRefusal {
    const char* Name;
    uint8_t ColourMapType, ImageType, Depth;
    const char* FileText;
    const char* StreamText;
};

class TgaRefusalTest : public ::testing::TestWithParam<TTgaRefusal> {};

TEST_P(TgaRefusalTest, ShowsTheFormatMessage)
{
    Bytes bytes = TestData::Tga(Gradient(2, 2, 3), false);
    bytes[1] = static_cast<char>(GetParam().ColourMapType);
    bytes[2] = static_cast<char>(GetParam().ImageType);
    bytes[16] = static_cast<char>(GetParam().Depth);
    EXPECT_EQ(RefusalText([&] { Tga(bytes); }), std::string("TGA File Error: Couldn't load \"pic.tga\". ") + GetParam().FileText);
    EXPECT_EQ(RefusalText([&] { Tga(bytes, TImageOrigin::Stream); }),
        std::string("TGA File Error: Couldn't load TGA. ") + GetParam().StreamText);
}

// In the first two cases the image type's message wins although the depth is 8 as well, and the
// first also has a colour map. That message differs from the depth message only in spelling:
// "32bit TGA" against "32 bit TGA files".
INSTANTIATE_TEST_SUITE_P(Cases, TgaRefusalTest,
    ::testing::Values(
        TTgaRefusal{"ColourMappedImageType", 1, 1, 8, "Only 24 and 32bit TGA supported.", "Only 24 and 32bit TGA supported."},
        TTgaRefusal{"GreyImageType", 0, 3, 8, "Only 24 and 32bit TGA supported.", "Only 24 and 32bit TGA supported."},
        TTgaRefusal{"ColourMapAtDepth24", 1, 2, 24, "Colormapped TGA files not supported.",
            "Colormapped TGA files not supported."},
        TTgaRefusal{"Depth16", 0, 2, 16, "Only 24 and 32 bit TGA files supported.",
            "Only 24 and 32 bit TGA files supported."},
        TTgaRefusal{"Depth48", 0, 10, 48, "Only 24 and 32 bit TGA files supported.",
            "Only 24 and 32 bit TGA files supported."}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TShortTga {
    const char* Name;
    Bytes Bytes_;
};

class TgaShortTest : public ::testing::TestWithParam<TShortTga> {};

TEST_P(TgaShortTest, FileGivesReadMessageStreamGivesReadError)
{
    const Bytes& bytes = GetParam().Bytes_;
    EXPECT_EQ(RefusalText([&] { Tga(bytes); }), "TGA File Error: Couldn't read file \"pic.tga\".");
    // The resource message carries the caption BMP Unit for a TGA too.
    EXPECT_EQ(RefusalText([&] { Tga(bytes, TImageOrigin::Resource); }),
        "BMP Unit: Unable to read from resource - pic.tga");
    EXPECT_THROW(Tga(bytes, TImageOrigin::Stream), InOutError);
}

// An 18-byte header with no pixels. Bytes not set here keep the values of a plain 1 x 1 TGA.
Bytes Header(uint8_t type, uint16_t width, uint16_t height, uint8_t depth)
{
    Bytes bytes = TestData::Tga(Gradient(1, 1, 3), false).substr(0, 18);
    bytes[2] = static_cast<char>(type);
    bytes[12] = static_cast<char>(width & 0xFF);
    bytes[13] = static_cast<char>(width >> 8);
    bytes[14] = static_cast<char>(height & 0xFF);
    bytes[15] = static_cast<char>(height >> 8);
    bytes[16] = static_cast<char>(depth);
    return bytes;
}

// HeaderCut gives its length because the literal contains zero bytes. PlainPixelsCut keeps 12 of
// 27 pixel bytes; RawPacketCut announces 4 pixels and holds one. The huge images claim 65535 x
// 65535 x 4 bytes, about 17 GB, a size that would wrap in 32 bits.
INSTANTIATE_TEST_SUITE_P(Cases, TgaShortTest,
    ::testing::Values(TShortTga{"HeaderCut", Bytes("\0\0\x02\0\0", 5)},
        TShortTga{"PlainPixelsCut", TestData::Tga(Gradient(3, 3, 3), false).substr(0, 30)},
        TShortTga{"PackedPixelsCut", TestData::Tga(Gradient(3, 3, 4), true).substr(0, 30)},
        TShortTga{"RawPacketCut", Header(10, 4, 1, 24) + "\x03\x01\x02\x03"},
        TShortTga{"HugePlainImage", Header(2, 65535, 65535, 32) + "\x01\x02\x03\x04"},
        TShortTga{"HugePackedImage", Header(10, 65535, 65535, 32) + "\xFF\x01\x02\x03\x04"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(TgaDecodeTest, StreamReadsPackedDataOfTheGivenEntrySize)
{
    const TPicture picture = Blocks(4, 4, 3);
    const Bytes packed = TestData::Tga(picture, true);
    TMemoryStream stream = StreamOf(packed + "NEXT ENTRY");
    // The size passed covers the packed data after the header, not the bytes of the next entry.
    const TImage image = DecodeTga(stream, static_cast<int64_t>(packed.size()) - 18, "", TImageOrigin::Stream);
    EXPECT_EQ(image.Pixels, picture.Pixels);
    // An entry size beyond the stream is a short read.
    TMemoryStream shortStream = StreamOf(packed);
    EXPECT_THROW(DecodeTga(shortStream, 1 << 20, "", TImageOrigin::Stream), InOutError);
}

TImage Bmp(const Bytes& bytes, TImageOrigin origin = TImageOrigin::File)
{
    TMemoryStream stream = StreamOf(bytes);
    return DecodeBmp(stream, "pic.bmp", origin);
}

// Overwrites four bytes in place, low byte first; at + 3 must lie within bytes.
void PutLittle32(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

TEST(BmpDecodeTest, PaddedRowsAreTakenAsPackedPixels)
{
    const TPicture picture = Gradient(3, 2, 3);
    const Bytes file = TestData::Bmp(picture); // rows of 9 bytes padded to 12
    const TImage image = Bmp(file);
    ASSERT_EQ(image.Pixels.size(), 18u);
    // The first row comes through whole, the second starts with the padding.
    EXPECT_EQ(std::vector<uint8_t>(image.Pixels.begin(), image.Pixels.begin() + 9),
        std::vector<uint8_t>(picture.Pixels.begin(), picture.Pixels.begin() + 9));
    EXPECT_EQ(image.Pixels[9], 0x55);
    EXPECT_EQ(image.Pixels[11], 0x55);
    // The fifth pixel starts at data byte 12, where the second file row begins, and its red is the
    // third byte there.
    EXPECT_EQ(image.Pixels[12], static_cast<uint8_t>(file[54 + 12 + 2]));
}

TEST(BmpDecodeTest, ColourCountBytesAreSkipped)
{
    const TPicture picture = Gradient(4, 2, 3);
    Bytes file = TestData::Bmp(picture);
    // Offset 46 is the colours-used field. The decoder takes it as a count of bytes, so 3 passes
    // over exactly "PAL", while the data offset in the file header stays at 54. Width 4 makes
    // 12-byte rows, so no padding disturbs the comparison.
    PutLittle32(file, 14 + 32, 3);
    file.insert(54, "PAL");
    EXPECT_EQ(Bmp(file).Pixels, picture.Pixels);
}

struct TBmpCase {
    const char* Name;
    size_t At;       // offset of a 32-bit field to change, or 0
    uint32_t Value;
    size_t CutTo;    // length to cut the file to, or 0
    const char* Text;
};

class BmpRefusalTest : public ::testing::TestWithParam<TBmpCase> {};

TEST_P(BmpRefusalTest, ShowsItsMessage)
{
    Bytes file = TestData::Bmp(Gradient(4, 4, 3));
    if (GetParam().At)
        PutLittle32(file, GetParam().At, GetParam().Value);
    if (GetParam().CutTo)
        file.resize(GetParam().CutTo);
    EXPECT_EQ(RefusalText([&] { Bmp(file); }), std::string("BMP Unit: ") + GetParam().Text);
    // Texts starting with E are the read errors, which a resource replaces by one message of its
    // own; the format refusals are the same for both origins.
    EXPECT_EQ(RefusalText([&] { Bmp(file, TImageOrigin::Resource); }),
        std::string("BMP Unit: ") + (GetParam().Text[0] == 'E' ? "Unable to read from resource - pic.bmp" : GetParam().Text));
}

// The uncut file has 54 + 48 = 102 bytes: a cut to 30 falls in the headers, a cut to 70 leaves 16
// bytes of pixels.
INSTANTIATE_TEST_SUITE_P(Cases, BmpRefusalTest,
    ::testing::Values(TBmpCase{"HeaderCut", 0, 0, 30, "Error reading bitmap data"},
        TBmpCase{"PaletteLongerThanFile", 14 + 32, 0x7FFFFFFF, 0, "Error reading palette"},
        TBmpCase{"PixelsCut", 0, 0, 70, "Error reading bitmap data"},
        TBmpCase{"SizeFieldLongerThanFile", 14 + 20, 0xFFFFFFF0, 0, "Error reading bitmap data"},
        TBmpCase{"EightBitPalette", 14 + 14, 0x00010008, 0, "Only uncompressed 24 bit BMP files supported - pic.bmp"},
        TBmpCase{"RunLengthCompressed", 14 + 16, 1, 0, "Only uncompressed 24 bit BMP files supported - pic.bmp"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(BmpDecodeTest, SidesBeyondSixteenBitsAreARangeError)
{
    Bytes file = TestData::Bmp(Gradient(4, 4, 3));
    // 70000 is above 65535, the largest 16-bit side.
    PutLittle32(file, 14 + 4, 70000);
    EXPECT_THROW(Bmp(file), RangeError);
    // The width is made good again so that the height alone causes the second error.
    PutLittle32(file, 14 + 4, 4);
    PutLittle32(file, 14 + 8, static_cast<uint32_t>(-4)); // top-down rows are not read
    EXPECT_THROW(Bmp(file), RangeError);
}

TEST(JpegDecodeTest, GivesRgbaBottomRowFirstWithOpaqueAlpha)
{
    // Red in the lower half, blue in the upper, so a picture upside down shows.
    TPicture picture{16, 16, 3, {}};
    // The colours meet at row 8, on the edge of the 8 x 8 blocks JPEG compresses, so each block
    // has a single colour and the loss stays within the tolerance of 12.
    for (int i = 0; i < 16 * 16; ++i) {
        const bool lower = i < 16 * 8;
        picture.Pixels.insert(picture.Pixels.end(), {uint8_t(lower ? 200 : 40), 40, uint8_t(lower ? 40 : 200)});
    }
    Bytes bytes = TestData::Jpeg(picture);
    TMemoryStream stream = StreamOf(bytes);
    const TImage image = DecodeJpeg(stream);
    ASSERT_EQ(image.Width, 16);
    ASSERT_EQ(image.Height, 16);
    ASSERT_EQ(image.Pixels.size(), 16u * 16 * 4);
    for (size_t i = 0; i < 16 * 16; ++i) {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(image.Pixels[i * 4 + c], picture.Pixels[i * 3 + c], 12) << "pixel " << i;
        EXPECT_EQ(image.Pixels[i * 4 + 3], 255);
    }
}

TEST(JpegDecodeTest, BrokenDataIsAnError)
{
    const Bytes good = TestData::Jpeg(Gradient(16, 16, 3));
    // No JPEG at all, no bytes, and a file that ends within the tables ahead of the scan.
    for (const Bytes& bad : {Bytes("not a jpeg at all"), Bytes(), good.substr(0, 40)}) {
        TMemoryStream stream = StreamOf(bad);
        EXPECT_THROW(DecodeJpeg(stream), DworpError);
    }
    // Cut inside the scan: the decoder fills the rest, as viewers do, and
    // says so for the log.
    TMemoryStream cut = StreamOf(good.substr(0, good.size() - 40));
    const TImage patched = DecodeJpeg(cut);
    EXPECT_EQ(patched.Pixels.size(), 16u * 16 * 4);
    EXPECT_EQ(patched.Warning, "Premature end of JPEG file");
    // The uncut file shows that the warning comes from the cut.
    TMemoryStream whole = StreamOf(good);
    EXPECT_EQ(DecodeJpeg(whole).Warning, "");
}

TEST(JpegDecodeTest, SidesTheDataCannotHoldAreRefused)
{
    Bytes bytes = TestData::Jpeg(Gradient(8, 8, 3));
    // Claim 60000 x 60000 in the frame header (SOF0: FF C0, length, precision, height, width).
    const size_t sof = bytes.find("\xFF\xC0");
    ASSERT_NE(sof, Bytes::npos);
    // Height starts 5 bytes from sof: 2 for the marker, 2 for the length, 1 for the precision.
    // 0xEA60 is 60000.
    bytes.replace(sof + 5, 4, "\xEA\x60\xEA\x60");
    TMemoryStream stream = StreamOf(bytes);
    EXPECT_THROW(DecodeJpeg(stream), DworpError);
}

} // namespace
