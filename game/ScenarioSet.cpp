/*
 * Loads a scenario's pictures into OpenGL textures and compiles its backdrop and landscape into
 * one display list. LoadFromFile reads the settings first, because they supply Directory, then
 * attaches a GLPictures object and loads the preview and the optional two-player background.
 * Generate later reaches GeneratePictures through that object and relies on the directory, preview
 * and fog values set before. Both steps take their files from scenario.bms when Directory holds
 * one, and loose files otherwise. Destroying the GLPictures object frees the textures and the
 * list.
 */
#include "ScenarioSet.h"

#include "Dworpatron_Global.h"
#include "Error.h"
#include "FileSystem.h"
#include "GamePaths.h"
#include "LoadingText.h"
#include "PackageUnit.h"
#include "Streams.h"
#include "Textures.h"
#include "gl3ds.h"
#include "glTextureManager.h"
#include "htmlLogger.h"

#include <GL/gl.h>

#include <algorithm>
#include <memory>

#ifndef GL_CLAMP_TO_EDGE
// Headers that stop at OpenGL 1.1 lack this name, which came with 1.2.
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace {

// The order must match enum Side, SideCorners and BackdropTextures, which share one index: side 1
// reads left.jpg and is drawn on the wall at x = -15.
const char* const SideNames[4] = {"front", "left", "right", "top"};

// Corners of each backdrop side, in the texture-coordinate order (0,0), (1,0), (1,1), (0,1).
const float SideCorners[4][4][3] = {
    {{-15, -20, -20}, {15, -20, -20}, {15, 3, -20}, {-15, 3, -20}},
    {{-15, -20, 20}, {-15, -20, -20}, {-15, 3, -20}, {-15, 3, 20}},
    {{15, -20, -20}, {15, -20, 20}, {15, 3, 20}, {15, 3, -20}},
    {{-15, 3, -20}, {15, 3, -20}, {15, 3, 20}, {-15, 3, 20}},
};
const float CornerTexCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Zeroing the caller's variable makes a second call harmless and marks the picture as absent for
// code that tests for 0.
void DeleteTexture(uint32_t& texture)
{
    if (texture != 0)
        glDeleteTextures(1, &texture);
    texture = 0;
}

// The model unit's texture settings, put back however the model load ends.
class ModelTextureSource {
public:
    // These are globals, so the object must exist before the model is loaded. A null package
    // selects loose files; a given package must outlive this object.
    ModelTextureSource(TTextureManager* manager, TPackage* package)
    {
        ModelTextureManager = manager;
        TexturesFromPackage = package != nullptr;
        ModelTexturePackage = package;
    }
    // Clears the globals instead of restoring earlier values, so two of these must not be nested.
    // It also runs when the load throws, so no pointer to the caller's local package stays behind.
    ~ModelTextureSource()
    {
        ModelTextureManager = nullptr;
        TexturesFromPackage = false;
        ModelTexturePackage = nullptr;
    }
    ModelTextureSource(const ModelTextureSource&) = delete;
    ModelTextureSource& operator=(const ModelTextureSource&) = delete;
};

} // namespace

// Connects the Pictures interface, which the rules can call without GL, to the set's private
// functions. The set owns this object through FPictures, so the reference stays valid for the
// object's whole life.
class TDworpScenarioSet::GLPictures final : public TDworpScenarioSet::Pictures {
public:
    explicit GLPictures(TDworpScenarioSet& set) : set_(set) {}
    ~GLPictures() override { set_.DeletePictures(); }
    // A copy would free the same textures and list a second time.
    GLPictures(const GLPictures&) = delete;
    GLPictures& operator=(const GLPictures&) = delete;
    void Generate(bool showProgress) override { set_.GeneratePictures(showProgress); }

private:
    TDworpScenarioSet& set_;
};

// Runs from the GLPictures destructor and needs the GL context. SceneryList keeps its number here,
// unlike the textures, so the set must not be drawn afterwards.
void TDworpScenarioSet::DeletePictures()
{
    if (SceneryList != 0)
        glDeleteLists(SceneryList, 1);
    for (auto& texture : BackdropTextures)
        DeleteTexture(texture);
    DeleteTexture(PreviewTexture);
    DeleteTexture(ScoreboardTexture);
    DeleteTexture(ReflectionTexture);
    DeleteTexture(TwoPlayerBackground);
}

