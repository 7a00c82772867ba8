// The story file and the default high score lists.
#include "Bake.h"
#include "Looks.h"
#include "Output.h"

#include <string>

namespace {

struct StoryLevel {
    int look;   // index into kScenarioLooks
    int seconds;
    int dworps;
};

// Each look comes round twice, and every level asks a little more per minute.
constexpr StoryLevel kStory[] = {
    {0, 90, 20}, {1, 100, 28}, {2, 110, 36}, {3, 120, 44}, {0, 130, 54},
    {1, 140, 64}, {2, 150, 76}, {3, 160, 88}, {0, 170, 100}, {3, 180, 120},
};

// The default name of both lists, written with the one-byte-length string tag.
constexpr const char* kDefaultName = "Herr von Dworpel";

void PutScore(Bytes& out, int score)
{
    const auto v = static_cast<unsigned>(score);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

Bytes DefaultList(bool times)
{
    const std::string name = kDefaultName;
    Bytes out;
    for (int i = 0; i < 20; ++i) {
        out.push_back(0x06);
        out.push_back(static_cast<unsigned char>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        PutScore(out, times ? 1000000 : (19 - i) * 100);
    }
    return out;
}

} // namespace

void BakeStoryAndScores(const BakeContext& ctx)
{
    std::string story = std::to_string(std::size(kStory)) + "\n";
    for (const StoryLevel& level : kStory) {
        story += std::string(kScenarioLooks[level.look].iniFile) + "\n";
        story += std::to_string(level.seconds * 1000) + "\n";
        story += std::to_string(level.dworps) + "\n";
    }
    WriteData(ctx, "storymode.txt", Bytes(story.begin(), story.end()));
    WriteData(ctx, "hiscore.dat", DefaultList(false));
    WriteData(ctx, "storyscore.dat", DefaultList(true));
}
