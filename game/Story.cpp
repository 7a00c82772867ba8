// Story mode: the level file, the start of each level and the end of a run.
#include "Dworpatron_Global.h"

#include "Error.h"
#include "FileSystem.h"
#include "HighScores.h"
#include "Menu.h"
#include "Random.h"
#include "RuleMath.h"
#include "ScenarioSet.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

using RuleMath::Single;

namespace {

// The level index is a signed byte, so a run can hold no more levels than it counts.
constexpr int MaxStoryLevels = std::numeric_limits<int8_t>::max();

// Reads the story file the way its lines are laid out: a number skips the
// blanks and line breaks before it and ignores the rest of its line; a name
// is a whole line as written.
class StoryReader {
public:
    StoryReader(std::string text, std::string fileName) : text_(std::move(text)), fileName_(std::move(fileName)) {}

    std::string Line()
    {
        std::string line;
        while (pos_ < text_.size() && text_[pos_] != '\n')
            line += text_[pos_++];
        EndLine();
        // A line break written as CR LF ends the line just the same.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    }

    int32_t Integer()
    {
        const std::string token = Token("a whole number");
        int32_t value = 0;
        const char* first = token.data() + (token[0] == '+' ? 1 : 0);
        const auto [end, error] = std::from_chars(first, token.data() + token.size(), value);
        if (error != std::errc() || end != token.data() + token.size())
            Fail("a whole number");
        EndLine();
        return value;
    }

    float Number()
    {
        const std::string token = Token("a number");
        if (token.find_first_not_of("+-.0123456789eE") != std::string::npos)
            Fail("a number");
        double value = 0.0;
        const char* first = token.data() + (token[0] == '+' ? 1 : 0);
        const auto [end, error] = std::from_chars(first, token.data() + token.size(), value);
        if (error != std::errc() || end != token.data() + token.size() || !std::isfinite(static_cast<float>(value)))
            Fail("a number");
        EndLine();
        return static_cast<float>(value);
    }

    [[noreturn]] void Fail(const std::string& what) const
    {
        throw InOutError("TDworpatron->LoadStoryMode->Line " + std::to_string(line_) + " of " + fileName_ + " is not " + what);
    }

private:
    static bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

    std::string Token(const std::string& what)
    {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) {
            if (text_[pos_] == '\n')
                ++line_;
            ++pos_;
        }
        std::string token;
        while (pos_ < text_.size() && !IsBlank(text_[pos_]))
            token += text_[pos_++];
        if (token.empty())
            Fail(what);
        return token;
    }

    void EndLine()
    {
        while (pos_ < text_.size() && text_[pos_] != '\n')
            ++pos_;
        if (pos_ < text_.size()) {
            ++pos_;
            ++line_;
        }
    }

    std::string text_;
    std::string fileName_;
    size_t pos_ = 0;
    int line_ = 1;
};

} // namespace

void TDworpatron::LoadStoryMode(const std::string& fileName)
{
    std::string text;
    try {
        text = Fs::ReadFileLimited(fileName, MaxStoryFileSize);
    } catch (const InOutError& error) {
        throw InOutError(std::string("TDworpatron->LoadStoryMode->") + error.what());
    }
    StoryReader reader(std::move(text), fileName);
    const int32_t count = reader.Integer();
    if (count < 0 || count > MaxStoryLevels)
        throw InOutError("TDworpatron->LoadStoryMode->" + fileName + " names " + std::to_string(count) +
            " levels; a story holds 0 to " + std::to_string(MaxStoryLevels));
    std::vector<TStoryLevel> levels(count);
    for (TStoryLevel& level : levels) {
        level.Scenario = reader.Line();
        level.Time = reader.Number();
        level.Dworps = reader.Integer();
    }
    FStory.Levels = std::move(levels);
    FStoryFile = fileName;
}

