/*
 * Keeps ranked score lists and their files of twenty name and score records. RecordReader takes a
 * file's bytes apart and PutName and PutWord32 build them, so a change of format has to be made on
 * both sides. InsertScore puts a result in place and also notes it in NewEntries; TakeOver replays
 * those notes onto a list just read from disk, which is how MergeIntoFile and Refresh keep entries
 * saved by another running copy. The notes are cleared here only after a load or a merge has
 * succeeded.
 */
#include "HighScores.h"

#include "Error.h"
#include "FileLock.h"
#include "FileSystem.h"
#include "TextCodec.h"

#include <algorithm>
#include <cstdlib>
#include <optional>


THighScoreList* HighScores = nullptr;
THighScoreList* StoryScores = nullptr;

namespace {

constexpr int ListLength = 20;

// String tags of the list files.
constexpr uint8_t TagShort = 0x06;  // 1-byte length, 8-bit text
constexpr uint8_t TagLong = 0x0C;   // 4-byte length, 8-bit text
constexpr uint8_t TagUtf8 = 0x14;   // 4-byte length, UTF-8
constexpr uint8_t TagUtf16 = 0x12;  // 4-byte count of UTF-16 units; read only

// Reads the records front to back. It holds references, so the data and the file name must outlive
// it.
class RecordReader {
public:
    RecordReader(const std::string& data, const std::string& fileName) : data_(data), fileName_(fileName) {}

    uint8_t Byte() { return static_cast<uint8_t>(Take(1)[0]); }

    uint32_t Word32()
    {
        const std::string bytes = Take(4);
        uint32_t value = 0;
        // The file has the lowest byte first: the hex bytes 10 27 00 00 give 0x2710 = 10000.
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
        return value;
    }

    std::string Take(uint64_t count)
    {
        // Compared with what is left, because pos_ + count could wrap for a huge length; pos_
        // never passes the end, so the subtraction cannot go below zero.
        if (count > data_.size() - pos_)
            throw InOutError("THighScoreList->LoadFromFile->" + fileName_ + ": read beyond end of file");
        std::string bytes = data_.substr(pos_, static_cast<size_t>(count));
        pos_ += static_cast<size_t>(count);
        return bytes;
    }

    // A name in the game's 8-bit code page.
    std::string Name()
    {
        std::string name = TaggedText();
        if (name.size() > THighScoreList::MaxNameLength)
            throw InOutError("THighScoreList->LoadFromFile->" + fileName_ + ": a name is longer than " +
                std::to_string(THighScoreList::MaxNameLength) + " characters");
        return name;
    }

private:
    std::string TaggedText()
    {
        const uint8_t tag = Byte();
        switch (tag) {
        case TagShort:
            return Take(Byte());
        case TagLong:
            return Take(Word32());
        case TagUtf8:
            return TextCodec::Utf8ToCp1252(Take(Word32()));
        case TagUtf16:
            // Two bytes a unit. The product is taken in 64 bits, so a large count cannot wrap to a
            // small one that would pass the check in Take.
            return TextCodec::Utf16LeToCp1252(Take(uint64_t{Word32()} * 2));
        default:
            throw ConvertError("THighScoreList->LoadFromFile->" + fileName_ + ": invalid string tag " +
                std::to_string(tag));
        }
    }

    const std::string& data_;
    const std::string& fileName_;
    size_t pos_ = 0;
};

void PutWord32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutName(std::string& out, const std::string& name)
{
    // Bytes from 0x80 up differ between the code page and UTF-8, so only a pure ASCII name is
    // written unchanged; the one-byte length holds at most 255.
    bool ascii = true;
    for (const char c : name)
        ascii = ascii && static_cast<uint8_t>(c) < 0x80;
    if (ascii && name.size() <= 255) {
        out += static_cast<char>(TagShort);
        out += static_cast<char>(name.size());
        out += name;
    } else if (ascii) {
        out += static_cast<char>(TagLong);
        PutWord32(out, static_cast<uint32_t>(name.size()));
        out += name;
    } else {
        const std::string utf8 = TextCodec::Cp1252ToUtf8(name);
        out += static_cast<char>(TagUtf8);
        PutWord32(out, static_cast<uint32_t>(utf8.size()));
        out += utf8;
    }
}

} // namespace

