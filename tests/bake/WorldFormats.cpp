/*
 * Checks baked world files byte by byte and turns them into small structs that tests can inspect.
 * The readers are built on Read, which bounds-checks a typed load at a byte offset, and on Fail,
 * which turns a broken rule into an exception. ParseModel3ds hands the buffer to ChunkWalker,
 * whose Walk and Chunk call each other down the nested chunks and fill one shared model. The
 * package, WAV, MP3 and TGA readers instead move a single offset forward through the buffer, while
 * ParseJpeg leaves the decoding to libjpeg.
 */
#include "WorldFormats.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <jpeglib.h>

namespace {

// Leaves by exception, so code after a failed check does not run and callers may index right
// behind it.
void Fail(const std::string& why) { throw std::runtime_error(why); }

// Multi-byte values are taken in the byte order of the host, so the little-endian fields of these
// formats need a little-endian machine.
template <typename T> T Read(const ByteString& b, std::size_t at)
{
    if (at + sizeof(T) > b.size())
        Fail("read past the end at " + std::to_string(at));
    T v;
    // The offset may be odd, for example behind a name of arbitrary length, so the bytes are
    // copied rather than read through a cast pointer.
    std::memcpy(&v, &b[at], sizeof(T));
    return v;
}

// Moves at past the terminating zero, so the caller can go on reading right behind the name. The
// search stops at end, which keeps a string from running into the next chunk.
std::string ReadString(const ByteString& b, std::size_t& at, std::size_t end)
{
    std::string s;
    while (true) {
        if (at >= end)
            Fail("unterminated string");
        const char c = static_cast<char>(b[at++]);
        if (c == 0)
            return s;
        s += c;
    }
}

// Holds a reference to the bytes, so the buffer must outlive the walker. Nested chunks attach to
// the object or material added last, which makes their order in the file significant.
struct ChunkWalker {
    const ByteString& b;
    Model3ds model;

    // Visits the chunks in [at, end); each must fit inside.
    void Walk(std::size_t at, std::size_t end)
    {
        while (at < end) {
            if (at + 6 > end)
                Fail("chunk header cut short");
            const auto id = Read<std::uint16_t>(b, at);
            const auto length = Read<std::uint32_t>(b, at + 2);
            // The length counts its own six header bytes. Refusing less than 6 also guarantees
            // progress, since a length of 0 would keep the loop on the same chunk.
            if (length < 6 || at + length > end)
                Fail("chunk " + std::to_string(id) + " does not fit in its parent");
            Chunk(id, at + 6, at + length);
            at += length;
        }
    }

    void Chunk(std::uint16_t id, std::size_t data, std::size_t end)
    {
        switch (id) {
        // These chunks carry no fields of their own here, so their children start right at the
        // data.
        case 0x3D3D: case 0xAFFF: case 0x4100: case 0xA200:
            Walk(data, end);
            break;
        case 0x0002:
            model.version = Read<std::int32_t>(b, data);
            break;
        case 0x4000: {
            model.objects.emplace_back();
            // ReadString advances data, so the walk below begins at the first child chunk and not
            // at the name.
            model.objects.back().name = ReadString(b, data, end);
            Walk(data, end);
            break;
        }
        case 0x4110: {
            const auto n = Read<std::uint16_t>(b, data);
            // A vertex takes 12 bytes behind the two-byte count: with n = 3 the list needs 2 + 36
            // = 38 bytes of data.
            if (data + 2 + n * 12u > end)
                Fail("vertex list longer than its chunk");
            for (int i = 0; i < n; ++i)
                model.objects.back().vertices.push_back({Read<float>(b, data + 2 + i * 12), Read<float>(b, data + 6 + i * 12),
                                                         Read<float>(b, data + 10 + i * 12)});
            break;
        }
        case 0x4120: {
            Object3ds& o = model.objects.back();
            const auto n = Read<std::uint16_t>(b, data);
            for (int i = 0; i < n; ++i)
                for (int k = 0; k < 3; ++k)
                    o.faces.push_back(Read<std::uint16_t>(b, data + 2 + i * 8 + k * 2));
            // Must come before the walk: the 0x4130 groups nested behind the faces check their
            // indices against this size and write into it.
            o.faceMaterial.assign(n, "");
            Walk(data + 2 + n * 8u, end);
            break;
        }
        case 0x4130: {
            Object3ds& o = model.objects.back();
            const std::string name = ReadString(b, data, end);
            const auto n = Read<std::uint16_t>(b, data);
            for (int i = 0; i < n; ++i) {
                const auto f = Read<std::uint16_t>(b, data + 2 + i * 2);
                if (f >= o.faceMaterial.size())
                    Fail("material group names face " + std::to_string(f) + " beyond the face list");
                // A face listed by two groups keeps the name from the later one.
                o.faceMaterial[f] = name;
            }
            break;
        }
        case 0xA000:
            model.materials.emplace_back();
            model.materials.back().name = ReadString(b, data, end);
            break;
        case 0xA050: {
            if (model.materials.empty())
                Fail("transparency before any material");
            Material3ds& m = model.materials.back();
            m.hasTransparency = true;
            // The value sits in a nested chunk, so the read steps over that chunk's six-byte
            // header.
            m.transparencyPercent = Read<std::int16_t>(b, data + 6);
            break;
        }
        case 0xA300:
            model.materials.back().textureFile = ReadString(b, data, end);
            break;
        // Unknown chunks are ignored, and Walk steps over them by their length.
        default:
            break;
        }
    }
};

} // namespace

