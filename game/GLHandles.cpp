/*
 * Makes and deletes OpenGL textures, framebuffers and renderbuffers: each New function wraps one
 * generated name in a handle, whose Reset or destructor passes a nonzero name to the matching
 * Delete function.
 */
#include "GLHandles.h"

#include "glMisc.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>

namespace GLHandles {

void DeleteTexture(uint32_t name) { glDeleteTextures(1, &name); }
void DeleteFramebuffer(uint32_t name) { glDeleteFramebuffers(1, &name); }
void DeleteRenderbuffer(uint32_t name) { glDeleteRenderbuffers(1, &name); }

TTexture NewTexture()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    return TTexture(name);
}

TFramebuffer NewFramebuffer()
{
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    return TFramebuffer(name);
}

TRenderbuffer NewRenderbuffer()
{
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    return TRenderbuffer(name);
}

bool FramebuffersAvailable()
{
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // atoi reads the leading digits, so "3.3.0" gives 3; a text without them gives 0 and leaves
    // the answer to the extension check.
    if (version && std::atoi(version) >= 3)
        return true;
    return ExtensionSupported("GL_ARB_framebuffer_object");
}

} // namespace GLHandles
