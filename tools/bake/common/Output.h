#pragma once

// Where generated files go: the data tree and, with --preview, PNG views.

#include "../Bake.h"
#include "ImageFiles.h"

#include <string>

// Writes data/<relativePath> ("textures/dworp.tga").
void WriteData(const BakeContext& ctx, const std::string& relativePath, const Bytes& bytes);
// Writes <previewDir>/<name>.png when --preview was given; otherwise nothing.
void SavePreview(const BakeContext& ctx, const std::string& name, const Canvas& canvas);

// The picture over a dark checkerboard, so that its transparent parts show.
Canvas OnChecker(const Canvas& picture);

// The usual pair: the picture in the data tree plus its preview under the
// same relative name ("textures/dworp.tga" previews as "textures/dworp.png").
void WriteTga(const BakeContext& ctx, const std::string& relativePath, const Canvas& canvas, int bits = 32);
void WriteJpeg(const BakeContext& ctx, const std::string& relativePath, const Canvas& canvas, int quality = 92);
