#pragma once

#include "Error.h"
#include "Streams.h"

#include <cstdint>
#include <string>
#include <vector>

// Picture decoding without OpenGL: each decoder turns the bytes of a BMP, TGA
// or JPEG into tightly packed RGB or RGBA rows, bottom row first, ready for
// UploadTexture. The loaders of Textures.h put these together with the
// upload; the fuzz targets drive them alone.

constexpr uint32_t ImageFormatRGB = 0x1907;  // GL_RGB
constexpr uint32_t ImageFormatRGBA = 0x1908; // GL_RGBA

struct TImage {
    int64_t Width = 0;
    int64_t Height = 0;
    uint32_t Format = ImageFormatRGB;
    std::vector<uint8_t> Pixels;
    // The decoder's first complaint about data it decoded all the same (a
    // JPEG that ends early comes out grey below the cut); empty when none.
    std::string Warning;
};

// A picture the loader refuses, with the caption and text of its message.
class TImageRefused : public DworpError {
public:
    TImageRefused(std::string caption, const std::string& text) : DworpError(text), Caption(std::move(caption)) {}
    std::string Caption;
};

// Where the bytes come from decides the texts of the refusals.
enum class TImageOrigin { File, Resource, Stream };

// A 14-byte file header and a 40-byte information header, then the colour
// count's bytes, then 24-bit pixels. Other bit counts and compressed bitmaps
// are refused. Width and height are passed on unchecked (the upload checks them).
TImage DecodeBmp(TStream& data, const std::string& name, TImageOrigin origin);

// Types 2 and 10, depth 24 or 32. `rleDataSize` is how many bytes follow the
// header for a run-length picture. From a stream, data that ends early is the
// stream's read error (InOutError) instead of a refusal.
TImage DecodeTga(TStream& data, int64_t rleDataSize, const std::string& name, TImageOrigin origin);

// Decodes from the stream's position into RGBA with alpha 255. Throws
// DworpError with the decoder's complaint when the data is no usable JPEG.
TImage DecodeJpeg(TStream& data);

// Exchanges the first and third byte of `count` pixels of `stride` bytes.
void SwapRedBlue(uint8_t* pixels, size_t count, size_t stride = 3);
