/*
 * Feeds raw bytes to the package reader and the BMP, TGA and JPEG decoders, then checks what they
 * promise about their results. Package, BMP and TGA file input goes through a scratch file, the
 * other two through a memory stream. A DworpError ends a run quietly, while a broken promise
 * aborts the process.
 */
#include "FuzzHarness.h"

#include "Error.h"
#include "ImageDecoders.h"
#include "PackageUnit.h"

#include <cstdlib>
#include <cstring>
#include <string>

// The engine's readers: packages and the three image formats.
namespace FuzzHarness {
namespace {

void Package(const uint8_t* data, size_t size)
{
    const std::string path = Scratch("input.bin", data, size);
    Expecting([&] {
        TPackage package;
        package.LoadFromFile(path);
        // Takes each listed entry through size, seek and extraction; the first DworpError skips
        // the remaining ones.
        for (const TFileInfo& file : package.Files()) {
            package.GetEntrySize(file.Name);
            package.SeekToFile(file.Name);
            TMemoryStream copy;
            package.ExtractToStream(file.Name, copy);
            if (copy.Size() > static_cast<int64_t>(size))
                std::abort(); // an entry can never be larger than its package
        }
        package.IndexOfFile("PREVIEW.TGA");
    });
}

void Bmp(const uint8_t* data, size_t size)
{
    const std::string path = Scratch("input.bin", data, size);
    Expecting([&] {
        TFileStream file(path, TFileStream::Mode::OpenRead);
        const TImage image = DecodeBmp(file, "fuzz.bmp", TImageOrigin::File);
        // A bitmap decodes to three bytes a pixel, so 2 x 2 must give 12.
        if (image.Pixels.size() != static_cast<size_t>(image.Width * image.Height * 3))
            std::abort();
    });
}

void CheckTga(const TImage& image)
{
    // Four bytes a pixel for RGBA, three for other formats.
    const size_t bpp = image.Format == ImageFormatRGBA ? 4 : 3;
    Require(image.Pixels.size() == static_cast<size_t>(image.Width * image.Height) * bpp);
}

void TgaFile(const uint8_t* data, size_t size)
{
    const std::string path = Scratch("input.bin", data, size);
    Expecting([&] {
        TFileStream file(path, TFileStream::Mode::OpenRead);
        CheckTga(DecodeTga(file, file.Size() - 18, "fuzz.tga", TImageOrigin::File));
    });
}

void TgaStream(const uint8_t* data, size_t size)
{
    if (size < 4)
        return;
    // The first four bytes are the claimed entry size and the rest is the picture: 10 bytes of
    // input leave 6. The claim may be negative or exceed the stream, and it is widened to 64 bits
    // before the subtraction so that cannot overflow.
    int32_t entrySize = 0;
    std::memcpy(&entrySize, data, 4);
    Expecting([&] {
        TMemoryStream stream(data + 4, size - 4);
        CheckTga(DecodeTga(stream, static_cast<int64_t>(entrySize) - 18, "", TImageOrigin::Stream));
    });
}

void JpegStream(const uint8_t* data, size_t size)
{
    Expecting([&] {
        TMemoryStream stream(data, size);
        const TImage image = DecodeJpeg(stream);
        // JPEG must come out at four bytes a pixel, so 2 x 2 gives 16.
        if (image.Pixels.size() != static_cast<size_t>(image.Width * image.Height * 4))
            std::abort();
    });
}

constexpr Entry EngineEntries[] = {
    {"package", Package}, {"bmp", Bmp}, {"tga_file", TgaFile}, {"tga_stream", TgaStream}, {"jpeg_stream", JpegStream},
};

} // namespace

// The array has static storage, so the span stays valid for the whole run.
std::span<const Entry> Entries() { return EngineEntries; }

} // namespace FuzzHarness
