#pragma once

// Readers of the baked files that check each format by the rules the game's
// loaders apply. Each returns an empty string when the bytes are good and a
// description of the first fault otherwise.

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

Bytes ReadAll(const std::string& path); // empty when missing

struct Image {
    int width = 0, height = 0, bits = 0;
    std::vector<unsigned char> rgba; // rows top first, 4 bytes per pixel
};

// True-colour TGA, uncompressed or run-length, 24 or 32 bits, no image ID,
// bottom-left origin (the game ignores the origin and takes rows bottom first).
std::string ReadTga(const Bytes& bytes, Image& image);
// Baseline or progressive JPEG that libjpeg decodes to RGB.
std::string ReadJpeg(const Bytes& bytes, Image& image);

struct PackageFile {
    std::string name, group;
    uint64_t offset = 0, size = 0;
};
// Tagged directory, ID 666, scrambled names, ascending offsets that follow the
// directory without gaps and end at the end of the file.
std::string ReadPackage(const Bytes& bytes, std::vector<PackageFile>& files);

struct ScoreEntry {
    std::string name;
    int32_t score = 0;
};
// Exactly 20 records of tagged name and 32-bit score, nothing after them.
std::string ReadScores(const Bytes& bytes, std::vector<ScoreEntry>& entries);
