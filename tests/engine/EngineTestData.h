#pragma once

// Small files built by the tests themselves: packages, TGA, BMP and JPEG pictures.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace TestData {

using Bytes = std::string;

// --- packages ---

// Tagged integer with the given tag (2, 3 or 4).
Bytes TaggedInt(int32_t value, uint8_t tag);
// Tag 6 string of the name stored scrambled (each character doubled).
Bytes ScrambledString(const std::string& text);
Bytes Int64(int64_t value);

struct TEntry {
    std::string Name;
    Bytes Data;
    std::string Group;
};
// A package with the ID in the given tag and the entries' data after the directory.
Bytes Package(const std::vector<TEntry>& entries, uint8_t idTag = 4);

// --- pictures: pixels given as RGB(A) rows, bottom row first ---

struct TPicture {
    uint16_t Width = 0;
    uint16_t Height = 0;
    int Channels = 3;
    std::vector<uint8_t> Pixels; // RGB or RGBA, rows bottom to top
};
TPicture Gradient(uint16_t width, uint16_t height, int channels);

// Uncompressed (type 2) or run-length (type 10) TGA in BGR(A) order.
Bytes Tga(const TPicture& picture, bool rle, uint8_t idLength = 0);
// 24-bit BMP with rows padded to four bytes as BMP writers do.
Bytes Bmp(const TPicture& picture);
// Baseline JPEG of an RGB picture at high quality.
Bytes Jpeg(const TPicture& picture);

void WriteFile(const std::filesystem::path& path, const Bytes& bytes);

// A fresh directory under the system's temporary directory, removed at exit of the object.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const std::filesystem::path& Path() const { return FPath; }
    std::string File(const std::string& name) const { return (FPath / name).string(); }

private:
    std::filesystem::path FPath;
};

} // namespace TestData
