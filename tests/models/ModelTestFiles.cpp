/*
 * Builds complete 3DS files in memory for the tests. Small helpers turn numbers and strings into
 * bytes, chunk builders wrap those bytes in nested TChunk values, and Write flattens a tree into
 * one byte string. File3DS joins version, materials and objects under the main chunk, and the two
 * ready-made models go through the same path.
 */
#include "ModelTestFiles.h"

#include <cstring>

namespace ModelFiles {

namespace {
// Copies the value's memory as it stands, so the output is little-endian only on a little-endian
// host.
template <class T>
Bytes Raw(T v)
{
    Bytes b(sizeof v, '\0');
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}
} // namespace

Bytes U8(uint8_t v) { return Raw(v); }
Bytes U16(uint16_t v) { return Raw(v); }
Bytes I16(int16_t v) { return Raw(v); }
Bytes U32(uint32_t v) { return Raw(v); }
Bytes F32(float v) { return Raw(v); }
Bytes Str(const std::string& s) { return s + '\0'; }

Bytes Header(uint16_t id, uint32_t length)
{
    return U16(id) + U32(length);
}

// Sub-chunks are flattened first because a header needs the final size of all that follows it. The
// length counts the header itself: Version(3) has 4 data bytes, so it is written with length 10.
Bytes Write(const TChunk& chunk)
{
    Bytes body = chunk.Data;
    for (const TChunk& sub : chunk.Subs)
        body += Write(sub);
    return Header(chunk.Id, static_cast<uint32_t>(body.size() + 6)) + body;
}

TChunk Version(uint32_t v)
{
    return {0x0002, U32(v), {}};
}

TChunk Vertices(const std::vector<TVertex>& vertices)
{
    // The count is 16 bits wide, so more than 65535 vertices would not fit.
    Bytes data = U16(static_cast<uint16_t>(vertices.size()));
    for (const TVertex& v : vertices)
        data += F32(v.X) + F32(v.Y) + F32(v.Z);
    return {0x4110, data, {}};
}

// The sub-chunks, such as groups, come after the face list, and a group's numbers are positions in
// that list.
TChunk Faces(const std::vector<TFace>& faces, std::vector<TChunk> subs)
{
    Bytes data = U16(static_cast<uint16_t>(faces.size()));
    for (const TFace& f : faces)
        data += U16(f.A) + U16(f.B) + U16(f.C) + U16(7);
    return {0x4120, data, std::move(subs)};
}

TChunk Group(const TGroup& group)
{
    Bytes data = Str(group.Material) + U16(static_cast<uint16_t>(group.Faces.size()));
    for (uint16_t f : group.Faces)
        data += U16(f);
    return {0x4130, data, {}};
}

TChunk TexCoords(const std::vector<std::pair<float, float>>& uv)
{
    Bytes data = U16(static_cast<uint16_t>(uv.size()));
    for (const auto& [u, v] : uv)
        data += F32(u) + F32(v);
    return {0x4140, data, {}};
}

TChunk Object(const std::string& name, std::vector<TChunk> meshChunks)
{
    return {0x4000, Str(name), {TChunk{0x4100, {}, std::move(meshChunks)}}};
}

TChunk ColourBytes(uint16_t block, uint8_t r, uint8_t g, uint8_t b)
{
    return {block, {}, {TChunk{0x0011, U8(r) + U8(g) + U8(b), {}}}};
}

TChunk ColourFloats(uint16_t block, float r, float g, float b)
{
    return {block, {}, {TChunk{0x0010, F32(r) + F32(g) + F32(b), {}}}};
}

TChunk Transparency(int16_t percent)
{
    return {0xA050, {}, {TChunk{0x0030, I16(percent), {}}}};
}

TChunk TextureMap(const std::string& file)
{
    return {0xA200, {}, {TChunk{0xA300, Str(file), {}}}};
}

TChunk Material(const std::string& name, std::vector<TChunk> subs)
{
    // The name chunk goes ahead of the other sub-chunks.
    return {0xAFFF, {}, [&] {
                std::vector<TChunk> all{TChunk{0xA000, Str(name), {}}};
                all.insert(all.end(), subs.begin(), subs.end());
                return all;
            }()};
}

Bytes File3DS(const std::vector<TChunk>& materials, const std::vector<TChunk>& objects, uint32_t version)
{
    TChunk editor{0x3D3D, {}, materials};
    editor.Subs.insert(editor.Subs.end(), objects.begin(), objects.end());
    return Write(TChunk{0x4D4D, {}, {Version(version), editor}});
}

Bytes RedSquare()
{
    // Counter-clockwise seen from +z as modelling programs write them; the
    // reader reverses the corners, so the game draws with clockwise front faces.
    const auto faces = Faces({{0, 1, 2}, {0, 2, 3}}, {Group({"red", {0, 1}})});
    // Transparency(0) is needed for an opaque model: the reader leaves opacity at 0 when a
    // material has no such chunk.
    const TChunk red = Material("red", {ColourFloats(0xA010, 1, 0, 0), ColourFloats(0xA020, 1, 0, 0),
                                           ColourFloats(0xA030, 0, 0, 0), Transparency(0)});
    return File3DS({red}, {Object("square", {Vertices({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}), faces})});
}

} // namespace ModelFiles

