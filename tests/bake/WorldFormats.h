#pragma once
// Strict readers for the world data the baker writes: 3DS chunk trees,
// packages, WAV and MP3. Each throws std::runtime_error on a malformed file.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using ByteString = std::vector<std::uint8_t>;

ByteString ReadWholeFile(const std::string& path); // throws when missing

struct Vertex3 {
    float x, y, z;
};

struct Object3ds {
    std::string name;
    std::vector<Vertex3> vertices;
    std::vector<std::uint16_t> faces; // three corners per face, file order
    std::vector<std::string> faceMaterial; // one per face, "" when no group names it
};

struct Material3ds {
    std::string name;
    bool hasTransparency = false;
    int transparencyPercent = -1;
    std::string textureFile;
};

struct Model3ds {
    int version = 0;
    std::vector<Material3ds> materials;
    std::vector<Object3ds> objects;
    int Triangles() const;
};

// Checks that every chunk lies inside its parent and reads what the game uses.
Model3ds ParseModel3ds(const ByteString& bytes);

// name -> bytes of a package file; checks the ID, tags and ascending offsets.
std::map<std::string, ByteString> ParsePackage(const ByteString& bytes);

struct WavInfo {
    int channels = 0, rate = 0, bits = 0;
    std::vector<std::int16_t> samples;
};
WavInfo ParseWav(const ByteString& bytes);

struct Mp3Info {
    int frames = 0, rate = 0;
    double seconds = 0;
};
// Walks the MPEG-1 layer III frame headers from the first to the last byte.
Mp3Info ParseMp3(const ByteString& bytes);

struct ImageSize {
    int width = 0, height = 0, bits = 0;
};
ImageSize ParseTga(const ByteString& bytes);  // type 2 or 10, 24 or 32 bit, data complete
ImageSize ParseJpeg(const ByteString& bytes); // decodes it through libjpeg
