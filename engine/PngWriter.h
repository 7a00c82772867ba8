#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 8-bit RGB PNG from rows top first, 3 bytes a pixel. Throws DworpError
// when the pixels do not fill width x height.
std::string EncodePngRgb(int width, int height, const std::vector<uint8_t>& rgb);
