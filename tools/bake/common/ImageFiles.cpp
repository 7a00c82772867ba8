/*
 * Turns a canvas into the bytes of a TGA, JPEG or PNG file in memory, and stores byte buffers on
 * disk. The TGA path reorders the pixels and then, if asked, packs them; the PNG path compresses
 * all rows together and wraps the result in checksummed chunks; JPEG goes through libjpeg. The
 * helpers append to a growing buffer, so the order of their calls is the order of the bytes in the
 * file. TGA numbers go low byte first, PNG numbers high byte first.
 */
#include "ImageFiles.h"

#include "Error.h"

#include <jpeglib.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

void Put16(Bytes& out, unsigned v)
{
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

void PutBig32(Bytes& out, unsigned long v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>((v >> shift) & 0xFF));
}

// The canvas as TGA pixels: BGR(A), bottom row first.
Bytes TgaPixels(const Canvas& canvas, int bytesPerPixel)
{
    const Bytes rgba = canvas.Rgba8();
    // Only the three-byte form needs the flattened copy. src then has the same pixel size as the
    // output, so one index formula serves both.
    const Bytes rgb = bytesPerPixel == 3 ? canvas.Rgb8() : Bytes{};
    const Bytes& src = bytesPerPixel == 3 ? rgb : rgba;
    const int w = canvas.Width(), h = canvas.Height();
    Bytes out;
    out.reserve(static_cast<size_t>(w) * h * bytesPerPixel);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &src[(static_cast<size_t>(y) * w + x) * bytesPerPixel];
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
            if (bytesPerPixel == 4)
                out.push_back(p[3]);
        }
    return out;
}

// Run-length packets that stay within one row, as common readers expect.
Bytes RunLengthRows(const Bytes& pixels, int width, int height, int bpp)
{
    Bytes out;
    auto same = [&](size_t a, size_t b) {
        for (int k = 0; k < bpp; ++k)
            if (pixels[a * bpp + k] != pixels[b * bpp + k])
                return false;
        return true;
    };
    for (int row = 0; row < height; ++row) {
        const size_t start = static_cast<size_t>(row) * width, end = start + width;
        size_t i = start;
        while (i < end) {
            size_t run = 1;
            while (i + run < end && run < 128 && same(i, i + run))
                ++run;
            if (run >= 2) {
                // The high bit marks a run and the low seven bits hold its length less one, hence
                // the limit of 128: 2 equal pixels give 129, 128 give 255. The pixel itself
                // follows once.
                out.push_back(static_cast<unsigned char>(127 + run));
                out.insert(out.end(), pixels.begin() + i * bpp, pixels.begin() + (i + 1) * bpp);
                i += run;
                continue;
            }
            size_t raw = 1;
            // A literal stretch stops before a pixel that equals its successor, so that the pair
            // can open a run. The row A A A B C C becomes 130 A, 0 B, 129 C.
            while (i + raw < end && raw < 128 && !(i + raw + 1 < end && same(i + raw, i + raw + 1)))
                ++raw;
            out.push_back(static_cast<unsigned char>(raw - 1));
            out.insert(out.end(), pixels.begin() + i * bpp, pixels.begin() + (i + raw) * bpp);
            i += raw;
        }
    }
    return out;
}

void PngChunk(Bytes& out, const char* type, const Bytes& data)
{
    PutBig32(out, data.size());
    // The checksum covers the type and the data but not the length, so these two are joined first.
    // type must have at least four characters.
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBig32(out, crc32(0L, body.data(), static_cast<uInt>(body.size())));
}

} // namespace

Bytes EncodeTga(const Canvas& canvas, int bits, bool runLength)
{
    const int bpp = bits == 32 ? 4 : 3;
    Bytes out;
    out.push_back(0);                        // no image ID
    out.push_back(0);                        // no colour map
    out.push_back(runLength ? 10 : 2);       // true colour
    out.insert(out.end(), 5, 0);             // colour map fields
    Put16(out, 0);                           // x origin
    Put16(out, 0);                           // y origin
    Put16(out, static_cast<unsigned>(canvas.Width()));
    Put16(out, static_cast<unsigned>(canvas.Height()));
    out.push_back(static_cast<unsigned char>(bpp * 8));
    out.push_back(bpp == 4 ? 8 : 0);         // alpha bits; origin bottom-left
    const Bytes pixels = TgaPixels(canvas, bpp);
    if (runLength) {
        const Bytes packets = RunLengthRows(pixels, canvas.Width(), canvas.Height(), bpp);
        out.insert(out.end(), packets.begin(), packets.end());
    } else {
        out.insert(out.end(), pixels.begin(), pixels.end());
    }
    return out;
}

Bytes EncodeJpeg(const Canvas& canvas, int quality)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 libjpeg allocates the memory and enlarges it as needed; the
    // caller has to free it.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(canvas.Width());
    info.image_height = static_cast<JDIMENSION>(canvas.Height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first, and they would
    // overwrite a quality set earlier.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const Bytes rgb = canvas.Rgb8();
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<size_t>(info.next_scanline) * canvas.Width() * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Finishing flushes the last data and gives buffer and size their final values, so the copy
    // must come after it. Destroying the compressor does not release the buffer, hence the
    // separate free.
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

Bytes EncodePng(const Canvas& canvas)
{
    const Bytes rgba = canvas.Rgba8();
    const size_t stride = static_cast<size_t>(canvas.Width()) * 4;
    Bytes raw;
    // Each row is led by one filter byte: a canvas 2 pixels wide gives rows of 1 + 8 bytes.
    raw.reserve((stride + 1) * canvas.Height());
    for (int y = 0; y < canvas.Height(); ++y) {
        raw.push_back(0); // no filter
        raw.insert(raw.end(), rgba.begin() + y * stride, rgba.begin() + (y + 1) * stride);
    }
    // packedSize goes in as the room available and comes back as the length used, so the buffer
    // starts at the worst case and is cut down afterwards.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        throw InOutError("PNG compression failed");
    packed.resize(packedSize);

    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBig32(header, static_cast<unsigned long>(canvas.Width()));
    PutBig32(header, static_cast<unsigned long>(canvas.Height()));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter set, no interlace
    PngChunk(out, "IHDR", header);
    PngChunk(out, "IDAT", packed);
    PngChunk(out, "IEND", {});
    return out;
}

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    const std::filesystem::path p(path);
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path());
    std::ofstream file(p, std::ios::binary | std::ios::trunc);
    if (!file)
        throw InOutError("Cannot create " + path);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw InOutError("Cannot write " + path);
}
