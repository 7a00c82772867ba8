/*
 * Draws the text and star particles over the finished scene, bracketing each batch with a shared
 * change of OpenGL state that is undone afterwards.
 */
#include "Dworpatron_FX.h"

#include "glFont.h"
#include "glTextureManager.h"

#include <GL/gl.h>

namespace {

// The star pictures by variant, named once rather than every frame.
const std::string StarTextures[6] = {"star0", "star1", "star2", "star3", "star4", "star5"};

// Effects are never hidden by the scene, so they need no sorting.
void BeginEffects(GLenum sourceFactor, GLenum destinationFactor)
{
    glEnable(GL_BLEND);
    glBlendFunc(sourceFactor, destinationFactor);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glDepthFunc(GL_ALWAYS);
}

void EndEffects()
{
    // Back to the depth test and culling set at start-up, which later drawing relies on; texturing
    // simply stays on.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
}

} // namespace

void TTextParticleSystem::Draw()
{
    if (!FFont)
        return;
    BeginEffects(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const TTextParticle& p : FParticles) {
        // Opacity is the share of life left: 125 of 250 units gives 0.5.
        glColor4f(1.0f, 1.0f, 1.0f, p.Life / p.MaxLife);
        FFont->DrawText3D(p.Text, {p.Position.x, p.Position.y, p.Position.z}, 0.06f * p.Scale);
    }
    EndEffects();
}

void TStarParticleSystem::Draw()
{
    BeginEffects(GL_ONE, GL_ONE);
    for (const TStarParticle& s : FParticles) {
        // Guards the array index, and skips before the matrix push so the stack stays balanced.
        if (s.Variant < 0 || s.Variant > 5 || !TextureManager)
            continue;
        glColor4f(1.0f, 1.0f, 1.0f, s.Life / s.MaxLife);
        glPushMatrix();
        glTranslatef(s.Position.x, s.Position.y, 0.0f);
        // Rotating after the translation turns the star about its own centre; a Size of 0.5 puts
        // the quad's corner at -0.25.
        glRotatef(s.Angle, 0.0f, 0.0f, 1.0f);
        TextureManager->DrawTextureSized(StarTextures[s.Variant], -s.Size / 2, -s.Size / 2, 0.0f, s.Size, s.Size);
        glPopMatrix();
    }
    EndEffects();
}
