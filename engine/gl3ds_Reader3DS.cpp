// The 3DS chunk reader of TAll3DSMesh.
#include "gl3ds.h"

#include "Streams.h"
#include "glTextureManager.h"

#include <cstring>

namespace {

const char* const Where = "TAll3DSMesh->Load3DSFromStream->";

// Reads one load's chunks. Every read stays inside the chunk it belongs to,
// and every chunk inside the stream: a short or lying file raises RangeError
// instead of handing the model whatever the buffers held.
class ChunkReader {
public:
    ChunkReader(TAll3DSMesh& model, TStream& stream) : FModel(model), FStream(stream), FSize(stream.Size()) {}

    // One flat loop without recursion: the sub-chunks of an entered chunk simply come up as the
    // next chunks. It ends because each chunk moves the position on by at least its 6 header
    // bytes.
    void ReadAll()
    {
        while (FStream.Position() < FSize)
            ReadChunk();
    }

private:
    void ReadChunk();
    bool Handle(uint16_t id);

    // FChunkEnd is a position in the stream, not a length. Handlers also call this with count
    // times size before they resize a list, so a false count fails before memory is taken for it.
    void Need(int64_t bytes)
    {
        if (bytes < 0 || FStream.Position() + bytes > FChunkEnd)
            throw RangeError(std::string(Where) + "Chunk data runs past the end of its chunk");
    }
    template <class T>
    T Read()
    {
        Need(sizeof(T));
        T value;
        FStream.ReadBuffer(&value, sizeof(T));
        return value; // little-endian host
    }
    float ReadSingle() { return Read<float>(); }
    std::string ReadString()
    {
        // A string without its closing zero runs into the end of the chunk and raises RangeError
        // there.
        std::string s;
        for (char c = Read<char>(); c != 0; c = Read<char>())
            s += c;
        return s;
    }
    void ReadColour(bool bytes);

    T3DSMesh& CurrentMesh()
    {
        if (FMeshCounter == 0)
            throw RangeError(std::string(Where) + "Mesh data before any named object");
        return FModel.Mesh(FMeshCounter - 1);
    }
    // The counter starts at 1 because entry 0 stays empty. The first material raises it to 2 and
    // sits in entry 1, hence the test for less than 2.
    T3DSMaterial& CurrentMaterial()
    {
        if (FMaterialCounter < 2)
            throw RangeError(std::string(Where) + "Material data before any material");
        return FModel.Material(FMaterialCounter - 1);
    }

