#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum class TSeekOrigin { Beginning, Current, End };

// A byte stream with a position, the way package entries and pictures are
// read. Read answers how many bytes it got; ReadBuffer insists on all of them.
class TStream {
public:
    virtual ~TStream() = default;

    // Reads up to `count` bytes; returns how many were read (0 at the end).
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Returns the new position. Positions past the end are allowed.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t Size() = 0;

    int64_t Position() { return Seek(0, TSeekOrigin::Current); }
    void SetPosition(int64_t position) { Seek(position, TSeekOrigin::Beginning); }
    // Bytes between the position and the end; 0 when the position is past it.
    int64_t Remaining();

    // Throws InOutError "Stream read error" when fewer bytes are there.
    void ReadBuffer(void* buffer, int64_t count);
    // Throws InOutError "Stream write error" when not all bytes are written.
    void WriteBuffer(const void* buffer, int64_t count);
    // Copies `count` bytes from the position of `source`; a short source is a read error.
    void CopyFrom(TStream& source, int64_t count);
};

class TFileStream : public TStream {
public:
    enum class Mode { OpenRead, Create };
    // Throws InOutError "Cannot open file <name>" / "Cannot create file <name>".
    TFileStream(const std::string& fileName, Mode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override;

private:
    std::FILE* FFile = nullptr;
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> data) : FData(std::move(data)) {}
    TMemoryStream(const void* data, size_t size);

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(FData.size()); }

    const std::vector<uint8_t>& Data() const { return FData; }

private:
    std::vector<uint8_t> FData;
    int64_t FPosition = 0;
};
