#pragma once

// Encoders for the picture files the game reads (TGA, JPEG) and the PNG views
// of --preview. Every encoder is deterministic: the same canvas gives the
// same bytes.

#include "Canvas.h"

#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// Uncompressed (type 2) or run-length (type 10) true-colour TGA with the
// bottom-left origin: rows bottom first, BGR or BGRA. 32 bits keep the alpha;
// 24 bits flatten the canvas onto black.
Bytes EncodeTga(const Canvas& canvas, int bits, bool runLength = false);
// Baseline JPEG through libjpeg; alpha is flattened onto black.
Bytes EncodeJpeg(const Canvas& canvas, int quality = 92);
// 8-bit RGBA PNG.
Bytes EncodePng(const Canvas& canvas);

// Writes bytes to path, creating the directories on the way; throws InOutError.
void WriteBytes(const std::string& path, const Bytes& bytes);
