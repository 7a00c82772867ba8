/*
 * Opens a package file, reads its directory into a list of names, groups and offsets, and copies
 * single entries out on request. LoadFromFile must succeed first; it keeps the stream open,
 * because the entries' data is read from it only when asked for. The directory is a run of tagged
 * values taken through a small read-ahead buffer. No sizes are stored: an entry ends where the
 * next one in the list begins.
 */
#include "PackageUnit.h"

#include "Error.h"
#include "MessageBox.h"
#include "TextCodec.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t PackageID = 666;

[[noreturn]] void DirectoryError(const std::string& detail)
{
    throw InOutError("TPackage->LoadFromFile->" + detail);
}

// Reads tagged values through a small buffer. Releasing it puts the stream
// back right after the last value taken, whatever the buffer read ahead.
class TValueReader {
public:
    explicit TValueReader(TStream& stream) : FStream(stream), FStart(stream.Position()), FSize(stream.Size()) {}
    ~TValueReader()
    {
        try {
            FStream.SetPosition(FStart + FConsumed);
        } catch (const DworpError&) {
            // The stream is dropped by the caller after a failed read anyway.
        }
    }
    TValueReader(const TValueReader&) = delete;
    TValueReader& operator=(const TValueReader&) = delete;

    int32_t ReadInteger()
    {
        // The cast to the tag's own width keeps the sign: tag 2 with byte FF gives -1, not 255.
        switch (ReadTag()) {
        case 2: return static_cast<int8_t>(ReadByte());
        case 3: return static_cast<int16_t>(ReadLittle(2));
        case 4: return static_cast<int32_t>(ReadLittle(4));
        default: DirectoryError("Invalid integer value");
        }
    }

    std::string ReadString()
    {
        switch (ReadTag()) {
        case 6: return ReadBytes(ReadByte());
        case 12: return ReadBytes(ReadLittle(4));
        // The length counts 16-bit units, hence the doubling to bytes.
        case 18: return TextCodec::Utf16LeToCp1252(ReadBytes(ReadLittle(4) * 2));
        case 20: return TextCodec::Utf8ToCp1252(ReadBytes(ReadLittle(4)));
        default: DirectoryError("Invalid string value");
        }
    }

    int64_t ReadInt64() { return static_cast<int64_t>(ReadLittle(8)); }

    // Bytes the file still holds behind the values taken so far.
    int64_t Left() const { return std::max<int64_t>(0, FSize - FStart - FConsumed); }

private:
    uint8_t ReadTag() { return ReadByte(); }

    uint8_t ReadByte()
    {
        if (FBufferPos == FBufferLen) {
            FBufferLen = static_cast<size_t>(FStream.Read(FBuffer, sizeof FBuffer));
            FBufferPos = 0;
            if (FBufferLen == 0)
                DirectoryError("Directory cut short");
        }
        // Counts bytes handed out, not bytes fetched, since Left and the destructor's seek depend
        // on it.
        ++FConsumed;
        return FBuffer[FBufferPos++];
    }

    uint64_t ReadLittle(int bytes)
    {
        // Lowest byte first: 9A 02 gives 0x029A, which is 666.
        uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= static_cast<uint64_t>(ReadByte()) << (8 * i);
        return value;
    }

    std::string ReadBytes(uint64_t count)
    {
        // A length the file cannot hold is cut short before anything is allocated.
        if (count > static_cast<uint64_t>(Left()))
            DirectoryError("Directory cut short");
        std::string text(static_cast<size_t>(count), '\0');
        for (auto& c : text)
            c = static_cast<char>(ReadByte());
        return text;
    }

    TStream& FStream;
    int64_t FStart;
    int64_t FSize;
    int64_t FConsumed = 0;
    uint8_t FBuffer[128];
    size_t FBufferPos = 0;
    size_t FBufferLen = 0;
};

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool SameName(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // Only A to Z are folded; other bytes must match exactly.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return LowerAscii(x) == LowerAscii(y);
    });
}

} // namespace

TPackage::~TPackage()
{
    FFiles.clear();
    FStream.reset();
}

void TPackage::LoadFromFile(const std::string& FileName)
{
    FStream.reset();
    FStream = std::make_unique<TFileStream>(FileName, TFileStream::Mode::OpenRead);
    try {
        ReadDirectory();
    } catch (...) {
        // Whatever was thrown, the list and the stream are dropped, so a failed read leaves an
        // empty, closed package.
        FFiles.clear();
        FStream.reset();
        RethrowNamingFile(FileName);
    }
}

