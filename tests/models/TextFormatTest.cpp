/*
 * Tests the text format reader of TAll3DSMesh. Texts are put together in code and loaded, and the
 * meshes, materials, frames and bones are compared with what the text says. Bone tests also place
 * stored vertices back to check the round trip. Bad texts must raise ConvertError for a field that
 * cannot be converted and RangeError for a count or index out of range.
 */
#include "engine/EngineTestData.h"

#include "Error.h"
#include "Streams.h"
#include "gl3ds.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

// The format must be set before loading because a stream has no extension to choose the reader by;
// 2 is the text format.
std::unique_ptr<TAll3DSMesh> LoadText(const std::string& text)
{
    auto model = std::make_unique<TAll3DSMesh>();
    model->FFormat = 2;
    TMemoryStream stream(text.data(), text.size());
    model->LoadFromStream(stream);
    return model;
}

// One mesh "body" with material `material`, three vertices bound to `bone`,
// two normals and one triangle.
std::string OneTriangle(const std::string& material, const std::string& bone = "-1")
{
    // Line ends and separators vary, so one load covers blanks, commas, tabs, LF and CRLF. In the
    // face line the fields after the first are the corners 0 1 2 and the normals 1 0 1; the 99 is
    // surplus.
    return "Meshes: 1\r\n"
           "\"body\" 0 " + material + "\r\n"
           "3\r\n"
           "0 1.0 2.0 3.0 0.25 0.75 " + bone + "\r\n"
           "0,4.0,5.0,6.0,0,0," + bone + "\r\n"
           "0\t7.0\t8.0\t9.0\t1\t1\t" + bone + "\r\n"
           "2\r\n"
           "0 0 1\n"
           "0 1 0\n"
           "1\n"
           "0 0 1 2 1 0 1 99\n";
}

