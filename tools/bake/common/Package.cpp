/*
 * Builds a package in one buffer: header, directory, then the data of the entries. The directory
 * stores absolute offsets, so its full size is worked out before the first entry is written.
 * Numbers go low byte first.
 */
#include "Package.h"

#include "Error.h"

namespace {

void PutLittle(Bytes& out, unsigned long long v, int count)
{
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

void PutInteger(Bytes& out, long value)
{
    out.push_back(4); // tag: signed 32-bit
    PutLittle(out, static_cast<unsigned long long>(static_cast<unsigned>(value)), 4);
}

void PutShortString(Bytes& out, const std::string& text)
{
    if (text.size() > 255)
        throw RangeError("Package name longer than 255 characters: " + text);
    out.push_back(6); // tag: one length byte, single-byte characters
    out.push_back(static_cast<unsigned char>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

} // namespace

std::string ScrambleName(const std::string& name)
{
    std::string stored;
    for (const char c : name) {
        const auto code = static_cast<unsigned char>(c);
        if (code > 127)
            throw RangeError("Package names are 7-bit: " + name);
        // Doubling keeps a 7-bit code within one byte: 'A' goes from 65 to 130, and 127 gives 254.
        stored.push_back(static_cast<char>(code << 1));
    }
    return stored;
}

Bytes EncodePackage(const std::vector<PackageEntry>& entries)
{
    Bytes head;
    head.push_back(3); // tag: signed 16-bit
    PutLittle(head, 666, 2);
    PutInteger(head, static_cast<long>(entries.size()));
    // The offsets depend on the directory size, which does not depend on them.
    size_t directorySize = head.size();
    for (const PackageEntry& e : entries)
        directorySize += 2 + e.name.size() + 2 + e.group.size() + 8;
    // The sum must match what the loop below writes: tag and length byte for each string, plus 8
    // for the offset. One entry "preview.tga" without a group gives 8 + 2 + 11 + 2 + 0 + 8 = 31,
    // where its data begins.
    unsigned long long offset = directorySize;
    for (const PackageEntry& e : entries) {
        PutShortString(head, ScrambleName(e.name));
        PutShortString(head, ScrambleName(e.group));
        PutLittle(head, offset, 8);
        offset += e.data.size();
    }
    for (const PackageEntry& e : entries)
        head.insert(head.end(), e.data.begin(), e.data.end());
    return head;
}
