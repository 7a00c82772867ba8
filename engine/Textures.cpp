/*
 * Turns BMP, JPEG and TGA pictures from files, linked-in blobs or streams into OpenGL textures.
 * LoadImageTexture picks a loader by the file's ending; the loader opens its source, decodes it
 * into a TImage and hands that to Upload, which ends in UploadTexture. BMP and TGA pass through
 * LoadDecoded, which shows refusals, while JPEGs share UploadJpeg, which logs decoder warnings.
 * Each upload overwrites LastUpload, so read it before making the next texture.
 */
#include "Textures.h"

#include "Error.h"
#include "FileSystem.h"
#include "ImageDecoders.h"
#include "MessageBox.h"
#include "Resources.h"
#include "htmlLogger.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cctype>
#include <memory>

TLastUpload LastUpload;
int64_t PackageEntrySize = 0;

namespace {

const std::string Q = "\"";

// Cuts at the first dot: "logo.tga" gives "logo", and "logo.old.tga" does too. A name without a
// dot is kept whole.
std::string ResourceName(const std::string& fileName) { return fileName.substr(0, fileName.find('.')); }

uint16_t Side(int64_t pixels)
{
    // UploadTexture takes 16-bit sides. Without this check a side of 65536 would wrap to 0 and
    // pass for an empty picture.
    if (pixels < 0 || pixels > 65535)
        throw RangeError();
    return static_cast<uint16_t>(pixels);
}

uint32_t Upload(const TImage& image, uint32_t magFilter, uint32_t minFilter, bool compress)
{
    const uint16_t width = Side(image.Width), height = Side(image.Height);
    return UploadTexture(width, height, image.Format, image.Pixels.data(), magFilter, minFilter, compress);
}

// Decodes with `decode`; a refusal becomes its message box and false.
template <typename Decode>
bool LoadDecoded(Decode decode, uint32_t& texture, uint32_t magFilter, uint32_t minFilter, bool compress)
{
    TImage image;
    // The try covers decoding alone, and exceptions other than TImageRefused go on to the caller.
    // The texture is assigned after a successful decode, so a refusal leaves the caller's value as
    // it was.
    try {
        image = decode();
    } catch (const TImageRefused& refused) {
        MessageBox::Show(refused.Caption, refused.what());
        return false;
    }
    texture = Upload(image, magFilter, minFilter, compress);
    return true;
}

} // namespace

uint32_t UploadTexture(uint16_t Width, uint16_t Height, uint32_t Format, const uint8_t* Pixels, uint32_t MagFilter,
    uint32_t MinFilter, bool Compress)
{
    // Both targets go off first so that just the one built below ends up enabled. A 2-D target
    // left on would take precedence over a 1-D strip in fixed-function drawing.
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    GLuint name = 0;
    glGenTextures(1, &name);
    LastUpload.Format = Format;
    LastUpload.Width = Width;
    LastUpload.Height = Height;
    LastUpload.TextureID = name;

    // Rows are packed without padding, whatever their width.
    GLint alignment = 4;
    // With an alignment of 4, a row of 3 RGB pixels, 9 bytes, would be read as 12, and each
    // following row would start 3 bytes further off. The old setting is restored at the end for
    // other code that sends pixels.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (Height > 1) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(MagFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(MinFilter));
        const bool rgba = Format == GL_RGBA;
        // The compressed formats are generic ones, so the driver chooses the actual compression. A
        // Format other than GL_RGBA is treated as RGB, 3 bytes a pixel.
        const GLint internal = Compress ? (rgba ? GL_COMPRESSED_RGBA_ARB : GL_COMPRESSED_RGB_ARB)
                                        : (rgba ? GL_RGBA8 : GL_RGB8);
        // Builds the whole chain of smaller levels, which a mipmapping MinFilter needs before the
        // texture can be sampled.
        gluBuild2DMipmaps(GL_TEXTURE_2D, internal, Width, Height, rgba ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, Pixels);
        LastUpload.Target = GL_TEXTURE_2D;
    } else if (Height == 1) {
        glEnable(GL_TEXTURE_1D);
        glBindTexture(GL_TEXTURE_1D, name);
        // MagFilter, MinFilter and Compress have no effect on a strip. Nearest filtering returns
        // its stored entries unblended, and clamping keeps coordinates beyond the ends from
        // wrapping round to the other side.
        gluBuild1DMipmaps(GL_TEXTURE_1D, static_cast<GLint>(Format), Width, Format, GL_UNSIGNED_BYTE, Pixels);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        LastUpload.Target = GL_TEXTURE_1D;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    return name;
}

bool LoadImageTexture(const std::string& FileName, uint32_t& Texture, bool FromResource, uint32_t MagFilter,
    uint32_t MinFilter, bool Compress)
{
    // Guards the subtraction below, which would wrap round for a shorter name.
    if (FileName.size() < 4)
        return false;
    // Exactly four characters are compared, so "photo.jpeg" yields "JPEG" without a dot and is not
    // recognised.
    std::string ending = FileName.substr(FileName.size() - 4);
    std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return std::toupper(c); });
    if (ending == ".BMP")
        return LoadBmpImage(FileName, Texture, FromResource, MagFilter, MinFilter, Compress);
    if (ending == ".JPG")
        return LoadJpgImage(FileName, Texture, FromResource, MagFilter, MinFilter, Compress);
    if (ending == ".TGA")
        return LoadTgaImage(FileName, Texture, FromResource, MagFilter, MinFilter, Compress);
    return false;
}