    TAll3DSMesh& FModel;
    TStream& FStream;
    const int64_t FSize;
    int64_t FChunkEnd = 0;
    // Counts named objects, each of which adds an entry to FMeshes; FMeshCount counts the 0x4100
    // chunks instead.
    uint32_t FMeshCounter = 0;
    uint32_t FMaterialCounter = 1;
    uint32_t FGroupCounter = 0;
    uint16_t FNodeCounter = 0;
};

void ChunkReader::ReadChunk()
{
    // The header lies beyond the end of the chunk before it, so the limit is opened to the whole
    // stream until the new length is known.
    FChunkEnd = FSize;
    const int64_t start = FStream.Position();
    const uint16_t id = Read<uint16_t>();
    const uint32_t length = Read<uint32_t>();
    // The length includes the 6 header bytes. A smaller one would set the position back into the
    // header, and with 0 the loop would read the same chunk for ever.
    if (length < 6)
        throw RangeError(std::string(Where) + "Chunk length below 6");
    // Added in 64 bits, so a huge length cannot wrap around and pass the test.
    if (start + static_cast<int64_t>(length) > FSize)
        throw RangeError(std::string(Where) + "Chunk runs past the end of the stream");
    FChunkEnd = start + length;
    // Entered chunks go on with their sub-chunks right after their own
    // data; everything else continues after its whole length.
    if (!Handle(id))
        FStream.SetPosition(FChunkEnd);
}

// Bytes are divided by 256, so 128 gives 0.5 and 255 gives about 0.996. The colour goes to the
// target chosen by the last 0xA010, 0xA020 or 0xA030 chunk.
void ChunkReader::ReadColour(bool bytes)
{
    float rgb[3];
    for (float& c : rgb)
        c = bytes ? static_cast<float>(Read<uint8_t>() / 256.0) : ReadSingle();
    T3DSMaterial& m = CurrentMaterial();
    if (m.FDiffuseTarget)
        std::memcpy(m.FDiffuse, rgb, sizeof rgb);
    if (m.FAmbientTarget)
        std::memcpy(m.FAmbient, rgb, sizeof rgb);
    if (m.FSpecularTarget)
        std::memcpy(m.FSpecular, rgb, sizeof rgb);
}

// Returns true for an entered chunk.
bool ChunkReader::Handle(uint16_t id)
{
    switch (id) {
    // These chunks hold only sub-chunks, so reading goes on right after their header.
    case 0x4D4D:
    case 0x3D3D:
    case 0xAFFF:
    case 0xB000:
        return true;
    case 0x0002:
        FModel.FVersion = Read<int32_t>();
        return false;
    case 0x4000: {
        const std::string name = ReadString();
        ++FMeshCounter;
        FModel.FMeshes.push_back(std::make_unique<T3DSMesh>(&FModel));
        FModel.FMeshes.back()->FMeshName = name;
        // The single empty name tells mesh Draw that there are no material groups yet.
        FModel.FMeshes.back()->FGroupNames = {std::string()};
        return true;
    }
    case 0x4100:
        // Called only for its check that a named object came first.
        CurrentMesh();
        ++FModel.FMeshCount;
        FGroupCounter = 0;
        return true;
    case 0x4110: {
        T3DSMesh& mesh = CurrentMesh();
        const uint16_t n = Read<uint16_t>();
        Need(int64_t(n) * 12);
        mesh.FVertexCount = n;
        if (n == 0)
            return false;
        mesh.FVertices.resize(n);
        // Without bones (-1) and with zero texture coordinates, a mesh can be drawn even if no
        // texture coordinate chunk follows.
        mesh.FBoneIndices.assign(n, -1);
        mesh.FTexCoords.assign(n, TTexCoord{});
        for (TVector3& v : mesh.FVertices) {
            float xyz[3];
            for (float& c : xyz)
                c = static_cast<float>(double(ReadSingle()) * ModelVertexScale);
            v = MakeVector(xyz[0], xyz[1], xyz[2]);
        }
        return false;
    }
    case 0x4120: {
        T3DSMesh& mesh = CurrentMesh();
        const uint16_t n = Read<uint16_t>();
        Need(int64_t(n) * 8);
        mesh.FIndices.resize(size_t(n) * 3);
        mesh.FIndexCount = uint32_t(n) * 3;
        for (size_t i = 0; i < n; ++i) {
            const uint16_t a = Read<uint16_t>(), b = Read<uint16_t>(), c = Read<uint16_t>();
            Read<uint16_t>(); // flags
            // The corners are stored in reverse: 0, 1, 2 in the file becomes 2, 1, 0.
            // CalculateNormals negates its cross product to match.
            mesh.FIndices[3 * i] = c;
            mesh.FIndices[3 * i + 1] = b;
            mesh.FIndices[3 * i + 2] = a;
        }
        mesh.FNormalIndices = mesh.FIndices;
        // Material groups and smoothing groups follow as sub-chunks right after the faces, so this
        // chunk is entered.
        return true;
    }
    case 0x4130: {
        T3DSMesh& mesh = CurrentMesh();
        const std::string name = ReadString();
        const uint16_t n = Read<uint16_t>();
        Need(int64_t(n) * 2);
        if (FGroupCounter == 255)
            throw OverflowError(std::string(Where) + "More than 255 material groups in one mesh");
        ++FGroupCounter;
        mesh.FGroupNames.resize(FGroupCounter);
        mesh.FGroupNames.back() = name;
        // Sized by the face count, so the faces must come first. Faces set by earlier groups keep
        // their material, and new entries start at 0, "no material".
        mesh.FFaceMaterials.resize(mesh.FIndexCount / 3);
        // Finds only materials read so far; a group whose material comes later in the file gets 0.
        const uint16_t material = FModel.FindMaterial(name);
        // The chunk lists face numbers: 4 and 7 under material 2 set entries 4 and 7 to 2. A
        // number beyond the last face raises RangeError.
        for (size_t i = 0; i < n; ++i)
            CheckedAt(mesh.FFaceMaterials, Read<uint16_t>()) = material;
        return false;
    }
    case 0x4140: {
        T3DSMesh& mesh = CurrentMesh();
        const uint16_t n = Read<uint16_t>();
        Need(int64_t(n) * 8);
        mesh.FTexCoords.resize(n);
        for (TTexCoord& t : mesh.FTexCoords) {
            t.u = ReadSingle();
            t.v = ReadSingle();
        }
        return false;
    }
    case 0x4150: {
        T3DSMesh& mesh = CurrentMesh();
        // The chunk has no count of its own; its length follows from the faces read before, 4
        // bytes each.
        Need(int64_t(mesh.FIndexCount / 3) * 4);
        mesh.FSmoothingGroups.resize(mesh.FIndexCount / 3);
        for (uint32_t& g : mesh.FSmoothingGroups)
            g = Read<uint32_t>();
        return false;
    }
    case 0x4160: {
        T3DSMesh& mesh = CurrentMesh();
        Need(48);
        for (auto& row : mesh.FLocalMatrix)
            for (float& e : row)
                e = ReadSingle();
        return false;
    }
    case 0xA000: {
        const std::string name = ReadString();
        // The counter is one ahead of the number of materials: 255 materials leave it at 256, so
        // the 256th raises.
        if (FMaterialCounter > 255)
            throw OverflowError(std::string(Where) + "More than 255 materials");
        ++FMaterialCounter;
        FModel.FMaterials.resize(FMaterialCounter);
        ++FModel.FMaterialCount;
        auto material = std::make_unique<T3DSMaterial>(&FModel);
        material->FMaterialName = name;
        FModel.FMaterials[FMaterialCounter - 1] = std::move(material);
        return false;
    }
    case 0xA010:
    case 0xA020:
    case 0xA030: {
        T3DSMaterial& m = CurrentMaterial();
        // Exactly one target is on at a time, and it stays on after the colour is read.
        m.FAmbientTarget = id == 0xA010;
        m.FDiffuseTarget = id == 0xA020;
        m.FSpecularTarget = id == 0xA030;
        return true;
    }
    case 0x0011:
        ReadColour(true);
        return false;
    case 0x0010:
        ReadColour(false);
        return false;
    case 0xA050: {
        T3DSMaterial& m = CurrentMaterial();
        // 6 bytes of the inner header and 2 of value. The file holds transparency in percent, so
        // 25 gives an opacity of 0.75.
        Need(8);
        FStream.Seek(6, TSeekOrigin::Current); // header of the percentage chunk
        m.FOpacity = static_cast<float>(1.0 - Read<int16_t>() / 100.0);
        return false;
    }
    case 0xA081:
        CurrentMaterial().FTwoSided = true;
        return false;
    case 0xA200: {
        T3DSMaterial& m = CurrentMaterial();
        m.FHasTexture = true;
        m.FMapVScale = m.FMapUScale = m.FMapUOffset = m.FMapVOffset = 0.0f;
        return true;
    }
    case 0xA300: {
        T3DSMaterial& m = CurrentMaterial();
        m.FTextureFile = ReadString();
        return false;
    }
    case 0xA354:
        CurrentMaterial().FMapUScale = ReadSingle();
        return false;
    case 0xA356:
        CurrentMaterial().FMapVScale = ReadSingle();
        return false;
    case 0xA358:
        CurrentMaterial().FMapUOffset = ReadSingle();
        return false;
    case 0xA35A:
        CurrentMaterial().FMapVOffset = ReadSingle();
        return false;
    case 0xA35C:
        CurrentMaterial().FMapRotation = ReadSingle();
        return false;
    case 0xB002:
        ++FNodeCounter;
        return true;
    case 0xB013: {
        if (FNodeCounter == 0)
            throw RangeError(std::string(Where) + "Pivot before any object node");
        float pivot[3];
        for (float& c : pivot)
            c = ReadSingle();
        // The n-th node belongs to the n-th mesh. With 2 meshes, the pivot of node 3 is read and
        // dropped.
        if (FNodeCounter <= FModel.FMeshCount)
            std::memcpy(FModel.Mesh(FNodeCounter - 1u).FPivot, pivot, sizeof pivot);
        return false;
    }
    default:
        return false;
    }
}

} // namespace

