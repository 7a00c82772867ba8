#include "HighScores.h"

THighScoreList* HighScores = nullptr;
THighScoreList* StoryScores = nullptr;

namespace {
constexpr int ListLength = 20;
}

int32_t THighScoreList::FindRank(int32_t score) const
{
    int32_t rank = -1;
    const auto count = static_cast<int32_t>(EntryScores.size());
    if (Order == 0) {
        for (int32_t i = 0; i < count; ++i)
            if (score > EntryScores[i])
                rank = i;
    } else if (Order == 1) {
        for (int32_t i = count - 1; i >= 0; --i)
            if (score < EntryScores[i])
                rank = i;
    }
    return rank;
}

void THighScoreList::InsertScore(int32_t score, const std::string& name)
{
    int32_t index = -1;
    if (Order == 0) {
        for (int32_t i = 0; i < static_cast<int32_t>(EntryScores.size()); ++i)
            if (EntryScores[i] < score) {
                index = i;
                break;
            }
    } else if (Order == 1) {
        index = FindRank(score);
    }
    if (index < 0)
        return;
    // The list keeps its length: the last entry drops out.
    const size_t length = EntryScores.size();
    EntryNames.resize(length);
    EntryNames.insert(EntryNames.begin() + index, name);
    EntryScores.insert(EntryScores.begin() + index, score);
    EntryNames.resize(length);
    EntryScores.resize(length);
    HighlightIndex = index;
}

void THighScoreList::SetDefaults()
{
    EntryNames.assign(ListLength, "Herr von Dworpel");
    EntryScores.resize(ListLength);
    for (int i = 0; i < ListLength; ++i) {
        if (Order == 0)
            EntryScores[i] = (ListLength - 1 - i) * 100;
        else if (Order == 1)
            EntryScores[i] = 1000000;
    }
}

void THighScoreList::LoadFromFile(const std::string&) {}

void THighScoreList::SaveToFile(const std::string&) const {}
