#include "FuzzHarness.h"

#include "Error.h"
#include "ImageDecoders.h"
#include "MessageBox.h"
#include "PackageUnit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace FuzzHarness {

namespace {

// A file of this process's own, rewritten for every input; in memory where
// the system offers a memory file system, as a disk file costs most of a run.
std::string ScratchFile(const uint8_t* data, size_t size)
{
    static const std::string path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
        "/dworp-fuzz-" + std::to_string(getpid()) + ".bin";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
    return path;
}

template <typename Body>
void Expecting(Body body)
{
    try {
        body();
    } catch (const DworpError&) {
        // Refusals and read errors are answers, not faults.
    }
}

} // namespace

void Prepare()
{
    setenv("DWORP_NO_DIALOGS", "1", 1);
    MessageBox::SetHook(nullptr);
}

void Package(const uint8_t* data, size_t size)
{
    const std::string path = ScratchFile(data, size);
    Expecting([&] {
        TPackage package;
        package.LoadFromFile(path);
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
    const std::string path = ScratchFile(data, size);
    Expecting([&] {
        TFileStream file(path, TFileStream::Mode::OpenRead);
        const TImage image = DecodeBmp(file, "fuzz.bmp", TImageOrigin::File);
        if (image.Pixels.size() != static_cast<size_t>(image.Width * image.Height * 3))
            std::abort();
    });
}

namespace {
void CheckTga(const TImage& image)
{
    const size_t bpp = image.Format == ImageFormatRGBA ? 4 : 3;
    if (image.Pixels.size() != static_cast<size_t>(image.Width * image.Height) * bpp)
        std::abort();
}
} // namespace

void TgaFile(const uint8_t* data, size_t size)
{
    const std::string path = ScratchFile(data, size);
    Expecting([&] {
        TFileStream file(path, TFileStream::Mode::OpenRead);
        CheckTga(DecodeTga(file, file.Size() - 18, "fuzz.tga", TImageOrigin::File));
    });
}

void TgaStream(const uint8_t* data, size_t size)
{
    if (size < 4)
        return;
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
        if (image.Pixels.size() != static_cast<size_t>(image.Width * image.Height * 4))
            std::abort();
    });
}

TEntry ByName(const std::string& name)
{
    if (name == "package") return Package;
    if (name == "bmp") return Bmp;
    if (name == "tga_file") return TgaFile;
    if (name == "tga_stream") return TgaStream;
    if (name == "jpeg_stream") return JpegStream;
    return nullptr;
}

} // namespace FuzzHarness
