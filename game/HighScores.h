#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A list of the twenty best results. Order 0: higher scores rank first
// (points); 1: lower scores rank first (story times); any other value ranks
// nothing.
//
// Names are held as Windows-1252 bytes, as the name entry types them; the
// files keep non-ASCII names as UTF-8.
class THighScoreList {
public:
    // Names longer than this are refused when read, so no list read grows
    // past MaxFileSize when written again.
    static constexpr size_t MaxNameLength = 1024;
    // The largest file a list can be: twenty names of that length, each
    // character written in three bytes of UTF-8. A larger file is refused
    // without being read.
    static constexpr size_t MaxFileSize = 20 * (1 + 4 + 3 * MaxNameLength + 4);

    std::vector<std::string> EntryNames;
    std::vector<int32_t> EntryScores;
    int32_t HighlightIndex = 0;
    uint8_t Order = 0;
    // The entries this copy of the game inserted since it last read or
    // wrote its file, oldest first: what a save puts into the file as it is
    // on disk then, where another copy may have added its own.
    std::vector<std::pair<int32_t, std::string>> NewEntries;

    // The place the score would take, or -1 when it does not rank.
    int32_t FindRank(int32_t Score) const;
    // Inserts a score that ranks, with its name trimmed, and marks it; an
    // equal score goes after the old one.
    void InsertScore(int32_t Score, const std::string& Name);
    void SetDefaults();
    // Reads twenty records from a game path ("data\hiscore.dat"). A missing
    // or short file, or an unknown string tag, throws DworpError and leaves
    // the list as it was.
    void LoadFromFile(const std::string& FileName);
    // Writes the twenty records, replacing the file in one step (a failed
    // save leaves the old file whole). Throws InOutError naming the file and
    // the system's reason.
    void SaveToFile(const std::string& FileName) const;
    // Saves the new entries: under the file's lock the list on disk is read
    // again, the new entries go into it and it is written back, and this
    // list becomes it. A file that cannot be read is replaced by this list.
    // Throws InOutError as SaveToFile; the new entries are then kept.
    void MergeIntoFile(const std::string& FileName);
    // Reads the file again, with the new entries not yet saved put back in;
    // the marked entry stays marked. A file that cannot be read changes
    // nothing.
    void Refresh(const std::string& FileName);

private:
    // This list's entries and mark taken over from `disk` with the new
    // entries inserted.
    void TakeOver(THighScoreList disk);
    // The twenty records in one step, without the lock.
    void WriteFile(const std::string& FileName) const;
};

// The name of the default entries, and of an entry whose name was never typed.
constexpr const char* DefaultEntryName = "Herr von Dworpel";

// A name as the lists keep it: without leading and trailing blanks.
std::string TrimName(const std::string& name);

extern THighScoreList* HighScores;
extern THighScoreList* StoryScores;
