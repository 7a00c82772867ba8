/*
 * Stores generated files under the data directory and, when a preview directory is set, a PNG view
 * beside them. The picture writers encode for the game first and then hand the same canvas to the
 * preview, so a JPEG's preview does not show its compression losses.
 */
#include "Output.h"

namespace {

std::string WithoutExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot counts only after the last slash: "a.b/c" stays whole, "a.b/c.tga" becomes "a.b/c".
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
}

} // namespace

void WriteData(const BakeContext& ctx, const std::string& relativePath, const Bytes& bytes)
{
    WriteBytes(ctx.dataDir + "/" + relativePath, bytes);
}

void SavePreview(const BakeContext& ctx, const std::string& name, const Canvas& canvas)
{
    if (!ctx.previewDir.empty())
        WriteBytes(ctx.previewDir + "/" + name + ".png", EncodePng(canvas));
}

Canvas OnChecker(const Canvas& picture)
{
    Canvas view(picture.Width(), picture.Height());
    for (int y = 0; y < view.Height(); ++y)
        for (int x = 0; x < view.Width(); ++x)
            view.Ref(x, y) = ((x / 16 + y / 16) % 2) ? Hex(0x3a4458) : Hex(0x2c3444);
    view.Draw(picture, 0, 0);
    return view;
}

void WriteTga(const BakeContext& ctx, const std::string& relativePath, const Canvas& canvas, int bits)
{
    WriteData(ctx, relativePath, EncodeTga(canvas, bits));
    // Checked here as well, to spare building the checkerboard when no preview is wanted.
    if (!ctx.previewDir.empty())
        SavePreview(ctx, WithoutExtension(relativePath), bits == 32 ? OnChecker(canvas) : canvas);
}

void WriteJpeg(const BakeContext& ctx, const std::string& relativePath, const Canvas& canvas, int quality)
{
    WriteData(ctx, relativePath, EncodeJpeg(canvas, quality));
    SavePreview(ctx, WithoutExtension(relativePath), canvas);
}