std::string TrimName(const std::string& name)
{
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

int32_t THighScoreList::FindRank(int32_t Score) const
{
    int32_t rank = -1;
    const auto count = static_cast<int32_t>(EntryScores.size());
    if (Order == 0) {
        for (int32_t i = 0; i < count; ++i)
            if (Score > EntryScores[i])
                rank = i;
    } else if (Order == 1) {
        // Running from the end leaves the first entry that the score beats: with 60, 80, 90 a
        // score of 80 gives 2, behind its equal.
        for (int32_t i = count - 1; i >= 0; --i)
            if (Score < EntryScores[i])
                rank = i;
    }
    return rank;
}

void THighScoreList::InsertScore(int32_t Score, const std::string& Name)
{
    int32_t index = -1;
    if (Order == 0) {
        // The first lower entry gives the place: with 500, 300, 100 a score of 300 gives 2, after
        // the old 300.
        for (int32_t i = 0; i < static_cast<int32_t>(EntryScores.size()); ++i)
            if (EntryScores[i] < Score) {
                index = i;
                break;
            }
    } else if (Order == 1) {
        index = FindRank(Score);
    }
    if (index < 0)
        return;
    // The list keeps its length: the last entry drops out.
    const size_t length = EntryScores.size();
    // Brings the names to the number of scores first, so that the insert position is valid in both
    // vectors.
    EntryNames.resize(length);
    EntryNames.insert(EntryNames.begin() + index, TrimName(Name));
    EntryScores.insert(EntryScores.begin() + index, Score);
    EntryNames.resize(length);
    EntryScores.resize(length);
    HighlightIndex = index;
    NewEntries.emplace_back(Score, TrimName(Name));
}

void THighScoreList::SetDefaults()
{
    EntryNames.assign(ListLength, DefaultEntryName);
    EntryScores.resize(ListLength);
    for (int i = 0; i < ListLength; ++i) {
        if (Order == 0)
            EntryScores[i] = (ListLength - 1 - i) * 100;
        else if (Order == 1)
            EntryScores[i] = 1000000;
    }
}

void THighScoreList::LoadFromFile(const std::string& FileName)
{
    std::string data;
    try {
        data = Fs::ReadFileLimited(FileName, MaxFileSize);
    } catch (const InOutError& error) {
        const std::string what = error.what();
        // Matches the exact wording of the message; with any other wording a missing file gets the
        // general error below.
        if (what == FileName + " not found")
            throw InOutError("THighScoreList->LoadFromFile->" + FileName + " not found!");
        throw InOutError("THighScoreList->LoadFromFile->" + what);
    }
    RecordReader reader(data, FileName);
    // Filled apart from the members, so that a throw in the middle leaves the list unchanged.
    std::vector<std::string> names(ListLength);
    std::vector<int32_t> scores(ListLength);
    for (int i = 0; i < ListLength; ++i) {
        names[static_cast<size_t>(i)] = reader.Name();
        scores[static_cast<size_t>(i)] = static_cast<int32_t>(reader.Word32());
    }
    EntryNames = std::move(names);
    EntryScores = std::move(scores);
    NewEntries.clear();
}

void THighScoreList::SaveToFile(const std::string& FileName) const
{
    const Fs::FileLock lock(FileName);
    WriteFile(FileName);
}

void THighScoreList::MergeIntoFile(const std::string& FileName)
{
    // Held over both the read and the write, so that another copy's save cannot fall between them
    // and be lost.
    const Fs::FileLock lock(FileName);
    THighScoreList disk;
    try {
        disk.LoadFromFile(FileName);
        TakeOver(std::move(disk));
    } catch (const DworpError&) {
        // Nothing to merge with: this list, which holds the new entries, replaces it.
    }
    // WriteFile and not SaveToFile, as the lock is already held. If it throws, NewEntries stays
    // filled for the next attempt.
    WriteFile(FileName);
    NewEntries.clear();
}

void THighScoreList::Refresh(const std::string& FileName)
{
    THighScoreList disk;
    try {
        disk.LoadFromFile(FileName);
    } catch (const DworpError&) {
        return;
    }
    TakeOver(std::move(disk));
}

void THighScoreList::TakeOver(THighScoreList disk)
{
    const auto count = static_cast<int32_t>(std::min(EntryNames.size(), EntryScores.size()));
    std::optional<std::pair<int32_t, std::string>> marked;
    // The mark is remembered by score and name, since its index may differ in the list from disk.
    if (HighlightIndex >= 0 && HighlightIndex < count)
        marked.emplace(EntryScores[static_cast<size_t>(HighlightIndex)], EntryNames[static_cast<size_t>(HighlightIndex)]);
    // A freshly made list has Order 0, and InsertScore needs the real order to rank story times.
    disk.Order = Order;
    disk.HighlightIndex = -1;
    for (const auto& [score, name] : NewEntries)
        disk.InsertScore(score, name);
    int32_t mark = -1;
    if (marked && !NewEntries.empty() && NewEntries.back() == *marked) {
        mark = disk.HighlightIndex;
    } else if (marked) {
        // The same entry, where another copy's entries have moved it.
        for (int32_t i = 0; i < static_cast<int32_t>(disk.EntryScores.size()); ++i) {
            const auto at = static_cast<size_t>(i);
            const bool same = disk.EntryScores[at] == marked->first && disk.EntryNames[at] == marked->second;
            // Of several equal entries the one nearest the old place wins: from place 4,
            // candidates 3 and 7 give 3. A tie keeps the earlier one.
            if (same && (mark < 0 || std::abs(i - HighlightIndex) < std::abs(mark - HighlightIndex)))
                mark = i;
        }
    }
    EntryNames = std::move(disk.EntryNames);
    EntryScores = std::move(disk.EntryScores);
    HighlightIndex = mark;
}

void THighScoreList::WriteFile(const std::string& FileName) const
{
    std::string data;
    for (size_t i = 0; i < ListLength; ++i) {
        // Short lists are padded with empty names and zero scores, because LoadFromFile needs all
        // twenty records; entries beyond them are not written.
        PutName(data, i < EntryNames.size() ? EntryNames[i] : std::string());
        PutWord32(data, static_cast<uint32_t>(i < EntryScores.size() ? EntryScores[i] : 0));
    }
    try {
        Fs::WriteFileAtomic(FileName, data);
    } catch (const InOutError& error) {
        throw InOutError(std::string("THighScoreList->SaveToFile->") + error.what());
    }
}
