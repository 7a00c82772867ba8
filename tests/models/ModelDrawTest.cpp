// Drawing under Xvfb with software GL: pictures are read back and compared.
#include "ModelTestFiles.h"
#include "engine/EngineTestData.h"

#include "Error.h"
#include "PackageUnit.h"
#include "Streams.h"
#include "Window.h"
#include "gl3ds.h"
#include "glModelManager.h"
#include "glTextureManager.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstdlib>

using namespace ModelFiles;

namespace {

// Loads small 3DS models, built as bytes in memory, through TAll3DSMesh directly or through
// TModelManager from files and packages, draws them into a 96 by 96 window and reads the pixels
// back. Other tests look at GL state, batch lists or the manager's entries instead of a picture.
// The tests share a GL context and the globals UseModelMaterials, ModelAlpha, ModelTextureManager
// and LoadMessages, so SetUp has to put these into a known state before anything is drawn. The
// usual path is load, draw, Read, then probe the middle pixel.
const int Size = 96;

struct TPicture {
    std::vector<uint8_t> rgb;
    // A copy, so that the pixel outlives a picture that is only a temporary.
    std::array<uint8_t, 3> At(int x, int y) const
    {
        // Rows run from the bottom up, as glReadPixels delivers them, at three bytes a pixel:
        // At(48, 48) starts at byte 3 * (48 * 96 + 48) = 13968.
        const uint8_t* p = &rgb[3 * (y * Size + x)];
        return {p[0], p[1], p[2]};
    }
};

class ModelDrawTest : public testing::Test {
protected:
    // One window serves a whole suite. MaterialApplyTest inherits this function, so its suite
    // makes and deletes a window of its own.
    static void SetUpTestSuite()
    {
        Window = new GLWindow("models", Size, Size);
        Window->CreateRenderingContext();
    }
    static void TearDownTestSuite()
    {
        delete Window;
        Window = nullptr;
    }

    // Sets the globals and the GL state afresh, since the context keeps its state from one test to
    // the next. Some tests call it again midway to clear the picture and the matrix.
    void SetUp() override
    {
        ModelTextureManager = &FTextures;
        UseModelMaterials = true;
        ModelAlpha = 1.0f;
        LoadMessages.clear();
        glViewport(0, 0, Size, Size);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Three units across 96 pixels make 32 pixels a unit: a square from -1 to 1 covers pixels
        // 16 to 79, and the probe at 48 lies inside it. Larger z is nearer to the viewer.
        glOrtho(-1.5, 1.5, -1.5, 1.5, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        // Equal depth passes, so a second draw of the same square covers the first without a
        // clear, which the display list test relies on.
        glDepthFunc(GL_LEQUAL);
        glFrontFace(GL_CW); // the 3DS reader turns the corner order around
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_ALPHA_TEST);
    }
    void TearDown() override
    {
        // FTextures goes away with the fixture, so the global must not keep pointing at it.
        ModelTextureManager = nullptr;
        UseModelMaterials = true;
        ModelAlpha = 1.0f;
    }

    // The fourth value 0 makes the light directional. glLightfv turns it by the current modelview
    // matrix, so this belongs after SetUp, which leaves the identity there.
    static void Light()
    {
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_NORMALIZE); // 3DS normals are sums of face normals
        const GLfloat direction[4] = {0.3f, 0.4f, 1.0f, 0.0f};
        const GLfloat white[4] = {1, 1, 1, 1};
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    }

    static TPicture Read()
    {
        glFinish();
        TPicture picture;
        picture.rgb.resize(3 * Size * Size);
        glReadBuffer(GL_BACK);
        // Rows come without padding, as At expects. With 96 pixels a row is 288 bytes, which the
        // default alignment of 4 leaves alone, but 97 would give 291 padded to 292.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, Size, Size, GL_RGB, GL_UNSIGNED_BYTE, picture.rgb.data());
        return picture;
    }

    std::string WriteModel(const std::string& name, const Bytes& bytes)
    {
        TestData::WriteFile(FDir.File(name), bytes);
        return FDir.File(name);
    }

    static GLWindow* Window;
    TTextureManager FTextures;
    TestData::TTempDir FDir;
};

