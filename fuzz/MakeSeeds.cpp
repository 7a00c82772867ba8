// Writes a small seed corpus per fuzz target, made from pictures and
// packages built by the test helpers: dworp_fuzz_seeds <dir>
#include "EngineTestData.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>

using namespace TestData;
namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: dworp_fuzz_seeds <dir>\n";
        return 2;
    }
    const fs::path root = argv[1];
    for (const char* name : {"package", "bmp", "tga_file", "tga_stream", "jpeg_stream"})
        fs::create_directories(root / name);

    // Odd widths exercise row padding: 5 pixels of 3 bytes make 15, which a 24-bit BMP pads to 16,
    // and 7 make 21, padded to 24.
    const TPicture rgb = Gradient(5, 3, 3), rgba = Gradient(4, 4, 4), strip = Gradient(7, 1, 3);
    WriteFile(root / "bmp/small.bmp", Bmp(rgb));
    WriteFile(root / "bmp/strip.bmp", Bmp(strip));
    int n = 0;
    // Three pictures, each plain and then run-length coded, give seeds 0 to 5; seed 3 is the coded
    // rgba picture.
    for (const TPicture* p : {&rgb, &rgba, &strip})
        for (const bool rle : {false, true}) {
            const Bytes tga = Tga(*p, rle);
            WriteFile(root / "tga_file" / ("seed" + std::to_string(n) + ".tga"), tga);
            // The stream seeds carry the TGA's size in front, as four bytes in the machine's own
            // byte order; the file seeds hold the bare TGA.
            const int32_t entrySize = static_cast<int32_t>(tga.size());
            Bytes prefixed(4, '\0');
            std::memcpy(prefixed.data(), &entrySize, 4);
            WriteFile(root / "tga_stream" / ("seed" + std::to_string(n) + ".bin"), prefixed + tga);
            ++n;
        }
    WriteFile(root / "jpeg_stream/small.jpg", Jpeg(Gradient(16, 16, 3)));
    // JPEG codes blocks of 8 by 8 pixels, so 9 by 5 leaves blocks partly filled, while 16 by 16
    // fills them.
    WriteFile(root / "jpeg_stream/odd.jpg", Jpeg(Gradient(9, 5, 3)));
    WriteFile(root / "package/three.dat",
        Package({{"preview.tga", Tga(rgb, true), "pics"}, {"empty.bin", "", ""}, {"model.3ds", "MODEL", "m"}}, 4));
    WriteFile(root / "package/short-id.dat", Package({{"a.jpg", "x", ""}}, 3));
    // A package without a single entry, beside the one above that has three.
    WriteFile(root / "package/empty.dat", Package({}, 4));
    return 0;
}
