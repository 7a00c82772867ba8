/*
 * Converts a byte picture to a canvas and saves it as a PNG; source alpha is dropped, so
 * transparent pixels appear in their stored colour.
 */
#include "ImageFiles.h"
#include "Raster.h"

#include <string>

namespace bake {

void WritePreviewImage(const Picture& picture, const std::string& pathWithoutExtension)
{
    Canvas canvas(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* px = picture.At(x, y);
            canvas.Ref(x, y) = {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, 1};
        }
    WriteBytes(pathWithoutExtension + ".png", EncodePng(canvas));
}

} // namespace bake
