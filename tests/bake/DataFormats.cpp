/*
 * Parses files held in memory and reports the first broken rule as text, with an empty string
 * meaning success. The TGA and JPEG readers both end in the same form, RGBA with the top row
 * first, so callers can look at pixels without knowing the source format. The package and score
 * readers walk tagged, little-endian records and check the length before taking bytes. Output
 * arguments may be partly filled when a fault is returned, so the result must be checked before
 * they are used.
 */
#include "DataFormats.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>

Bytes ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

namespace {

// Reads count bytes, at most 4, with the lowest first: 00 04 gives 1024. It checks no bounds, so
// callers make sure the bytes exist.
uint32_t Little(const Bytes& b, size_t at, int count)
{
    uint32_t v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = (v << 8) | b[at + i];
    return v;
}

} // namespace

std::string ReadTga(const Bytes& b, Image& image)
{
    if (b.size() < 18)
        return "shorter than its header";
    if (b[0] != 0)
        return "has an image ID (the game would take it as pixels)";
    if (b[1] != 0)
        return "is colour-mapped";
    const int type = b[2];
    if (type != 2 && type != 10)
        return "image type " + std::to_string(type) + " is not true colour";
    image.width = static_cast<int>(Little(b, 12, 2));
    image.height = static_cast<int>(Little(b, 14, 2));
    image.bits = b[16];
    if (image.bits != 24 && image.bits != 32)
        return "depth " + std::to_string(image.bits);
    if (b[17] & 0x20)
        return "top-left origin (the game takes rows bottom first)";
    if (image.width <= 0 || image.height <= 0)
        return "empty picture";
    const size_t bpp = image.bits / 8, count = static_cast<size_t>(image.width) * image.height;
    Bytes pixels;
    pixels.reserve(count * bpp);
    size_t at = 18;
    if (type == 2) {
        // Only too few bytes are a fault here; bytes after the pixel data are accepted.
        if (b.size() < 18 + count * bpp)
            return "pixel data cut short";
        pixels.assign(b.begin() + 18, b.begin() + 18 + count * bpp);
    } else {
        while (pixels.size() < count * bpp) {
            if (at >= b.size())
                return "run-length data cut short";
            const int header = b[at++];
            // The low seven bits hold the pixel count less one, and the top bit marks a run. 0x83
            // repeats one stored pixel 4 times, while 0x02 is followed by 3 separate pixels.
            const size_t n = (header & 0x7F) + 1;
            // A packet may cross a row end but not the end of the picture, so pixels holds exactly
            // count * bpp bytes after the loop.
            if (pixels.size() + n * bpp > count * bpp)
                return "run-length packet past the end of the picture";
            const size_t need = header >= 128 ? bpp : n * bpp;
            if (at + need > b.size())
                return "run-length data cut short";
            for (size_t i = 0; i < n; ++i)
                pixels.insert(pixels.end(), b.begin() + at + (header >= 128 ? 0 : i * bpp),
                    b.begin() + at + (header >= 128 ? 0 : i * bpp) + bpp);
            at += need;
        }
    }
    image.rgba.assign(count * 4, 255);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // The file stores the bottom row first and each pixel as blue, green, red. Row 0 of
            // the result therefore comes from the file's last row, and bytes 0 and 2 change
            // places.
            const unsigned char* p = &pixels[(static_cast<size_t>(image.height - 1 - y) * image.width + x) * bpp];
            unsigned char* q = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
            q[3] = bpp == 4 ? p[3] : 255;
        }
    return "";
}

namespace {

// The manager must stay the first member, because OnJpegError turns libjpeg's pointer to it back
// into a pointer to the whole struct.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return to it. The message is formatted first, then the
// jump lands at the setjmp in ReadJpeg.
void OnJpegError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    info->err->format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

} // namespace