void TDworpScenarioSet::LoadFromFile(const std::string& FileName)
{
    // Comes first because Directory is needed below. If it throws, the pictures loaded earlier are
    // still untouched.
    ReadSettings(FileName);
    // Attached before the first texture is loaded, so that textures have an owner even when a
    // later step throws. Loading again keeps the existing object.
    if (!FPictures)
        FPictures = std::make_unique<GLPictures>(*this);
    DeleteTexture(PreviewTexture);
    if (!Fs::DirectoryExists(Directory))
        throw DworpError("Scenario " + Directory + "->Directory not found! (" + FileName + ")");
    const std::string packageFile = Directory + "\\scenario.bms";
    // The package takes precedence: once it exists, loose pictures beside it are ignored.
    if (Fs::FileExists(packageFile)) {
        NamingFile(packageFile, [&] { LoadPackagePictures(packageFile); });
    } else {
        if (!LoadImageTexture(Directory + "\\preview.tga", PreviewTexture, false, GL_LINEAR,
                GL_LINEAR_MIPMAP_LINEAR, false))
            throw DworpError("Scenario " + Directory + "->Could not load preview picture!");
        const std::string background = Directory + "\\2playerbg.jpg";
        if (Fs::FileExists(background))
            LoadImageTexture(background, TwoPlayerBackground, false, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, false);
    }
}

void TDworpScenarioSet::LoadPackagePictures(const std::string& packageFile)
{
    TPackage package;
    package.LoadFromFile(packageFile);
    PackageEntrySize = package.GetEntrySize("preview.tga");
    package.SeekToFile("preview.tga");
    // The preview is required, so a missing stream and a failed decode end in the same error. Code
    // below can then use FStream without testing it again.
    if (!package.FStream ||
        !LoadTgaImageFromStream(*package.FStream, PreviewTexture, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, false))
        throw DworpError("Scenario " + Directory + "->Could not load preview picture!");
    // A package without the picture plays without a two-player background.
    DeleteTexture(TwoPlayerBackground);
    if (package.IndexOfFile("2playerbg.jpg") >= 0) {
        package.SeekToFile("2playerbg.jpg");
        // The last argument joins package and entry into one path, which names the picture but is
        // not a file on disk.
        if (!LoadJpgImageFromStream(*package.FStream, TwoPlayerBackground, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, false,
                packageFile + "\\2playerbg.jpg"))
            throw DworpError("Scenario " + Directory + "->Could not load two player background picture!");
    }
}

void TDworpScenarioSet::GenerateFromPackage(const std::string& packageFile, TAll3DSMesh& model)
{
    TPackage package;
    package.LoadFromFile(packageFile);
    LogMessage("Loading scenario " + Directory + " from package...");
    // A package may lack the scoreboard. ScoreboardTexture then stays 0, because GeneratePictures
    // deleted the old one before calling here.
    if (package.IndexOfFile("scoreboard.jpg") >= 0) {
        package.SeekToFile("scoreboard.jpg");
        if (!package.FStream ||
            !LoadJpgImageFromStream(*package.FStream, ScoreboardTexture, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, false,
                packageFile + "\\scoreboard.jpg"))
            throw DworpError("Scenario " + Directory + "->Could not load scoreboard!");
    }
    for (int side = 0; side < 4; ++side) {
        // Deleted before the lookup, so a side the package doesn't have ends up as 0 and is left
        // out of the list.
        DeleteTexture(BackdropTextures[side]);
        const std::string entry = std::string(SideNames[side]) + ".jpg";
        if (package.IndexOfFile(entry) >= 0 && package.FStream) {
            package.SeekToFile(entry);
            LoadJpgImageFromStream(*package.FStream, BackdropTextures[side], GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, false,
                packageFile + "\\" + entry);
        }
    }
    // Must come before the model load, which fills the manager again; clearing later would drop
    // the new textures.
    ScenarioTextures->Clear();
    // Declared after package, so it is destroyed first and the globals never point to a dead
    // package.
    const ModelTextureSource source(ScenarioTextures, &package);
    model.FFormat = 1;
    TMemoryStream stream;
    package.ExtractToStream("scenery.3ds", stream);
    // The model has to be read from the first byte, wherever the extraction left the position.
    stream.SetPosition(0);
    model.LoadFromStream(stream);
}

