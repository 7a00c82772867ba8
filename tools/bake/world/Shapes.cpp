/*
 * Turns parametric surfaces, boxes, tubes and ellipsoids into indexed triangles appended to a
 * mesh. Raw vertices and faces are laid down first, Weld then merges duplicates and drops
 * collapsed triangles, and a last pass flips the faces that point the wrong way. Weld leaves
 * whatever was in the mesh before untouched, so the index of the first new face is still valid for
 * that last pass. Texture coordinates must run parallel to the vertices or be empty altogether.
 */
#include "Shapes.h"

#include <cmath>
#include <map>
#include <tuple>

namespace bake {

namespace {

constexpr float Pi = 3.14159265358979f;

// The cross product is left unnormalised, since the callers look only at the sign of a dot product
// with it.
Vec3 FaceNormal(const Mesh3ds& mesh, std::size_t f)
{
    const auto& t = mesh.faces[f];
    const Vec3 a = mesh.vertices[t[0]], b = mesh.vertices[t[1]], c = mesh.vertices[t[2]];
    return Cross(b - a, c - a);
}

Vec3 FaceCentre(const Mesh3ds& mesh, std::size_t f)
{
    const auto& t = mesh.faces[f];
    return (mesh.vertices[t[0]] + mesh.vertices[t[1]] + mesh.vertices[t[2]]) * (1.0f / 3);
}

void Flip(Mesh3ds& mesh, std::size_t f) { std::swap(mesh.faces[f][1], mesh.faces[f][2]); }

// Samples (uSteps + 1) by (vSteps + 1) vertices and returns the index of the first face added.
// Both step counts must be at least 1, because they are divisors.
std::size_t BuildGrid(Mesh3ds& mesh, int material, const Surface& surface, const GridSpec& grid)
{
    const auto base = static_cast<std::uint16_t>(mesh.vertices.size());
    const bool textured = grid.uTile != 0 || grid.vTile != 0;
    for (int j = 0; j <= grid.vSteps; ++j) {
        for (int i = 0; i <= grid.uSteps; ++i) {
            const float u = static_cast<float>(i) / grid.uSteps;
            const float v = static_cast<float>(j) / grid.vSteps;
            mesh.vertices.push_back(surface(u, v));
            // An untextured grid still adds zero coordinates when the mesh already has some, which
            // keeps one entry per vertex.
            if (textured || !mesh.texCoords.empty())
                mesh.texCoords.push_back({u * grid.uTile, v * grid.vTile});
        }
    }
    const std::size_t firstFace = mesh.faces.size();
    const int row = grid.uSteps + 1;
    for (int j = 0; j < grid.vSteps; ++j) {
        for (int i = 0; i < grid.uSteps; ++i) {
            // The corners a, b, c, d go round one cell. With uSteps 2 a row holds 3 vertices, so
            // the first cell in an empty mesh has corners 0, 1, 4, 3 and gives the triangles 0 1 4
            // and 0 4 3.
            const auto a = static_cast<std::uint16_t>(base + j * row + i);
            const auto b = static_cast<std::uint16_t>(a + 1);
            const auto c = static_cast<std::uint16_t>(b + row);
            const auto d = static_cast<std::uint16_t>(a + row);
            mesh.faces.push_back({a, b, c});
            mesh.faces.push_back({a, c, d});
            mesh.faceMaterials.push_back(material);
            mesh.faceMaterials.push_back(material);
        }
    }
    return firstFace;
}

} // namespace

// Rebuilds the arrays from firstVertex and firstFace on. Earlier vertices keep their indices and
// never take part in a merge, so separate shapes in one mesh stay separate.
void Weld(Mesh3ds& mesh, std::size_t firstVertex, std::size_t firstFace)
{
    const bool textured = !mesh.texCoords.empty();
    std::map<std::tuple<long, long, long, long, long>, std::uint16_t> seen;
    std::vector<std::uint16_t> remap(mesh.vertices.size());
    std::vector<Vec3> vertices(mesh.vertices.begin(), mesh.vertices.begin() + static_cast<long>(firstVertex));
    std::vector<std::array<float, 2>> uvs;
    if (textured)
        uvs.assign(mesh.texCoords.begin(), mesh.texCoords.begin() + static_cast<long>(firstVertex));
    for (std::size_t i = 0; i < firstVertex; ++i)
        remap[i] = static_cast<std::uint16_t>(i);
    // Keys are rounded to thousandths: 1.2341 and 1.2344 both become 1234 and merge, while 1.2346
    // becomes 1235 and stays apart. The first vertex of a merged group keeps its exact position.
    const auto q = [](float f) { return std::lround(f * 1000.0f); };
    for (std::size_t i = firstVertex; i < mesh.vertices.size(); ++i) {
        const Vec3 p = mesh.vertices[i];
        const float u = textured ? mesh.texCoords[i][0] : 0, v = textured ? mesh.texCoords[i][1] : 0;
        const auto key = std::make_tuple(q(p.x), q(p.y), q(p.z), q(u), q(v));
        const auto [it, added] = seen.emplace(key, static_cast<std::uint16_t>(vertices.size()));
        if (added) {
            vertices.push_back(p);
            if (textured)
                uvs.push_back({u, v});
        }
        remap[i] = it->second;
    }
    std::vector<std::array<std::uint16_t, 3>> faces(mesh.faces.begin(), mesh.faces.begin() + static_cast<long>(firstFace));
    std::vector<int> materials(mesh.faceMaterials.begin(), mesh.faceMaterials.begin() + static_cast<long>(firstFace));
    for (std::size_t f = firstFace; f < mesh.faces.size(); ++f) {
        const std::array<std::uint16_t, 3> t = {remap[mesh.faces[f][0]], remap[mesh.faces[f][1]], remap[mesh.faces[f][2]]};
        // A triangle with two merged corners has no area, and so no normal to wind it by.
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2])
            continue;
        faces.push_back(t);
        materials.push_back(mesh.faceMaterials[f]);
    }
    mesh.vertices = std::move(vertices);
    mesh.texCoords = std::move(uvs);
    mesh.faces = std::move(faces);
    mesh.faceMaterials = std::move(materials);
}