std::string ReadJpeg(const Bytes& bytes, Image& image)
{
    if (bytes.empty())
        return "empty file";
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    // Declared before setjmp, so a jump back does not skip its destructor.
    std::vector<unsigned char> rgb;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return std::string("libjpeg: ") + errors.message;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // The output colour space has to be set after the header is read, which picks a default, and
    // before decompression starts.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image.width = static_cast<int>(info.output_width);
    image.height = static_cast<int>(info.output_height);
    image.bits = 24;
    rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    // jpeg_read_scanlines advances output_scanline, which ends the loop and selects the next row's
    // place in rgb.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &rgb[static_cast<size_t>(info.output_scanline) * image.width * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    image.rgba.clear();
    for (size_t i = 0; i < rgb.size(); i += 3)
        image.rgba.insert(image.rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    return "";
}

namespace {

// The tagged values of a package directory.
struct TaggedReader {
    const Bytes& b;
    size_t at = 0;
    // Stays set once a read fails. The readers return 0 or an empty string then, which are also
    // valid values, so callers must look here.
    std::string fault;

    bool Need(size_t n)
    {
        if (at + n > b.size()) {
            fault = "directory cut short";
            return false;
        }
        return true;
    }
    long Integer()
    {
        if (!Need(1))
            return 0;
        const int tag = b[at++];
        const int size = tag == 2 ? 1 : tag == 3 ? 2 : tag == 4 ? 4 : 0;
        if (size == 0) {
            fault = "integer tag " + std::to_string(tag);
            return 0;
        }
        if (!Need(size))
            return 0;
        const uint32_t raw = Little(b, at, size);
        at += size;
        // The cast to the stored size keeps the sign: FF under tag 2 is -1, and 9A 02 under tag 3
        // is 666.
        return size == 1 ? static_cast<int8_t>(raw) : size == 2 ? static_cast<int16_t>(raw) : static_cast<int32_t>(raw);
    }
    std::string String()
    {
        if (!Need(1))
            return "";
        const int tag = b[at++];
        size_t length = 0;
        if (tag == 6 && Need(1)) {
            length = b[at++];
        } else if ((tag == 12 || tag == 20) && Need(4)) {
            length = Little(b, at, 4);
            at += 4;
        } else {
            // A failed Need has already named its fault, which is kept in place of the tag
            // message.
            if (fault.empty())
                fault = "string tag " + std::to_string(tag);
            return "";
        }
        if (!Need(length))
            return "";
        std::string text(b.begin() + at, b.begin() + at + length);
        at += length;
        return text;
    }
};

// Each stored byte holds its character shifted left by one bit, so 0xC2 becomes 'a'.
std::string Decode(const std::string& stored)
{
    std::string name;
    for (const char c : stored)
        name.push_back(static_cast<char>((static_cast<unsigned char>(c) >> 1) & 0x7F));
    return name;
}

} // namespace

std::string ReadPackage(const Bytes& bytes, std::vector<PackageFile>& files)
{
    TaggedReader r{bytes, 0, ""};
    if (r.Integer() != 666)
        return r.fault.empty() ? "package ID is not 666" : r.fault;
    const long count = r.Integer();
    if (!r.fault.empty())
        return r.fault;
    if (count < 0)
        return "negative entry count";
    files.clear();
    for (long i = 0; i < count; ++i) {
        PackageFile f;
        f.name = Decode(r.String());
        f.group = Decode(r.String());
        if (!r.fault.empty() || !r.Need(8))
            return r.fault;
        // Little returns 32 bits, so the 64-bit offset is joined from two halves, the low one
        // first.
        f.offset = Little(bytes, r.at, 4) | (static_cast<uint64_t>(Little(bytes, r.at + 4, 4)) << 32);
        r.at += 8;
        files.push_back(f);
    }
    // The data must begin right where the directory ends. Sizes are not stored but derived: with a
    // directory of 100 bytes, offsets 100 and 150 and a file of 180 bytes, the entries get 50 and
    // 30 bytes.
    uint64_t expected = r.at;
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i].offset != expected)
            return "entry " + files[i].name + " does not follow the one before it";
        const uint64_t end = i + 1 < files.size() ? files[i + 1].offset : bytes.size();
        if (end < files[i].offset)
            return "offsets not ascending at " + files[i].name;
        files[i].size = end - files[i].offset;
        expected = end;
    }
    // The last entry always ends at the file's end, so this applies to a directory with no entries
    // that is followed by more bytes.
    if (expected != bytes.size())
        return "bytes after the last entry's data";
    return "";
}

std::string ReadScores(const Bytes& b, std::vector<ScoreEntry>& entries)
{
    entries.clear();
    size_t at = 0;
    for (int i = 0; i < 20; ++i) {
        if (at >= b.size())
            return "only " + std::to_string(i) + " records";
        const int tag = b[at++];
        size_t length = 0;
        if (tag == 0x06 && at < b.size()) {
            length = b[at++];
        } else if ((tag == 0x0C || tag == 0x14) && at + 4 <= b.size()) {
            length = Little(b, at, 4);
            at += 4;
        } else {
            return "record " + std::to_string(i) + " has the string tag " + std::to_string(tag);
        }
        // The 4 covers the score after the name. A 16 letter name with a one-byte length makes a
        // record of 1 + 1 + 16 + 4 = 22 bytes.
        if (at + length + 4 > b.size())
            return "record " + std::to_string(i) + " cut short";
        ScoreEntry e;
        e.name.assign(b.begin() + at, b.begin() + at + length);
        at += length;
        e.score = static_cast<int32_t>(Little(b, at, 4));
        at += 4;
        entries.push_back(e);
    }
    return at == b.size() ? "" : "bytes after the 20th record";
}
