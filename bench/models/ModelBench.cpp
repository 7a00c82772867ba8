// Frame time of drawing one model many times per frame through each render
// mode of the model manager, printed side by side as ratios to display lists
// (the game's mode). Rounds alternate the modes so that machine noise hits
// all three alike.
//   dworp_bench_models [copies per frame] [frames per round] [rounds]
#include "ModelTestFiles.h"

#include "Error.h"
#include "Window.h"
#include "gl3ds.h"
#include "glModelManager.h"
#include "glTextureManager.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Indexed by the render mode number given to TModelManager, so the order must match those numbers;
// main takes entry 1 as the baseline of its ratios.
const char* const ModeNames[3] = {"immediate", "display list", "vertex buffers"};

// Needs a current context and is called once. It leaves the modelview matrix selected, which
// FrameMilliseconds relies on when it resets and moves the matrix for each copy.
void SetUpScene()
{
    glViewport(0, 0, 320, 240);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // 16 by 12 units on 320 by 240 pixels is 20 pixels per unit both ways, so the spheres stay
    // round.
    glOrtho(-8, 8, -6, 6, -20, 20);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    glFrontFace(GL_CW);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // The copies are scaled by a half, which would also rescale their normals; normalizing keeps
    // the lighting right.
    glEnable(GL_NORMALIZE);
}

// Wall-clock mean per frame, with clearing and buffer swaps included. The frame count is the
// divisor, so it must be above zero.
double FrameMilliseconds(TModelManager& manager, int copies, int frames, GLWindow& window)
{
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < frames; ++frame) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int i = 0; i < copies; ++i) {
            glLoadIdentity();
            // Twelve columns by ten rows, centred on the origin: copy 13 lands at (-4.5, -3.5).
            // From copy 120 on the places repeat.
            glTranslatef(float(i % 12) - 5.5f, float(i / 12 % 10) - 4.5f, 0);
            glScalef(0.5f, 0.5f, 0.5f);
            if (!manager.DrawModel("sphere", false))
                throw DworpError("the model did not draw");
        }
        window.SwapBuffers();
    }
    // Waits for the drawing still queued, so that its cost falls inside the measured time.
    glFinish();
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / frames;
}

double Median(std::vector<double> values)
{
    // Sorts its own copy, so the caller's rounds keep their order. An even count gives the upper
    // of the two middle values; an empty list is not allowed.
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int copies = argc > 1 ? std::atoi(argv[1]) : 100;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 10;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    try {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "dworp_bench_models";
        std::filesystem::create_directories(dir);
        const std::filesystem::path file = dir / "sphere.3ds";
        {
            const std::string bytes = ModelFiles::RedSphere(16, 24);
            // The temporary stream closes at the end of this statement, so the file is complete
            // before a manager reads it.
            std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        GLWindow window("model bench", 320, 240);
        window.CreateRenderingContext();
        SetUpScene();
        TTextureManager textures;
        ModelTextureManager = &textures;
        // Declared after the window and the textures, so the managers are destroyed while both
        // still exist.
        std::vector<std::unique_ptr<TModelManager>> managers;
        for (uint8_t mode = 0; mode < 3; ++mode) {
            managers.push_back(std::make_unique<TModelManager>(mode));
            managers.back()->AddFromFile(file.string());
            FrameMilliseconds(*managers.back(), copies, 2, window); // warm-up
        }
        std::filesystem::remove_all(dir);
        std::vector<double> times[3];
        for (int round = 0; round < rounds; ++round)
            for (int mode = 0; mode < 3; ++mode)
                times[mode].push_back(FrameMilliseconds(*managers[mode], copies, frames, window));
        const int faces = static_cast<int>(managers[0]->Model(0).Mesh(0).FIndexCount / 3);
        std::printf("model bench: %d copies of a %d-face sphere per frame, median of %d rounds of %d frames\n",
            copies, faces, rounds, frames);
        const double lists = Median(times[1]);
        for (int mode = 0; mode < 3; ++mode) {
            const double ms = Median(times[mode]);
            // With lists at 2 ms, a mode at 3 ms prints 1.50; the display list row itself prints
            // 1.00.
            std::printf("  render mode %d (%-14s) %9.3f ms/frame   ratio to display lists %6.2f\n", mode,
                ModeNames[mode], ms, ms / lists);
        }
        ModelTextureManager = nullptr;
    } catch (const DworpError& e) {
        std::fprintf(stderr, "model bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
