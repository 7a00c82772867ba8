#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A list of the twenty best results. Order 0: higher scores rank first
// (points); 1: lower scores rank first (story times); any other value ranks
// nothing.
class THighScoreList {
public:
    std::vector<std::string> EntryNames;
    std::vector<int32_t> EntryScores;
    int32_t HighlightIndex = 0;
    uint8_t Order = 0;

    // The place the score would take, or -1 when it does not rank.
    int32_t FindRank(int32_t score) const;
    // Inserts a score that ranks and marks it; an equal score goes after the old one.
    void InsertScore(int32_t score, const std::string& name);
    void SetDefaults();
};

extern THighScoreList* HighScores;
extern THighScoreList* StoryScores;
