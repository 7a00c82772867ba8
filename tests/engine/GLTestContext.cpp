#include "GLTestContext.h"

#include "Window.h"

#include <memory>

void EnsureGLContext()
{
    static std::unique_ptr<GLWindow> window;
    if (window)
        return;
    window = std::make_unique<GLWindow>("engine test", 64, 64);
    window->CreateRenderingContext();
}
