/*
 * Tests the binary 3DS reader of TAll3DSMesh. Chunk trees are built with the ModelFiles helpers,
 * written to bytes and loaded, and the resulting meshes, materials and bounds are compared with
 * known values. The fixture supplies the texture manager that loading needs and resets the shared
 * globals afterwards. A parameterised suite at the end feeds broken files and expects a
 * RangeError, or an OverflowError for too many entries.
 */
#include "ModelTestFiles.h"
#include "engine/EngineTestData.h"

#include "Error.h"
#include "Streams.h"
#include "gl3ds.h"
#include "glTextureManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace ModelFiles;

namespace {

class Reader3DSTest : public testing::Test {
protected:
    void SetUp() override { ModelTextureManager = &FTextures; }
    void TearDown() override
    {
        // FTextures is destroyed with the fixture, so the global must not go on pointing at it.
        ModelTextureManager = nullptr;
        ModelVertexScale = 1.0f;
    }

    // Loads the bytes into a fresh model and also checks that the reader consumed the stream to
    // its end, so a test using it notices bytes left unread.
    std::unique_ptr<TAll3DSMesh> Load(const Bytes& bytes)
    {
        auto model = std::make_unique<TAll3DSMesh>();
        TMemoryStream stream(bytes.data(), bytes.size());
        model->Load3DSFromStream(stream);
        EXPECT_EQ(stream.Position(), stream.Size());
        return model;
    }