// Each face is turned on its own, away from inside. The winding is consistent when the whole
// surface can be seen from that point, as with a convex shape and its centre.
void AddSurface(Mesh3ds& mesh, int material, const Surface& surface, const GridSpec& grid, Vec3 inside)
{
    const std::size_t firstVertex = mesh.vertices.size();
    const std::size_t firstFace = BuildGrid(mesh, material, surface, grid);
    Weld(mesh, firstVertex, firstFace);
    for (std::size_t f = firstFace; f < mesh.faces.size(); ++f)
        if (Dot(FaceNormal(mesh, f), FaceCentre(mesh, f) - inside) < 0)
            Flip(mesh, f);
}

void AddOpenSurface(Mesh3ds& mesh, int material, const Surface& surface, const GridSpec& grid, Vec3 facing)
{
    const std::size_t firstVertex = mesh.vertices.size();
    const std::size_t firstFace = BuildGrid(mesh, material, surface, grid);
    Weld(mesh, firstVertex, firstFace);
    for (std::size_t f = firstFace; f < mesh.faces.size(); ++f)
        if (Dot(FaceNormal(mesh, f), facing) < 0)
            Flip(mesh, f);
}

void AddBox(Mesh3ds& mesh, int material, Vec3 lo, Vec3 hi, float texPerUnit, bool bottom)
{
    const Vec3 size = hi - lo;
    struct Side {
        Vec3 origin, du, dv, normal;
    };
    std::vector<Side> sides = {
        {{lo.x, lo.y, hi.z}, {size.x, 0, 0}, {0, size.y, 0}, {0, 0, 1}},
        {{hi.x, lo.y, lo.z}, {-size.x, 0, 0}, {0, size.y, 0}, {0, 0, -1}},
        {{lo.x, lo.y, lo.z}, {0, 0, size.z}, {0, size.y, 0}, {-1, 0, 0}},
        {{hi.x, lo.y, hi.z}, {0, 0, -size.z}, {0, size.y, 0}, {1, 0, 0}},
        {{lo.x, hi.y, hi.z}, {size.x, 0, 0}, {0, 0, -size.z}, {0, 1, 0}},
    };
    if (bottom)
        sides.push_back({{lo.x, lo.y, lo.z}, {size.x, 0, 0}, {0, 0, size.z}, {0, -1, 0}});
    // Each side is welded by itself, so sides that meet at an edge keep their own vertices there
    // and the edge is not smoothed over.
    for (const Side& s : sides) {
        GridSpec grid;
        // Subdivided so the point light shades large faces per vertex.
        grid.uSteps = std::max(1, static_cast<int>(std::ceil(Length(s.du) / 2.0f)));
        // A side 5 units long gets 3 steps; one without length still gets 1, which BuildGrid
        // needs.
        grid.vSteps = std::max(1, static_cast<int>(std::ceil(Length(s.dv) / 2.0f)));
        grid.uTile = Length(s.du) * texPerUnit;
        grid.vTile = Length(s.dv) * texPerUnit;
        AddOpenSurface(mesh, material, [&](float u, float v) { return s.origin + s.du * u + s.dv * v; }, grid, s.normal);
    }
}