#include <cmath>

namespace ModelFiles {

// Lays out (rings + 1) * (segments + 1) grid points, two triangles per cell, and drops the
// collapsed ones. RedSphere(2, 4) gives 15 vertices and 8 faces. Both arguments must be at least
// 1, and the grid must stay within 16-bit indices.
Bytes RedSphere(int rings, int segments)
{
    std::vector<TVertex> vertices;
    for (int i = 0; i <= rings; ++i)
        for (int j = 0; j <= segments; ++j) {
            const double theta = M_PI * i / rings, phi = 2 * M_PI * j / segments;
            vertices.push_back({float(std::sin(theta) * std::cos(phi)), float(std::cos(theta)),
                float(std::sin(theta) * std::sin(phi))});
        }
    std::vector<TFace> faces;
    // The cross product of two edges gives the face normal. As the sphere is centred on the
    // origin, a positive dot product with the corner sum means it points outward; otherwise b and
    // c change places.
    auto add = [&](int a, int b, int c) {
        const TVertex &p = vertices[a], &q = vertices[b], &r = vertices[c];
        const double ux = q.X - p.X, uy = q.Y - p.Y, uz = q.Z - p.Z;
        const double vx = r.X - p.X, vy = r.Y - p.Y, vz = r.Z - p.Z;
        const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const double outward = nx * (p.X + q.X + r.X) + ny * (p.Y + q.Y + r.Y) + nz * (p.Z + q.Z + r.Z);
        if (std::fabs(nx) + std::fabs(ny) + std::fabs(nz) < 1e-9)
            return; // the collapsed triangles at the poles
        if (outward > 0)
            faces.push_back({uint16_t(a), uint16_t(b), uint16_t(c)});
        else
            faces.push_back({uint16_t(a), uint16_t(c), uint16_t(b)});
    };
    const int row = segments + 1;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            // With 4 segments a row has 5 points, so cell i = 1, j = 2 has a = 7 and b = 12.
            const int a = i * row + j, b = (i + 1) * row + j;
            add(a, b, b + 1);
            add(a, b + 1, a + 1);
        }
    std::vector<uint16_t> all(faces.size());
    for (size_t f = 0; f < faces.size(); ++f)
        all[f] = uint16_t(f);
    std::vector<std::pair<float, float>> uv;
    for (const TVertex& v : vertices)
        uv.push_back({v.X * 0.5f + 0.5f, v.Y * 0.5f + 0.5f});
    const TChunk red = Material("red", {ColourFloats(0xA010, 1, 0, 0), ColourFloats(0xA020, 1, 0, 0),
                                           ColourFloats(0xA030, 0, 0, 0), Transparency(0)});
    return File3DS({red}, {Object("sphere", {Vertices(vertices), TexCoords(uv), Faces(faces, {Group({"red", all})})})});
}

} // namespace ModelFiles