void TDworpatron::StartNewLevelStoryMode()
{
    if (FStory.LevelIndex >= 0) {
        const TStoryLevel& played = FStory.Levels.at(FStory.LevelIndex);
        FStory.Score = Single(FStory.Score + (static_cast<double>(played.Time) - FStory.TimeLeft));
    }
    FStory.FadeAlpha = 0.0f;
    FStory.LevelDone = false;
    FStory.LevelIndex = static_cast<int8_t>(FStory.LevelIndex + 1);
    if (FStory.LevelIndex >= static_cast<int>(FStory.Levels.size())) {
        FinishStoryMode();
        return;
    }
    if (FStory.LevelIndex == 0)
        // A new run starts without a combo left over from an earlier game.
        for (int p = 0; p < 2; ++p) {
            FComboCount[p] = 0;
            FComboTimer[p] = 0.0f;
        }
    FStory.Active = true;
    TwoPlayer = false;

    const TStoryLevel& level = FStory.Levels[FStory.LevelIndex];
    int32_t found = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(FScenarioSets.size()); ++i)
        if (FScenarioSets[i]->ScenarioName == level.Scenario)
            found = i;
    if (found < 0) {
        // The run cannot go on: it ends, and the player is back at the main menu.
        FStory.Active = false;
        GameInProgress = false;
        Menu->Show(0);
        throw DworpError("TDworpatron->StartNewLevelStoryMode->Scenario " + level.Scenario + " not found!");
    }
    FScenarioIndex = found;
    if (FWindow)
        FWindow->ShowScenarioScreen(true);
    FScenarioSets[found]->Generate(false);

    EmptyPlaygrounds();
    NewPair(FPair[0], FNextColours[0]);
    NewPair(FPair[1], FNextColours[1]);
    FScore[0] = FScore[1] = 0;
    FLevel = 0;
    FFallSpeed = 0.025f;
    for (int p = 0; p < 2; ++p) {
        FNextColours[p][0] = static_cast<uint8_t>(Rng::Random(5));
        FNextColours[p][1] = static_cast<uint8_t>(Rng::Random(5));
    }
    GameInProgress = true;
    GameOver = false;
    EnteringName = false;

    FStory.TimeLimit = level.Time;
    FStory.TimeLeft = FStory.TimeLimit;
    FStory.DworpsGoal = level.Dworps;
    FStory.DworpsLeft = FStory.DworpsGoal;
    if (FWindow)
        FWindow->ShowScenarioScreen(false);
    WaitForIntroKey();
}

void TDworpatron::StartStoryRun()
{
    if (FObserver)
        FObserver->GameStarting(GameStart::Story, 0, 0);
    FStory.TimeLeft = 0.0f;
    FStory.LevelIndex = -1;
    FStory.Score = 0.0f;
    FIntroAnswer = IntroKey::None;
    const int32_t menuItem = Menu->FMainItem;
    StartNewLevelStoryMode();
    // A story without levels keeps its end page in view.
    if (Menu->FStoryFinished)
        return;
    if (FIntroAnswer == IntroKey::Escape || FIntroAnswer == IntroKey::Closed) {
        // Backing out of the first intro only looked at the story: the main
        // menu again, with no run waiting behind it.
        FStory.Active = false;
        GameInProgress = false;
        Menu->Show(0);
        Menu->FMainItem = std::max(menuItem, 1);
        return;
    }
    Menu->FVisible = false;
}

void TDworpatron::WaitForIntroKey()
{
    // Without a keyboard to wait for, the level starts at once.
    if (!FIntroKeyPoller)
        return;
    IntroKey key = IntroKey::None;
    while (key == IntroKey::None)
        key = FIntroKeyPoller();
    FIntroAnswer = key;
    if (FObserver)
        FObserver->IntroAnswered(key);
    if (key == IntroKey::Escape || key == IntroKey::Closed)
        Menu->Show(Menu->FScreen, true);
}

void TDworpatron::FinishStoryMode()
{
    Menu->Show(3);
    Menu->FStoryFinished = true;
    FEndTime = 0.0f;
    NameText.clear();
    const auto score = static_cast<int32_t>(std::clamp<int64_t>(RuleMath::Round(FStory.Score),
        std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    Menu->FStoryEntryQualifies = StoryScores->FindRank(score) >= 0;
}

namespace {

// Milliseconds as a whole number; times far outside a game's range are clamped.
int64_t WholeMilliseconds(double ms) { return RuleMath::Round(ms); }

} // namespace

std::string StoryTimeText(double ms)
{
    const int64_t t = WholeMilliseconds(ms);
    return std::to_string(t / 60000) + ":" + std::to_string(t % 60000 / 1000) + "'" + std::to_string(t % 1000);
}

std::string ScoreTimeText(double ms)
{
    const int64_t t = WholeMilliseconds(ms);
    return std::to_string(t / 60000) + ":" + std::to_string(t % 60000 / 1000);
}
