/*
 * Turns BMP, TGA and JPEG data from a stream into packed pixels with red first. The BMP and TGA
 * decoders read a fixed header, refuse what they do not support, compare the claimed size with the
 * data left before they allocate, and swap blue and red at the end. For JPEG, libjpeg pulls its
 * input from the same stream through callbacks and reports fatal errors by longjmp; RunJpeg holds
 * the landing point, while DecodeJpeg does the set-up, the clean-up and the throw.
 */
#include "ImageDecoders.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace {

const std::string Q = "\"";

// Built byte by byte, so the host's byte order does not matter: 36 00 00 00 gives 54. The top byte
// is made unsigned first, because a shift by 24 could otherwise reach the sign bit of an int.
uint32_t Little32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Little16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// --- BMP -------------------------------------------------------------------

[[noreturn]] void RefuseBmpRead(const std::string& name, TImageOrigin origin, const char* fileText)
{
    if (origin == TImageOrigin::Resource)
        throw TImageRefused("BMP Unit", "Unable to read from resource - " + name);
    throw TImageRefused("BMP Unit", fileText);
}

} // namespace

void SwapRedBlue(uint8_t* pixels, size_t count, size_t stride)
{
    // Only bytes 0 and 2 of a pixel move, so with a stride of 4 the alpha byte stays as it is.
    for (size_t i = 0; i < count; ++i)
        std::swap(pixels[i * stride], pixels[i * stride + 2]);
}

TImage DecodeBmp(TStream& data, const std::string& name, TImageOrigin origin)
{
    uint8_t header[14 + 40];
    if (data.Read(header, sizeof header) != static_cast<int64_t>(sizeof header))
        RefuseBmpRead(name, origin, "Error reading bitmap data");
    const uint8_t* info = header + 14;
    const int32_t width = static_cast<int32_t>(Little32(info + 4));
    const int32_t height = static_cast<int32_t>(Little32(info + 8));
    const uint16_t bitCount = Little16(info + 14);
    const uint32_t compression = Little32(info + 16);
    const uint32_t imageSize = Little32(info + 20);
    const uint32_t colourCount = Little32(info + 32);

    if (bitCount != 24 || compression != 0)
        throw TImageRefused("BMP Unit", "Only uncompressed 24 bit BMP files supported - " + name);
    if (colourCount > static_cast<uint64_t>(data.Remaining()))
        RefuseBmpRead(name, origin, "Error reading palette");
    data.Seek(colourCount, TSeekOrigin::Current);

    TImage image;
    image.Width = width;
    image.Height = height;
    image.Format = ImageFormatRGB;
    // Must come before the product below: a negative side would turn into a huge unsigned number,
    // while two sides of at most 65535 times 3 stay far inside 64 bits.
    if (width < 0 || height < 0 || width > 65535 || height > 65535)
        throw RangeError();
    // The upload takes width x height packed pixels, whatever a smaller size field says.
    const uint64_t packed = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 3;
    // A size field of 0 stands for the packed size. For a 4 x 2 picture (24 bytes) a field of 26
    // reads 26 bytes and keeps the first 24, and a field of 10 still reads 24.
    const uint64_t count = std::max<uint64_t>(imageSize != 0 ? imageSize : packed, packed);
    if (count > static_cast<uint64_t>(data.Remaining()))
        RefuseBmpRead(name, origin, "Error reading bitmap data");
    image.Pixels.resize(count);
    data.ReadBuffer(image.Pixels.data(), static_cast<int64_t>(count));
    image.Pixels.resize(packed);
    SwapRedBlue(image.Pixels.data(), packed / 3);
    return image;
}

// --- TGA -------------------------------------------------------------------

namespace {

// Throws the TGA errors in the wording that fits the origin: Refuse for unsupported pictures,
// Short for missing data. It only refers to the name, so it must not outlive the caller's string.
struct TTgaTexts {
    const std::string& name;
    TImageOrigin origin;

    [[noreturn]] void Refuse(const std::string& detail) const
    {
        const std::string subject = origin == TImageOrigin::Stream ? "TGA" : Q + name + Q;
        throw TImageRefused("TGA File Error", "Couldn't load " + subject + ". " + detail);
    }

    [[noreturn]] void Short() const
    {
        switch (origin) {
        case TImageOrigin::Stream: throw InOutError("Stream read error");
        case TImageOrigin::Resource: throw TImageRefused("BMP Unit", "Unable to read from resource - " + name);
        case TImageOrigin::File: break;
        }
        throw TImageRefused("TGA File Error", "Couldn't read file " + Q + name + Q + ".");
    }
};

// Decodes run-length packets until `pixels` pixels are made. A packet that
// runs past the image is cut at its end; data that ends first is short.
bool DecodeTgaPackets(const std::vector<uint8_t>& packed, std::vector<uint8_t>& out, size_t bpp)
{
    const size_t total = out.size() / bpp;
    size_t in = 0, made = 0;
    while (made < total) {
        if (in >= packed.size())
            return false;
        const uint8_t h = packed[in++];
        // The header byte gives 1 to 128 pixels: 130 repeats one pixel 3 times, 5 announces 6
        // pixels stored in full. The count is at least 1 here, so the loop always moves on.
        const size_t count = std::min<size_t>(h >= 128 ? h - 127u : h + 1u, total - made);
        if (h >= 128) {
            if (packed.size() - in < bpp)
                return false;
            for (size_t k = 0; k < count; ++k)
                std::memcpy(&out[(made + k) * bpp], &packed[in], bpp);
            in += bpp;
        } else {
            // Tested after the cut, so a last packet of stored pixels needs data only for those
            // that still fit the image.
            if ((packed.size() - in) / bpp < count)
                return false;
            std::memcpy(&out[made * bpp], &packed[in], count * bpp);
            in += count * bpp;
        }
        made += count;
    }
    return true;
}

} // namespace