TEST(TextFormatTest, ReadsVerticesNormalsAndCornersAsWritten)
{
    auto model = LoadText(OneTriangle("-1") + "end\n");
    ASSERT_EQ(model->FMeshCount, 1u);
    const T3DSMesh& mesh = model->Mesh(0);
    EXPECT_EQ(mesh.FMeshName, "body");
    ASSERT_EQ(mesh.FVertexCount, 3);
    EXPECT_EQ(mesh.FVertices[0].x, 1.0f);
    EXPECT_EQ(mesh.FVertices[0].z, 3.0f);
    EXPECT_EQ(mesh.FVertices[2].y, 8.0f);
    EXPECT_EQ(mesh.FTexCoords[0].u, 0.25f);
    // v is stored as 1 - v, so 0.75 in the text becomes 0.25; u is unchanged.
    EXPECT_EQ(mesh.FTexCoords[0].v, 0.25f);
    EXPECT_EQ(mesh.FBoneIndices[0], -1);
    EXPECT_EQ(mesh.FNormals.size(), 2u);
    // The corners keep the file's order here; the 3DS reader reverses them.
    EXPECT_EQ(mesh.FIndices, (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(mesh.FNormalIndices, (std::vector<uint16_t>{1, 0, 1}));
    EXPECT_EQ(mesh.FFaceMaterials, std::vector<uint16_t>{0});
    EXPECT_EQ(mesh.FGroupNames, std::vector<std::string>{""});
    EXPECT_FALSE(mesh.FHasTransparency);
    EXPECT_EQ(model->FBoundsMax[0], 0.0f); // the text reader computes no bounds
    EXPECT_TRUE(mesh.FNormals[0].z == 1.0f);
}

// File materials count from 0 with -1 for none, model materials from 1 with 0 for none, so each
// number moves up by one.
TEST(TextFormatTest, MeshMaterialZeroIsMaterialOne)
{
    auto model = LoadText(OneTriangle("0") + "end\n");
    EXPECT_EQ(model->Mesh(0).FFaceMaterials, std::vector<uint16_t>{1});
    EXPECT_EQ(model->Mesh(0).FGroupNames, std::vector<std::string>{"0"});
}

// The lines holding x are passed over without being read as numbers. Opacity ends at 1, although
// the text has no transparency chunk to set it.
TEST(TextFormatTest, MaterialsHaveAllTargetsAndDrawOpaque)
{
    const std::string text = "Materials: 2\n"
                             "\"skin\"\n0.1 0.2 0.3 1\n0.4 0.5 0.6\n0.7 0.8 0.9\nx\nx\nx\n\"\"\nx\n"
                             "\"eyes\"\n1 1 1\n1 1 1\n1 1 1\nx\nx\nx\n\"eye.tga\"\nx\n"
                             "end\n";
    auto model = LoadText(text);
    ASSERT_EQ(model->FMaterialCount, 2u);
    const T3DSMaterial& skin = model->Material(1);
    EXPECT_EQ(skin.FMaterialName, "skin");
    EXPECT_EQ(skin.FAmbient[2], 0.3f);
    EXPECT_EQ(skin.FDiffuse[0], 0.4f);
    EXPECT_EQ(skin.FSpecular[1], 0.8f);
    EXPECT_TRUE(skin.FAmbientTarget && skin.FDiffuseTarget && skin.FSpecularTarget);
    EXPECT_EQ(skin.FOpacity, 1.0f);
    EXPECT_FALSE(skin.FHasTexture);
    EXPECT_EQ(skin.FTextureID, -1);
    // No texture manager anywhere: the textured material stays untextured.
    EXPECT_TRUE(model->Material(2).FHasTexture);
    EXPECT_EQ(model->Material(2).FTextureFile, "eye.tga");
    EXPECT_EQ(model->Material(2).FTextureID, -1);
}

TEST(TextFormatTest, HeadersOnTheLastLineAreIgnored)
{
    // Frames: 12 is the last line here and is not taken; one more line after it, as in the next
    // text, makes it count.
    EXPECT_EQ(LoadText("Frame: 4\nFrames: 12")->FFrameCount, 0);
    auto model = LoadText("Frame: 4\nFrames: 12\nend");
    EXPECT_EQ(model->FFrameCount, 12);
    EXPECT_EQ(model->FCurrentFrame, 4);
    EXPECT_EQ(LoadText("Meshes: 0\nBones: 0\n")->FMeshCount, 0u);
}

TEST(TextFormatTest, RealsUseADotWhateverTheLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string that previous points to.
    const std::string saved = previous ? previous : "C";
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    auto model = LoadText(OneTriangle("-1") + "end\n");
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(model->Mesh(0).FTexCoords[0].u, 0.25f) << (german ? "German locale" : "no German locale here");
    // A comma separates fields, so 1,5 becomes two and shifts the rest: 0.75 lands in the bone
    // field, where an integer is needed.
    EXPECT_THROW(LoadText(OneTriangle("-1").replace(OneTriangle("-1").find("1.0"), 3, "1,5") + "end\n"),
        DworpError);
}

// A root bone at (1, 0, 0) without rotation and a child named in another
// case, turned a quarter about z, at (0, 1, 0) relative to it.
const std::string Bones = "Bones: 2\n"
                          "\"Root\"\n\"\"\n0 1 0 0 0 0 0\n"
                          "1\n0.5 1 2 3\n"
                          "2\n1.5 0 0 0\n2.5 0 0 0\n"
                          "\"arm\"\n\"ROOT\"\n0 0 1 0 0 0 1.5707963267948966\n"
                          "0\n0\n"
                          "end\n";

TEST(TextFormatTest, BonePlacementRoundTrip)
{
    auto model = LoadText(OneTriangle("-1", "0") + Bones);
    ASSERT_EQ(model->FBoneCount, 2u);
    const T3DSMesh& mesh = model->Mesh(0);
    // (1, 2, 3) is stored relative to the root at (1, 0, 0)...
    EXPECT_FLOAT_EQ(mesh.FVertices[0].x, 0.0f);
    EXPECT_FLOAT_EQ(mesh.FVertices[0].y, 2.0f);
    // ...and placed back where the file put it.
    const TVector3 placed = mesh.PlacedVertex(0);
    EXPECT_FLOAT_EQ(placed.x, 1.0f);
    EXPECT_FLOAT_EQ(placed.y, 2.0f);
    EXPECT_FLOAT_EQ(placed.z, 3.0f);

    const T3DSBone& arm = model->Bone(1);
    EXPECT_EQ(arm.FParent, &model->Bone(0));
    // Parent at (1, 0, 0) plus the child's (0, 1, 0) gives (1, 1, 0), held in elements 12 to 14.
    EXPECT_NEAR(arm.FAbsolute.FElements[12], 1.0f, 1e-6f);
    EXPECT_NEAR(arm.FAbsolute.FElements[13], 1.0f, 1e-6f);
    EXPECT_NEAR(arm.FAbsolute.FElements[1], 1.0f, 1e-6f); // x axis turned onto y

    const T3DSBone& root = model->Bone(0);
    ASSERT_EQ(root.FPositionKeyCount, 1);
    EXPECT_EQ(root.FPositionKeys[0].Time, 0u); // 0.5 rounds to even
    EXPECT_EQ(root.FPositionKeys[0].Z, 3.0f);
    ASSERT_EQ(root.FRotationKeyCount, 2);
    // Halves round to even: 1.5 and 2.5 both become 2, and keys with equal times are both kept.
    EXPECT_EQ(root.FRotationKeys[0].Time, 2u);
    EXPECT_EQ(root.FRotationKeys[1].Time, 2u);
}

// Seen from the arm, which sits at (1, 1, 0) and is turned a quarter about z, the point (1, 2, 3)
// is (1, 0, 3); placing must undo that. The rotation is inexact, hence the tolerance.
TEST(TextFormatTest, ChildBoundVertexRoundTripsThroughBothBones)
{
    auto model = LoadText(OneTriangle("-1", "1") + Bones);
    const T3DSMesh& mesh = model->Mesh(0);
    for (size_t v = 0; v < 3; ++v) {
        const TVector3 placed = mesh.PlacedVertex(v);
        EXPECT_NEAR(placed.x, 1.0f + 3.0f * v, 1e-5f) << v;
        EXPECT_NEAR(placed.y, 2.0f + 3.0f * v, 1e-5f) << v;
    }
}

struct BadText {
    const char* name;
    std::string text;
    bool conversion; // ConvertError rather than RangeError
};

std::vector<BadText> BadTexts()
{
    const std::string mesh = OneTriangle("-1");
    // Swaps the first match only and adds the closing line. The searched text must occur in mesh,
    // since replace throws when find returns npos.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = mesh;
        s.replace(s.find(from), from.size(), to);
        return s + "end\n";
    };
    // 65536 would wrap to 0 in a 16-bit index, so it must raise. Quotes do not protect a blank:
    // "my body" splits in two and the second half is read as a number. TextEndsInsideBlock stops
    // just before the face count.
    return {
        {"NegativeCount", "Meshes: -1\nend\n", false},
        {"CountBeyondText", "Meshes: 1\n\"a\" 0 -1\n1000000\nend\n", false},
        {"TextEndsInsideBlock", mesh.substr(0, mesh.find("1\n0 0 1 2")), false},
        {"IndexAbove65535", replaced("0 0 1 2 1 0 1 99", "0 0 1 65536 1 0 1"), false},
        {"NegativeIndex", replaced("0 0 1 2 1 0 1 99", "0 0 -1 2 1 0 1"), false},
        {"MaterialBelowMinusOne", replaced("0 -1\r\n", "0 -2\r\n"), false},
        {"BoneOutsideList", OneTriangle("-1", "3") + "end\n", false},
        {"NegativeKeyTime", "Bones: 1\n\"b\"\n\"\"\n0 0 0 0 0 0 0\n1\n-1 0 0 0\n0\nend\n", false},
        {"BlankInMeshName", replaced("\"body\" 0 -1", "\"my body\" 0 -1"), true},
        {"NotAnInteger", "Meshes: many\nend\n", true},
        {"MissingField", replaced("0 1.0 2.0 3.0 0.25 0.75 -1", "0 1.0 2.0 3.0"), true},
        {"NotAReal", replaced("1.0 2.0", "1.0x 2.0"), true},
    };
}

class BadTextTest : public testing::TestWithParam<BadText> {};

TEST_P(BadTextTest, RaisesInsteadOfReadingOutside)
{
    const BadText& bad = GetParam();
    if (bad.conversion)
        EXPECT_THROW(LoadText(bad.text), ConvertError);
    else
        EXPECT_THROW(LoadText(bad.text), RangeError);
}

INSTANTIATE_TEST_SUITE_P(TextFormat, BadTextTest, testing::ValuesIn(BadTexts()),
    [](const testing::TestParamInfo<BadText>& info) { return std::string(info.param.name); });

TEST(TextFormatTest, FileEntryReadsLowerCaseTxt)
{
    TestData::TTempDir dir;
    TestData::WriteFile(dir.File("m.txt"), OneTriangle("-1") + "end\n");
    TAll3DSMesh model;
    model.LoadFromFile(dir.File("m.txt"));
    EXPECT_EQ(model.FFormat, 2);
    EXPECT_EQ(model.FMeshCount, 1u);
}

} // namespace
