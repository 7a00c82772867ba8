#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A list of the twenty best results. Order 0: higher scores rank first
// (points); 1: lower scores rank first (story times); any other value ranks
// nothing.
//
// Names are held as Windows-1252 bytes, as the name entry types them; the
// files keep non-ASCII names as UTF-8.
class THighScoreList {
public:
    std::vector<std::string> EntryNames;
    std::vector<int32_t> EntryScores;
    int32_t HighlightIndex = 0;
    uint8_t Order = 0;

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
};

// The name of the default entries, and of an entry whose name was never typed.
constexpr const char* DefaultEntryName = "Herr von Dworpel";

// A name as the lists keep it: without leading and trailing blanks.
std::string TrimName(const std::string& name);

extern THighScoreList* HighScores;
extern THighScoreList* StoryScores;