TImage DecodeTga(TStream& data, int64_t rleDataSize, const std::string& name, TImageOrigin origin)
{
    const TTgaTexts texts{name, origin};
    uint8_t header[18];
    if (data.Read(header, sizeof header) != static_cast<int64_t>(sizeof header))
        texts.Short();
    const uint8_t colourMapType = header[1];
    const uint8_t imageType = header[2];
    const uint8_t depth = header[16];
    if (imageType != 2 && imageType != 10)
        texts.Refuse("Only 24 and 32bit TGA supported.");
    if (colourMapType != 0)
        texts.Refuse("Colormapped TGA files not supported.");
    // Depths other than 24 and 32 would not fill whole bytes per pixel.
    if (depth != 24 && depth != 32)
        texts.Refuse("Only 24 and 32 bit TGA files supported.");

    TImage image;
    image.Width = Little16(header + 12);
    image.Height = Little16(header + 14);
    image.Format = depth == 24 ? ImageFormatRGB : ImageFormatRGBA;
    const size_t bpp = depth / 8;
    const uint64_t pixelCount = static_cast<uint64_t>(image.Width) * static_cast<uint64_t>(image.Height);
    const uint64_t byteCount = pixelCount * bpp;

    if (imageType == 2) {
        // Checked before the resize, so a short file with large sides in its header fails without
        // a large allocation.
        if (byteCount > static_cast<uint64_t>(data.Remaining()))
            texts.Short();
        image.Pixels.resize(byteCount);
        data.ReadBuffer(image.Pixels.data(), static_cast<int64_t>(byteCount));
    } else {
        const uint64_t rest = static_cast<uint64_t>(std::max<int64_t>(0, rleDataSize));
        if (rest > static_cast<uint64_t>(data.Remaining()))
            texts.Short();
        // No packet makes more than 128 pixels, which bounds the picture by the data.
        const uint64_t packets = (rest + bpp) / (bpp + 1);
        // The smallest packet is one header byte and one pixel, and the division rounds up. With 9
        // bytes of 24-bit data, (9 + 3) / 4 gives 3 packets, so more than 384 pixels is refused
        // before the output is allocated.
        if (pixelCount > packets * 128)
            texts.Short();
        std::vector<uint8_t> packed(rest);
        data.ReadBuffer(packed.data(), static_cast<int64_t>(rest));
        image.Pixels.resize(byteCount);
        if (!DecodeTgaPackets(packed, image.Pixels, bpp))
            texts.Short();
    }
    SwapRedBlue(image.Pixels.data(), pixelCount, bpp);
    return image;
}

// --- JPEG ------------------------------------------------------------------

namespace {

// More pixels than this many per byte of data cannot come from a real picture.
constexpr uint64_t JpegPixelsPerByte = 1024;
constexpr int JpegMaxScans = 500;

// The manager must stay the first member: libjpeg keeps only a pointer to it, and the callbacks
// cast that pointer back to the whole struct.
struct TJpegSource {
    jpeg_source_mgr manager;
    TStream* stream;
    bool atEnd;
    JOCTET buffer[4096];
};

// Here too the manager must come first, for the cast in the callbacks. The jump target is valid
// only while RunJpeg is running.
struct TJpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    char warning[JMSG_LENGTH_MAX];
};

// Nothing to prepare: the source starts zeroed, so the empty buffer makes libjpeg call FillInput
// for its first byte.
void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<TJpegSource*>(cinfo->src);
    int64_t got = 0;
    // A C++ exception must not travel through libjpeg's C frames, so a failed read is treated as
    // the end of the data.
    try {
        got = source->stream->Read(source->buffer, sizeof source->buffer);
    } catch (const DworpError&) {
        got = 0;
    }
    if (got <= 0) {
        // Like libjpeg's own sources: warn, and end the picture with a made-up end marker.
        if (!source->atEnd)
            WARNMS(cinfo, JWRN_JPEG_EOF);
        // Limits the warning to one, even if libjpeg asks again and is handed the marker once
        // more.
        source->atEnd = true;
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = static_cast<size_t>(got);
    return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count)
{
    // A skip may span several buffers. With 1000 bytes left and 5000 to skip, 4000 remain after
    // the refill; a full 4096-byte buffer is then advanced by 4000 and keeps 96.
    auto* source = reinterpret_cast<TJpegSource*>(cinfo->src);
    while (count > static_cast<long>(source->manager.bytes_in_buffer)) {
        if (source->atEnd)
            return; // leave the made-up end marker to be read
        count -= static_cast<long>(source->manager.bytes_in_buffer);
        FillInput(cinfo);
    }
    if (count > 0) {
        source->manager.next_input_byte += count;
        source->manager.bytes_in_buffer -= static_cast<size_t>(count);
    }
}