// Rebuilds everything needed for play: old list and scoreboard go first, then pictures and model
// are loaded, the list is compiled and the reflection map follows. An exception leaves the set
// partly built, so it must be generated again before it is drawn.
void TDworpScenarioSet::GeneratePictures(bool ShowProgress)
{
    if (ShowProgress)
        ShowLoadingText("Erstelle Szenario \"" + Directory + "\"", "Generating scenario \"" + Directory + "\"",
            PreviewTexture);
    if (SceneryList != 0)
        glDeleteLists(SceneryList, 1);
    // Set to 0 at once, so that a throw during loading leaves no deleted list name to be freed
    // again.
    SceneryList = 0;
    DeleteTexture(ScoreboardTexture);

    auto model = std::make_unique<TAll3DSMesh>();
    model->FTextureDir = Directory + "\\";
    const std::string packageFile = Directory + "\\scenario.bms";
    if (Fs::FileExists(packageFile)) {
        NamingFile(packageFile, [&] { GenerateFromPackage(packageFile, *model); });
    } else {
        if (!LoadImageTexture(Directory + "\\scoreboard.jpg", ScoreboardTexture, false, GL_LINEAR,
                GL_LINEAR_MIPMAP_LINEAR, false))
            throw DworpError("Scenario " + Directory + "->Could not load scoreboard!");
        for (int side = 0; side < 4; ++side) {
            DeleteTexture(BackdropTextures[side]);
            const std::string file = Directory + "\\" + SideNames[side] + ".jpg";
            if (Fs::FileExists(file))
                LoadImageTexture(file, BackdropTextures[side], false, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, false);
        }
        ScenarioTextures->Clear();
        // Lives only to the end of this block: the globals cover the loading and are cleared
        // before the model is drawn into the list.
        const ModelTextureSource source(ScenarioTextures, nullptr);
        const std::string scenery = Directory + "\\scenery.3ds";
        NamingFile(scenery, [&] { model->LoadFromFile(scenery); });
    }

    SceneryList = glGenLists(1);
    glNewList(SceneryList, GL_COMPILE);
    glCullFace(GL_BACK);
    // Without depth writes the backdrop can't hide scenery that reaches beyond the box; the model
    // drawn later covers it.
    glDepthMask(GL_FALSE);
    // Tested while compiling, so changed fog fields have no effect until the next Generate. The
    // values are copied into the list, which is why a local array is enough for the colour.
    if (FogEnabled) {
        glEnable(GL_FOG);
        const float color[4] = {FogColor[0], FogColor[1], FogColor[2], 1.0f};
        glFogfv(GL_FOG_COLOR, color);
        glFogf(GL_FOG_START, FogStart);
        glFogf(GL_FOG_END, FogEnd);
        glFogi(GL_FOG_MODE, GL_LINEAR);
    }
    // The backdrop pictures carry their own light, so lighting is off until they are drawn.
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    for (int side = 0; side < 4; ++side) {
        if (BackdropTextures[side] == 0)
            continue;
        glBindTexture(GL_TEXTURE_2D, BackdropTextures[side]);
        // Clamping keeps linear filtering from mixing in the opposite edge of the picture, which
        // would show as seams where the sides meet.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBegin(GL_QUADS);
        for (int corner = 0; corner < 4; ++corner) {
            glTexCoord2fv(CornerTexCoords[corner]);
            glVertex3fv(SideCorners[side][corner]);
        }
        glEnd();
    }
    glEnable(GL_LIGHTING);
    glDepthMask(GL_TRUE);
    // The model is drawn with the opposite faces culled from the backdrop; GL_BACK is set again
    // after it.
    glCullFace(GL_FRONT);
    glPushMatrix();
    glEnable(GL_LIGHTING);
    // The call written last acts on the points first: they are turned so that z points up along y,
    // then shrunk. A model point (0, 0, 100) becomes (0, 100, 0) and then (0, 1.5, 0).
    glScalef(0.015f, 0.015f, 0.015f);
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    model->Draw();
    glPopMatrix();
    glCullFace(GL_BACK);
    // Switched off even if this scenario has no fog, so that the list never leaves fog on for what
    // is drawn next.
    glDisable(GL_FOG);
    glEndList();
    // The compiled list holds its own copy of the geometry, so the model is no longer needed. The
    // textures it uses stay in ScenarioTextures.
    model.reset();

    DeleteTexture(ReflectionTexture);
    // Comes from the common data directory, not the scenario's own: "refmap_1" gives
    // data\textures\refmaps\refmap_1.tga, and several scenarios can name the same map.
    const std::string refmap = GamePaths::DataFile("data\\textures\\refmaps\\" + DworpMap + ".tga");
    if (!LoadImageTexture(refmap, ReflectionTexture, false, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, false))
        throw DworpError("Scenario " + Directory + "->Could not load reflection map!");
}
