#pragma once

#include "Streams.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One directory entry of a package.
struct TFileInfo {
    std::string Name;
    int64_t Offset = 0;
    std::string Group;
};

// A package: several files in one, with a directory at the start. Read only.
//
// After a failed load (wrong ID, or a directory that does not read) there is
// no stream: FStream is null, SeekToFile does nothing, GetEntrySize answers 0
// and the extract operations behave as for a name that is not there.
// Entry sizes never reach outside the file: an entry whose next offset lies
// below its own, or whose offset lies outside the file, has size 0.
class TPackage {
public:
    TPackage() = default;
    ~TPackage();
    TPackage(const TPackage&) = delete;
    TPackage& operator=(const TPackage&) = delete;

    // Throws InOutError when the file cannot be opened, and when a value has
    // an unknown tag, the directory is cut short or the count is negative
    // (the package is then left empty with no stream).
    void LoadFromFile(const std::string& FileName);

    // First entry whose name equals Name ignoring ASCII case; -1 when none.
    int IndexOfFile(const std::string& Name) const;
    // Size of the last entry called Name; 0 when there is none.
    int64_t GetEntrySize(const std::string& Name);
    // Positions FStream at the last entry called Name.
    void SeekToFile(const std::string& Name);
    bool ExtractToFile(const std::string& Name, const std::string& DestFileName);
    // Writes the first matching entry's bytes into Stream at its position.
    void ExtractToStream(const std::string& Name, TStream& Stream);

    static std::string DecodeName(const std::string& S);

    const std::vector<TFileInfo>& Files() const { return FFiles; }
    int64_t EntrySize(size_t index);

    std::vector<TFileInfo> FFiles;
    std::unique_ptr<TFileStream> FStream;

private:
    void ReadDirectory();
    bool CopyEntry(size_t index, TStream& dest);
};
