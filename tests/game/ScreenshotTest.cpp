// The F12 file: its name, its PNG bytes read back, and a failure told as one.
#include "Error.h"
#include "Screenshot.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::tm When()
{
    std::tm t{};
    // The tm structure counts years from 1900 and months from 0, so 4 is May and the file name
    // shows 05.
    t.tm_year = 2024 - 1900;
    t.tm_mon = 4;
    t.tm_mday = 1;
    t.tm_hour = 18;
    t.tm_min = 30;
    t.tm_sec = 5;
    return t;
}

// PNG stores its numbers with the high byte first. The cast to an unsigned byte keeps bytes of
// 0x80 and above from being sign-extended into the bits already gathered.
uint32_t Big32(const std::string& s, size_t at)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v = v << 8 | static_cast<uint8_t>(s[at + i]);
    return v;
}

// The pixels of an RGB PNG written by the game: one IDAT, filter 0 rows.
TCapturedPicture Decode(const std::string& png)
{
    TCapturedPicture picture;
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n"));
    size_t at = 8;
    std::string packed;
    while (at + 8 <= png.size()) {
        const uint32_t length = Big32(png, at);
        const std::string type = png.substr(at + 4, 4);
        const std::string data = png.substr(at + 8, length);
        const uint32_t crc = Big32(png, at + 8 + length);
        // The checksum covers the four type letters and the data but not the length field, hence
        // the start at + 4 and the size length + 4.
        EXPECT_EQ(crc, crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4)) << type;
        if (type == "IHDR") {
            picture.Width = static_cast<int>(Big32(data, 0));
            picture.Height = static_cast<int>(Big32(data, 4));
            EXPECT_EQ(data.substr(8, 2), std::string("\x08\x02", 2)) << "8-bit RGB";
        } else if (type == "IDAT") {
            packed += data;
        }
        // Besides its data a chunk has 12 bytes: length, type and checksum, four each.
        at += 12 + length;
    }
    // Each row is one filter byte followed by three bytes a pixel. A picture 3 wide and 2 high
    // unpacks to 2 * 10 = 20 bytes.
    std::vector<uint8_t> raw(static_cast<size_t>(picture.Width * 3 + 1) * static_cast<size_t>(picture.Height));
    uLongf size = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(packed.data()), packed.size()), Z_OK);
    for (int y = 0; y < picture.Height; ++y) {
        const auto row = raw.begin() + static_cast<std::ptrdiff_t>(y) * (picture.Width * 3 + 1);
        EXPECT_EQ(*row, 0) << "filter";
        picture.Rgb.insert(picture.Rgb.end(), row + 1, row + 1 + picture.Width * 3);
    }
    return picture;
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class Screenshots : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side out of each other's directory,
        // and the removal clears what an earlier run with the same id may have left.
        dir = fs::temp_directory_path() / ("dworp_shots_" + std::to_string(::getpid()));
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST(ScreenshotName, TimeStampedAndNumberedWithinASecond)
{
    EXPECT_EQ(ScreenshotFileName(When(), 1), "dworpatron-2024-05-01-183005.png");
    EXPECT_EQ(ScreenshotFileName(When(), 2), "dworpatron-2024-05-01-183005-2.png");
}

TEST_F(Screenshots, PictureReadsBackAndASecondInTheSameSecondKeepsTheFirst)
{
    TCapturedPicture picture{3, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90}};
    const std::string first = SaveScreenshot(picture, (dir / "Dworpatron").string(), When());
    EXPECT_EQ(first, (dir / "Dworpatron" / "dworpatron-2024-05-01-183005.png").string()) << "the directory is made";
    const TCapturedPicture back = Decode(Read(first));
    EXPECT_EQ(back.Width, 3);
    EXPECT_EQ(back.Height, 2);
    EXPECT_EQ(back.Rgb, picture.Rgb);

    const std::string firstBytes = Read(first);
    // One changed byte makes the two pictures differ, so a second save that wrote over the first
    // file would show in the comparison of its bytes.
    picture.Rgb[0] = 1;
    const std::string second = SaveScreenshot(picture, (dir / "Dworpatron").string(), When());
    EXPECT_EQ(fs::path(second).filename(), "dworpatron-2024-05-01-183005-2.png");
    EXPECT_EQ(Read(first), firstBytes);
}

TEST_F(Screenshots, UnwritablePlaceIsAnErrorNamingThePath)
{
    fs::create_directories(dir);
    // A plain file stands where a parent directory is needed, so the directory below it cannot be
    // made.
    std::ofstream(dir / "file") << "x";
    const TCapturedPicture picture{1, 1, {1, 2, 3}};
    try {
        SaveScreenshot(picture, (dir / "file" / "Dworpatron").string(), When());
        // FAIL records the failure and returns without throwing, so the handler below does not
        // catch it.
        FAIL() << "a picture that was not written must not count as saved";
    } catch (const InOutError& e) {
        EXPECT_NE(std::string(e.what()).find((dir / "file" / "Dworpatron").string()), std::string::npos) << e.what();
    }
}

} // namespace