ByteString ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail("missing file " + path);
    return ByteString((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Model3ds::Triangles() const
{
    int n = 0;
    for (const Object3ds& o : objects)
        n += static_cast<int>(o.faces.size() / 3);
    return n;
}

Model3ds ParseModel3ds(const ByteString& bytes)
{
    // The first chunk must carry the root ID and a length equal to the file size, so trailing
    // bytes are refused as well as missing ones.
    if (Read<std::uint16_t>(bytes, 0) != 0x4D4D || Read<std::uint32_t>(bytes, 2) != bytes.size())
        Fail("the main chunk does not span the file");
    ChunkWalker walker{bytes, {}};
    // Starts behind the root header, which has just been checked by hand.
    walker.Walk(6, bytes.size());
    return walker.model;
}

std::map<std::string, ByteString> ParsePackage(const ByteString& b)
{
    // The cursor is shared by both lambdas below, so the calls must follow the order of the fields
    // in the file.
    std::size_t at = 0;
    const auto integer = [&]() -> std::int64_t {
        // The tag byte gives the width of the signed value: 2, 3 and 4 mean one, two and four
        // bytes.
        const std::uint8_t tag = Read<std::uint8_t>(b, at++);
        std::int64_t v = 0;
        if (tag == 2) v = Read<std::int8_t>(b, at), at += 1;
        else if (tag == 3) v = Read<std::int16_t>(b, at), at += 2;
        else if (tag == 4) v = Read<std::int32_t>(b, at), at += 4;
        else Fail("bad integer tag");
        return v;
    };
    const auto text = [&]() {
        const std::uint8_t tag = Read<std::uint8_t>(b, at++);
        std::size_t n = 0;
        if (tag == 6) n = Read<std::uint8_t>(b, at), at += 1;
        else if (tag == 12) n = Read<std::uint32_t>(b, at), at += 4;
        else Fail("bad string tag");
        if (at + n > b.size())
            Fail("string past the end");
        std::string s;
        // Characters are stored shifted left by one bit: 0xC2 becomes 0x61, the letter a.
        for (std::size_t i = 0; i < n; ++i)
            s += static_cast<char>((b[at + i] >> 1) & 0x7F);
        at += n;
        return s;
    };
    if (integer() != 666)
        Fail("wrong package ID");
    const std::int64_t count = integer();
    std::vector<std::pair<std::string, std::int64_t>> dir;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::string name = text();
        // The group is dropped, but it has to be read to bring the cursor to the offset.
        text(); // group
        dir.push_back({name, Read<std::int64_t>(b, at)});
        at += 8;
    }
    std::map<std::string, ByteString> entries;
    for (std::size_t i = 0; i < dir.size(); ++i) {
        const std::int64_t from = dir[i].second;
        // No size is stored, so an entry ends where the next begins and the last one at the end of
        // the file. Two equal offsets make the first entry empty.
        const std::int64_t to = i + 1 < dir.size() ? dir[i + 1].second : static_cast<std::int64_t>(b.size());
        // By now at marks the end of the directory, and offsets count from the start of the file,
        // so data may not overlap the directory.
        if (from < static_cast<std::int64_t>(at) || to < from || to > static_cast<std::int64_t>(b.size()))
            Fail("entry " + dir[i].first + " lies outside the data");
        entries[dir[i].first] = ByteString(b.begin() + from, b.begin() + to);
    }
    return entries;
}

WavInfo ParseWav(const ByteString& b)
{
    if (b.size() < 44 || std::memcmp(&b[0], "RIFF", 4) != 0 || std::memcmp(&b[8], "WAVE", 4) != 0)
        Fail("not a RIFF WAVE file");
    // The RIFF size leaves out the first 8 bytes, the tag and the size itself.
    if (Read<std::uint32_t>(b, 4) + 8 != b.size())
        Fail("RIFF size does not match the file");
    WavInfo info;
    std::size_t at = 12;
    bool format = false;
    while (at + 8 <= b.size()) {
        const std::string id(reinterpret_cast<const char*>(&b[at]), 4);
        const auto size = Read<std::uint32_t>(b, at + 4);
        if (at + 8 + size > b.size())
            Fail("chunk " + id + " runs past the end");
        if (id == "fmt ") {
            if (Read<std::uint16_t>(b, at + 8) != 1)
                Fail("not PCM");
            info.channels = Read<std::uint16_t>(b, at + 10);
            info.rate = static_cast<int>(Read<std::uint32_t>(b, at + 12));
            info.bits = Read<std::uint16_t>(b, at + 22);
            format = true;
        } else if (id == "data") {
            // The samples are read as 16-bit values, so the format must be known before they
            // arrive.
            if (!format || info.bits != 16)
                Fail("data before a 16-bit format");
            for (std::size_t i = 0; i + 1 < size; i += 2)
                info.samples.push_back(Read<std::int16_t>(b, at + 8 + i));
        }
        // Chunks are padded to an even length: a size of 5 moves the cursor by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    if (!format || info.samples.empty())
        Fail("no format or no samples");
    return info;
}

Mp3Info ParseMp3(const ByteString& b)
{
    static const int Kbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int Rates[4] = {44100, 48000, 32000, 0};
    Mp3Info info;
    std::size_t at = 0;
    while (at < b.size()) {
        // The mask drops the lowest bit, which only tells whether a checksum follows, so both 0xFA
        // and 0xFB pass. Tags before or between frames are refused.
        if (at + 4 > b.size() || b[at] != 0xFF || (b[at + 1] & 0xFE) != 0xFA)
            Fail("no MPEG-1 layer III frame at byte " + std::to_string(at));
        const int bitrate = Kbps[b[at + 2] >> 4], rate = Rates[(b[at + 2] >> 2) & 3], padding = (b[at + 2] >> 1) & 1;
        if (bitrate == 0 || rate == 0)
            Fail("bad frame header");
        if (info.rate != 0 && rate != info.rate)
            Fail("sample rate changes between frames");
        info.rate = rate;
        // A frame holds 1152 samples, thus 144 = 1152 / 8 bytes per bit of rate: 128 kbps at 44100
        // Hz gives 417 bytes, or 418 with padding.
        at += static_cast<std::size_t>(144 * bitrate * 1000 / rate + padding);
        ++info.frames;
    }
    if (at != b.size())
        Fail("the last frame is cut short");
    info.seconds = info.frames * 1152.0 / info.rate;
    return info;
}

ImageSize ParseTga(const ByteString& b)
{
    if (b.size() < 18 || b[1] != 0 || (b[2] != 2 && b[2] != 10) || (b[16] != 24 && b[16] != 32))
        Fail("not a 24/32-bit true-colour TGA");
    ImageSize s{b[12] | b[13] << 8, b[14] | b[15] << 8, b[16]};
    const std::size_t pixels = static_cast<std::size_t>(s.width) * s.height, bpp = s.bits / 8u;
    // Byte 0 is the length of an optional ID field between the 18-byte header and the pixels.
    std::size_t at = 18u + b[0];
    if (b[2] == 2) {
        if (b.size() < at + pixels * bpp)
            Fail("TGA pixel data cut short");
        return s;
    }
    for (std::size_t done = 0; done < pixels;) {
        if (at >= b.size())
            Fail("TGA packets cut short");
        const std::uint8_t head = b[at++];
        const std::size_t n = (head & 0x7F) + 1u;
        // A run packet stores one pixel and repeats it, a raw packet stores all n. At 24 bits,
        // 0x83 covers 4 pixels in 3 bytes and 0x03 covers 4 pixels in 12.
        at += head & 0x80 ? bpp : n * bpp;
        done += n;
    }
    // The loop tests the offset before each packet head, so a last packet whose pixels are missing
    // shows up only here.
    if (at > b.size())
        Fail("TGA packets cut short");
    return s;
}

namespace {
// Replaces libjpeg's default handler, which ends the process. An error handler must not return to
// libjpeg, and the exception satisfies that.
void JpegError(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    throw std::runtime_error(std::string("JPEG: ") + message);
}
} // namespace

ImageSize ParseJpeg(const ByteString& b)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    // Set after jpeg_std_error, which fills in the whole table and would overwrite it.
    err.error_exit = JpegError;
    jpeg_create_decompress(&info);
    ImageSize s;
    try {
        jpeg_mem_src(&info, b.data(), static_cast<unsigned long>(b.size()));
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        std::vector<JSAMPLE> row(static_cast<std::size_t>(info.output_width) * info.output_components);
        // Every row is decoded and discarded, so errors in the picture data surface too and not
        // just those in the header. jpeg_finish_decompress also expects all rows to have been
        // read.
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[1] = {row.data()};
            jpeg_read_scanlines(&info, rows, 1);
        }
        s = {static_cast<int>(info.output_width), static_cast<int>(info.output_height), info.output_components * 8};
        jpeg_finish_decompress(&info);
    } catch (...) {
        jpeg_destroy_decompress(&info);
        throw;
    }
    jpeg_destroy_decompress(&info);
    return s;
}
