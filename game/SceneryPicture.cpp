/*
 * Keeps a drawn picture in a framebuffer of its own and copies it, colour and depth, into the
 * frame. The two query functions find out how the target stores depth and colour, so that the
 * picture can be created to match. The target must therefore be bound for drawing when a
 * TSceneryPicture is constructed. After that, Draw fills the picture and CopyTo can be called
 * repeatedly until the content has to change.
 */
#include "SceneryPicture.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

unsigned DrawFramebufferDepthFormat()
{
    GLint drawn = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    // The window's own framebuffer names its buffers differently.
    const GLenum depth = drawn == 0 ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
    const GLenum stencil = drawn == 0 ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
    // Both start at 0, so a query that fails counts as "no such buffer" and the choice below falls
    // back to 24 bits.
    GLint depthBits = 0, stencilBits = 0;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, depth, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, stencil, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
        &stencilBits);
    glGetError(); // a framebuffer without depth or stencil answers with an error
    if (depthBits == 16)
        return GL_DEPTH_COMPONENT16;
    if (depthBits == 32)
        return GL_DEPTH_COMPONENT32;
    // A blit of depth needs the same format on both sides, so a stencil in the target calls for
    // the packed format even though stencil is never copied.
    return stencilBits > 0 ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
}

unsigned DrawFramebufferColourOrder()
{
    // Starts as GL_RGBA, which is the answer when the query fails.
    GLint read = 0, drawn = 0, format = GL_RGBA;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    // The format query answers for the framebuffer bound for reading, so the drawing one is bound
    // there for a moment.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(drawn));
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &format);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    glGetError(); // a framebuffer that cannot be read answers with an error
    return format == GL_BGRA ? GL_BGRA : GL_RGBA;
}

// Saves both bindings, because binding GL_FRAMEBUFFER replaces the reading and the drawing one
// together.
TFramebufferScope::TFramebufferScope()
{
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &FRead);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &FDraw);
    glGetIntegerv(GL_VIEWPORT, FViewport);
}

TFramebufferScope::~TFramebufferScope()
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(FRead));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(FDraw));
    glViewport(FViewport[0], FViewport[1], FViewport[2], FViewport[3]);
}

// The depth format is asked for in the initialiser list, while the target is still bound; in the
// body the picture's own framebuffer takes its place.
TSceneryPicture::TSceneryPicture(int width, int height, unsigned colourOrder)
    : FWidth(width), FHeight(height), FDepthFormat(DrawFramebufferDepthFormat()),
      FColourOrder(colourOrder == GL_BGRA ? GL_BGRA : GL_RGBA), FFramebuffer(GLHandles::NewFramebuffer()), FColour(GLHandles::NewTexture()), FDepth(GLHandles::NewRenderbuffer())
{
    const GLenum depthFormat = FDepthFormat;
    const TFramebufferScope scope;
    glBindTexture(GL_TEXTURE_2D, FColour.Name());
    // The texture has only level 0. The default minifying filter expects mipmaps and would leave
    // it incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, FColourOrder, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, FDepth.Name());
    glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, FFramebuffer.Name());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, FColour.Name(), 0);
    // The packed format has to serve as depth and stencil at once, so it has its own attachment
    // point.
    const GLenum attachment = depthFormat == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, FDepth.Name());
    // Failure is only recorded, not thrown; callers have to ask Complete() before using the
    // picture.
    FComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void TSceneryPicture::Draw(const std::function<void()>& draw)
{
    // Restores the bindings and viewport even when draw throws.
    const TFramebufferScope scope;
    glBindFramebuffer(GL_FRAMEBUFFER, FFramebuffer.Name());
    glViewport(0, 0, FWidth, FHeight);
    // Clearing obeys the scissor box and the write masks, so the caller must not leave them
    // restricted.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw();
}

bool TSceneryPicture::CopyTo(int x, int y, bool checkErrors, const TPixelRect* part)
{
    // Old errors are emptied first, so that the answer at the end belongs to this copy alone.
    if (checkErrors)
        while (glGetError() != GL_NO_ERROR) {
        }
    GLint read = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, FFramebuffer.Name());
    const TPixelRect all{0, 0, FWidth, FHeight};
    const TPixelRect& r = part ? *part : all;
    // Source and target have the same size, so nothing is scaled: a part from 10 to 30 copied with
    // x = 100 lands at 110 to 130.
    glBlitFramebuffer(r.Left, r.Bottom, r.Right, r.Top, x + r.Left, y + r.Bottom, x + r.Right, y + r.Top,
        GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    // Without checkErrors the result is always true and OpenGL is not asked.
    return !checkErrors || glGetError() == GL_NO_ERROR;
}