GLWindow* ModelDrawTest::Window = nullptr;

TEST_F(ModelDrawTest, LitRedSphereLooksTheSameInEveryRenderMode)
{
    const std::string file = WriteModel("sphere.3ds", RedSphere(12, 16));
    std::vector<TPicture> pictures;
    for (uint8_t mode : {0, 1, 2}) {
        // Clears the colour and depth left by the previous mode, so that each picture shows one
        // mode alone.
        SetUp();
        Light();
        TModelManager manager(mode);
        manager.AddFromFile(file);
        EXPECT_TRUE(manager.DrawModel("sphere", false)) << int(mode);
        pictures.push_back(Read());
        glDisable(GL_LIGHTING);
    }
    const TPicture& immediate = pictures[0];
    // Six pixels right and up of the middle, towards the light, where the sphere is bright.
    const auto centre = immediate.At(Size / 2 + 6, Size / 2 + 6);
    EXPECT_GT(centre[0], 150);
    EXPECT_LT(centre[1], 30);
    EXPECT_LT(centre[2], 30);
    EXPECT_EQ(immediate.At(2, 2)[0], 0); // background outside the sphere
    // Lit, not flat: the side away from the light is darker.
    EXPECT_LT(immediate.At(Size / 2 - 25, Size / 2 - 25)[0] + 40, centre[0]);
    for (size_t mode = 1; mode < pictures.size(); ++mode) {
        int worst = 0;
        for (size_t i = 0; i < immediate.rgb.size(); ++i)
            worst = std::max(worst, std::abs(int(immediate.rgb[i]) - int(pictures[mode].rgb[i])));
        EXPECT_LE(worst, 6) << "render mode " << mode;
    }
}

TEST_F(ModelDrawTest, TransparentMeshesAreDrawnAfterOpaqueOnes)
{
    // The glass square lies in front and comes first in the file; drawn
    // first, its depth would hide the red square behind it.
    const TChunk glass = Material("glass", {ColourFloats(0xA020, 0, 0, 1), Transparency(50)});
    const TChunk red = Material("red", {ColourFloats(0xA020, 1, 0, 0), Transparency(0)});
    auto square = [](const char* name, const char* material, float z) {
        return Object(name, {Vertices({{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}}),
                                Faces({{0, 1, 2}, {0, 2, 3}}, {Group({material, {0, 1}})})});
    };
    const Bytes file = File3DS({glass, red}, {square("front", "glass", 0.5f), square("back", "red", 0.0f)});
    TAll3DSMesh model;
    TMemoryStream stream(file.data(), file.size());
    model.Load3DSFromStream(stream);
    model.Draw();
    const auto pixel = Read().At(Size / 2, Size / 2);
    // Half of blue is laid over full red, so both channels end near 127.5. With the glass drawn
    // first, its depth would stop the red square and the red channel would stay 0.
    EXPECT_NEAR(pixel[0], 128, 3);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_NEAR(pixel[2], 128, 3);
}

TEST_F(ModelDrawTest, DisplayListKeepsTheMaterialSettingOfItsCompilation)
{
    const std::string file = WriteModel("body.3ds", RedSquare());
    TModelManager manager(1);
    // The list is compiled in AddFromFile, with materials off, so switching them on later changes
    // nothing and the caller's green shows.
    UseModelMaterials = false;
    manager.AddFromFile(file);
    UseModelMaterials = true;
    glColor3f(0, 1, 0);
    EXPECT_TRUE(manager.DrawModel("BODY", false));
    const auto own = Read().At(Size / 2, Size / 2);
    EXPECT_EQ(own[0], 0);
    EXPECT_EQ(own[1], 255);

    TModelManager immediate(0);
    immediate.AddFromFile(file);
    glColor3f(0, 1, 0);
    // Without a list the switch is read at the draw itself: the same loaded model is first green,
    // then red.
    UseModelMaterials = false;
    EXPECT_TRUE(immediate.DrawModel("body", false));
    EXPECT_EQ(Read().At(Size / 2, Size / 2)[1], 255);
    UseModelMaterials = true;
    EXPECT_TRUE(immediate.DrawModel("body", false));
    const auto material = Read().At(Size / 2, Size / 2);
    EXPECT_EQ(material[0], 255);
    EXPECT_EQ(material[1], 0);
}

