/*
 * Builds package and picture files as byte strings in memory, so that tests can decode them and
 * compare the result with known input. Numbers in packages and in TGA and BMP headers go out low
 * byte first. The TGA and BMP writers keep the bottom-up row order of the pictures and swap each
 * pixel to BGR, while the JPEG writer turns the rows round. Files needed on disk can go into a
 * temporary directory that lives as long as its object.
 */
#include "EngineTestData.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <jpeglib.h>

namespace TestData {

namespace {
void PutLittle(Bytes& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}
} // namespace

// The tag decides the width: 2 gives one byte, 3 gives two, others give four. 666 with tag 4
// becomes 04 9A 02 00 00.
Bytes TaggedInt(int32_t value, uint8_t tag)
{
    Bytes out(1, static_cast<char>(tag));
    PutLittle(out, static_cast<uint32_t>(value), tag == 2 ? 1 : tag == 3 ? 2 : 4);
    return out;
}

Bytes ScrambledString(const std::string& text)
{
    Bytes out;
    out += static_cast<char>(6);
    // The length is a single byte, so the text may hold at most 255 characters.
    out += static_cast<char>(text.size());
    // Shifting left by one doubles the seven-bit code: 'A', 0x41, is stored as 0x82.
    for (const char c : text)
        out += static_cast<char>((c & 0x7F) << 1);
    return out;
}

Bytes Int64(int64_t value)
{
    Bytes out;
    PutLittle(out, static_cast<uint64_t>(value), 8);
    return out;
}

Bytes Package(const std::vector<TEntry>& entries, uint8_t idTag)
{
    // Offsets count from the start of the package, so the directory's length has to be known
    // before its first entry is written. One entry named "a" in group "b" with tag 4 takes 5 + 5 +
    // 3 + 3 + 8 = 24 bytes, so its data starts at 24.
    size_t directorySize = TaggedInt(666, idTag).size() + TaggedInt(static_cast<int32_t>(entries.size()), 4).size();
    for (const auto& e : entries)
        directorySize += ScrambledString(e.Name).size() + ScrambledString(e.Group).size() + 8;
    Bytes out = TaggedInt(666, idTag) + TaggedInt(static_cast<int32_t>(entries.size()), 4);
    int64_t offset = static_cast<int64_t>(directorySize);
    for (const auto& e : entries) {
        out += ScrambledString(e.Name) + ScrambledString(e.Group) + Int64(offset);
        offset += static_cast<int64_t>(e.Data.size());
    }
    for (const auto& e : entries)
        out += e.Data;
    return out;
}

TPicture Gradient(uint16_t width, uint16_t height, int channels)
{
    TPicture p{width, height, channels, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            p.Pixels.push_back(static_cast<uint8_t>(x * 40 + 3));
            p.Pixels.push_back(static_cast<uint8_t>(y * 50 + 7));
            p.Pixels.push_back(static_cast<uint8_t>((x + y) * 20 + 11));
            if (channels == 4)
                p.Pixels.push_back(static_cast<uint8_t>(x % 2 ? 255 : 0));
        }
    return p;
}

namespace {
Bytes TgaHeader(const TPicture& p, uint8_t type, uint8_t idLength)
{
    // Bytes left at zero include the descriptor, which in TGA means that the bottom row comes
    // first, as in TPicture.
    Bytes h(18, '\0');
    h[0] = static_cast<char>(idLength);
    h[2] = static_cast<char>(type);
    h[12] = static_cast<char>(p.Width & 0xFF);
    h[13] = static_cast<char>(p.Width >> 8);
    h[14] = static_cast<char>(p.Height & 0xFF);
    h[15] = static_cast<char>(p.Height >> 8);
    h[16] = static_cast<char>(p.Channels * 8);
    return h;
}

Bytes BgrPixel(const TPicture& p, size_t i)
{
    const uint8_t* px = &p.Pixels[i * static_cast<size_t>(p.Channels)];
    Bytes out;
    out += static_cast<char>(px[2]);
    out += static_cast<char>(px[1]);
    out += static_cast<char>(px[0]);
    if (p.Channels == 4)
        out += static_cast<char>(px[3]);
    return out;
}
} // namespace

Bytes Tga(const TPicture& p, bool rle, uint8_t idLength)
{
    Bytes out = TgaHeader(p, rle ? 10 : 2, idLength);
    const size_t count = static_cast<size_t>(p.Width) * p.Height;
    if (!rle) {
        for (size_t i = 0; i < count; ++i)
            out += BgrPixel(p, i);
        return out;
    }
    // Packets run straight across row ends: runs of equal pixels, raw stretches otherwise.
    size_t i = 0;
    // A run of n pixels is headed by 127 + n, a raw stretch by n - 1, with n up to 128. A raw
    // stretch notices a repeat only at its second pixel, so A B B B becomes raw A B and then a run
    // of two B.
    while (i < count) {
        size_t run = 1;
        while (i + run < count && run < 128 && BgrPixel(p, i + run) == BgrPixel(p, i))
            ++run;
        if (run > 1) {
            out += static_cast<char>(127 + run);
            out += BgrPixel(p, i);
            i += run;
            continue;
        }
        size_t raw = 1;
        while (i + raw < count && raw < 128 && BgrPixel(p, i + raw) != BgrPixel(p, i + raw - 1))
            ++raw;
        out += static_cast<char>(raw - 1);
        for (size_t k = 0; k < raw; ++k)
            out += BgrPixel(p, i + k);
        i += raw;
    }
    return out;
}

Bytes Bmp(const TPicture& p)
{
    // Rounds up to a multiple of four: width 3 gives 9 bytes, padded to 12. The picture must have
    // three channels, because BgrPixel would add alpha to rows the header calls 24-bit.
    const size_t stride = (static_cast<size_t>(p.Width) * 3 + 3) & ~size_t(3);
    const size_t imageSize = stride * p.Height;
    Bytes out = "BM";
    PutLittle(out, 54 + imageSize, 4);
    PutLittle(out, 0, 4);
    PutLittle(out, 54, 4);
    PutLittle(out, 40, 4);
    PutLittle(out, p.Width, 4);
    PutLittle(out, p.Height, 4);
    PutLittle(out, 1, 2);
    PutLittle(out, 24, 2);
    PutLittle(out, 0, 4);
    PutLittle(out, imageSize, 4);
    PutLittle(out, 2835, 4);
    PutLittle(out, 2835, 4);
    PutLittle(out, 0, 4);
    PutLittle(out, 0, 4);
    for (int y = 0; y < p.Height; ++y) {
        Bytes row;
        for (int x = 0; x < p.Width; ++x)
            row += BgrPixel(p, static_cast<size_t>(y) * p.Width + x);
        // A padding value other than zero lets a test recognise padding that was read as pixels.
        row.resize(stride, '\x55');
        out += row;
    }
    return out;
}

Bytes Jpeg(const TPicture& p)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    // With a null buffer the library allocates one itself and the caller must free it; pointer and
    // size are final only after jpeg_finish_compress.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = p.Width;
    cinfo.image_height = p.Height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    // Full-resolution colour, so sharp edges survive the round trip.
    cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(p.Width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        // JPEG rows run top to bottom.
        const size_t y = p.Height - 1 - cinfo.next_scanline;
        for (size_t x = 0; x < p.Width; ++x)
            for (int c = 0; c < 3; ++c)
                row[x * 3 + c] = p.Pixels[(y * p.Width + x) * static_cast<size_t>(p.Channels) + c];
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes out(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    jpeg_destroy_compress(&cinfo);
    return out;
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

TTempDir::TTempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "dworp-engine-XXXXXX").string();
    // mkdtemp replaces the six X in place, so the pattern must be a writable string.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    FPath = pattern;
}

TTempDir::~TTempDir()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(FPath, ec);
}

} // namespace TestData
