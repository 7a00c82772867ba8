/*
 * Keeps the scenery of one well view as a picture, so that a frame can copy it instead of drawing
 * it. Prepare compares the key with that of the last build and, on a difference, redraws the
 * scenery, records the GL state it leaves and resets the dworp pictures from it. CopyScenery
 * relies on a Prepare that returned true, which is what creates the picture. A failure in either
 * sets FBroken, which nothing here clears, so every later Prepare returns false at once.
 */
#include "FrameCaches.h"

#include "htmlLogger.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

void TSceneryAfterState::Record()
{
    AlphaTest = glIsEnabled(GL_ALPHA_TEST);
    Blend = glIsEnabled(GL_BLEND);
    Texture2D = glIsEnabled(GL_TEXTURE_2D);
    CullFace = glIsEnabled(GL_CULL_FACE);
    Lighting = glIsEnabled(GL_LIGHTING);
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    DepthWrite = depthWrite;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &AlphaFunc);
    glGetFloatv(GL_ALPHA_TEST_REF, &AlphaRef);
    glGetIntegerv(GL_BLEND_SRC, &BlendSource);
    glGetIntegerv(GL_BLEND_DST, &BlendDestination);
    glGetIntegerv(GL_CULL_FACE_MODE, &CullMode);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &BoundTexture);
    glGetFloatv(GL_CURRENT_COLOR, Colour);
}

namespace {

void Enable(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

} // namespace

void TSceneryAfterState::Apply() const
{
    Enable(GL_ALPHA_TEST, AlphaTest);
    Enable(GL_BLEND, Blend);
    Enable(GL_TEXTURE_2D, Texture2D);
    Enable(GL_CULL_FACE, CullFace);
    Enable(GL_LIGHTING, Lighting);
    glDepthMask(DepthWrite ? GL_TRUE : GL_FALSE);
    glAlphaFunc(static_cast<GLenum>(AlphaFunc), AlphaRef);
    glBlendFunc(static_cast<GLenum>(BlendSource), static_cast<GLenum>(BlendDestination));
    glCullFace(static_cast<GLenum>(CullMode));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(BoundTexture));
    glColor4fv(Colour);
}

bool TFrameCaches::Prepare(const TFrameCacheKey& key,
    const std::function<std::vector<TDworpImpostors::TPixelBox>()>& slotBoxes, const DrawSceneryFunction& drawScenery)
{
    if (FBroken)
        return false;
    // Asked on the first call, not at construction, because the answer needs a current context.
    if (!FChecked) {
        FChecked = true;
        if (!GLHandles::FramebuffersAvailable()) {
            FBroken = true;
            LogMessage("Fast drawing needs framebuffer objects; drawing every frame in full");
            return false;
        }
    }
    // Depth format and colour order are not part of the key: a change in them alone is noticed
    // only after Invalidate.
    if (FValid && key == FKey)
        return true;
    // Drawn anew into the storage of the last pictures where it fits, so
    // that a change of scenario allocates nothing.
    // Stored as the frame's framebuffer stores colour, the copy is a plain one.
    const unsigned order = DrawFramebufferColourOrder();
    if (!FScenery || FScenery->Width() != key.Width || FScenery->Height() != key.Height ||
        FScenery->DepthFormat() != DrawFramebufferDepthFormat() || FScenery->ColourOrder() != order) {
        // The old picture is destroyed before the new one is made, so the two never exist side by
        // side.
        FScenery.reset();
        FScenery = std::make_unique<TSceneryPicture>(key.Width, key.Height, order);
    }
    if (!FScenery->Complete()) {
        FScenery.reset();
        FBroken = true;
        LogMessage("Fast drawing: the scenery picture's framebuffer is incomplete; drawing every frame in full");
        return false;
    }
    // Record runs inside the callback, straight after the scenery, so it sees the state the
    // scenery left and not what follows Draw.
    FScenery->Draw([&] {
        drawScenery();
        FAfterScenery.Record();
    });
    FImpostors.Reset(TWellView{0, 0, key.Width, key.Height, key.Aspect}, slotBoxes(), *FScenery);
    FKey = key;
    FValid = true;
    FCheckCopy = true;
    ++FBuilds;
    return true;
}

void TFrameCaches::Invalidate()
{
    // FKey and FScenery stay: the cleared flag alone makes the next Prepare rebuild, even for an
    // equal key.
    FValid = false;
    FKept.Invalidate();
}

bool TFrameCaches::CopyScenery(int x, int y, const TPixelRect* part)
{
    // Whether the frame's framebuffer takes the copy shows at the first one.
    const bool check = FCheckCopy;
    // Cleared before the copy, so only one copy per build is made with the check.
    FCheckCopy = false;
    if (FScenery->CopyTo(x, y, check, part))
        return true;
    FBroken = true;
    LogMessage("Fast drawing: the scenery picture cannot be copied into the frame; drawing every frame in full");
    return false;
}