TEST_F(ModelDrawTest, MeshWithoutMaterialGroupsDrawsInTheCallersState)
{
    const Bytes file = File3DS({Material("red", {ColourFloats(0xA020, 1, 0, 0), Transparency(0)})},
        {Object("plain", {Vertices({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}), Faces({{0, 1, 2}, {0, 2, 3}})})});
    TAll3DSMesh model;
    TMemoryStream stream(file.data(), file.size());
    model.Load3DSFromStream(stream);
    // T3DSMaterial::Apply turns culling on, so finding it still off after Draw shows that no
    // material was applied, though the file contains one.
    glDisable(GL_CULL_FACE);
    glColor3f(0, 1, 0);
    model.Draw();
    const auto pixel = Read().At(Size / 2, Size / 2);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_FALSE);
}

TEST_F(ModelDrawTest, DrawingKeepsTheMatrixStackEvenWhenAnIndexIsBad)
{
    GLint depth = 0;
    TAll3DSMesh empty;
    empty.Draw();
    empty.DrawNormals();
    // Depth 1 is the bottom of the stack: pushes have been matched by pops. The same must hold
    // below, where Draw leaves by an exception.
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);

    TAll3DSMesh model;
    const Bytes file = RedSquare();
    TMemoryStream stream(file.data(), file.size());
    model.Load3DSFromStream(stream);
    model.Mesh(0).FFaceMaterials[1] = 9; // no such material
    EXPECT_THROW(model.Draw(), RangeError);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    // Also shows that no glBegin was left open, since glGetIntegerv inside one would have raised
    // GL_INVALID_OPERATION.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

struct ApplyCase {
    const char* name;
    float opacity;
    float modelAlpha;
    int texture; // 0 none, 3 RGB, 4 RGBA
    float alpha;
    bool blend;
    bool alphaTest;
};

class MaterialApplyTest : public ModelDrawTest, public testing::WithParamInterface<ApplyCase> {};

TEST_P(MaterialApplyTest, SetsColourBlendAndAlphaTest)
{
    const ApplyCase& c = GetParam();
    TAll3DSMesh model;
    T3DSMaterial material(&model);
    material.FDiffuse[0] = 0.5f;
    material.FOpacity = c.opacity;
    ModelAlpha = c.modelAlpha;
    GLuint texture = 0;
    if (c.texture) {
        glGenTextures(1, &texture);
        material.FHasTexture = true;
        material.FTextureID = static_cast<int32_t>(texture);
        material.FTextureHasAlpha = c.texture == 4;
    }
    glEnable(GL_ALPHA_TEST); // Apply must decide, not inherit
    glEnable(GL_BLEND);
    material.Apply();
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.5f);
    EXPECT_FLOAT_EQ(colour[3], c.alpha);
    EXPECT_EQ(glIsEnabled(GL_BLEND), c.blend ? GL_TRUE : GL_FALSE);
    if (c.texture) {
        EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST), c.alphaTest ? GL_TRUE : GL_FALSE);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_TRUE);
        glDeleteTextures(1, &texture);
    }
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE);
}

INSTANTIATE_TEST_SUITE_P(Materials, MaterialApplyTest,
    testing::Values(ApplyCase{"HalfOpaque", 0.5f, 1.0f, 0, 0.5f, true, false},
        ApplyCase{"RgbaTexture", 1.0f, 1.0f, 4, 1.0f, true, true},
        ApplyCase{"RgbTexture", 1.0f, 1.0f, 3, 1.0f, false, false},
        ApplyCase{"ModelAlphaWins", 1.0f, 0.3f, 0, 0.3f, true, false},
        ApplyCase{"ModelAlphaOverOwnOpacity", 0.5f, 0.3f, 0, 0.3f, true, false}),
    [](const testing::TestParamInfo<ApplyCase>& info) { return std::string(info.param.name); });

