#include "Output.h"

namespace {

std::string WithoutExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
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

void WriteTga(const BakeContext& ctx, const std::string& relativePath, const Canvas& canvas, int bits)
{
    WriteData(ctx, relativePath, EncodeTga(canvas, bits));
    SavePreview(ctx, WithoutExtension(relativePath), canvas);
}

void WriteJpeg(const BakeContext& ctx, const std::string& relativePath, const Canvas& canvas, int quality)
{
    WriteData(ctx, relativePath, EncodeJpeg(canvas, quality));
    SavePreview(ctx, WithoutExtension(relativePath), canvas);
}
