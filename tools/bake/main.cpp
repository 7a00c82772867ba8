// dworpbake: writes the game's whole data tree, or the desktop icons.
//   dworpbake DATA_DIR [--preview PNG_DIR]
//   dworpbake --icons ICON_DIR
#include "Bake.h"
#include "pictures/Pictures.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

// Turns the command line into one of two jobs: painting the desktop icons, or writing the data
// tree through a BakeContext that each bake step receives. Options are parsed before a directory
// is created, so an unknown one ends the run with nothing written. Exit code 2 means bad usage, 1
// an exception from the work.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: dworpbake DATA_DIR [--preview PNG_DIR]\n       dworpbake --icons ICON_DIR\n");
        return 2;
    }
    if (std::string(argv[1]) == "--icons" && argc == 3) {
        try {
            BakeAppIcons(argv[2]);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "dworpbake: %s\n", error.what());
            return 1;
        }
        return 0;
    }
    BakeContext ctx;
    ctx.dataDir = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // The bound check makes a trailing "--preview" fall into the unknown-argument branch, and
        // ++i consumes the directory name.
        if (arg == "--preview" && i + 1 < argc) {
            ctx.previewDir = argv[++i];
        } else {
            std::fprintf(stderr, "dworpbake: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    try {
        std::filesystem::create_directories(ctx.dataDir);
        if (!ctx.previewDir.empty())
            std::filesystem::create_directories(ctx.previewDir);
        BakePictures(ctx);
        BakeFonts(ctx);
        BakeStoryAndScores(ctx);
        BakeModels(ctx);
        BakeScenarios(ctx);
        BakeSounds(ctx);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dworpbake: %s\n", error.what());
        return 1;
    }
    return 0;
}
