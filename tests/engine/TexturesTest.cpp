/*
 * Runs the texture upload and the TGA, BMP and JPEG loaders against a live GL context, then reads
 * back texels, GL state and the shared LastUpload record. Pictures are built in memory and reach
 * the loaders as files in a temporary directory, as a stream or as registered resources. A hook
 * collects the message box texts, so a case can demand exact wording or silence. LastUpload and
 * the GL binding carry over from one upload to the next, so each check has to come before another
 * upload replaces what it looks at.
 */
#include "EngineTestData.h"
#include "GLTestContext.h"

#include "Error.h"
#include "MessageBox.h"
#include "Resources.h"
#include "Textures.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

using namespace TestData;

namespace {

// The read-back helpers ask about whichever texture is bound to the target, so they rely on the
// upload leaving its texture bound.
class TexturesTest : public ::testing::Test {
protected:
    // Runs once per suite, not once per test. TexturesFileTest inherits it and is a suite of its
    // own, so EnsureGLContext is called again in the same process.
    static void SetUpTestSuite() { EnsureGLContext(); }
    void SetUp() override
    {
        MessageBox::SetHook([this](const std::string& text) { messages.push_back(text); });
    }
    // The hook captures this, so it has to go before the fixture object is destroyed; a later
    // message would otherwise write into a dead vector.
    void TearDown() override { MessageBox::SetHook(nullptr); }

    // Returns the full path as a string, the same text dir.File gives, which lets tests build the
    // expected messages from the bare file name.
    std::string Write(const std::string& name, const Bytes& bytes)
    {
        WriteFile(dir.Path() / name, bytes);
        return dir.File(name);
    }

    static GLint Param(GLenum target, GLenum name)
    {
        GLint value = 0;
        glGetTexParameteriv(target, name, &value);
        return value;
    }

