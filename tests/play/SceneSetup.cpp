/*
 * Gives the drawing tests an OpenGL context, the game's models, textures and font, and a
 * framebuffer whose pixels can be read back. EnsureContext comes first because the rest calls
 * OpenGL, then LoadGameData, then a TOffscreen, which receives the drawing from its construction
 * on. Read copies the picture into memory, and Pixel and SavePpm work on that copy, so they show
 * nothing drawn since. The window and the game data sit in function-local statics that live until
 * the program ends, and the game's global pointers refer to them. FillScenarioSet supplies
 * generated scenery in plain colours that a test can recognise.
 */
#include "SceneSetup.h"

#include "Error.h"
#include "FileSystem.h"
#include "ScenarioSet.h"
#include "Window.h"
#include "gl3ds.h"
#include "glFont.h"
#include "glModelManager.h"
#include "glTextureManager.h"

#include "Dworpatron_Global.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <fstream>
#include <memory>

namespace PlayScene {

void EnsureContext()
{
    static std::unique_ptr<GLWindow> window;
    if (window)
        return;
    window = std::make_unique<GLWindow>("play test", 64, 64);
    window->CreateRenderingContext();
}

void LoadGameData(const std::string& binDir)
{
    static std::unique_ptr<TTextureManager> textures;
    static std::unique_ptr<TModelManager> models;
    static std::unique_ptr<TTexFont> font;
    if (models)
        return;
    // The file names below are relative to binDir, so the change of directory has to come first.
    // It stays in force for the rest of the program.
    Fs::ChangeDirectory(binDir);
    textures = std::make_unique<TTextureManager>();
    TextureManager = textures.get();
    for (const char* star : {"star0", "star1", "star2", "star3", "star4", "star5"})
        TextureManager->AddTexture(std::string("data\\textures\\") + star + ".tga", star, false);
    font = std::make_unique<TTexFont>("data\\font.tga", "data\\font.fnt", 1.95f);
    MainFont = font.get();

    models = std::make_unique<TModelManager>(1);
    ModelManager = models.get();
    ModelManager->TextureDir = "data\\textures";
    // The bodies take the colour of their dworp, not of their own material.
    UseModelMaterials = false;
    ModelManager->AddFromFile("data\\models\\high_dworp_body.3ds");
    ModelManager->AddFromFile("data\\models\\low_dworp_body.3ds");
    // Switched back on before the eyes and the black dworp are loaded, and left on for whatever
    // loads models later.
    UseModelMaterials = true;
    for (const char* name : {"high_dworp_eyes", "low_dworp_eyes", "high_dworp_eyesc", "low_dworp_eyesc", "dworp_black"})
        ModelManager->AddFromFile(std::string("data\\models\\") + name + ".3ds");
}

TOffscreen::TOffscreen(int width, int height) : FWidth(width), FHeight(height)
{
    glGenFramebuffers(1, &FFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, FFramebuffer);
    glGenRenderbuffers(1, &FColour);
    glBindRenderbuffer(GL_RENDERBUFFER, FColour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, FColour);
    glGenRenderbuffers(1, &FDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, FDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, FDepth);
    // Drawing into an incomplete framebuffer is an OpenGL error, so it is reported here instead of
    // as an empty picture later.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw DworpError("offscreen framebuffer incomplete");
    glViewport(0, 0, width, height);
}

void TOffscreen::Bind()
{
    glBindFramebuffer(GL_FRAMEBUFFER, FFramebuffer);
    glViewport(0, 0, FWidth, FHeight);
}

TOffscreen::~TOffscreen()
{
    // Drawing goes back to the window, even if another TOffscreen was bound; that one then needs
    // Bind before it is used again.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &FDepth);
    glDeleteRenderbuffers(1, &FColour);
    glDeleteFramebuffers(1, &FFramebuffer);
}

void TOffscreen::Read()
{
    // The pixels come from whichever framebuffer is bound, so this one must still be bound here.
    glFinish();
    FPixels.assign(static_cast<size_t>(FWidth) * FHeight * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, FWidth, FHeight, GL_RGBA, GL_UNSIGNED_BYTE, FPixels.data());
}

TRgb TOffscreen::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight || FPixels.empty())
        throw RangeError();
    // Four bytes a pixel, rows without gaps: in a picture 400 wide, pixel (2, 1) starts at byte
    // (400 + 2) * 4 = 1608. The fourth byte, alpha, is left out.
    const size_t i = (static_cast<size_t>(y) * FWidth + x) * 4;
    return {FPixels[i], FPixels[i + 1], FPixels[i + 2]};
}

void TOffscreen::SavePpm(const std::string& path) const
{
    // Binary mode keeps a colour byte of 10 from being written as a line ending of two bytes on
    // Windows.
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << FWidth << " " << FHeight << "\n255\n";
    for (int y = FHeight - 1; y >= 0; --y)
        for (int x = 0; x < FWidth; ++x) {
            const TRgb p = Pixel(x, y);
            out.put(static_cast<char>(p.R)).put(static_cast<char>(p.G)).put(static_cast<char>(p.B));
        }
}

namespace {

// A 4 × 4 RGB texture, rows from t = 0 up.
uint32_t Texture4x4(const std::vector<uint8_t>& pixels)
{
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The default minifying filter needs mipmaps, and without them the texture would count as
    // incomplete. Taking the nearest pixel also keeps the edge between two colours sharp.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return id;
}

} // namespace

uint32_t SolidTexture(int r, int g, int b)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 16; ++i)
        pixels.insert(pixels.end(), {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
    return Texture4x4(pixels);
}

uint32_t SkyTexture()
{
    std::vector<uint8_t> pixels(48, 0);
    // A row is 4 × 3 = 12 bytes, so byte 24 begins the third of the four rows, the first one in
    // the upper half.
    std::fill(pixels.begin() + 24, pixels.end(), 255);
    return Texture4x4(pixels);
}

uint32_t WallList(int r, int g, int b)
{
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    // Without light or texture the wall shows exactly the given colour, which the tests compare
    // with.
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glColor3ub(static_cast<GLubyte>(r), static_cast<GLubyte>(g), static_cast<GLubyte>(b));
    glBegin(GL_QUADS);
    glVertex3f(-40, -40, -20);
    glVertex3f(40, -40, -20);
    glVertex3f(40, 40, -20);
    glVertex3f(-40, 40, -20);
    glEnd();
    // State set in a display list outlasts the call, so the colour goes back to white and culling
    // and lighting come on again for what is drawn next.
    glColor3f(1, 1, 1);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    // As a scenario's scenery list ends.
    glCullFace(GL_BACK);
    glEndList();
    return list;
}

void FillScenarioSet(TDworpScenarioSet& set, TRgb wall)
{
    set.ReflectionTexture = SolidTexture(90, 90, 90);
    set.SceneryList = WallList(wall.R, wall.G, wall.B);
    set.TwoPlayerBackground = SolidTexture(255, 128, 0);
}

} // namespace PlayScene
