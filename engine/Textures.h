#pragma once

#include "Streams.h"

#include <cstdint>
#include <string>

// Image files (BMP, JPEG, TGA) into OpenGL textures. Every loader reports a
// failure in a message box and returns false, leaving Texture untouched; it
// needs a current OpenGL context.

// What the most recent UploadTexture made.
struct TLastUpload {
    uint32_t Format = 0;    // GL_RGB or GL_RGBA (a JPEG always reports GL_RGB)
    uint32_t TextureID = 0;
    uint32_t Target = 0;    // GL_TEXTURE_2D or GL_TEXTURE_1D of the last upload with a height
    uint16_t Width = 0;
    uint16_t Height = 0;
};
extern TLastUpload LastUpload;

// Size of the package entry LoadTgaImageFromStream is about to read; set by the caller.
extern int64_t PackageEntrySize;

// Dispatches on the last four characters: .BMP, .JPG or .TGA in any case.
// Any other ending returns false without a message.
bool LoadImageTexture(const std::string& FileName, uint32_t& Texture, bool FromResource, uint32_t MagFilter,
    uint32_t MinFilter, bool Compress);
bool LoadBmpImage(const std::string& FileName, uint32_t& Texture, bool FromResource, uint32_t MagFilter,
    uint32_t MinFilter, bool Compress);
bool LoadJpgImage(const std::string& FileName, uint32_t& Texture, bool FromResource, uint32_t MagFilter,
    uint32_t MinFilter, bool Compress);
bool LoadTgaImage(const std::string& FileName, uint32_t& Texture, bool FromResource, uint32_t MagFilter,
    uint32_t MinFilter, bool Compress);

// Read from the stream's position. A short stream, and any JPEG decoding
// failure, throw to the caller; refused TGA formats show a message.
// A JPEG the decoder had to patch up (cut short, say) loads all the same,
// and the decoder's warning goes to the log with Name, or with
// LoadJpgImage's file name.
bool LoadJpgImageFromStream(TStream& Stream, uint32_t& Texture, uint32_t MagFilter, uint32_t MinFilter, bool Compress,
    const std::string& Name = "");
bool LoadTgaImageFromStream(TStream& Stream, uint32_t& Texture, uint32_t MagFilter, uint32_t MinFilter, bool Compress);

// Makes a texture of packed rows, bottom row first: height 1 gives a 1-D
// lookup strip (nearest filtering, clamped), height above 1 a mipmapped 2-D
// texture, height 0 only a texture name. Leaves the texture bound and enabled.
uint32_t UploadTexture(uint16_t Width, uint16_t Height, uint32_t Format, const uint8_t* Pixels, uint32_t MagFilter,
    uint32_t MinFilter, bool Compress);
