#pragma once

// A tiny 3DS writer for the model tests: chunks are built as trees and
// written with their lengths filled in.

#include <cstdint>
#include <string>
#include <vector>

namespace ModelFiles {

using Bytes = std::string;

// Little-endian payload pieces.
Bytes U8(uint8_t v);
Bytes U16(uint16_t v);
Bytes I16(int16_t v);
Bytes U32(uint32_t v);
Bytes F32(float v);
Bytes Str(const std::string& s); // zero-terminated

struct TChunk {
    uint16_t Id = 0;
    Bytes Data;
    std::vector<TChunk> Subs;
};
// The chunk with its 6-byte header, data and sub-chunks.
Bytes Write(const TChunk& chunk);
// A raw header with any length (for broken files).
Bytes Header(uint16_t id, uint32_t length);

struct TFace {
    uint16_t A, B, C;
};
struct TVertex {
    float X, Y, Z;
};
struct TGroup {
    std::string Material;
    std::vector<uint16_t> Faces;
};
TChunk Version(uint32_t v);
TChunk Vertices(const std::vector<TVertex>& vertices);
TChunk Faces(const std::vector<TFace>& faces, std::vector<TChunk> subs = {});
TChunk Group(const TGroup& group);
TChunk TexCoords(const std::vector<std::pair<float, float>>& uv);
// A named object holding one triangle mesh made of the given chunks.
TChunk Object(const std::string& name, std::vector<TChunk> meshChunks);
TChunk ColourBytes(uint16_t block, uint8_t r, uint8_t g, uint8_t b);
TChunk ColourFloats(uint16_t block, float r, float g, float b);
TChunk Transparency(int16_t percent);
TChunk TextureMap(const std::string& file);
TChunk Material(const std::string& name, std::vector<TChunk> subs);

// Main chunk with version 3, the materials block and the objects.
Bytes File3DS(const std::vector<TChunk>& materials, const std::vector<TChunk>& objects, uint32_t version = 3);

// A one-triangle-per-face red model: a square of two faces in the z = 0
// plane from (-1, -1) to (1, 1), facing +z, material "red" (diffuse 1, 0, 0, opaque).
Bytes RedSquare();

} // namespace ModelFiles

namespace ModelFiles {
// A sphere of radius 1 around the origin in one named object with material
// "red", faces counter-clockwise seen from outside in file order.
Bytes RedSphere(int rings, int segments);
} // namespace ModelFiles