// The path needs at least two points, since each end takes its direction from its neighbour.
void AddTube(Mesh3ds& mesh, int material, const std::vector<Vec3>& path, float radius, int sides)
{
    const std::size_t firstVertex = mesh.vertices.size();
    const std::size_t firstFace = mesh.faces.size();
    const int n = static_cast<int>(path.size());
    // Rings around each path point, plus a cap point beyond each end.
    std::vector<Vec3> centres;
    centres.push_back(path[0] + Normalised(path[0] - path[1]) * (radius * 0.6f));
    centres.insert(centres.end(), path.begin(), path.end());
    centres.push_back(path[n - 1] + Normalised(path[n - 1] - path[n - 2]) * (radius * 0.6f));
    const Vec3 up = {0, 0, 1};
    for (std::size_t k = 0; k < centres.size(); ++k) {
        const bool cap = k == 0 || k + 1 == centres.size();
        const std::size_t a = k == 0 ? 1 : k - 1, b = k + 1 == centres.size() ? k - 1 : k + 1;
        Vec3 dir = Normalised(centres[std::max(a, b)] - centres[std::min(a, b)]);
        Vec3 side = Normalised(Cross(dir, up));
        // A path running along z is parallel to up and leaves no usable cross product, so y serves
        // as the reference instead.
        if (Length(side) < 0.5f)
            side = Normalised(Cross(dir, Vec3{0, 1, 0}));
        const Vec3 other = Cross(side, dir);
        for (int s = 0; s < sides; ++s) {
            const float angle = 2 * Pi * static_cast<float>(s) / static_cast<float>(sides);
            // A cap ring has radius 0, so its points coincide and Weld can reduce the ring to a
            // single tip.
            const float r = cap ? 0.0f : radius;
            mesh.vertices.push_back(centres[k] + side * (r * std::cos(angle)) + other * (r * std::sin(angle)));
            if (!mesh.texCoords.empty())
                mesh.texCoords.push_back({0, 0});
        }
    }
    for (std::size_t k = 0; k + 1 < centres.size(); ++k) {
        for (int s = 0; s < sides; ++s) {
            const auto a = static_cast<std::uint16_t>(firstVertex + k * sides + s);
            // The modulo joins the last side to the first: with 8 sides, side 7 connects back to
            // side 0.
            const auto b = static_cast<std::uint16_t>(firstVertex + k * sides + (s + 1) % sides);
            const auto c = static_cast<std::uint16_t>(b + sides);
            const auto d = static_cast<std::uint16_t>(a + sides);
            mesh.faces.push_back({a, b, c});
            mesh.faces.push_back({a, c, d});
            mesh.faceMaterials.push_back(material);
            mesh.faceMaterials.push_back(material);
        }
    }
    Weld(mesh, firstVertex, firstFace);
    // Face outward from the nearest path point.
    for (std::size_t f = firstFace; f < mesh.faces.size(); ++f) {
        const Vec3 c = FaceCentre(mesh, f);
        Vec3 nearest = centres[0];
        for (const Vec3& p : centres)
            if (Length(p - c) < Length(nearest - c))
                nearest = p;
        if (Dot(FaceNormal(mesh, f), c - nearest) < 0)
            Flip(mesh, f);
    }
}

void AddEllipsoid(Mesh3ds& mesh, int material, Vec3 centre, Vec3 axisA, Vec3 axisB, Vec3 axisC,
                  int uSteps, int vSteps)
{
    // Zero tiling gives all the vertices equal texture coordinates, so the seam and the poles weld
    // shut. With 8 by 4 steps, 16 of the 64 triangles collapse at the poles and 48 remain.
    GridSpec grid{uSteps, vSteps, 0, 0};
    AddSurface(
        mesh, material,
        [&](float u, float v) {
            const float lon = 2 * Pi * u, lat = Pi * v;
            return centre + axisA * (std::sin(lat) * std::cos(lon)) + axisB * (std::sin(lat) * std::sin(lon)) +
                   axisC * std::cos(lat);
        },
        grid, centre);
}

} // namespace bake
