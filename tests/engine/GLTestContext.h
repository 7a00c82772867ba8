#pragma once

#include <cstddef>
#include <functional>
#include <vector>

// A hidden window with a current OpenGL context, made once per test program.
void EnsureGLContext();

// One vertex as OpenGL's feedback mode reports it.
struct TFeedbackVertex {
    float X, Y, Z;
    float R, G, B, A;
    float S, T;
};

// Polygons drawn by `draw`, in window coordinates of a 1024 x 1024 viewport
// whose projection maps object x and y 1:1 (z from -1..1 to 0..1).
// Every polygon comes as its vertex list. `bufferFloats` sizes the feedback
// buffer; a drawing that does not fit throws std::runtime_error.
std::vector<std::vector<TFeedbackVertex>> CapturePolygons(const std::function<void()>& draw, size_t bufferFloats = 1 << 16);

// The quads drawn by `draw`, each as its four vertices in the order given.
// Mesa reports a quad as the triangles (v0, v1, v3) and (v1, v2, v3).
std::vector<std::vector<TFeedbackVertex>> CaptureQuads(const std::function<void()>& draw);