bool LoadBmpImage(const std::string& FileName, uint32_t& Texture, bool FromResource, uint32_t MagFilter,
    uint32_t MinFilter, bool Compress)
{
    if (FromResource) {
        const Resources::TBlob blob = Resources::Find("BMP", ResourceName(FileName));
        if (!blob.Data) {
            MessageBox::Show("BMP Texture", "File not found in resource - " + FileName);
            return false;
        }
        // The stream takes its own copy of the blob. It must outlive the decoding lambda, which
        // holds it by reference; LoadDecoded runs the lambda before returning.
        TMemoryStream data(blob.Data, blob.Size);
        return LoadDecoded([&] { return DecodeBmp(data, FileName, TImageOrigin::Resource); }, Texture, MagFilter,
            MinFilter, Compress);
    }
    std::unique_ptr<TFileStream> file;
    // This try is for opening alone; refusals during decoding get their own message in
    // LoadDecoded.
    try {
        file = std::make_unique<TFileStream>(FileName, TFileStream::Mode::OpenRead);
    } catch (const InOutError&) {
        MessageBox::Show("BMP Unit", "Error opening " + FileName);
        return false;
    }
    return LoadDecoded([&] { return DecodeBmp(*file, FileName, TImageOrigin::File); }, Texture, MagFilter, MinFilter,
        Compress);
}

namespace {

bool UploadJpeg(const TImage& image, const std::string& name, uint32_t& texture, uint32_t magFilter,
    uint32_t minFilter, bool compress)
{
    // A warning does not stop the upload. By this point the picture is decoded, so the result is
    // true whenever the function returns.
    if (!image.Warning.empty())
        LogMessage("Damaged JPG - " + Q + name + Q + ": " + image.Warning);
    texture = Upload(image, magFilter, minFilter, compress);
    // A JPEG has no alpha of its own, so it never switches alpha testing on.
    LastUpload.Format = GL_RGB;
    return true;
}

} // namespace

bool LoadJpgImage(const std::string& FileName, uint32_t& Texture, bool FromResource, uint32_t MagFilter,
    uint32_t MinFilter, bool Compress)
{
    // Declared out here because the streams below end with their try blocks, while the pixels are
    // needed for the upload. The upload comes after those blocks, so an error there is not
    // reported as an unreadable picture.
    TImage image;
    if (FromResource) {
        const Resources::TBlob blob = Resources::Find("JPEG", ResourceName(FileName));
        if (!blob.Data) {
            MessageBox::Show("JPG Texture", "File not found in resource - " + FileName);
            return false;
        }
        try {
            TMemoryStream data(blob.Data, blob.Size);
            image = DecodeJpeg(data);
        } catch (const DworpError&) {
            MessageBox::Show("BMP Unit", "Couldn't load JPG Resource - " + Q + FileName + Q);
            return false;
        }
    } else {
        try {
            TFileStream file(FileName, TFileStream::Mode::OpenRead);
            image = DecodeJpeg(file);
        } catch (const DworpError&) {
            MessageBox::Show("BMP Unit", "Couldn't load JPG - " + Q + FileName + Q);
            return false;
        }
    }
    return UploadJpeg(image, FileName, Texture, MagFilter, MinFilter, Compress);
}

bool LoadJpgImageFromStream(TStream& Stream, uint32_t& Texture, uint32_t MagFilter, uint32_t MinFilter, bool Compress,
    const std::string& Name)
{
    // Nothing is caught here: failure shows as an exception, never as false.
    return UploadJpeg(DecodeJpeg(Stream), Name, Texture, MagFilter, MinFilter, Compress);
}

bool LoadTgaImage(const std::string& FileName, uint32_t& Texture, bool FromResource, uint32_t MagFilter,
    uint32_t MinFilter, bool Compress)
{
    if (FromResource) {
        const Resources::TBlob blob = Resources::Find("TGA", ResourceName(FileName));
        if (!blob.Data) {
            MessageBox::Show("TGA Texture", "File not found in resource - " + FileName);
            return false;
        }
        TMemoryStream data(blob.Data, blob.Size);
        // The decoder is told how many bytes follow the 18-byte TGA header: a 100-byte blob passes
        // 82.
        return LoadDecoded([&] { return DecodeTga(data, data.Size() - 18, FileName, TImageOrigin::Resource); },
            Texture, MagFilter, MinFilter, Compress);
    }
    std::unique_ptr<TFileStream> file;
    try {
        // The throw just jumps to the handler below, so a missing file and one that will not open
        // give the same message.
        if (!Fs::FileExists(FileName))
            throw InOutError(FileName);
        file = std::make_unique<TFileStream>(FileName, TFileStream::Mode::OpenRead);
    } catch (const InOutError&) {
        MessageBox::Show("TGA Texture", "File not found  - " + FileName);
        return false;
    }
    return LoadDecoded([&] { return DecodeTga(*file, file->Size() - 18, FileName, TImageOrigin::File); }, Texture,
        MagFilter, MinFilter, Compress);
}

bool LoadTgaImageFromStream(TStream& Stream, uint32_t& Texture, uint32_t MagFilter, uint32_t MinFilter, bool Compress)
{
    // The stream may be a whole package, whose Size would count the other entries too. The length
    // therefore comes from PackageEntrySize, which must be set to this entry's size before each
    // call.
    return LoadDecoded([&] { return DecodeTga(Stream, PackageEntrySize - 18, "", TImageOrigin::Stream); }, Texture,
        MagFilter, MinFilter, Compress);
}
