// Vertex buffer batches: one set of buffers per material, drawn with one
// array draw each.
#include "gl3ds.h"

#include "glTextureManager.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>

namespace {

// Flat arrays with three floats per vertex, but two for texture coordinates. Two faces make 6
// vertices, 18 position floats and 12 texture floats.
struct BatchArrays {
    std::vector<float> positions, normals, texCoords, tangentsV, tangentsU;
    int32_t vertexCount = 0;
};

void Append(std::vector<float>& to, TVector3 v)
{
    to.insert(to.end(), {v.x, v.y, v.z});
}

// Drops the sign of each component and keeps the length: (-0.6, 0, 0.8) becomes (0.6, 0, 0.8).
TVector3 Absolute(TVector3 v)
{
    return MakeVector(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}

} // namespace

// First collects the material numbers in order of first use, then goes through all meshes once per
// number and gathers the matching faces. Vertices are taken as loaded, without their bones.
// FNormals needs an entry for each vertex used, as CalculateNormals leaves it, or the lookup
// raises RangeError.
void TAll3DSMesh::GenerateVBO()
{
    std::vector<uint16_t> materials;
    for (size_t index = 0; index < FMeshCount; ++index) {
        const T3DSMesh& mesh = Mesh(index);
        for (size_t j = 0; j < mesh.FIndexCount; ++j) {
            // Three corners make a face, so j = 3, 4 and 5 all ask for face 1.
            const uint16_t m = mesh.FaceMaterial(j / 3);
            if (std::find(materials.begin(), materials.end(), m) == materials.end())
                materials.push_back(m);
        }
    }
    // A model without faces gets no batches; DrawBuffers then draws nothing.
    if (materials.empty())
        return;
    FBufferBytes = 0;
    const bool tangents = FHasTangents;
    for (size_t k = 0; k < materials.size(); ++k) {
        const uint16_t m = materials[k];
        BatchArrays arrays;
        for (size_t index = 0; index < FMeshCount; ++index) {
            const T3DSMesh& mesh = Mesh(index);
            for (size_t j = 0; j < mesh.FIndexCount; ++j) {
                if (mesh.FaceMaterial(j / 3) != m)
                    continue;
                // Each corner is written out in full, so no index buffer is needed. A square of 4
                // vertices and 2 faces becomes 6 vertices.
                const uint16_t v = CheckedAt(mesh.FIndices, j);
                Append(arrays.positions, CheckedAt(mesh.FVertices, v));
                Append(arrays.normals, CheckedAt(mesh.FNormals, v));
                const TTexCoord t = CheckedAt(mesh.FTexCoords, v);
                arrays.texCoords.insert(arrays.texCoords.end(), {t.u, t.v});
                if (tangents) {
                    Append(arrays.tangentsV, Absolute(CheckedAt(mesh.FTangentsV, v)));
                    Append(arrays.tangentsU, Absolute(CheckedAt(mesh.FTangentsU, v)));
                }
                ++arrays.vertexCount;
            }
        }
        auto upload = [this](std::vector<uint32_t>& names, const std::vector<float>& data) {
            GLuint name = 0;
            glGenBuffers(1, &name);
            names.push_back(name);
            glBindBuffer(GL_ARRAY_BUFFER, name);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                GL_STATIC_DRAW);
            // The size is asked back from OpenGL, so FBufferBytes adds up what was really
            // allocated.
            GLint size = 0;
            glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
            FBufferBytes += size;
        };
        // Each list gets one entry per batch, so the same k finds matching buffers, material and
        // count in DrawBuffers. The tangent lists keep step only while FHasTangents is set.
        upload(FVertexBuffers, arrays.positions);
        upload(FNormalBuffers, arrays.normals);
        upload(FTexCoordBuffers, arrays.texCoords);
        if (tangents) {
            upload(FTangentVBuffers, arrays.tangentsV);
            upload(FTangentUBuffers, arrays.tangentsU);
        }
        FBatchMaterials.push_back(m);
        FBatchVertexCounts.push_back(arrays.vertexCount);
        // -1 marks a batch without a texture.
        int32_t texture = -1;
        if (m >= 1 && m <= FMaterialCount && m < FMaterials.size() && FMaterials[m] && FMaterials[m]->FHasTexture &&
            ModelTextureManager)
            texture = static_cast<int32_t>(ModelTextureManager->GetTextureInfo(FMaterials[m]->FTextureFile, 4));
        FBatchTextures.push_back(texture);
        // The message names the batch position k, not the material number: materials 3 and 5 are
        // reported as 0 and 1.
        LoadMessages.push_back("TAll3DSMesh->GenerateVBO->Created VBO for material " + std::to_string(k) + " with " +
            std::to_string(arrays.vertexCount / 3) + " faces");
    }
}

// Draws the batches in the order GenerateVBO made them and adds up their vertices: batches of 36
// and 12 give 48.
void TAll3DSMesh::DrawBuffers()
{
    DrawnVertexCount = 0;
    for (size_t k = 0; k < FBatchMaterials.size(); ++k) {
        glActiveTexture(GL_TEXTURE0);
        // A batch without a material applies nothing and draws with the state it finds.
        if (UseModelMaterials && FBatchMaterials[k] != 0)
            Material(FBatchMaterials[k]).Apply();
        // A pointer call remembers the buffer bound at that moment, so each bind must come before
        // its pointer call. The null pointer then means offset 0 in that buffer.
        glBindBuffer(GL_ARRAY_BUFFER, FVertexBuffers[k]);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glEnableClientState(GL_VERTEX_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, FNormalBuffers[k]);
        glNormalPointer(GL_FLOAT, 0, nullptr);
        glEnableClientState(GL_NORMAL_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, FTexCoordBuffers[k]);
        glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // The normals go out a second time as texture coordinates of unit 1 and the V tangents as
        // those of unit 2, the same units mesh Draw uses. The checked lookup raises RangeError if
        // FHasTangents was set after the buffers were made.
        if (FHasTangents) {
            glClientActiveTexture(GL_TEXTURE2);
            glBindBuffer(GL_ARRAY_BUFFER, CheckedAt(FTangentVBuffers, k));
            glTexCoordPointer(3, GL_FLOAT, 0, nullptr);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glClientActiveTexture(GL_TEXTURE1);
            glBindBuffer(GL_ARRAY_BUFFER, FNormalBuffers[k]);
            glTexCoordPointer(3, GL_FLOAT, 0, nullptr);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            // Back to unit 0, or the next batch would set its plain texture coordinates on unit 1.
            glClientActiveTexture(GL_TEXTURE0);
        }
        glDrawArrays(GL_TRIANGLES, 0, FBatchVertexCounts[k]);
        DrawnVertexCount += static_cast<uint64_t>(FBatchVertexCounts[k]);
    }
}
