// The effects drawn through the single-player camera into an offscreen picture.
#include "SceneSetup.h"

#include "Dworpatron_FX.h"
#include "Dworpatron_Global.h"
#include "Random.h"
#include "glFont.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using PlayScene::TRgb;

namespace {

constexpr int Width = 400;
constexpr int Height = 300;

// The camera is 20 units from the plane z = 0, where a unit is about 18 pixels. The point (0, -5,
// 0) at which the tests place their effects lies one unit above the middle of the view, near pixel
// (200, 168).
class ParticleDraw : public testing::Test {
protected:
    void SetUp() override
    {
        PlayScene::EnsureContext();
        PlayScene::LoadGameData(DWORP_TEST_BIN_DIR);
        // Made after the context, since its constructor calls OpenGL. It leaves its own
        // framebuffer bound, so the clear below acts on the picture and not on the window.
        picture = std::make_unique<PlayScene::TOffscreen>(Width, Height);
        SetStartUpGLState();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, double(Width) / Height, 1.0, 256.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0.0f, 6.0f, -20.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        texts.FFont = MainFont;
    }

    // A grey wall nearer to the camera than the effects, writing depth.
    void DrawWallInFront()
    {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_CULL_FACE);
        glColor3f(0.25f, 0.25f, 0.25f);
        // At z = 5 the wall is 15 units from the camera, where the view is about 16.6 units wide
        // and 12.4 high, so the wall fills the picture.
        glBegin(GL_QUADS);
        glVertex3f(-10, -20, 5);
        glVertex3f(10, -20, 5);
        glVertex3f(10, 10, 5);
        glVertex3f(-10, 10, 5);
        glEnd();
        glColor3f(1, 1, 1);
        // ExpectStateRestored looks for culling switched on, so the wall must not leave it off.
        glEnable(GL_CULL_FACE);
    }

    // Sum of the brightness over a box of the picture around a point of the scene.
    long Brightness(float x, float y, int halfWidth, int halfHeight)
    {
        // Reading anew on each call makes the sum cover all that has been drawn so far. The box
        // must lie inside the picture, as Pixel throws outside it.
        picture->Read();
        GLdouble model[16], projection[16], wx = 0, wy = 0, wz = 0;
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        // The point is taken in the plane z = 0 and projected with the current matrices, which
        // must still be those used for drawing.
        gluProject(x, y, 0, model, projection, viewport, &wx, &wy, &wz);
        long sum = 0;
        for (int py = int(wy) - halfHeight; py <= int(wy) + halfHeight; ++py)
            for (int px = int(wx) - halfWidth; px <= int(wx) + halfWidth; ++px) {
                const TRgb p = picture->Pixel(px, py);
                sum += p.R + p.G + p.B;
            }
        return sum;
    }

    void ExpectStateRestored()
    {
        GLint depthFunc = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        EXPECT_EQ(depthFunc, GL_LEQUAL);
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
    }

    std::unique_ptr<PlayScene::TOffscreen> picture;
    TTextParticleSystem texts;
    TStarParticleSystem stars;
};

TEST_F(ParticleDraw, StarsShineThroughTheScene)
{
    const long wall = [&] {
        DrawWallInFront();
        return Brightness(0, -5, 3, 3);
    }();
    Rng::SetSeed(3);
    stars.Emit(MakeVector(0, -5, 0), 6, false);
    stars.Draw();
    // The box holds 7 × 7 = 49 pixels, so the stars must add more than 60 per pixel on average,
    // summed over the three channels.
    EXPECT_GT(Brightness(0, -5, 3, 3), wall + 49 * 60);
    ExpectStateRestored();
}

TEST_F(ParticleDraw, StarsLeaveTheirPointAsARing)
{
    Rng::SetSeed(3);
    stars.Emit(MakeVector(0, -5, 0), 8, false);
    stars.Update(30);
    stars.Draw();
    // Three units out after 30 units at 0.1 per unit, less the pull down.
    EXPECT_EQ(Brightness(0, -5, 3, 3), 0);
    long ring = 0;
    for (int k = 0; k < 8; ++k) {
        const TStarParticle& s = stars.FParticles[static_cast<size_t>(k)];
        // A star counts when the 3 × 3 pixels around its own position hold any light, so all eight
        // must have been drawn where Update moved them.
        ring += Brightness(s.Position.x, s.Position.y, 1, 1) > 0 ? 1 : 0;
    }
    EXPECT_EQ(ring, 8);
}

TEST_F(ParticleDraw, BlackBurstUsesTheBlackStar)
{
    Rng::SetSeed(3);
    stars.Emit(MakeVector(0, -5, 0), 4, true);
    for (const TStarParticle& s : stars.FParticles)
        EXPECT_EQ(s.Variant, 5);
    stars.Draw();
    ExpectStateRestored();
}

TEST_F(ParticleDraw, TextFadesWithItsLife)
{
    texts.AddText("Combo x 3", MakeVector(0, -5, 0), MakeVector(0, 0.04f, 0));
    DrawWallInFront();
    const long wall = Brightness(1.5f, -4.5f, 30, 12);
    texts.Draw();
    const long fresh = Brightness(1.5f, -4.5f, 30, 12) - wall;
    ExpectStateRestored();

    // Without a clear the second text would be drawn over the first. The wall is redrawn the same,
    // so its first measurement serves for both.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawWallInFront();
    texts.FParticles[0].Life = 125; // half its life left
    texts.Draw();
    const long old = Brightness(1.5f, -4.5f, 30, 12) - wall;
    EXPECT_GT(fresh, 0);
    EXPECT_GT(old, 0);
    EXPECT_LT(old, fresh * 3 / 4);
}

TEST_F(ParticleDraw, TextWithoutFontDrawsNothing)
{
    texts.FFont = nullptr;
    texts.AddText("Combo x 3", MakeVector(0, -5, 0), MakeVector(0, 0.04f, 0));
    texts.Draw();
    // No wall is drawn here, so a sum of exactly 0 means the cleared picture was left untouched.
    EXPECT_EQ(Brightness(1.5f, -4.5f, 30, 12), 0);
}

} // namespace