void TermSource(j_decompress_ptr) {}

void ErrorExit(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<TJpegErrors*>(cinfo->err);
    // libjpeg does not expect this callback to return. The text is formatted first, while the
    // error's details are still in cinfo, and DecodeJpeg puts it into its exception.
    cinfo->err->format_message(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

// Keeps the first warning for the loader to report; trace messages are dropped.
void KeepWarning(j_common_ptr cinfo, int level)
{
    auto* errors = reinterpret_cast<TJpegErrors*>(cinfo->err);
    if (level < 0 && errors->warning[0] == '\0')
        cinfo->err->format_message(cinfo, errors->warning);
}

// A picture that keeps adding scans would keep the decoder busy for minutes.
void WatchScans(j_common_ptr cinfo)
{
    auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->input_scan_number > JpegMaxScans) {
        std::snprintf(reinterpret_cast<TJpegErrors*>(cinfo->err)->message, JMSG_LENGTH_MAX, "Too many scans");
        std::longjmp(reinterpret_cast<TJpegErrors*>(cinfo->err)->jump, 1);
    }
}

// Runs the decoder between setjmp and the last libjpeg call. Only plain
// data lives in this frame, so a jump back out of libjpeg skips no destructor.
bool RunJpeg(jpeg_decompress_struct& cinfo, TJpegErrors& errors, jpeg_source_mgr* source,
    jpeg_progress_mgr* progress, TImage& image, std::vector<uint8_t>& row, uint64_t maxPixels)
{
    // Set before the first libjpeg call, since even jpeg_create_decompress can fail. After a jump
    // the picture may be half filled; the caller throws and drops it.
    if (setjmp(errors.jump))
        return false;
    jpeg_create_decompress(&cinfo);
    // jpeg_create_decompress clears the struct except for a few fields such as err, so source and
    // progress can only be attached after it.
    cinfo.src = source;
    cinfo.progress = progress;
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    if (static_cast<uint64_t>(cinfo.image_width) * cinfo.image_height > maxPixels) {
        std::snprintf(errors.message, sizeof errors.message, "Picture larger than its data");
        return false;
    }
    jpeg_start_decompress(&cinfo);
    const uint64_t width = cinfo.output_width, height = cinfo.output_height;
    // The row buffer holds 3 bytes per pixel; with more components libjpeg would write past its
    // end.
    if (cinfo.output_components != 3) {
        std::snprintf(errors.message, sizeof errors.message, "Unsupported colour components");
        return false;
    }
    image.Width = static_cast<int64_t>(width);
    image.Height = static_cast<int64_t>(height);
    // The fill supplies the alpha, because the copy below writes only the first three bytes of
    // each pixel.
    image.Pixels.assign(width * height * 4, 255);
    row.resize(width * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {row.data()};
        const uint64_t r = cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1)
            break;
        // libjpeg delivers the top row first, but the image stores the bottom row first: with
        // height 4, scanline 0 goes to row 3 and scanline 3 to row 0.
        uint8_t* out = &image.Pixels[(height - 1 - r) * width * 4];
        for (uint64_t x = 0; x < width; ++x)
            std::memcpy(out + x * 4, &row[x * 3], 3);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

} // namespace

TImage DecodeJpeg(TStream& data)
{
    // Zeroed so that jpeg_destroy_decompress below finds a null memory manager, and does nothing,
    // if creation failed early.
    jpeg_decompress_struct cinfo{};
    TJpegErrors errors;
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = ErrorExit;
    errors.manager.emit_message = KeepWarning;
    errors.message[0] = '\0';
    errors.warning[0] = '\0';

    TJpegSource source{};
    source.stream = &data;
    source.manager.init_source = InitSource;
    source.manager.fill_input_buffer = FillInput;
    source.manager.skip_input_data = SkipInput;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = TermSource;

    jpeg_progress_mgr progress{};
    progress.progress_monitor = WatchScans;

    // The allowance grows with the data: 1000 bytes permit 65536 + 1000 x 1024 = 1089536 pixels.
    // The constant part leaves room for small pictures.
    const uint64_t maxPixels = 65536 + static_cast<uint64_t>(data.Remaining()) * JpegPixelsPerByte;
    TImage image;
    image.Format = ImageFormatRGBA;
    std::vector<uint8_t> row;
    const bool ok = RunJpeg(cinfo, errors, &source.manager, &progress, image, row, maxPixels);
    // Runs on success and failure alike, and before the throw, because cinfo has no destructor to
    // free libjpeg's memory.
    jpeg_destroy_decompress(&cinfo);
    if (!ok)
        throw DworpError(std::string("JPEG decoding failed: ") + errors.message);
    image.Warning = errors.warning;
    return image;
}
