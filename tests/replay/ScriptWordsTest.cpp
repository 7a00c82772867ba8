// The grammar dworpsim's scripts and the recordings share: how a line splits
// into words, how words read as numbers, which reader knows which word, and
// that both readers refuse a bad line of a shared word alike.
#include "ReplayFormat.h"
#include "ScriptWords.h"
#include "Sim.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The name becomes the last part of the test's name through the generator below, so it must be
// unique in its table and hold only letters, digits or underscores.
struct Split {
    const char* name;
    std::string line;
    std::vector<std::string> words;
};

// An empty word list is a valid result: a blank line or one with only a comment gives no words and
// no error. A comment starts at the mark even inside a word, so "print#now" leaves "print".
const Split Splits[] = {
    {"BlanksAroundAndBetween", "  frame\t 3 \r", {"frame", "3"}},
    {"CommentEndsTheLine", "key 37 # left, # again", {"key", "37"}},
    {"CommentTouchingAWord", "print#now", {"print"}},
    {"OnlyAComment", "# Dworpatron recording", {}},
    {"Empty", "", {}},
    {"QuotesAreNoDelimiters", "scenario \"my set\".ini", {"scenario", "\"my", "set\".ini"}},
    {"BackslashIsAnOrdinaryByte", "storyfile data\\story\\ x", {"storyfile", "data\\story\\", "x"}},
    // Only space, tab and carriage return separate words.
    {"OtherControlsStayInTheWord", "frame\v3\f", {"frame\v3\f"}},
    {"HighBytesStayInTheWord", "text \xe4\xff", {"text", "\xe4\xff"}},
};

class WordSplit : public testing::TestWithParam<Split> {};

