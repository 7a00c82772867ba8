/*
 * Turns a model into the nested, length-prefixed chunks of a 3DS file and reads such bytes back.
 * Encode3ds passes one ChunkWriter through WriteMaterial and WriteMesh, and Write3ds puts the
 * result on disk. Decode3ds walks the chunks as a flat sequence with a ChunkReader, filling the
 * latest material or mesh, and runs ComputeNormals once all chunks are read. Materials must
 * precede meshes in the bytes, because a mesh refers to them by name and the reader searches only
 * those it already has.
 */
#include "Model3ds.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace bake {

float Length(Vec3 v) { return std::sqrt(Dot(v, v)); }

Vec3 Normalised(Vec3 v)
{
    // A zero vector comes back unchanged, so a face without area adds nothing to a normal.
    const float length = Length(v);
    return length > 0 ? v * (1.0f / length) : v;
}

int Model3ds::TriangleCount() const
{
    int count = 0;
    for (const Mesh3ds& mesh : meshes)
        count += static_cast<int>(mesh.faces.size());
    return count;
}

namespace {

// Builds nested chunks in one growing buffer. A chunk is a 2-byte id, a 4-byte length and its
// payload. Each Begin needs its End, innermost first, before Take.
class ChunkWriter {
public:
    void Begin(std::uint16_t id)
    {
        // An offset is kept, not a pointer, because the buffer may move as it grows.
        open_.push_back(bytes_.size());
        U16(id);
        U32(0); // patched by End
    }
    void End()
    {
        const std::size_t start = open_.back();
        open_.pop_back();
        // Counts the 6 header bytes and all nested chunks: a 2-byte payload gives 8, and a chunk
        // wrapped around just that one gives 14.
        const auto length = static_cast<std::uint32_t>(bytes_.size() - start);
        std::memcpy(&bytes_[start + 2], &length, 4); // the build host is little-endian like the format
    }
    void U16(std::uint16_t v) { Raw(&v, 2); }
    void U32(std::uint32_t v) { Raw(&v, 4); }
    void F32(float v) { Raw(&v, 4); }
    void Str(const std::string& s) { Raw(s.c_str(), s.size() + 1); }
    void Colour(std::uint16_t block, Rgb c)
    {
        Begin(block);
        Begin(0x0011);
        const std::uint8_t rgb[3] = {c.r, c.g, c.b};
        Raw(rgb, 3);
        End();
        End();
    }
    void Percent(std::uint16_t block, int percent)
    {
        Begin(block);
        Begin(0x0030);
        U16(static_cast<std::uint16_t>(percent));
        End();
        End();
    }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    void Raw(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
    }
    std::vector<std::uint8_t> bytes_;
    std::vector<std::size_t> open_;
};

void WriteMaterial(ChunkWriter& w, const Material3ds& m)
{
    w.Begin(0xAFFF);
    w.Begin(0xA000);
    w.Str(m.name);
    w.End();
    w.Colour(0xA010, m.ambient);
    w.Colour(0xA020, m.diffuse);
    w.Colour(0xA030, m.specular);
    w.Percent(0xA050, m.transparencyPercent);
    // This chunk has no payload; its presence is the flag.
    if (m.twoSided) {
        w.Begin(0xA081);
        w.End();
    }
    if (!m.textureFile.empty()) {
        w.Begin(0xA200);
        w.Begin(0x0030);
        w.U16(100);
        w.End();
        w.Begin(0xA300);
        w.Str(m.textureFile);
        w.End();
        for (const auto& [id, value] : {std::pair{0xA354, 1.0f}, {0xA356, 1.0f}, {0xA358, 0.0f}, {0xA35A, 0.0f}}) {
            w.Begin(static_cast<std::uint16_t>(id));
            w.F32(value);
            w.End();
        }
        w.End();
    }
    w.End();
}

void WriteMesh(ChunkWriter& w, const Model3ds& model, const Mesh3ds& mesh)
{
    // Counts and indices are stored in 16 bits, so a count of 65536 would otherwise be written as
    // 0.
    if (mesh.vertices.size() > 65535 || mesh.faces.size() > 65535)
        throw std::runtime_error("3DS mesh " + mesh.name + " has too many vertices or faces");
    w.Begin(0x4000);
    w.Str(mesh.name);
    w.Begin(0x4100);
    w.Begin(0x4110);
    w.U16(static_cast<std::uint16_t>(mesh.vertices.size()));
    for (const Vec3& v : mesh.vertices) {
        w.F32(v.x);
        w.F32(v.y);
        w.F32(v.z);
    }
    w.End();
    if (!mesh.texCoords.empty()) {
        w.Begin(0x4140);
        w.U16(static_cast<std::uint16_t>(mesh.texCoords.size()));
        for (const auto& uv : mesh.texCoords) {
            w.F32(uv[0]);
            w.F32(uv[1]);
        }
        w.End();
    }
    w.Begin(0x4160);
    const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (float f : identity)
        w.F32(f);
    w.End();
    w.Begin(0x4120);
    w.U16(static_cast<std::uint16_t>(mesh.faces.size()));
    for (const auto& f : mesh.faces) {
        w.U16(f[0]);
        w.U16(f[1]);
        w.U16(f[2]);
        w.U16(7); // all edges visible
    }
    // Faces are grouped by material, and the groups nest in the still open 0x4120 chunk, after the
    // face list. With faceMaterials {0, 1, 0}, material 0 lists faces 0 and 2, and material 1
    // lists face 1. A face whose index matches no material joins no group and reads back as -1.
    for (std::size_t m = 0; m < model.materials.size(); ++m) {
        std::vector<std::uint16_t> faces;
        for (std::size_t f = 0; f < mesh.faceMaterials.size(); ++f)
            if (mesh.faceMaterials[f] == static_cast<int>(m))
                faces.push_back(static_cast<std::uint16_t>(f));
        if (faces.empty())
            continue;
        w.Begin(0x4130);
        w.Str(model.materials[m].name);
        w.U16(static_cast<std::uint16_t>(faces.size()));
        for (std::uint16_t f : faces)
            w.U16(f);
        w.End();
    }
    w.End(); // 4120
    w.End(); // 4100
    w.End(); // 4000
}

} // namespace