TEST_F(ModelDrawTest, MaterialTextureIsEnteredUnderItsFileName)
{
    TestData::WriteFile(FDir.File("skin.tga"), TestData::Tga(TestData::Gradient(4, 4, 4), false));
    TAll3DSMesh model;
    model.FTextureDir = FDir.Path().string() + "/";
    const Bytes file = File3DS({Material("m", {TextureMap("skin.tga")})}, {});
    TMemoryStream stream(file.data(), file.size());
    model.Load3DSFromStream(stream);
    const T3DSMaterial& m = model.Material(1);
    // Must hold before Info()[0] is read below. The file's first material is number 1, while
    // entries of the texture manager count from 0.
    ASSERT_EQ(FTextures.IndexOf("skin.tga"), 0);
    EXPECT_EQ(m.FTextureID, static_cast<int32_t>(FTextures.Info()[0].TexID));
    EXPECT_NE(m.FTextureID, 0);
    EXPECT_TRUE(m.FTextureHasAlpha);
}

// Faces of materials 2, 1, 2: batches come in order of first appearance.
Bytes TwoMaterialModel()
{
    const std::vector<TVertex> v = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    // Material a is number 1 and b number 2, by their order in the file. Group b takes faces 0 and
    // 2, group a face 1.
    const auto faces = Faces({{0, 1, 2}, {0, 2, 3}, {0, 1, 3}}, {Group({"b", {0, 2}}), Group({"a", {1}})});
    return File3DS({Material("a", {Transparency(0)}), Material("b", {Transparency(0)})},
        {Object("o", {Vertices(v), TexCoords({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), faces})});
}

TEST_F(ModelDrawTest, BatchesFollowFirstAppearanceOfMaterials)
{
    for (bool tangents : {false, true}) {
        LoadMessages.clear();
        TAll3DSMesh model;
        const Bytes file = TwoMaterialModel();
        TMemoryStream stream(file.data(), file.size());
        model.Load3DSFromStream(stream);
        if (tangents) {
            model.FHasTangents = true;
            model.CalculateTangents();
        }
        model.GenerateVBO();
        EXPECT_EQ(model.FBatchMaterials, (std::vector<uint16_t>{2, 1}));
        EXPECT_EQ(model.FBatchVertexCounts, (std::vector<int32_t>{6, 3}));
        EXPECT_EQ(model.FBatchTextures, (std::vector<int32_t>{-1, -1}));
        // Nine vertices at 32 bytes are 288; tangents add 24 bytes to each, which makes 504.
        EXPECT_EQ(model.FBufferBytes, (tangents ? 56 : 32) * 9);
        EXPECT_EQ(model.FTangentUBuffers.size(), tangents ? 2u : 0u);
        // The messages count batches from 0 and do not give the material's number: "material 0" is
        // the batch of material 2.
        EXPECT_EQ(LoadMessages, (std::vector<std::string>{
                                    "TAll3DSMesh->GenerateVBO->Created VBO for material 0 with 2 faces",
                                    "TAll3DSMesh->GenerateVBO->Created VBO for material 1 with 1 faces"}));
        model.DrawBuffers();
        EXPECT_EQ(DrawnVertexCount, 9u);
        glClientActiveTexture(GL_TEXTURE2);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_COORD_ARRAY), tangents ? GL_TRUE : GL_FALSE);
        // DrawBuffers leaves the array of unit 2 on when there are tangents, so the test turns it
        // off and selects unit 0 again for whatever draws next.
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glClientActiveTexture(GL_TEXTURE0);
    }
}

TEST_F(ModelDrawTest, ModelWithoutFacesBuildsNoBatches)
{
    TAll3DSMesh model;
    const Bytes file = File3DS({}, {Object("o", {Vertices({{0, 0, 0}})})});
    TMemoryStream stream(file.data(), file.size());
    model.Load3DSFromStream(stream);
    model.GenerateVBO();
    EXPECT_TRUE(model.FBatchMaterials.empty());
    // A leftover count shows that DrawBuffers resets it to 0 even with no batch to draw.
    DrawnVertexCount = 7;
    model.DrawBuffers();
    EXPECT_EQ(DrawnVertexCount, 0u);
    EXPECT_EQ(Read().At(Size / 2, Size / 2)[0], 0);
}

