/*
 * Makes the OpenGL context the engine tests draw in, and runs drawing code in feedback mode, where
 * GL returns transformed vertices instead of filling pixels. The returned floats are split at
 * their tokens into polygons, from which quads are put together. A context must exist before
 * anything is captured.
 */
#include "GLTestContext.h"

#include "Window.h"

#include <GL/gl.h>

#include <memory>
#include <stdexcept>

void EnsureGLContext()
{
    static std::unique_ptr<GLWindow> window;
    if (window)
        return;
    window = std::make_unique<GLWindow>("engine test", 64, 64);
    window->CreateRenderingContext();
}

std::vector<std::vector<TFeedbackVertex>> CapturePolygons(const std::function<void()>& draw, size_t bufferFloats)
{
    std::vector<GLfloat> buffer(bufferFloats);
    // The buffer has to be named before feedback mode is entered; GL reports an error the other
    // way round.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glViewport(0, 0, 1024, 1024);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1024, 0, 1024, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    draw();
    // Leaving feedback mode returns the number of floats written, or a negative number on
    // overflow.
    const GLint count = glRenderMode(GL_RENDER);
    if (count < 0)
        throw std::runtime_error("feedback buffer too small");

    std::vector<std::vector<TFeedbackVertex>> polygons;
    // A vertex takes 11 floats: 3 for position, 4 for colour, 4 for texture. The caller's i is
    // moved past them all.
    auto vertex = [&](GLint& i) {
        TFeedbackVertex v{};
        float* fields[] = {&v.X, &v.Y, &v.Z, &v.R, &v.G, &v.B, &v.A, &v.S, &v.T};
        for (float* field : fields)
            *field = buffer[static_cast<size_t>(i++)];
        i += 2; // r and q of the texture coordinate
        return v;
    };
    for (GLint i = 0; i < count;) {
        const auto token = static_cast<GLint>(buffer[static_cast<size_t>(i++)]);
        if (token == GL_POLYGON_TOKEN) {
            const auto n = static_cast<GLint>(buffer[static_cast<size_t>(i++)]);
            std::vector<TFeedbackVertex> polygon;
            for (GLint k = 0; k < n; ++k)
                polygon.push_back(vertex(i));
            polygons.push_back(polygon);
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            ++i;
        } else {
            break; // points and lines are not drawn by the code under test
        }
    }
    return polygons;
}

std::vector<std::vector<TFeedbackVertex>> CaptureQuads(const std::function<void()>& draw)
{
    const auto polygons = CapturePolygons(draw);
    std::vector<std::vector<TFeedbackVertex>> quads;
    for (size_t i = 0; i < polygons.size(); ++i) {
        if (polygons[i].size() == 4) {
            quads.push_back(polygons[i]);
        } else if (polygons[i].size() == 3 && i + 1 < polygons.size() && polygons[i + 1].size() == 3) {
            const auto& a = polygons[i];
            const auto& b = polygons[i + 1];
            // With a = (v0, v1, v3) and b = (v1, v2, v3) this gives v0 to v3 in order; the step
            // after it passes over b.
            quads.push_back({a[0], a[1], b[1], b[2]});
            ++i;
        }
    }
    return quads;
}