void TPackage::ReadDirectory()
{
    std::vector<TFileInfo> files;
    bool rightId = false;
    {
        // The inner block ends the reader's life before FStream can be reset below, because its
        // destructor still seeks in that stream.
        TValueReader reader(*FStream);
        rightId = reader.ReadInteger() == PackageID;
        if (rightId) {
            const int32_t count = reader.ReadInteger();
            if (count < 0)
                DirectoryError("Negative entry count");
            // An entry takes at least 12 bytes, so a count the file cannot hold
            // runs out of data long before it could exhaust memory.
            files.reserve(static_cast<size_t>(std::min<int64_t>(count, reader.Left() / 12)));
            for (int32_t i = 0; i < count; ++i) {
                TFileInfo info;
                info.Name = DecodeName(reader.ReadString());
                info.Group = DecodeName(reader.ReadString());
                info.Offset = reader.ReadInt64();
                files.push_back(std::move(info));
            }
        }
    }
    if (!rightId) {
        MessageBox::Show("Dworpatron", "Wrong PackageID!", MessageBox::Kind::Information);
        FStream.reset();
        return;
    }
    // Replaced only once the whole directory has been read, so the list never holds part of one.
    FFiles = std::move(files);
}

std::string TPackage::DecodeName(const std::string& S)
{
    std::string decoded = S;
    // Each stored byte is twice the character's code, and the lowest bit is dropped: 0x82 becomes
    // 0x41, 'A'.
    for (auto& c : decoded)
        c = static_cast<char>((static_cast<uint8_t>(c) >> 1) & 0x7F);
    return decoded;
}

int TPackage::IndexOfFile(const std::string& Name) const
{
    // With duplicate names the first entry wins here, and so in both Extract methods.
    for (size_t i = 0; i < FFiles.size(); ++i)
        if (SameName(FFiles[i].Name, Name))
            return static_cast<int>(i);
    return -1;
}

int64_t TPackage::EntrySize(size_t index)
{
    if (!FStream || index >= FFiles.size())
        return 0;
    const int64_t fileSize = FStream->Size();
    const int64_t offset = FFiles[index].Offset;
    if (offset < 0 || offset > fileSize)
        return 0;
    // Offsets 100 and 250 make 150 bytes, and the last entry runs to the end of the file. If the
    // file is only 200 bytes long, the first is cut to 100. A next offset that lies lower gives 0.
    const int64_t end = index + 1 < FFiles.size() ? FFiles[index + 1].Offset : fileSize;
    if (end < offset)
        return 0;
    return std::min(end, fileSize) - offset;
}

int64_t TPackage::GetEntrySize(const std::string& Name)
{
    int64_t size = 0;
    // There is no early exit, so among duplicate names the last one counts, as in SeekToFile.
    for (size_t i = 0; i < FFiles.size(); ++i)
        if (SameName(FFiles[i].Name, Name))
            size = EntrySize(i);
    return size;
}

void TPackage::SeekToFile(const std::string& Name)
{
    if (!FStream)
        return;
    // An unknown name leaves the position where it was.
    for (const auto& file : FFiles)
        if (SameName(file.Name, Name))
            FStream->SetPosition(std::max<int64_t>(0, file.Offset));
}

bool TPackage::CopyEntry(size_t index, TStream& dest)
{
    const int64_t size = EntrySize(index);
    if (size > 0)
        FStream->SetPosition(FFiles[index].Offset);
    dest.CopyFrom(*FStream, size);
    return true;
}

bool TPackage::ExtractToFile(const std::string& Name, const std::string& DestFileName)
{
    const int index = IndexOfFile(Name);
    // The list can outlast the stream, for instance when opening another file throws, so a found
    // name is not enough. Testing before the target is created also keeps an unknown name from
    // leaving a new file behind.
    if (index < 0 || !FStream)
        return false;
    TFileStream dest(DestFileName, TFileStream::Mode::Create);
    return CopyEntry(static_cast<size_t>(index), dest);
}

void TPackage::ExtractToStream(const std::string& Name, TStream& Stream)
{
    const int index = IndexOfFile(Name);
    if (index >= 0 && FStream)
        CopyEntry(static_cast<size_t>(index), Stream);
}
