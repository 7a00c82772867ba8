/*
 * Compiles one display list per byte value when the font is constructed, and draws a string by
 * passing its bytes to glCallLists. The widths, read from the metrics or set to 16, decide the
 * texture span, the quad and the pen advance alike, and TextWidth adds up the same advances, so
 * measured and drawn widths agree. The lists move the modelview origin as they run, so each
 * drawing method wraps them in a matrix push and pop and sets the list base first.
 */
#include "glFont.h"

#include "FileSystem.h"
#include "Streams.h"
#include "glTextureManager.h"

#include <GL/gl.h>

namespace {

// Half a texel of a grid of 256 units: keeps the right edge of a glyph inside its span.
constexpr float HalfTexel = 0.001953125f;

std::string FilePart(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

TTexFont::TTexFont(const std::string& TextureFile, const std::string& MetricsFile, float Scale,
    TTextureManager* Manager)
    : FManager(Manager ? Manager : TextureManager)
{
    if (!FManager)
        throw DworpError("TTexFont->Create->No TextureManager has been assigned!");
    FTextureName = FilePart(TextureFile);
    FManager->AddTexture(TextureFile, FTextureName, false);

    if (Fs::FileExists(MetricsFile)) {
        TFileStream file(MetricsFile, TFileStream::Mode::OpenRead);
        FWidths = NamingFile(MetricsFile, [&] { return ReadFontMetrics(file, Scale); });
    } else {
        FWidths.fill(16);
    }
    BuildLists();
}

std::array<float, 256> ReadFontMetrics(TStream& Stream, float Scale)
{
    uint8_t metrics[256];
    Stream.ReadBuffer(metrics, sizeof metrics);
    std::array<float, 256> widths{};
    // A stored width of 20 with a Scale of 2 gives 10 glyph units, so Scale must not be zero.
    for (size_t c = 0; c < 256; ++c)
        widths[c] = metrics[c] / Scale;
    return widths;
}

TTexFont::~TTexFont()
{
    if (FListBase)
        glDeleteLists(FListBase, 256);
}

void TTexFont::BuildLists()
{
    FListBase = glGenLists(256);
    for (int c = 0; c < 256; ++c) {
        const float w = FWidths[static_cast<size_t>(c)];
        // The low four bits of the byte give the column and the high four the row: 65 is column 1,
        // row 4, so cx is 0.0625 and cy is 0.25.
        const float cx = static_cast<float>(c % 16) / 16;
        const float cy = static_cast<float>(c / 16) / 16;
        // Centres the glyph's span in its cell of 16 units, then converts to texture coordinates:
        // a width of 10 leaves 3 units on each side, so off is 3/256.
        const float off = (16 - w) / 2 / 256;
        glNewList(FListBase + static_cast<GLuint>(c), GL_COMPILE);
        glBegin(GL_QUADS);
        // The edge at y = 0 takes the upper side of the cell and y = 16 the lower, so glyphs stand
        // upright where y grows downwards.
        glTexCoord2f(cx + off, 1 - cy);
        glVertex2f(0, 0);
        glTexCoord2f(cx + off + w / 256 + HalfTexel, 1 - cy);
        glVertex2f(w, 0);
        glTexCoord2f(cx + off + w / 256 + HalfTexel, 1 - cy - 0.0625f);
        glVertex2f(w, 16);
        glTexCoord2f(cx + off, 1 - cy - 0.0625f);
        glVertex2f(0, 16);
        glEnd();
        // Moves the pen past the glyph plus one unit of spacing. The move stays in effect after
        // the list ends, which is what places the next glyph.
        glTranslatef(w + 1, 0, 0);
        glEndList();
    }
}

float TTexFont::TextWidth(const std::string& Text) const
{
    float width = 0;
    // The cast matters where char is signed: bytes above 127 would otherwise become negative and
    // index outside the table.
    for (const char c : Text)
        width += FWidths[static_cast<uint8_t>(c)] + 1;
    return width;
}

void TTexFont::CallLists(const std::string& Text) const
{
    glCallLists(static_cast<GLsizei>(Text.size()), GL_UNSIGNED_BYTE, Text.data());
}

void TTexFont::BindGlyphs() const { FManager->BindTexture(FTextureName, GL_TEXTURE0); }

void TTexFont::DrawTextWhite(const std::string& Text, TFloatArg Pos, float Size, bool Shadow)
{
    if (Text.empty())
        return;
    // Arguments first, so a short one changes no state.
    const float x = Pos[0], y = Pos[1], z = Pos[2];
    FManager->BindTexture(FTextureName, GL_TEXTURE0);
    glColor3f(1, 1, 1);
    glPushMatrix();
    glTranslatef(x, y, z);
    glScalef(Size, Size, Size);
    glListBase(FListBase);
    if (Shadow) {
        // The shadow is kept out of the depth buffer so that the text drawn over it at the same
        // depth is not rejected. The inner push and pop bring the pen back to the start for the
        // second pass.
        glDepthMask(GL_FALSE);
        glColor3f(0, 0, 0);
        glPushMatrix();
        glTranslatef(1.5f * Size, 1.5f * Size, 0);
        CallLists(Text);
        glPopMatrix();
        glColor3f(1, 1, 1);
        glDepthMask(GL_TRUE);
    }
    CallLists(Text);
    glPopMatrix();
    glColor4f(1, 1, 1, 1);
}

void TTexFont::DrawTextCentered(const std::string& Text, TFloatArg Pos, float Size, bool Shadow)
{
    static_cast<void>(Pos[2]); // a short position throws before the push
    glPushMatrix();
    // DrawTextWhite scales by Size, so the width is scaled as well: 40 units at Size 2 shift the
    // text left by 40. The shift is applied outside that scaling.
    glTranslatef(-TextWidth(Text) * Size / 2, 0, 0);
    DrawTextWhite(Text, Pos, Size, Shadow);
    glPopMatrix();
}

void TTexFont::DrawText(const std::string& Text, TFloatArg Pos, TFloatArg Color, float Alpha, float Size, bool Shadow)
{
    if (Text.empty())
        return;
    const float x = Pos[0], y = Pos[1], z = Pos[2];
    const float r = Color[0], g = Color[1], b = Color[2];
    FManager->BindTexture(FTextureName, GL_TEXTURE0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(r, g, b, Alpha);
    glPushMatrix();
    glTranslatef(x, y, z);
    glScalef(Size, Size, Size);
    glListBase(FListBase);
    if (Shadow) {
        glDepthMask(GL_FALSE);
        glColor4f(0, 0, 0, 0.5f);
        glEnable(GL_BLEND);
        glPushMatrix();
        glTranslatef(1.5f * Size, 1.5f * Size, 0);
        CallLists(Text);
        glPopMatrix();
        glColor4f(r, g, b, Alpha);
        glDepthMask(GL_TRUE);
    }
    CallLists(Text);
    glPopMatrix();
    glColor4f(1, 1, 1, 1);
    if (Alpha < 1.0f)
        glDisable(GL_BLEND);
}

void TTexFont::DrawText3D(const std::string& Text, TFloatArg Pos, float Size)
{
    const float x = Pos[0], y = Pos[1], z = Pos[2];
    FManager->BindTexture(FTextureName, GL_TEXTURE0);
    glPushMatrix();
    glTranslatef(x, y, z);
    // The quads are laid out with y downwards, so y is negated to make the text upright with y up.
    // This also reverses their winding, which matters when faces are culled.
    glScalef(Size, -Size, Size);
    glListBase(FListBase);
    CallLists(Text);
    glPopMatrix();
    glColor4f(1, 1, 1, 1);
    glListBase(0);
}