TEST_P(WordSplit, GivesTheWordsOfTheLine)
{
    const Replay::Words w(GetParam().line, 1);
    std::vector<std::string> words;
    for (size_t i = 0; i < w.Count(); ++i)
        words.emplace_back(w[i]);
    EXPECT_EQ(words, GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(ScriptWords, WordSplit, testing::ValuesIn(Splits),
    [](const testing::TestParamInfo<Split>& info) { return info.param.name; });

// One word that a typed reader must refuse, with the exact text of the refusal. Only the 'i'
// reader names its range in the message.
struct BadWord {
    const char* name;
    std::string word;
    char as; // 'i' whole number 0..9, 'f' single precision at least 0, 'd' double precision
    std::string message;
};

// The twenty nines do not fit 64 bits, and 1e39 is above the largest float, near 3.4e38, though a
// double holds it. The hundred sevens come back as 77 of them and three dots, 80 characters in the
// quotes. The message with two question marks is split into two literals because two of them
// before an apostrophe can be read as a trigraph.
const BadWord BadWords[] = {
    {"TrailingLetters", "12x", 'i', "'12x' is not a whole number from 0 to 9"},
    {"PlusSign", "+1", 'i', "'+1' is not a whole number from 0 to 9"},
    {"BelowRange", "-1", 'i', "'-1' is not a whole number from 0 to 9"},
    {"Overflow", "99999999999999999999", 'i', "'99999999999999999999' is not a whole number from 0 to 9"},
    {"Fraction", "1.5", 'i', "'1.5' is not a whole number from 0 to 9"},
    {"FloatOverflow", "1e39", 'f', "'1e39' is not a number"},
    {"NotANumber", "nan", 'f', "'nan' is not a number"},
    {"Infinity", "inf", 'd', "'inf' is not a number"},
    {"BelowLow", "-0.5", 'f', "'-0.5' is below 0"},
    {"HexIsNoNumber", "0x10", 'd', "'0x10' is not a number"},
    {"ControlCharactersQuotedAsMarks", "1\x01\x7f", 'i', "'1?" "?' is not a whole number from 0 to 9"},
    {"LongWordCut", std::string(100, '7'), 'i', "'" + std::string(77, '7') + "...' is not a whole number from 0 to 9"},
};

class BadNumber : public testing::TestWithParam<BadWord> {};

TEST_P(BadNumber, IsRefusedNamingTheWordAndLine)
{
    const BadWord& c = GetParam();
    // The bad word stands behind a filler, so it has index 1, the index each reader is asked for
    // below.
    const std::string line = "cmd " + c.word;
    const Replay::Words w(line, 7);
    try {
        // Without an exception the code runs on to FAIL, which ends the test. An exception of
        // another type is not caught here and fails the test as well.
        if (c.as == 'i')
            w.Integer(1, 0, 9);
        else if (c.as == 'f')
            w.Number(1, 0.0f);
        else
            w.Real(1);
        FAIL() << "read " << c.word;
    } catch (const Replay::WordError& error) {
        // The number is the 7 handed to the constructor, not one counted from the text, and what()
        // puts it in front of the same detail.
        EXPECT_EQ(error.Line, 7);
        EXPECT_EQ(error.Detail, c.message);
        EXPECT_EQ(std::string(error.what()), "line 7: " + c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(ScriptWords, BadNumber, testing::ValuesIn(BadWords),
    [](const testing::TestParamInfo<BadWord>& info) { return info.param.name; });

TEST(ScriptWordsNumbers, ReadWhatTheWritersWrite)
{
    const Replay::Words w("cmd 0.1 1e39 -7 7", 1);
    // Reading 0.1 as a double and then comparing it with 0.1f would fail, since the two differ
    // after rounding. The equality holds only if the result is the nearest float.
    EXPECT_EQ(w.Number(1), 0.1f) << "single precision straight from the text, bit for bit";
    EXPECT_EQ(w.Real(2), 1e39) << "double precision where dworpsim reads one";
    EXPECT_EQ(w.Integer(3, -9, 9), -7);
    // The fourth argument counts only for an absent word: word 4 is there and gives 7, while index
    // 5 lies past the words 0 to 4 and gives 1.
    EXPECT_EQ(w.Integer(4, 0, 9, 1), 7);
    EXPECT_EQ(w.Integer(5, 0, 9, 1), 1) << "a missing word takes the fallback";
    // Exact equality is meant: the text written must carry enough digits for the same float to
    // return, also for a third, which has no finite decimal form, and near the top of the range.
    for (const float f : {0.1f, 1.0f / 3.0f, 1.6f, 3.4e38f})
        EXPECT_EQ(Replay::Words("x " + Replay::FormatFloat(f), 1).Number(1), f);
}

TEST(ScriptWordsRest, IsTheTextFromAWordToTheLastWord)
{
    // Blanks between the words survive as written, while those before the comment go with it. In
    // the second line the comment leaves nothing after word 0, which is an error and not an empty
    // text.
    EXPECT_EQ(Replay::Words("storyfile  my  story.txt \t# note", 1).Rest(1), "my  story.txt");
    EXPECT_THROW(Replay::Words("scenario # none", 1).Rest(1), Replay::WordError);
}

// Every word is listed once; the recordings' reader takes each word a
// recording may hold and refuses dworpsim's own.
TEST(CommandWordTable, SaysWhichReaderKnowsAWord)
{
    std::set<std::string_view> names;
    std::set<Replay::Op> kinds;
    for (const Replay::CommandWord& word : Replay::CommandWords) {
        // insert reports false in second for a value already present, so a name or a kind used
        // twice in the table fails here.
        EXPECT_TRUE(names.insert(word.Name).second) << word.Name;
        EXPECT_TRUE(kinds.insert(word.Kind).second) << word.Name;
        // Addresses are compared, so the search must hand back the table's own entry and not a
        // copy.
        EXPECT_EQ(Replay::FindWord(word.Name), &word);
        EXPECT_EQ(Replay::IsRecordingOnlyCommand(word.Name), word.Use == Replay::WordUse::RecordingOnly) << word.Name;
        Replay::Command c;
        try {
            // The word is parsed without arguments. One that needs none gives a command of its
            // kind, and one that lacks its arguments throws with some other detail, so only the
            // wording of the refusal tells an unknown word from an incomplete line.
            Replay::ParseLine(std::string(word.Name), 1, c);
            EXPECT_EQ(c.Kind, word.Kind) << word.Name;
        } catch (const Replay::ReplayError& error) {
            const bool refusedAsWord = error.Detail.find("is not a command of a recording") != std::string::npos;
            EXPECT_EQ(refusedAsWord, word.Use == Replay::WordUse::ScriptOnly) << error.what();
        }
    }
    EXPECT_EQ(Replay::FindWord("Frame"), nullptr) << "words are lower case, as written";
}

// A code of -1 marks a line that must be refused, and its other two values are then not looked at.
// In a good line, computer -1 means the line names no computer player.
struct KeyLine {
    const char* name;
    std::string line;
    int code;
    bool repeat;
    int computer;
};

// The optional parts have a fixed order, repeat before computer, and the player after computer is
// 0 or 1. The code 65536 is one more than 16 bits hold.
const KeyLine KeyLines[] = {
    {"Plain", "key 37", 37, false, -1},
    {"Repeated", "key 38 repeat", 38, true, -1},
    {"Computer", "key 65 computer 1", 65, false, 1},
    {"RepeatedByTheComputer", "key 65 repeat computer 0", 65, true, 0},
    {"Bad", "key 37 computer", -1, false, -1},
    {"RepeatAfterComputer", "key 37 computer 1 repeat", -1, false, -1},
    {"ComputerTwo", "key 37 computer 2", -1, false, -1},
    {"CodeTooLarge", "key 65536", -1, false, -1},
};

class KeyArguments : public testing::TestWithParam<KeyLine> {};

TEST_P(KeyArguments, AreReadOrRefused)
{
    const KeyLine& c = GetParam();
    const Replay::Words w(c.line, 1);
    if (c.code < 0) {
        EXPECT_THROW(Replay::ReadKeyArguments(w), Replay::WordError);
        return;
    }
    const Replay::KeyArguments key = Replay::ReadKeyArguments(w);
    EXPECT_EQ(key.Code, c.code);
    EXPECT_EQ(key.Repeat, c.repeat);
    EXPECT_EQ(key.Computer, c.computer);
}

INSTANTIATE_TEST_SUITE_P(ScriptWords, KeyArguments, testing::ValuesIn(KeyLines),
    [](const testing::TestParamInfo<KeyLine>& info) { return info.param.name; });

// A bad line of a word both readers know is refused by both with one message.
TEST(SharedWords, AreRefusedAlikeByBothReaders)
{
    const std::string lines[] = {
        "seed x", "seed 1 2", "twoplayer 2", "next 0 5 1", "newgame 6 0", "key 37 repeat x", "key abc",
        "char 256", "frame -1", "gravity 1.5", "print now", "frametime 1e39x",
    };
    for (const std::string& line : lines) {
        // Both messages stay empty when a reader accepts the line. Two readers that wrongly accept
        // it would then agree, which is why the check for an empty message below is needed beside
        // the comparison.
        std::string recordingMessage;
        try {
            Replay::Command c;
            Replay::ParseLine(line, 3, c);
        } catch (const Replay::ReplayError& error) {
            recordingMessage = error.what();
        }
        std::string scriptMessage;
        try {
            // A new runner for each line keeps one line's effects from changing how the next is
            // judged.
            Sim::Runner runner;
            std::ostringstream out;
            runner.Execute(line, 3, out);
        } catch (const Sim::ScriptError& error) {
            EXPECT_EQ(error.ExitCode, 2) << line;
            scriptMessage = error.what();
        }
        EXPECT_FALSE(recordingMessage.empty()) << line;
        EXPECT_EQ(scriptMessage, recordingMessage) << line;
    }
}

} // namespace
