#pragma once

// A hidden window with a current OpenGL context, made once per test program.
void EnsureGLContext();
