/*
 * Builds a whole PNG in memory from packed RGB rows. The rows, a filter byte before each, are
 * deflated together and wrapped as IDAT between header and end chunks. The helpers append to the
 * string they are given, so call order is byte order.
 */
#include "PngWriter.h"

#include "Error.h"

#include <zlib.h>

namespace {

// Most significant byte first, as PNG wants: 258 becomes 00 00 01 02.
void Put32(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

void Chunk(std::string& out, const char* type, const std::string& data)
{
    Put32(out, static_cast<uint32_t>(data.size()));
    // The checksum covers type and data but not the length, so the two are joined first.
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    Put32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

} // namespace

std::string EncodePngRgb(int width, int height, const std::vector<uint8_t>& rgb)
{
    const size_t stride = static_cast<size_t>(width) * 3;
    if (width <= 0 || height <= 0 || rgb.size() != stride * static_cast<size_t>(height))
        throw DworpError("EncodePngRgb->the pixels do not fill the picture");
    // Each row starts with its filter type: 0, none.
    std::string raw;
    raw.reserve((stride + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw += '\0';
        raw.append(reinterpret_cast<const char*>(rgb.data()) + stride * static_cast<size_t>(y), stride);
    }
    // compressBound gives the worst case; compress2 replaces it with the real size, to which the
    // string is then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw DworpError("EncodePngRgb->compression failed");
    packed.resize(packedSize);

    std::string header;
    Put32(header, static_cast<uint32_t>(width));
    Put32(header, static_cast<uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter, no interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", "");
    return png;
}