    // The caller must pass the exact size of level 0 in the given format, since glGetTexImage
    // writes without knowing how long the buffer is.
    static std::vector<uint8_t> Level0(GLenum target, GLenum format, size_t bytes)
    {
        std::vector<uint8_t> pixels(bytes);
        // The default pack alignment of 4 would pad each row: 3 RGB pixels are 9 bytes but would
        // take 12, overrunning a buffer sized for tight rows.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(target, 0, format, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    TTempDir dir;
    std::vector<std::string> messages;
};

TEST_F(TexturesTest, TwoDimensionalUploadRecordsLastUploadAndKeepsThePixels)
{
    const TPicture picture = Gradient(4, 2, 4);
    const uint32_t name = UploadTexture(4, 2, GL_RGBA, picture.Pixels.data(), GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, false);
    EXPECT_NE(name, 0u);
    EXPECT_EQ(LastUpload.TextureID, name);
    EXPECT_EQ(LastUpload.Format, static_cast<uint32_t>(GL_RGBA));
    EXPECT_EQ(LastUpload.Target, static_cast<uint32_t>(GL_TEXTURE_2D));
    EXPECT_EQ(LastUpload.Width, 4);
    EXPECT_EQ(LastUpload.Height, 2);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(Param(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    // Byte equality can be expected because 4 and 2 are both powers of two, so the picture needs
    // no rescaling on its way to level 0.
    EXPECT_EQ(Level0(GL_TEXTURE_2D, GL_RGBA, picture.Pixels.size()), picture.Pixels);
}

TEST_F(TexturesTest, OddWidthRgbRowsArePacked)
{
    // Rows of 3 pixels of 3 bytes, which a four-byte row alignment would
    // misread: red, blue, red, blue rows.
    std::vector<uint8_t> pixels;
    // Even rows are (200, 0, 0) and odd rows (0, 0, 200). Each row is 9 bytes, so a reader
    // assuming 4-byte alignment would look for row 1 at byte 12 instead of 9.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            pixels.insert(pixels.end(), {uint8_t(y % 2 ? 0 : 200), 0, uint8_t(y % 2 ? 200 : 0)});
    UploadTexture(3, 4, GL_RGB, pixels.data(), GL_LINEAR, GL_LINEAR, false);
    // The stored width is asked for rather than assumed, because it sizes the read-back buffer and
    // is the row stride in the loop below.
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    // GLU widens the rows to a power of two; uniform rows keep their colours.
    // (GLU's widening blackens the top row, so only the three below are compared.)
    const std::vector<uint8_t> texels = Level0(GL_TEXTURE_2D, GL_RGB, static_cast<size_t>(width) * 4 * 3);
    for (size_t y = 0; y < 3; ++y)
        for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
            const uint8_t* texel = &texels[(y * static_cast<size_t>(width) + x) * 3];
            EXPECT_EQ(texel[0], y % 2 ? 0 : 200) << x << "," << y;
            EXPECT_EQ(texel[2], y % 2 ? 200 : 0) << x << "," << y;
        }
}

TEST_F(TexturesTest, HeightOneMakesANearestClampedStrip)
{
    const TPicture strip = Gradient(8, 1, 3);
    // Linear and mipmap filters are requested on purpose: the checks below expect the strip to
    // override both with GL_NEAREST.
    const uint32_t name = UploadTexture(8, 1, GL_RGB, strip.Pixels.data(), GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, true);
    EXPECT_EQ(LastUpload.Target, static_cast<uint32_t>(GL_TEXTURE_1D));
    EXPECT_EQ(LastUpload.TextureID, name);
    EXPECT_EQ(LastUpload.Height, 1);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_1D));
    // Fixed-function GL prefers 2D over 1D when both are enabled, so the strip would not be
    // sampled if GL_TEXTURE_2D stayed on.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_1D, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), name);
    EXPECT_EQ(Param(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(Param(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(Param(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(Level0(GL_TEXTURE_1D, GL_RGB, strip.Pixels.size()), strip.Pixels);
}

TEST_F(TexturesTest, HeightZeroOnlyMakesAName)
{
    const TPicture strip = Gradient(4, 1, 3);
    // Uploading a strip first leaves GL_TEXTURE_1D in LastUpload.Target, so a zero-height call
    // that set the 2D target would be noticed.
    UploadTexture(4, 1, GL_RGB, strip.Pixels.data(), GL_LINEAR, GL_LINEAR, false);
    const uint32_t name = UploadTexture(5, 0, GL_RGBA, nullptr, GL_LINEAR, GL_LINEAR, false);
    EXPECT_NE(name, 0u);
    EXPECT_EQ(LastUpload.TextureID, name);
    EXPECT_EQ(LastUpload.Width, 5);
    EXPECT_EQ(LastUpload.Height, 0);
    EXPECT_EQ(LastUpload.Format, static_cast<uint32_t>(GL_RGBA));
    EXPECT_EQ(LastUpload.Target, static_cast<uint32_t>(GL_TEXTURE_1D)); // kept from the strip
}

// Name becomes the suffix of the test name, so it must be unique and alphanumeric. FileName
// matters for its ending, which picks the loader; Format and Target are what LastUpload should
// hold afterwards.
struct TFileCase {
    const char* Name;
    const char* FileName;
    Bytes Contents;
    uint32_t Format;
    uint32_t Target;
};

class TexturesFileTest : public TexturesTest, public ::testing::WithParamInterface<TFileCase> {};

TEST_P(TexturesFileTest, LoadsThroughTheEnding)
{
    const TFileCase& c = GetParam();
    uint32_t texture = 0;
    ASSERT_TRUE(LoadImageTexture(Write(c.FileName, c.Contents), texture, false, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, false));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(texture, LastUpload.TextureID);
    EXPECT_EQ(LastUpload.Format, c.Format);
    EXPECT_EQ(LastUpload.Target, c.Target);
}

// The 4x1 pictures expect the 1D target and the taller ones 2D. The endings "b.TGA" and "e.Jpg"
// show that case is ignored when the loader is chosen.
INSTANTIATE_TEST_SUITE_P(Cases, TexturesFileTest,
    ::testing::Values(TFileCase{"Tga32", "a.tga", Tga(Gradient(4, 4, 4), false), GL_RGBA, GL_TEXTURE_2D},
        TFileCase{"Tga24Packed", "b.TGA", Tga(Gradient(4, 4, 3), true), GL_RGB, GL_TEXTURE_2D},
        TFileCase{"TgaStrip", "c.tga", Tga(Gradient(4, 1, 3), false), GL_RGB, GL_TEXTURE_1D},
        TFileCase{"BmpStrip", "d.bmp", Bmp(Gradient(4, 1, 3)), GL_RGB, GL_TEXTURE_1D},
        TFileCase{"MixedCaseJpeg", "e.Jpg", Jpeg(Gradient(8, 8, 3)), GL_RGB, GL_TEXTURE_2D}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TexturesTest, JpegUploadsOpaqueRgbaButReportsRgb)
{
    uint32_t texture = 0;
    ASSERT_TRUE(LoadJpgImage(Write("p.jpg", Jpeg(Gradient(8, 8, 3))), texture, false, GL_LINEAR, GL_LINEAR, false));
    EXPECT_EQ(LastUpload.Format, static_cast<uint32_t>(GL_RGB));
    GLint internal = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    EXPECT_EQ(internal, GL_RGBA8);
    const std::vector<uint8_t> texels = Level0(GL_TEXTURE_2D, GL_RGBA, 8 * 8 * 4);
    // Alpha is every fourth byte: 3, 7, 11 and so on. ASSERT stops at the first wrong one instead
    // of reporting up to 64 failures.
    for (size_t i = 3; i < texels.size(); i += 4)
        ASSERT_EQ(texels[i], 255);
}

TEST_F(TexturesTest, UnknownEndingsReturnFalseSilently)
{
    // 77 is a marker: if it is still there at the end, the failed loads did not touch the caller's
    // variable.
    uint32_t texture = 77;
    // substr(0, 0) drops the whole path, so the loader receives just the bare name. "bmp" lacks
    // the dot and so does not count as an ending.
    for (const char* name : {"x.jpeg", "x.png", "bmp", ""})
        EXPECT_FALSE(LoadImageTexture(Write("y.jpeg", "data").substr(0, 0) + name, texture, false, GL_LINEAR,
            GL_LINEAR, false));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(texture, 77u);
}

TEST_F(TexturesTest, MissingFilesShowTheirMessages)
{
    uint32_t texture = 77;
    const std::string base = dir.File("gone");
    EXPECT_FALSE(LoadImageTexture(base + ".bmp", texture, false, GL_LINEAR, GL_LINEAR, false));
    EXPECT_FALSE(LoadImageTexture(base + ".jpg", texture, false, GL_LINEAR, GL_LINEAR, false));
    EXPECT_FALSE(LoadImageTexture(base + ".tga", texture, false, GL_LINEAR, GL_LINEAR, false));
    // The comparison is exact and in call order. Each loader has its own wording, including the
    // two spaces before the dash in the TGA text.
    EXPECT_EQ(messages, (std::vector<std::string>{"Error opening " + base + ".bmp",
                            "Couldn't load JPG - \"" + base + ".jpg\"", "File not found  - " + base + ".tga"}));
    EXPECT_EQ(texture, 77u);
}

TEST_F(TexturesTest, RefusedPicturesShowTheirMessages)
{
    uint32_t texture = 0;
    Bytes grey = Tga(Gradient(2, 2, 3), false);
    // Byte 2 of a TGA header is the image type, and 3 means uncompressed greyscale. The rest of
    // the file stays as built, so the refusal comes from this byte.
    grey[2] = 3;
    EXPECT_FALSE(LoadTgaImage(Write("grey.tga", grey), texture, false, GL_LINEAR, GL_LINEAR, false));
    EXPECT_FALSE(LoadJpgImage(Write("bad.jpg", "garbage"), texture, false, GL_LINEAR, GL_LINEAR, false));
    EXPECT_EQ(messages, (std::vector<std::string>{"Couldn't load \"" + dir.File("grey.tga") +
                                                      "\". Only 24 and 32bit TGA supported.",
                            "Couldn't load JPG - \"" + dir.File("bad.jpg") + "\""}));
}

TEST_F(TexturesTest, BmpSidesBeyondSixteenBitsReachTheCaller)
{
    Bytes bmp = Bmp(Gradient(2, 2, 3));
    // The file header takes 14 bytes and the width starts 4 bytes into the next one,
    // little-endian. Offset 6 there is the width's third byte, so 1 adds 65536 to the 2 already
    // present.
    bmp[14 + 6] = 1; // width 65538
    uint32_t texture = 0;
    // Unlike the refusals above, this one is an exception that passes through the loader to its
    // caller.
    EXPECT_THROW(LoadBmpImage(Write("wide.bmp", bmp), texture, false, GL_LINEAR, GL_LINEAR, false), RangeError);
}

TEST_F(TexturesTest, StreamLoadersReadFromThePosition)
{
    const Bytes tga = Tga(Gradient(4, 4, 4), true);
    const Bytes jpeg = Jpeg(Gradient(8, 8, 3));
    // The TGA starts at offset 4 and the JPEG at 4 + tga.size(), so a loader that rewound to the
    // start would meet "HEAD" instead.
    const Bytes all = "HEAD" + tga + jpeg;
    TMemoryStream stream(all.data(), all.size());
    uint32_t texture = 0;
    stream.SetPosition(4);
    // The stream runs on into the JPEG after the TGA, so the entry's own length is set here before
    // the TGA is loaded.
    PackageEntrySize = static_cast<int64_t>(tga.size());
    ASSERT_TRUE(LoadTgaImageFromStream(stream, texture, GL_LINEAR, GL_LINEAR, false));
    EXPECT_EQ(LastUpload.Format, static_cast<uint32_t>(GL_RGBA));
    // The position is set again so that the JPEG load does not depend on where the TGA loader
    // stopped.
    stream.SetPosition(static_cast<int64_t>(4 + tga.size()));
    ASSERT_TRUE(LoadJpgImageFromStream(stream, texture, GL_LINEAR, GL_LINEAR, false));
    EXPECT_EQ(LastUpload.Width, 8);

    // Offset 4 holds the TGA, which the JPEG loader has to reject.
    stream.SetPosition(4);
    EXPECT_THROW(LoadJpgImageFromStream(stream, texture, GL_LINEAR, GL_LINEAR, false), DworpError);
    // Ten bytes are left, fewer than the 18 of a TGA header, so the read itself fails. Stream
    // loaders throw where the file loaders show a message.
    stream.SetPosition(static_cast<int64_t>(all.size()) - 10);
    EXPECT_THROW(LoadTgaImageFromStream(stream, texture, GL_LINEAR, GL_LINEAR, false), InOutError);
    EXPECT_TRUE(messages.empty());
}

// These buffers must stay above the registrations: objects in one file are initialised from top to
// bottom, and the registrations take data() and size() from them.
const Bytes ResourceTga = Tga(Gradient(4, 2, 4), false);
const Bytes ResourceBmp = Bmp(Gradient(4, 2, 3));
const Bytes ResourceJpeg = Jpeg(Gradient(8, 8, 3));
// "sprite" is registered under two kinds, so a lookup by name alone could not tell the TGA from
// the BMP.
const Resources::TRegistration tgaBlob("TGA", "sprite", ResourceTga.data(), ResourceTga.size());
const Resources::TRegistration bmpBlob("BMP", "sprite", ResourceBmp.data(), ResourceBmp.size());
const Resources::TRegistration jpegBlob("JPEG", "photo", ResourceJpeg.data(), ResourceJpeg.size());

TEST_F(TexturesTest, ResourcesAreFoundByKindAndNameUpToTheDot)
{
    uint32_t texture = 0;
    ASSERT_TRUE(LoadImageTexture("sprite.tga", texture, true, GL_LINEAR, GL_LINEAR, false));
    EXPECT_EQ(LastUpload.Format, static_cast<uint32_t>(GL_RGBA));
    // The name is cut at the first dot and matched without regard to case, giving "sprite", while
    // the kind comes from the last ending, ".bmp".
    ASSERT_TRUE(LoadImageTexture("SPRITE.x.bmp", texture, true, GL_LINEAR, GL_LINEAR, false));
    EXPECT_EQ(LastUpload.Format, static_cast<uint32_t>(GL_RGB));
    ASSERT_TRUE(LoadImageTexture("photo.jpg", texture, true, GL_LINEAR, GL_LINEAR, false));
    EXPECT_TRUE(messages.empty());

    // "photo" and "sprite" do exist, but under other kinds, so a match on the name must not be
    // enough. The messages quote the name as passed in, not the part before the dot.
    EXPECT_FALSE(LoadImageTexture("photo.tga", texture, true, GL_LINEAR, GL_LINEAR, false));
    EXPECT_FALSE(LoadImageTexture("nothing.bmp", texture, true, GL_LINEAR, GL_LINEAR, false));
    EXPECT_FALSE(LoadImageTexture("sprite.jpg", texture, true, GL_LINEAR, GL_LINEAR, false));
    EXPECT_EQ(messages, (std::vector<std::string>{"File not found in resource - photo.tga",
                            "File not found in resource - nothing.bmp", "File not found in resource - sprite.jpg"}));
}

} // namespace
