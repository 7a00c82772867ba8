#pragma once
// In-memory triangle models as the baker builds them, and their 3DS form.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bake {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(Vec3 v);
Vec3 Normalised(Vec3 v);

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

struct Material3ds {
    std::string name;
    Rgb ambient, diffuse, specular;
    int transparencyPercent = 0; // always written: readers treat a missing one as invisible
    bool twoSided = false;
    std::string textureFile;     // empty: untextured
};

// One named object. Faces wind counter-clockwise seen from outside.
struct Mesh3ds {
    std::string name;
    std::vector<Vec3> vertices;
    std::vector<std::array<float, 2>> texCoords; // empty or one per vertex
    std::vector<std::array<std::uint16_t, 3>> faces;
    std::vector<int> faceMaterials;              // index into Model3ds::materials, one per face
};

struct Model3ds {
    std::vector<Material3ds> materials;
    std::vector<Mesh3ds> meshes;

    int TriangleCount() const;
};

// The file bytes: main chunk, version 3, editor block with materials and
// objects. Throws when a mesh is too large for 16-bit indices.
std::vector<std::uint8_t> Encode3ds(const Model3ds& model);
void Write3ds(const Model3ds& model, const std::string& path);

// Reads a model back the way the game does (corner order reversed, summed
// face normals per vertex); used for previews.
struct LoadedMesh {
    std::vector<Vec3> vertices, normals;
    std::vector<std::array<float, 2>> texCoords;
    std::vector<std::uint16_t> indices;     // game order
    std::vector<int> faceMaterials;         // -1 for none
};
struct LoadedModel {
    int version = 0;
    std::vector<Material3ds> materials;
    std::vector<float> opacity;             // per material; 0 without a transparency chunk
    std::vector<LoadedMesh> meshes;
};
LoadedModel Decode3ds(const std::vector<std::uint8_t>& bytes);

} // namespace bake
