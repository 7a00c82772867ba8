// A player's well as 3-D dworps in the scenery of the current scenario.
#include "Dworpatron_Global.h"
#include "Well.h"

#include "ScenarioSet.h"
#include "gl3ds.h"
#include "glModelManager.h"

#include <GL/gl.h>

#include <cmath>
#include <string>

const uint8_t DworpColours[5][3] = {
    {255, 0, 0},     // red
    {39, 213, 150},  // green
    {89, 118, 244},  // blue
    {142, 0, 163},   // purple
    {252, 255, 0},   // yellow
};
const char* const DworpColourNames[6] = {"red", "green", "blue", "purple", "yellow", "black"};

namespace {

// The dworp models of one detail, found by name once and then drawn by
// index, so that a frame neither builds names nor looks them up.
struct DworpModels {
    const TModelManager* manager = nullptr;
    size_t count = 0;
    std::string prefix;
    int body = -1;
    int eyes = -1;
    int closedEyes = -1;
    int black = -1;
};

const DworpModels& ModelsFor(const std::string& prefix)
{
    static DworpModels models;
    if (models.manager != ModelManager || models.count != ModelManager->Count() || models.prefix != prefix) {
        models.manager = ModelManager;
        models.count = ModelManager->Count();
        models.prefix = prefix;
        models.body = ModelManager->IndexOf(prefix + "_dworp_body");
        models.eyes = ModelManager->IndexOf(prefix + "_dworp_eyes");
        models.closedEyes = ModelManager->IndexOf(prefix + "_dworp_eyesc");
        models.black = ModelManager->IndexOf(std::string("dworp_") + DworpColourNames[5]);
    }
    return models;
}

// Outline and face of the mark of each colour (red, green, blue, purple,
// yellow) in model units, in the plane in front of the dworp's belly: a
// ring, a triangle, a square, a diamond and a cross, told apart by shape
// alone.
enum class MarkShape { Ring, Triangle, Square, Diamond, Cross };
constexpr MarkShape MarkShapes[5] = {MarkShape::Ring, MarkShape::Triangle, MarkShape::Square, MarkShape::Diamond,
    MarkShape::Cross};

// The shape grown by `grow` units all round, at depth y (model -y faces the viewer).
void MarkFace(MarkShape shape, float grow, float y)
{
    constexpr float cx = 0.0f, cz = -10.0f, r = 11.0f;
    const float R = r + grow;
    switch (shape) {
    case MarkShape::Ring: {
        // A ring: its hole shows the dworp's own colour.
        const float inner = r * 0.45f - grow;
        constexpr int steps = 24;
        glBegin(GL_QUAD_STRIP);
        for (int i = 0; i <= steps; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / steps;
            glVertex3f(cx + R * std::cos(a), y, cz + R * std::sin(a));
            glVertex3f(cx + inner * std::cos(a), y, cz + inner * std::sin(a));
        }
        glEnd();
        break;
    }
    case MarkShape::Triangle:
        glBegin(GL_TRIANGLES);
        glVertex3f(cx, y, cz + R * 1.1f);
        glVertex3f(cx - R * 1.05f, y, cz - R * 0.8f);
        glVertex3f(cx + R * 1.05f, y, cz - R * 0.8f);
        glEnd();
        break;
    case MarkShape::Square:
        glBegin(GL_QUADS);
        glVertex3f(cx - R * 0.8f, y, cz - R * 0.8f);
        glVertex3f(cx + R * 0.8f, y, cz - R * 0.8f);
        glVertex3f(cx + R * 0.8f, y, cz + R * 0.8f);
        glVertex3f(cx - R * 0.8f, y, cz + R * 0.8f);
        glEnd();
        break;
    case MarkShape::Diamond:
        glBegin(GL_QUADS);
        glVertex3f(cx, y, cz - R * 1.1f);
        glVertex3f(cx + R * 0.8f, y, cz);
        glVertex3f(cx, y, cz + R * 1.1f);
        glVertex3f(cx - R * 0.8f, y, cz);
        glEnd();
        break;
    case MarkShape::Cross: {
        const float w = r * 0.3f + grow;
        glBegin(GL_QUADS);
        glVertex3f(cx - w, y, cz - R);
        glVertex3f(cx + w, y, cz - R);
        glVertex3f(cx + w, y, cz + R);
        glVertex3f(cx - w, y, cz + R);
        glVertex3f(cx - R, y, cz - w);
        glVertex3f(cx + R, y, cz - w);
        glVertex3f(cx + R, y, cz + w);
        glVertex3f(cx - R, y, cz + w);
        glEnd();
        break;
    }
    }
}

// A white mark with a dark rim, flat in front of the dworp, unlit, so it
// reads the same in every scenario's light.
void DrawColourMark(int colourIndex)
{
    const bool culling = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    const MarkShape shape = MarkShapes[colourIndex];
    glColor4f(0.08f, 0.08f, 0.1f, 1.0f);
    MarkFace(shape, 2.5f, -33.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    MarkFace(shape, 0.0f, -33.6f);
    glEnable(GL_LIGHTING);
    if (culling)
        glEnable(GL_CULL_FACE);
}

// Model space is z up; the well is y up.
void PlaceDworp(float x, float y, float scale)
{
    glTranslatef(x, y, 0.0f);
    glScalef(scale, scale, scale);
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
}

} // namespace

void SetUpSceneLight()
{
    const GLfloat ambient[4] = {0.5f, 0.5f, 0.5f, 0.0f};
    const GLfloat diffuse[4] = {0.7f, 0.7f, 0.7f, 0.0f};
    // Set under the camera: a point light 40 units in front of the well.
    const GLfloat position[4] = {0.0f, 0.0f, 40.0f, 1.0f};
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
}

void TDworpatron::DrawPlayground(TPlayGround& playground, TFallingPair pair, const uint8_t (&next)[2])
{
    SetUpSceneLight();
    glCullFace(GL_FRONT);
    glPushMatrix();
    glTranslatef(-2.5f, 0.0f, 0.0f);
    const int player = PlayerOf(playground);
    for (size_t c = 0; c < playground.size(); ++c)
        for (size_t r = 0; r < playground[c].size(); ++r) {
            TCell& cell = playground[c][r];
            if (cell.Colour == 0)
                continue;
            // A shrinking dworp is drawn at its size before this frame's shrink.
            const float shrink = cell.Vanish >= 0.01 ? cell.Vanish : 1.0f;
            if (!AnimateCell(cell, player))
                continue;
            glPushMatrix();
            PlaceDworp(static_cast<float>(c), -static_cast<float>(r), DworpScale);
            if (shrink != 1.0f)
                glScalef(shrink, shrink, shrink);
            DrawDworp(cell.Colour - 1, cell.Blink > 0.0f);
            glPopMatrix();
        }
    if (!GameOver) {
        glEnable(GL_LIGHTING);
        float at[2][2];
        const bool placed = PairOffsets(pair, at);
        for (int k = 0; k < 2; ++k) {
            glPushMatrix();
            if (placed)
                glTranslatef(at[k][0], at[k][1], 0.0f);
            const float scale = DworpScale * pair.Appear;
            glScalef(scale, scale, scale);
            glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
            DrawDworp(pair.Colours[k], false);
            glPopMatrix();
        }
    }
    glEnable(GL_LIGHTING);
    for (int k = 0; k < 2; ++k) {
        glPushMatrix();
        PlaceDworp(PreviewX, PreviewY[k], PreviewScale);
        DrawDworp(next[k], false);
        glPopMatrix();
    }
    glPopMatrix();
    glEnable(GL_CULL_FACE);
    if (const TDworpScenarioSet* set = CurrentScenarioSet(); set && set->SceneryList != 0)
        glCallList(set->SceneryList);
}

void TDworpatron::DrawDworp(int colourIndex, bool closedEyes)
{
    if (!ModelManager)
        return;
    const DworpModels& models = ModelsFor(TwoPlayer ? DetailMP : DetailSP);
    if (colourIndex == 5) {
        ModelManager->DrawModelAt(models.black);
    } else if (colourIndex >= 0 && colourIndex < 5) {
        const uint8_t* rgb = DworpColours[colourIndex];
        const GLfloat colour[4] = {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f};
        glEnable(GL_LIGHTING);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, colour);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, colour);
        glDisable(GL_TEXTURE_2D);
        ModelManager->DrawModelAt(models.body);
        ModelManager->DrawModelAt(closedEyes ? models.closedEyes : models.eyes);
        glColor3f(1.0f, 1.0f, 1.0f);
    }
    DrawReflection(models.body);
    if (ColourMarks && colourIndex >= 0 && colourIndex < 5)
        DrawColourMark(colourIndex);
}

// A copy of the body 5 % larger, mirroring the scenario's reflection map at half opacity.
void TDworpatron::DrawReflection(int body)
{
    const TDworpScenarioSet* set = CurrentScenarioSet();
    glBindTexture(GL_TEXTURE_2D, set ? set->ReflectionTexture : 0);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_2D);
    UseModelMaterials = false;
    glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LIGHTING);
    glPushMatrix();
    glScalef(1.05f, 1.05f, 1.05f);
    ModelManager->DrawModelAt(body);
    glPopMatrix();
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
    UseModelMaterials = true;
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_2D);
    glColor3f(1.0f, 1.0f, 1.0f);
}