std::vector<std::uint8_t> Encode3ds(const Model3ds& model)
{
    ChunkWriter w;
    w.Begin(0x4D4D);
    w.Begin(0x0002);
    w.U32(3);
    w.End();
    w.Begin(0x3D3D);
    w.Begin(0x3D3E); // mesh version
    w.U32(3);
    w.End();
    for (const Material3ds& m : model.materials)
        WriteMaterial(w, m);
    w.Begin(0x0100); // master scale
    w.F32(1.0f);
    w.End();
    for (const Mesh3ds& mesh : model.meshes)
        WriteMesh(w, model, mesh);
    w.End(); // 3D3D
    w.End(); // 4D4D
    return w.Take();
}

void Write3ds(const Model3ds& model, const std::string& path)
{
    // Encoding comes before the file is opened, so a mesh that is too large throws without
    // touching an existing file.
    const std::vector<std::uint8_t> bytes = Encode3ds(model);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

namespace {

class ChunkReader {
public:
    explicit ChunkReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    std::size_t Pos() const { return pos_; }
    // May step past the end: AtEnd is then true and a further Get throws.
    void Skip(std::size_t n) { pos_ += n; }
    template <typename T> T Get()
    {
        T value{};
        if (pos_ + sizeof(T) > bytes_.size())
            throw std::runtime_error("3DS data cut short");
        std::memcpy(&value, &bytes_[pos_], sizeof(T));
        pos_ += sizeof(T);
        return value;
    }
    std::string Str()
    {
        std::string s;
        for (char c; (c = static_cast<char>(Get<std::uint8_t>())) != 0;)
            s += c;
        return s;
    }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t pos_ = 0;
};

// The indices are already reversed here, hence the factor -1. A file face (0,0,0), (1,0,0),
// (0,1,0) arrives as p0 = (0,1,0), p1 = (1,0,0), p2 = (0,0,0); the cross product is (0,0,-1), so n
// is (0,0,1), pointing outward. The sums are not normalised: two coplanar faces leave a length of
// 2.
void ComputeNormals(LoadedMesh& mesh)
{
    mesh.normals.assign(mesh.vertices.size(), Vec3{});
    for (std::size_t j = 0; j + 2 < mesh.indices.size(); j += 3) {
        const Vec3 p0 = mesh.vertices[mesh.indices[j]];
        const Vec3 p1 = mesh.vertices[mesh.indices[j + 1]];
        const Vec3 p2 = mesh.vertices[mesh.indices[j + 2]];
        const Vec3 n = Normalised(Cross(p0 - p1, p1 - p2)) * -1.0f;
        for (int k = 0; k < 3; ++k)
            mesh.normals[mesh.indices[j + k]] = mesh.normals[mesh.indices[j + k]] + n;
    }
}

} // namespace

LoadedModel Decode3ds(const std::vector<std::uint8_t>& bytes)
{
    LoadedModel model;
    ChunkReader r(bytes);
    // Remembers which colour the next 0x0011 chunk belongs to, since that chunk holds only the
    // values.
    enum { None, Ambient, Diffuse, Specular } target = None;
    while (!r.AtEnd()) {
        const auto id = r.Get<std::uint16_t>();
        const auto length = r.Get<std::uint32_t>();
        // The unsigned length - 6 below would wrap round to a huge skip.
        if (length < 6)
            throw std::runtime_error("3DS chunk shorter than its header");
        // Looked up again for each chunk, because emplace_back may move the elements.
        Material3ds* mat = model.materials.empty() ? nullptr : &model.materials.back();
        LoadedMesh* mesh = model.meshes.empty() ? nullptr : &model.meshes.back();
        switch (id) {
        // Only the header of these containers is consumed, so their children come up as the next
        // chunks in the loop.
        case 0x4D4D: case 0x3D3D: case 0xAFFF: case 0x4100: case 0xA200:
            break;
        case 0x0002:
            model.version = r.Get<std::int32_t>();
            break;
        case 0x4000:
            r.Str();
            model.meshes.emplace_back();
            break;
        case 0x4110: {
            const auto n = r.Get<std::uint16_t>();
            for (int i = 0; i < n; ++i) {
                const float x = r.Get<float>(), y = r.Get<float>(), z = r.Get<float>();
                mesh->vertices.push_back({x, y, z});
            }
            // Gives each vertex a coordinate even without a texture. A 0x4140 chunk replaces
            // these, so it has to come after the vertices.
            mesh->texCoords.assign(n, {0, 0});
            break;
        }
        case 0x4120: {
            const auto n = r.Get<std::uint16_t>();
            for (int i = 0; i < n; ++i) {
                const auto a = r.Get<std::uint16_t>(), b = r.Get<std::uint16_t>(), c = r.Get<std::uint16_t>();
                r.Get<std::uint16_t>();
                mesh->indices.insert(mesh->indices.end(), {c, b, a});
            }
            // Sized here because the 0x4130 chunks that follow assign by face number, and at()
            // throws for a number out of range.
            mesh->faceMaterials.assign(n, -1);
            break;
        }
        case 0x4130: {
            const std::string name = r.Str();
            // The first match wins, so materials that share a name resolve to the first one; an
            // unknown name gives -1.
            int found = -1;
            for (std::size_t m = 0; m < model.materials.size() && found < 0; ++m)
                if (model.materials[m].name == name)
                    found = static_cast<int>(m);
            const auto n = r.Get<std::uint16_t>();
            for (int i = 0; i < n; ++i)
                mesh->faceMaterials.at(r.Get<std::uint16_t>()) = found;
            break;
        }
        case 0x4140: {
            const auto n = r.Get<std::uint16_t>();
            mesh->texCoords.clear();
            for (int i = 0; i < n; ++i) {
                const float u = r.Get<float>(), v = r.Get<float>();
                mesh->texCoords.push_back({u, v});
            }
            break;
        }
        case 0xA000:
            model.materials.emplace_back();
            model.materials.back().name = r.Str();
            // Keeps opacity in step with materials, so back() in the transparency case is this
            // material's entry.
            model.opacity.push_back(0.0f);
            break;
        case 0xA010: target = Ambient; break;
        case 0xA020: target = Diffuse; break;
        case 0xA030: target = Specular; break;
        case 0x0011: {
            // Braces fix the order of evaluation, so the bytes are read as r, g, b.
            const Rgb c{r.Get<std::uint8_t>(), r.Get<std::uint8_t>(), r.Get<std::uint8_t>()};
            (target == Ambient ? mat->ambient : target == Diffuse ? mat->diffuse : mat->specular) = c;
            break;
        }
        case 0xA050:
            // Passes over the header of the inner chunk that Percent writes. A value of 25 then
            // gives an opacity of 0.75.
            r.Skip(6);
            mat->transparencyPercent = r.Get<std::int16_t>();
            model.opacity.back() = 1.0f - mat->transparencyPercent / 100.0f;
            break;
        case 0xA081:
            mat->twoSided = true;
            break;
        case 0xA300:
            mat->textureFile = r.Str();
            break;
        default:
            r.Skip(length - 6);
            break;
        }
    }
    for (LoadedMesh& mesh : model.meshes)
        ComputeNormals(mesh);
    return model;
}

} // namespace bake
