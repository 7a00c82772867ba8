/*
 * Implements the byte streams over a file and over memory. The base class builds whole-or-throw
 * transfers and copying on the virtual Read, Write, Seek and Size, so a new kind of stream
 * supplies just those four. Reads and writes move one shared position.
 */
#include "Streams.h"

#include "Error.h"
#include "FileSystem.h"

#include <algorithm>
#include <cstring>

int64_t TStream::Remaining()
{
    const int64_t position = Position();
    const int64_t size = Size();
    return position < size ? size - position : 0;
}

void TStream::ReadBuffer(void* buffer, int64_t count)
{
    // A count of 0 succeeds without touching the buffer. After a short read the position has
    // already moved past the bytes that were there.
    if (count < 0 || (count > 0 && Read(buffer, count) != count))
        throw InOutError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count)
{
    if (count < 0 || (count > 0 && Write(buffer, count) != count))
        throw InOutError("Stream write error");
}

void TStream::CopyFrom(TStream& source, int64_t count)
{
    if (count < 0)
        throw InOutError("Stream read error");
    // Copies in pieces of at most 64 KB: 150000 bytes go as 65536, 65536 and 18928. If the source
    // runs short, the pieces already written stay in the destination.
    std::vector<uint8_t> chunk(static_cast<size_t>(std::min<int64_t>(count, 64 * 1024)));
    while (count > 0) {
        const int64_t part = std::min<int64_t>(count, static_cast<int64_t>(chunk.size()));
        source.ReadBuffer(chunk.data(), part);
        WriteBuffer(chunk.data(), part);
        count -= part;
    }
}

TFileStream::TFileStream(const std::string& fileName, Mode mode)
{
    const std::string path = Fs::ResolvePath(fileName);
    // Create mode empties an existing file and also allows reading back.
    FFile = std::fopen(path.c_str(), mode == Mode::OpenRead ? "rb" : "w+b");
    if (!FFile)
        throw InOutError((mode == Mode::OpenRead ? "Cannot open file " : "Cannot create file ") + fileName);
}

TFileStream::~TFileStream()
{
    if (FFile)
        std::fclose(FFile);
}

int64_t TFileStream::Read(void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    return static_cast<int64_t>(std::fread(buffer, 1, static_cast<size_t>(count), FFile));
}

int64_t TFileStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    return static_cast<int64_t>(std::fwrite(buffer, 1, static_cast<size_t>(count), FFile));
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin)
{
    const int whence = origin == TSeekOrigin::Beginning ? SEEK_SET : origin == TSeekOrigin::Current ? SEEK_CUR : SEEK_END;
    if (fseeko(FFile, static_cast<off_t>(offset), whence) != 0)
        throw InOutError("Stream seek error");
    return static_cast<int64_t>(ftello(FFile));
}

int64_t TFileStream::Size()
{
    // The size is measured by going to the end, so the position is noted first and put back for a
    // caller in mid-read.
    const off_t here = ftello(FFile);
    fseeko(FFile, 0, SEEK_END);
    const off_t size = ftello(FFile);
    fseeko(FFile, here, SEEK_SET);
    return static_cast<int64_t>(size);
}

TMemoryStream::TMemoryStream(const void* data, size_t size)
    : FData(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size)
{
}

int64_t TMemoryStream::Read(void* buffer, int64_t count)
{
    // Negative when the position was set past the end; such a read answers 0.
    const int64_t available = Size() - FPosition;
    if (count <= 0 || available <= 0)
        return 0;
    const int64_t n = std::min(count, available);
    std::memcpy(buffer, FData.data() + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    // A write past the end fills the gap with zeros: 2 bytes at position 10 of a 4-byte stream
    // make it 12 long, bytes 4 to 9 being 0.
    const size_t end = static_cast<size_t>(FPosition + count);
    if (end > FData.size())
        FData.resize(end);
    std::memcpy(FData.data() + FPosition, buffer, static_cast<size_t>(count));
    FPosition += count;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin)
{
    const int64_t base = origin == TSeekOrigin::Beginning ? 0 : origin == TSeekOrigin::Current ? FPosition : Size();
    int64_t target = 0;
    // The target is checked before it is stored, so a refused seek leaves the position as it was.
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        throw InOutError("Stream seek error");
    FPosition = target;
    return FPosition;
}
