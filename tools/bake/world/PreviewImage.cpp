#include "Raster.h"

#include <fstream>
#include <string>

namespace bake {

void WritePreviewImage(const Picture& picture, const std::string& pathWithoutExtension)
{
    std::ofstream out(pathWithoutExtension + ".ppm", std::ios::binary);
    out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            out.write(reinterpret_cast<const char*>(picture.At(x, y)), 3);
}

} // namespace bake