TEST_F(ModelDrawTest, ManagerFindsNamesAndLoadsOnDemand)
{
    const std::string file = WriteModel("x.3ds", RedSquare());
    TModelManager manager(0);
    EXPECT_FALSE(manager.DrawModel("x", false));
    manager.ModelDir = FDir.Path().string();
    // "x.3ds" is entered as "x": drawn never, loaded on every call.
    EXPECT_FALSE(manager.DrawModel("x.3ds", true));
    EXPECT_FALSE(manager.DrawModel("x.3ds", true));
    EXPECT_EQ(manager.Count(), 2u);
    // Both entries are named "x"; the search ignores case and returns the first.
    EXPECT_EQ(manager.IndexOf("X"), 0);
    EXPECT_TRUE(manager.DrawModel("X", true));
    EXPECT_EQ(manager.Count(), 2u);

    TModelManager empty(0);
    try {
        empty.DrawModel("gone", true);
        ADD_FAILURE();
    } catch (const DworpError& e) {
        // ModelDir is empty here, so the path begins with the separator. The failed load must not
        // leave an entry behind.
        EXPECT_STREQ(e.what(), "TAll3DSMesh->LoadFromFile->\\gone.3ds not found!");
    }
    EXPECT_EQ(empty.Count(), 0u);
}

TEST_F(ModelDrawTest, ManagerAddsFromPackages)
{
    TestData::WriteFile(FDir.File("models.dat"), TestData::Package({{"ball.3ds", RedSquare(), ""}}));
    TPackage package;
    package.LoadFromFile(FDir.File("models.dat"));
    TModelManager manager(2);
    manager.AddFromPackage("ball.3ds", package);
    EXPECT_EQ(manager.IndexOf("ball"), 0);
    EXPECT_EQ(manager.Model(0).FTextureDir, "textures\\");
    try {
        manager.AddFromPackage("none.3ds", package);
        ADD_FAILURE();
    } catch (const DworpError& e) {
        EXPECT_STREQ(e.what(), "TModelManager->AddFromPackage->Streamsize is zero! (none.3ds)");
    }
    EXPECT_EQ(manager.Count(), 1u);
    EXPECT_TRUE(manager.DrawModel("ball", false));
    EXPECT_EQ(Read().At(Size / 2, Size / 2)[0], 255);
}

TEST_F(ModelDrawTest, NormalDisplayReplacesTheModel)
{
    const std::string file = WriteModel("s.3ds", RedSquare());
    TModelManager manager(0);
    // Set before AddFromFile, which computes the tangents while loading.
    manager.ComputeTangents = true;
    manager.ShowNormals = true;
    manager.AddFromFile(file);
    EXPECT_TRUE(manager.Model(0).FHasTangents);
    glRotatef(60, 1, 0, 0); // lines along +z become visible
    // Expected false although the normal lines are drawn, because the model itself is not.
    EXPECT_FALSE(manager.DrawModel("s", false));
    const TPicture picture = Read();
    int blue = 0, filled = 0;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            blue += picture.At(x, y)[2] > 200;
            filled += picture.At(x, y)[0] > 200 && picture.At(x, y)[1] == 0 && picture.At(x, y)[2] == 0;
        }
    EXPECT_GT(blue, 5);      // the normal lines
    EXPECT_LT(filled, 200);  // not the red square

    // Without tangents the view still shows the normals.
    TModelManager plain(0);
    plain.ShowNormals = true;
    plain.AddFromFile(file);
    // Clears the first picture and resets the matrix; without it the next turn would add up to 120
    // degrees.
    SetUp();
    glRotatef(60, 1, 0, 0);
    EXPECT_FALSE(plain.DrawModel("s", false));
    const TPicture normalsOnly = Read();
    int blueOnly = 0, green = 0;
    // Steps pixel by pixel over the raw bytes, green at i + 1 and blue at i + 2. No green is
    // expected without tangents.
    for (size_t i = 0; i < normalsOnly.rgb.size(); i += 3) {
        blueOnly += normalsOnly.rgb[i + 2] > 200;
        green += normalsOnly.rgb[i + 1] > 200;
    }
    EXPECT_GT(blueOnly, 5);
    EXPECT_EQ(green, 0);
}

} // namespace
