#pragma once

// In-memory 3D model filled by the 3DS reader and the text-format reader,
// with its materials, bones, immediate drawing, vertex-buffer batches and
// tangent-space vectors. Everything that draws or loads textures needs the
// OpenGL context current on the calling thread.
//
// Bad indices (vertex, normal, texture coordinate, material, bone) raise
// RangeError instead of reading outside a list.

#include "Error.h"
#include "Matrix.h"
#include "glMath.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TStream;
class TPackage;
class TTextureManager;
class TAll3DSMesh;

// Unit settings.
extern float ModelVertexScale;   // applied to every coordinate the readers read
extern float ModelAlpha;         // below 1.0 it replaces every material's opacity
extern bool UseModelMaterials;   // false: faces draw with the caller's state
extern bool TexturesFromPackage; // material textures come from ModelTexturePackage
extern TTextureManager* ModelTextureManager;
extern TPackage* ModelTexturePackage;
extern std::vector<std::string> LoadMessages; // lines from GenerateVBO
extern uint64_t DrawnVertexCount;             // vertices of the last DrawBuffers

struct TTexCoord {
    float u = 0.0f;
    float v = 0.0f;
};

struct TBoneKey {
    uint32_t Time = 0;
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
};

class T3DSMaterial {
public:
    explicit T3DSMaterial(TAll3DSMesh* owner) : FOwner(owner) {}

    // Adds the texture map to the texture manager; does nothing without one.
    void LoadTexture();
    // Sets colour, material, culling, blending and texture state for the
    // faces that follow; restores nothing.
    void Apply() const;

    TAll3DSMesh* FOwner;
    std::string FMaterialName;
    bool FHasTexture = false;
    std::string FTextureFile;
    bool FAmbientTarget = false;
    bool FDiffuseTarget = false;
    bool FSpecularTarget = false;
    float FAmbient[3] = {0, 0, 0};
    float FDiffuse[3] = {0, 0, 0};
    float FSpecular[3] = {0, 0, 0};
    float FOpacity = 0.0f;
    bool FTwoSided = false;
    float FMapUScale = 0, FMapVScale = 0, FMapUOffset = 0, FMapVOffset = 0, FMapRotation = 0;
    int32_t FTextureID = 0;
    bool FTextureHasAlpha = false;
};

class T3DSBone {
public:
    explicit T3DSBone(TAll3DSMesh* owner) : FOwner(owner) {}

    // Resolves the parent by name and sets FAbsolute to parent x own rest transform.
    void CalculateAbsolute();

    TAll3DSMesh* FOwner;
    std::string FBoneName;
    std::string FParentName;
    T3DSBone* FParent = nullptr;
    float FPosition[3] = {0, 0, 0};
    float FRotation[3] = {0, 0, 0};
    clsMatrix FAbsolute;
    int32_t FPositionKeyCount = 0;
    int32_t FRotationKeyCount = 0;
    std::vector<TBoneKey> FPositionKeys;
    std::vector<TBoneKey> FRotationKeys;
};

class T3DSMesh {
public:
    explicit T3DSMesh(TAll3DSMesh* owner) : FOwner(owner) {}

    void Draw();
    void CalculateTangents();
    void DrawNormals();

    // Vertex v moved by its bone (rotation, then translation), as drawn.
    TVector3 PlacedVertex(size_t v) const;
    // Material number of face f; 0 for a face beyond FFaceMaterials.
    uint16_t FaceMaterial(size_t f) const;

    TAll3DSMesh* FOwner;
    std::string FMeshName;
    std::vector<std::string> FGroupNames;
    int32_t FVertexCount = 0;
    uint32_t FIndexCount = 0;
    float FBoundsMin[3] = {0, 0, 0};
    float FBoundsMax[3] = {0, 0, 0};
    float FPivot[3] = {0, 0, 0};
    std::vector<TVector3> FVertices;
    std::vector<int32_t> FBoneIndices;
    std::vector<TVector3> FNormals;
    std::vector<TTexCoord> FTexCoords;
    std::vector<uint16_t> FFaceMaterials;
    std::vector<uint16_t> FIndices;
    std::vector<uint16_t> FNormalIndices;
    std::vector<uint32_t> FSmoothingGroups;
    std::vector<TVector3> FTangentsU;
    std::vector<TVector3> FTangentsV;
    float FLocalMatrix[4][3] = {};
    bool FHasTransparency = false;
    bool FUseTangents = false;
};

class TAll3DSMesh {
public:
    TAll3DSMesh() = default;
    TAll3DSMesh(const TAll3DSMesh&) = delete;
    TAll3DSMesh& operator=(const TAll3DSMesh&) = delete;

    // ".3ds" in any case loads 3DS, exactly ".txt" the text format, others
    // nothing. A missing file raises "TAll3DSMesh->LoadFromFile-><name> not found!".
    void LoadFromFile(const std::string& FileName);
    // By FFormat: 1 3DS (no version check), 2 text, else nothing.
    void LoadFromStream(TStream& Stream);
    // Raises "Wrong 3DS Version" after loading when the version is not 3.
    void Load3DSFromFile(const std::string& FileName);
    void Load3DSFromStream(TStream& Stream);
    void LoadTextFromFile(const std::string& FileName);
    void LoadTextFromStream(TStream& Stream);

    void CalculateNormals();
    void CalculateBounds();
    // First material whose name equals Name ignoring ASCII case; 0 for none.
    uint16_t FindMaterial(const std::string& Name) const;
    void TransformVerticesToBones();

    void Draw();
    void GenerateVBO();
    void DrawBuffers();
    void CalculateTangents();
    void DrawNormals();

    // Checked access; RangeError outside the lists.
    T3DSMesh& Mesh(size_t index) const;
    T3DSMaterial& Material(size_t number) const;
    T3DSBone& Bone(size_t index) const;

    std::vector<std::unique_ptr<T3DSMesh>> FMeshes;
    std::vector<std::unique_ptr<T3DSMaterial>> FMaterials; // entry 0 stays empty
    std::vector<std::unique_ptr<T3DSBone>> FBones;
    int32_t FVersion = 0;
    uint32_t FMeshCount = 0;
    uint32_t FMaterialCount = 0;
    uint32_t FBoneCount = 0;
    int32_t FFrameCount = 0;
    int32_t FCurrentFrame = 0;
    std::string FTextureDir;
    std::vector<uint32_t> FVertexBuffers, FTexCoordBuffers, FNormalBuffers, FTangentVBuffers, FTangentUBuffers;
    std::vector<int32_t> FBatchTextures, FBatchVertexCounts;
    std::vector<uint16_t> FBatchMaterials;
    uint32_t FDisplayList = 0;
    bool FHasTangents = false;
    int64_t FBufferBytes = 0;
    int32_t FFormat = 0;
    float FBoundsMin[3] = {0, 0, 0};
    float FBoundsMax[3] = {0, 0, 0};
};

// First bone of Model whose name equals Name ignoring ASCII case; null for none.
T3DSBone* FindBone(const TAll3DSMesh& Model, const std::string& Name);

// Element `index` of `list`, or RangeError.
template <class List>
auto& CheckedAt(List& list, size_t index)
{
    if (index >= list.size())
        throw RangeError();
    return list[index];
}