    TTextureManager FTextures;
};

const std::vector<TVertex> Triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

TEST_F(Reader3DSTest, ReversesTheCornerOrderOfEachFace)
{
    auto model = Load(File3DS({}, {Object("t", {Vertices(Triangle), Faces({{0, 1, 2}})})}));
    ASSERT_EQ(model->FMeshCount, 1u);
    const T3DSMesh& mesh = model->Mesh(0);
    EXPECT_EQ(mesh.FIndices, (std::vector<uint16_t>{2, 1, 0}));
    EXPECT_EQ(mesh.FNormalIndices, mesh.FIndices);
    EXPECT_EQ(mesh.FIndexCount, 3u);
    EXPECT_EQ(mesh.FMeshName, "t");
    EXPECT_EQ(mesh.FBoneIndices, (std::vector<int32_t>{-1, -1, -1}));
    EXPECT_EQ(model->FVersion, 3);
    EXPECT_EQ(FTextures.Events().front(), "Using me for 3DS...");
}

TEST_F(Reader3DSTest, NormalsAreSumsOfUnitFaceNormals)
{
    // Two coplanar faces counter-clockwise from +z share corners 0 and 2.
    const std::vector<TVertex> square = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    auto model = Load(File3DS({}, {Object("s", {Vertices(square), Faces({{0, 1, 2}, {0, 2, 3}})})}));
    const auto& n = model->Mesh(0).FNormals;
    ASSERT_EQ(n.size(), 4u);
    // Each face adds a normal of length 1 whatever its area, and the sum is not normalised:
    // corners 0 and 2 lie in both faces and get 2, the others 1.
    EXPECT_FLOAT_EQ(n[0].z, 2.0f);
    EXPECT_FLOAT_EQ(n[1].z, 1.0f);
    EXPECT_FLOAT_EQ(n[2].z, 2.0f);
    EXPECT_FLOAT_EQ(n[3].z, 1.0f);
    EXPECT_EQ(n[0].x, 0.0f);
}

TEST_F(Reader3DSTest, ColourBytesAreDividedBy256AndTargetsFollowTheBlocks)
{
    const auto material = Material("m", {ColourBytes(0xA010, 1, 2, 3), ColourBytes(0xA020, 255, 128, 0),
                                             ColourFloats(0xA030, 0.25f, 0.5f, 0.75f)});
    auto model = Load(File3DS({material}, {}));
    ASSERT_EQ(model->FMaterialCount, 1u);
    ASSERT_EQ(model->FMaterials.size(), 2u);
    // Entry 0 is a null placeholder, so material numbers start at 1 and FMaterialCount leaves it
    // out.
    EXPECT_EQ(model->FMaterials[0], nullptr);
    const T3DSMaterial& m = model->Material(1);
    // Bytes are divided by 256, not 255: 255 / 256 = 0.99609375, so a byte colour never quite
    // reaches 1.
    EXPECT_EQ(m.FDiffuse[0], 0.99609375f);
    EXPECT_EQ(m.FDiffuse[1], 0.5f);
    EXPECT_EQ(m.FDiffuse[2], 0.0f);
    EXPECT_EQ(m.FAmbient[2], 3 / 256.0f);
    EXPECT_EQ(m.FSpecular[1], 0.5f);
    // A target flag is set by the float colour and stays false for byte colours.
    EXPECT_FALSE(m.FAmbientTarget);
    EXPECT_FALSE(m.FDiffuseTarget);
    EXPECT_TRUE(m.FSpecularTarget);
}

// 30 percent transparency becomes opacity 1 - 0.3 = 0.7. A material without the chunk keeps
// opacity 0.
TEST_F(Reader3DSTest, OpacityComesOnlyFromATransparencyChunk)
{
    const auto glass = Material("glass", {Transparency(30), TChunk{0xA081, {}, {}}});
    const auto plain = Material("plain", {});
    auto object = [](const char* name, const char* material) {
        return Object(name, {Vertices(Triangle), Faces({{0, 1, 2}}, {Group({material, {0}})})});
    };
    auto model = Load(File3DS({glass, plain}, {object("a", "GLASS"), object("b", "plain")}));
    EXPECT_FLOAT_EQ(model->Material(1).FOpacity, 0.7f);
    EXPECT_TRUE(model->Material(1).FTwoSided);
    EXPECT_EQ(model->Material(2).FOpacity, 0.0f);
    EXPECT_EQ(model->Mesh(0).FFaceMaterials, std::vector<uint16_t>{1});
    EXPECT_TRUE(model->Mesh(0).FHasTransparency);
    EXPECT_TRUE(model->Mesh(1).FHasTransparency); // no transparency chunk: opacity 0
}

// Face 2 is in group skin and gets material 1, the first of the two names that match. Face 0 is in
// a group whose name matches nothing and face 1 in no group, so both keep 0. The unmatched group's
// name is still recorded.
TEST_F(Reader3DSTest, FaceGroupsFindMaterialsIgnoringCaseFirstNameWins)
{
    const auto a = Material("Skin", {Transparency(0)});
    const auto b = Material("SKIN", {Transparency(0)});
    const auto faces = Faces({{0, 1, 2}, {0, 1, 2}, {0, 1, 2}}, {Group({"skin", {2}}), Group({"nothing", {0}})});
    auto model = Load(File3DS({a, b}, {Object("o", {Vertices(Triangle), faces})}));
    const T3DSMesh& mesh = model->Mesh(0);
    EXPECT_EQ(mesh.FFaceMaterials, (std::vector<uint16_t>{0, 0, 1}));
    EXPECT_EQ(mesh.FGroupNames, (std::vector<std::string>{"skin", "nothing"}));
    EXPECT_FALSE(mesh.FHasTransparency);
}

// The light's length, 6 + 12 + 20 = 38, spans its own data and the nested vertex list, so skipping
// by it lands on the mesh chunk.
TEST_F(Reader3DSTest, UnknownChunksAreSkippedByLength)
{
    TChunk object = Object("o", {Vertices(Triangle), Faces({{0, 1, 2}})});
    // A light with a sub-chunk that would be read as a vertex list if entered.
    object.Subs.insert(object.Subs.begin(), TChunk{0x4600, F32(1) + F32(2) + F32(3), {Vertices({{9, 9, 9}})}});
    auto model = Load(File3DS({}, {object}));
    EXPECT_EQ(model->Mesh(0).FVertexCount, 3);
    EXPECT_EQ(model->Mesh(0).FVertices[1].x, 1.0f);
}

TEST_F(Reader3DSTest, ObjectWithoutTriangleMeshIsListedButNotCounted)
{
    const TChunk light{0x4000, Str("lamp"), {TChunk{0x4600, F32(0) + F32(0) + F32(0), {}}}};
    auto model = Load(File3DS({}, {light, Object("o", {Vertices(Triangle), Faces({{0, 1, 2}})})}));
    EXPECT_EQ(model->FMeshes.size(), 2u);
    EXPECT_EQ(model->FMeshCount, 1u);
    // Operations over meshes visit the first FMeshCount entries: the lamp has no faces.
    EXPECT_EQ(model->FBoundsMin[0], 2147483648.0f);
    EXPECT_EQ(model->FBoundsMax[0], -2147483648.0f);
}

TEST_F(Reader3DSTest, BoundsCoverOnlyVerticesUsedByFaces)
{
    // Must be set before loading, since loading is what scales the vertices.
    ModelVertexScale = 2.0f;
    const std::vector<TVertex> vertices = {{0, 0, 0}, {1, 0, -1}, {0, 1, 0}, {100, 100, 100}};
    auto model = Load(File3DS({}, {Object("o", {Vertices(vertices), Faces({{0, 1, 2}})})}));
    // Vertex 1 doubles to (2, 0, -2). Vertex 3 is scaled to 200 as well but lies in no face, so
    // the bounds ignore it.
    EXPECT_EQ(model->FBoundsMax[0], 2.0f);
    EXPECT_EQ(model->FBoundsMax[1], 2.0f);
    EXPECT_EQ(model->FBoundsMin[2], -2.0f);
    EXPECT_EQ(model->Mesh(0).FBoundsMax[0], 2.0f);
    EXPECT_EQ(model->Mesh(0).FVertices[3].x, 200.0f);
}

TEST_F(Reader3DSTest, EmptyListsAndOwnTexCoordCount)
{
    auto model = Load(File3DS({}, {Object("o", {Vertices({}), Faces({}), TexCoords({})}),
                                      Object("p", {Vertices(Triangle), TexCoords({{0.5f, 0.25f}})})}));
    EXPECT_EQ(model->Mesh(0).FVertexCount, 0);
    EXPECT_TRUE(model->Mesh(0).FVertices.empty());
    EXPECT_EQ(model->Mesh(0).FIndexCount, 0u);
    // One coordinate pair for three vertices is accepted, as the list has its own count; v is kept
    // as written, while the text reader stores 1 - v.
    ASSERT_EQ(model->Mesh(1).FTexCoords.size(), 1u);
    EXPECT_EQ(model->Mesh(1).FTexCoords[0].v, 0.25f);
}

TEST_F(Reader3DSTest, KeyframerPivotGoesToTheNodesMesh)
{
    // The keyframer is written after the main chunk, not inside it, so the reader has to go on
    // past the first top-level chunk.
    const TChunk keyframer{0xB000, {}, {TChunk{0xB002, {}, {TChunk{0xB013, F32(1) + F32(2) + F32(3), {}}}}}};
    Bytes file = File3DS({}, {Object("o", {Vertices(Triangle), Faces({{0, 1, 2}})})});
    file += Write(keyframer);
    auto model = Load(file);
    EXPECT_EQ(model->Mesh(0).FPivot[2], 3.0f);
}

// Does not use Load because FTextureDir has to be set on the model before reading. A missing
// picture raises nothing: the material still says it has a texture.
TEST_F(Reader3DSTest, TextureMapIsAskedForUnderItsFileName)
{
    auto model = std::make_unique<TAll3DSMesh>();
    model->FTextureDir = "nowhere\\";
    const Bytes file = File3DS({Material("m", {TextureMap("skin.jpg")})}, {});
    TMemoryStream stream(file.data(), file.size());
    model->Load3DSFromStream(stream);
    const T3DSMaterial& m = model->Material(1);
    EXPECT_TRUE(m.FHasTexture);
    EXPECT_EQ(m.FTextureFile, "skin.jpg");
    EXPECT_EQ(m.FTextureID, 0); // not found, and the manager has no entry 0 yet
    EXPECT_NE(std::find(FTextures.Events().begin(), FTextures.Events().end(), "skin.jpg"), FTextures.Events().end());
}

TEST_F(Reader3DSTest, WithoutAnyTextureManagerLoadingFails)
{
    ModelTextureManager = nullptr;
    // The fixture does not look after TextureManager, so it is saved here and put back at the end.
    TTextureManager* main = TextureManager;
    TextureManager = nullptr;
    TAll3DSMesh model;
    TMemoryStream stream;
    try {
        model.Load3DSFromStream(stream);
        ADD_FAILURE();
    } catch (const DworpError& e) {
        EXPECT_STREQ(e.what(), "TAll3DSMesh->Load3DSFromStream->No TextureManager has been assigned!");
    }
    TextureManager = main;
}

// The extension picks the reader: .3DS and .3ds are read as 3DS, while upper-case .TXT matches no
// reader and leaves the model empty with format 0, without an error.
TEST_F(Reader3DSTest, FileEntryDispatchesByExtensionAndChecksTheVersion)
{
    TestData::TTempDir dir;
    const Bytes version2 = File3DS({}, {Object("o", {Vertices(Triangle), Faces({{0, 1, 2}})})}, 2);
    for (const char* name : {"a.3DS", "b.TXT", "c.3ds"})
        TestData::WriteFile(dir.File(name), name[0] == 'c' ? version2 : RedSquare());

    TAll3DSMesh upper;
    upper.LoadFromFile(dir.File("a.3DS"));
    EXPECT_EQ(upper.FMeshCount, 1u);
    EXPECT_EQ(upper.FFormat, 1);

    TAll3DSMesh text;
    text.LoadFromFile(dir.File("b.TXT"));
    EXPECT_EQ(text.FMeshCount, 0u);
    EXPECT_EQ(text.FFormat, 0);

    TAll3DSMesh old;
    try {
        old.LoadFromFile(dir.File("c.3ds"));
        ADD_FAILURE();
    } catch (const DworpError& e) {
        EXPECT_STREQ(e.what(), "Wrong 3DS Version");
    }
    EXPECT_EQ(old.FMeshCount, 1u); // filled all the same
    TAll3DSMesh streamed;
    // A stream has no extension, so the format is set by hand. This path accepts version 2, which
    // LoadFromFile rejects.
    streamed.FFormat = 1;
    TMemoryStream stream(version2.data(), version2.size());
    streamed.LoadFromStream(stream);
    EXPECT_EQ(streamed.FVersion, 2);
    EXPECT_EQ(streamed.Mesh(0).FIndexCount, 3u);

    TAll3DSMesh missing;
    try {
        missing.LoadFromFile(dir.File("gone.3ds"));
        ADD_FAILURE();
    } catch (const DworpError& e) {
        EXPECT_EQ(std::string(e.what()), "TAll3DSMesh->LoadFromFile->" + dir.File("gone.3ds") + " not found!");
    }
}

// Without clearing, the second pass would leave two meshes and two materials.
TEST_F(Reader3DSTest, LoadingAgainStartsWithEmptyLists)
{
    TAll3DSMesh model;
    for (int i = 0; i < 2; ++i) {
        const Bytes file = RedSquare();
        TMemoryStream stream(file.data(), file.size());
        model.Load3DSFromStream(stream);
    }
    EXPECT_EQ(model.FMeshes.size(), 1u);
    EXPECT_EQ(model.FMaterialCount, 1u);
}

struct BadFile {
    const char* name;
    Bytes bytes;
    // True when OverflowError is expected, false for RangeError.
    bool overflow;
};

std::vector<BadFile> BadFiles()
{
    const TChunk object = Object("o", {Vertices(Triangle), Faces({{0, 1, 2}})});
    const Bytes good = File3DS({}, {object});
    std::vector<TChunk> groups;
    for (int i = 0; i < 256; ++i)
        groups.push_back(Group({"g", {0}}));
    std::vector<TChunk> materials;
    for (int i = 0; i < 256; ++i)
        materials.push_back(Material("m", {}));
    // Length 9 is right for 6 header bytes and 3 letters, so the only flaw is that no zero ends
    // the name.
    Bytes noTerminator = Header(0x4000, 9) + "abc";
    // FaceCountBeyondChunk claims 2 faces, 16 bytes, but holds 2 bytes; VertexIndexOutside uses
    // index 3 with only 3 vertices; HeaderCutShort has 3 bytes of a 6-byte header after a good
    // file, passed with an explicit size because they contain a zero.
    return {
        {"LengthBelowSix", Header(0x4D4D, 5), false},
        {"LengthBeyondStream", good.substr(0, good.size() - 1), false},
        {"HeaderCutShort", good + Bytes("\x02\x00\x0a", 3), false},
        {"VertexCountBeyondChunk", Write(TChunk{0x4000, Str("o"), {TChunk{0x4100, {}, {TChunk{0x4110, U16(1000), {}}}}}}),
            false},
        {"FaceCountBeyondChunk",
            Write(TChunk{0x4000, Str("o"), {TChunk{0x4100, {}, {TChunk{0x4120, U16(2) + U16(0), {}}}}}}), false},
        {"StringWithoutTerminator", noTerminator, false},
        {"VertexIndexOutside", File3DS({}, {Object("o", {Vertices(Triangle), Faces({{0, 1, 3}})})}), false},
        {"GroupFaceOutside",
            File3DS({}, {Object("o", {Vertices(Triangle), Faces({{0, 1, 2}}, {Group({"x", {1}})})})}), false},
        {"MeshBeforeObject", Write(TChunk{0x4100, {}, {}}), false},
        {"VerticesBeforeObject", Write(Vertices(Triangle)), false},
        {"ColourBeforeMaterial", Write(ColourBytes(0xA020, 1, 2, 3)), false},
        {"PivotBeforeNode", Write(TChunk{0xB013, F32(0) + F32(0) + F32(0), {}}), false},
        {"VertexCountResetBelowFaces",
            File3DS({}, {Object("o", {Vertices(Triangle), Vertices({}), Faces({{0, 1, 2}})})}), false},
        {"TwoMeshesInOneObject",
            Write(TChunk{0x4000, Str("o"), {TChunk{0x4100, {}, {}}, TChunk{0x4100, {}, {}}}}), false},
        {"TooManyGroups", File3DS({}, {Object("o", {Vertices(Triangle), Faces({{0, 1, 2}}, groups)})}), true},
        {"TooManyMaterials", File3DS(materials, {}), true},
    };
}

// Inherits the fixture for its texture manager: without one, loading fails whatever the bytes
// hold.
class BadFileTest : public Reader3DSTest, public testing::WithParamInterface<BadFile> {};

TEST_P(BadFileTest, RaisesABoundsError)
{
    const BadFile& bad = GetParam();
    auto model = std::make_unique<TAll3DSMesh>();
    TMemoryStream stream(bad.bytes.data(), bad.bytes.size());
    if (bad.overflow)
        EXPECT_THROW(model->Load3DSFromStream(stream), OverflowError);
    else
        EXPECT_THROW(model->Load3DSFromStream(stream), RangeError);
}

// GoogleTest needs these names unique and made of letters and digits, so a new entry in BadFiles
// must follow that.
INSTANTIATE_TEST_SUITE_P(Reader3DS, BadFileTest, testing::ValuesIn(BadFiles()),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

} // namespace
