#include "gl3ds.h"

#include <gtest/gtest.h>

namespace {

// One mesh of the given vertices, texture coordinates and faces (corner
// order as stored).
std::unique_ptr<TAll3DSMesh> MakeModel(std::vector<TVector3> vertices, std::vector<TTexCoord> uv,
    std::vector<uint16_t> indices)
{
    auto model = std::make_unique<TAll3DSMesh>();
    auto mesh = std::make_unique<T3DSMesh>(model.get());
    mesh->FVertexCount = static_cast<int32_t>(vertices.size());
    mesh->FVertices = std::move(vertices);
    mesh->FTexCoords = std::move(uv);
    mesh->FIndexCount = static_cast<uint32_t>(indices.size());
    mesh->FIndices = std::move(indices);
    model->FMeshes.push_back(std::move(mesh));
    model->FMeshCount = 1;
    return model;
}

const float Half = 0.70710678f;

void ExpectVector(TVector3 v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-6f);
    EXPECT_NEAR(v.y, y, 1e-6f);
    EXPECT_NEAR(v.z, z, 1e-6f);
}

TEST(TangentsTest, FollowTextureDirectionsInTheSwappedFrame)
{
    // Worked by hand: with y and z exchanged, e1 = (-1, 0, 0), e2 = (-1, 0, 1),
    // N = (0, 1, 0); S = e1 du2 - e2 du1 = (-1, 0, 1), T = e1 dv2 - e2 dv1 = (1, 0, 0).
    auto model = MakeModel({MakeVector(0, 0, 0), MakeVector(1, 0, 0), MakeVector(0, 1, 0), MakeVector(5, 5, 5)},
        {{0, 0}, {1, 0}, {0, 1}, {0, 0}}, {0, 1, 2});
    model->CalculateTangents();
    const T3DSMesh& mesh = model->Mesh(0);
    ASSERT_EQ(mesh.FTangentsU.size(), 4u);
    for (int v = 0; v < 3; ++v) {
        ExpectVector(mesh.FTangentsU[v], -Half, 0, Half);
        ExpectVector(mesh.FTangentsV[v], 1, 0, 0);
    }
    ExpectVector(mesh.FTangentsU[3], 0, 0, 0); // used by no face
    ExpectVector(mesh.FTangentsV[3], 0, 0, 0);
}

TEST(TangentsTest, EqualTextureCoordinatesContributeNothing)
{
    auto model = MakeModel({MakeVector(0, 0, 0), MakeVector(1, 0, 0), MakeVector(0, 1, 0)},
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}, {0, 1, 2});
    model->CalculateTangents();
    for (const TVector3& t : model->Mesh(0).FTangentsU)
        ExpectVector(t, 0, 0, 0);
}

TEST(TangentsTest, MirroredMappingFlipsBothVectors)
{
    // u mirrored: S = (1, 0, -1) and T = (1, 0, 0) make S x T point against
    // N = (0, 1, 0), so both turn around.
    auto model = MakeModel({MakeVector(0, 0, 0), MakeVector(1, 0, 0), MakeVector(0, 1, 0)},
        {{1, 0}, {0, 0}, {1, 1}}, {0, 1, 2});
    model->CalculateTangents();
    ExpectVector(model->Mesh(0).FTangentsU[0], -Half, 0, Half);
    ExpectVector(model->Mesh(0).FTangentsV[0], -1, 0, 0);
}

TEST(TangentsTest, EmptyModelAndShortTexCoordLists)
{
    TAll3DSMesh empty;
    empty.CalculateTangents();
    auto model = MakeModel({MakeVector(0, 0, 0), MakeVector(1, 0, 0), MakeVector(0, 1, 0)}, {{0, 0}}, {0, 1, 2});
    EXPECT_THROW(model->CalculateTangents(), RangeError);
}

} // namespace