// A missing texture manager raises before the lists are cleared, so the old model stays. A manager
// taken over from the game stays set for later loads. An error in a chunk leaves the model partly
// filled.
void TAll3DSMesh::Load3DSFromStream(TStream& Stream)
{
    if (!ModelTextureManager)
        ModelTextureManager = TextureManager;
    if (!ModelTextureManager)
        throw DworpError("TAll3DSMesh->Load3DSFromStream->No TextureManager has been assigned!");
    ModelTextureManager->AddEvent("Using me for 3DS...");
    FFormat = 1;
    FMeshes.clear();
    FMaterials.clear();
    FMeshCount = 0;
    FMaterialCount = 0;
    ChunkReader(*this, Stream).ReadAll();
    // Both steps need all chunks read: normals also look at the material opacities, and boxes at
    // the final indices. Textures come last, once each material has its file name.
    CalculateNormals();
    CalculateBounds();
    for (size_t i = 1; i <= FMaterialCount; ++i)
        Material(i).LoadTexture();
}

void TAll3DSMesh::Load3DSFromFile(const std::string& FileName)
{
    FFormat = 1;
    {
        TFileStream stream(FileName, TFileStream::Mode::OpenRead);
        Load3DSFromStream(stream);
    }
    // Checked after the stream is closed and the model filled, so the loaded data remains in place
    // when this raises.
    if (FVersion != 3)
        throw DworpError("Wrong 3DS Version");
}
