/*
 * Turns the text of a recording into checked commands, and compares the game states such texts
 * carry. ParseScript walks the text line by line: ParseLine looks up the first word,
 * ParseArguments fills a Command, and a Tally holds the totals to the limits before the command's
 * place is stored. Script::At later parses a line again from its stored offset, so Text must not
 * change once it has been parsed. The JSON part is separate: FirstDifference flattens two states
 * into path and value pairs and walks both lists side by side.
 */
#include "ReplayFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

namespace Replay {
namespace {

// Each word after the command becomes one step: "frames 0.016*3 g 0.02" gives three frames of
// 0.016, one gravity pass and one frame of 0.02.
void ParseFrames(const Words& t, Command& c)
{
    if (t.Count() < 2)
        t.Fail("'frames' needs at least one frame time or g");
    for (size_t i = 1; i < t.Count(); ++i) {
        const std::string_view token = t[i];
        const size_t star = token.find('*');
        // Without a star the position is npos, and substr then takes the whole token, so head is
        // right in both cases.
        const std::string_view head = token.substr(0, star);
        FrameStep step;
        if (star != std::string_view::npos) {
            const std::string_view count = token.substr(star + 1);
            int64_t n = 0;
            const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), n);
            // from_chars stops at the first character that is no digit, so "3x" would read as 3;
            // only the test that end reached the last character refuses it. An empty count, as in
            // "g*", comes back as an error.
            if (error != std::errc() || end != count.data() + count.size() || n < 1 || n > MaxRunLength)
                t.Fail(Quoted(token) + " does not repeat 1 to " + std::to_string(MaxRunLength) + " times");
            step.Count = static_cast<uint32_t>(n);
        }
        if (head == "g")
            step.Gravity = true;
        else
            step.Time = t.ParseNumber(head, 0.0f);
        c.Steps.push_back(step);
    }
}

// Printable text without the comment sign, as the game's effects show it.
void CheckText(const Words& t, const std::string& text)
{
    if (text.size() > MaxTextLength)
        t.Fail("a text is longer than " + std::to_string(MaxTextLength) + " characters");
    for (const char ch : text)
        if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) > 126)
            t.Fail("a text holds a character that is not printable");
}

// Reads the words first to last, both included, where word 0 is the command itself. Values are
// appended, so the order of the calls for one command fixes where each value stands in Ints.
void Integers(const Words& t, Command& c, size_t first, size_t last, int64_t low, int64_t high)
{
    for (size_t i = first; i <= last; ++i)
        c.Ints.push_back(t.Integer(i, low, high));
}

void Numbers(const Words& t, Command& c, size_t first, size_t last)
{
    for (size_t i = first; i <= last; ++i)
        c.Floats.push_back(t.Number(i));
}

// Word counts include the command word: ExpectCount(2, 2) means exactly one argument. Integers and
// floats go to separate lists, so the place of a value in Ints or Floats is not its place on the
// line.
void ParseArguments(const Words& t, Command& c)
{
    constexpr int64_t KeyCodes = 65535;
    constexpr int64_t Int32Min = std::numeric_limits<int32_t>::min();
    constexpr int64_t Int32Max = std::numeric_limits<int32_t>::max();
    switch (c.Kind) {
    case Op::Seed:
        t.ExpectCount(2, 2);
        Integers(t, c, 1, 1, 0, std::numeric_limits<uint32_t>::max());
        break;
    case Op::TwoPlayer:
    case Op::Paused:
        t.ExpectCount(2, 2);
        Integers(t, c, 1, 1, 0, 1);
        break;
    case Op::Computer:
        t.ExpectCount(3, 3);
        Integers(t, c, 1, 2, 0, 1);
        break;
    case Op::Keys:
        // The second rotate key came later: recordings without it play on.
        t.ExpectCount(7, 8);
        Integers(t, c, 1, 1, 0, 1);
        // Ints ends up with six or seven values; a missing last key is not filled in, so whoever
        // reads it has to look at the size first.
        Integers(t, c, 2, t.Count() - 1, 0, KeyCodes);
        break;
    case Op::Scenario:
    case Op::StoryFile:
        c.Text = t.Rest(1);
        break;
    case Op::Story:
        // Without a file the story loaded by storyfile starts.
        if (t.Count() > 1)
            c.Text = t.Rest(1);
        break;
    case Op::Next:
        t.ExpectCount(4, 4);
        Integers(t, c, 1, 1, 0, 1);
        Integers(t, c, 2, 3, 0, 4);
        break;
    case Op::Loser:
        t.ExpectCount(2, 2);
        Integers(t, c, 1, 1, 0, 255);
        break;
    case Op::LastFrame:
        t.ExpectCount(2, 2);
        c.Floats.push_back(t.Number(1, 0.0f));
        break;
    case Op::EndTime:
        t.ExpectCount(2, 2);
        Numbers(t, c, 1, 1);
        break;
    case Op::Banner:
        t.ExpectCount(2, 3);
        Numbers(t, c, 1, 1);
        if (t.Count() == 3) {
            c.Text = std::string(t[2]);
            // Only small letters, digits and underscores pass, so the name can hold no dot, slash
            // or blank.
            if (c.Text.size() > 32 || c.Text.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
                t.Fail(Quoted(c.Text) + " is not a picture name");
        }
        break;
    case Op::Settling:
        t.ExpectCount(3, 3);
        Integers(t, c, 1, 2, 0, 1);
        break;
    case Op::Blink:
        t.ExpectCount(9, 9);
        Integers(t, c, 1, 1, 0, 1);
        Integers(t, c, 2, 2, 0, 13);
        Numbers(t, c, 3, 8);
        break;
    case Op::Text:
        // Twelve words are the command, the player, nine numbers (words 2 to 10) and at least one
        // word of text. There is no upper count because the text may hold blanks.
        if (t.Count() < 12)
            t.Fail("'text' needs a player, nine numbers and the text");
        Integers(t, c, 1, 1, 0, 1);
        Numbers(t, c, 2, 10);
        c.Text = t.Rest(11);
        CheckText(t, c.Text);
        break;
    case Op::Star:
        t.ExpectCount(13, 13);
        Integers(t, c, 1, 1, 0, 1);
        Numbers(t, c, 2, 11);
        Integers(t, c, 12, 12, 0, 5);
        break;
    case Op::Name:
        t.ExpectCount(1, 16);
        // A bare "name" has a count of 1, so last is 0, the loop in Integers does not run and Ints
        // stays empty: an empty name.
        Integers(t, c, 1, t.Count() - 1, 32, 255);
        break;
    case Op::Menu:
        t.ExpectCount(4, 4);
        Integers(t, c, 1, 1, 0, 4);
        Integers(t, c, 2, 2, 0, 6); // 6: "Options", listed above "Quit"
        Integers(t, c, 3, 3, 0, 1);
        break;
    case Op::Scores:
        t.ExpectCount(22, 22);
        Integers(t, c, 1, 1, 0, 1);
        Integers(t, c, 2, 21, Int32Min, Int32Max);
        break;
    case Op::StoryState:
        // active, level done, fade, left, goal, score, time left, time limit, level index
        t.ExpectCount(10, 10);
        // The nine values are split by type: Ints holds active, level done, left, goal and level
        // index in places 0 to 4, Floats holds fade, score, time left and time limit in places 0
        // to 3.
        Integers(t, c, 1, 2, 0, 1);
        Numbers(t, c, 3, 3);
        Integers(t, c, 4, 5, Int32Min, Int32Max);
        Numbers(t, c, 6, 8);
        Integers(t, c, 9, 9, -1, 127);
        break;
    case Op::NewGame:
        t.ExpectCount(3, 3);
        Integers(t, c, 1, 1, 0, 5);
        Integers(t, c, 2, 2, 0, 2);
        break;
    case Op::Key: {
        const KeyArguments key = ReadKeyArguments(t);
        c.Ints.push_back(key.Code);
        c.Repeat = key.Repeat;
        c.Computer = key.Computer;
        break;
    }
    case Op::Char:
        t.ExpectCount(2, 2);
        Integers(t, c, 1, 1, 0, 255);
        break;
    case Op::Gravity:
    case Op::Frame:
        t.ExpectCount(1, 2);
        // A bare "frame" or "gravity" stands for one. The number is stored either way, which is
        // what FrameCount and GravityCount read from Ints[0].
        c.Ints.push_back(t.Count() == 2 ? t.Integer(1, 0, MaxRepeat) : 1);
        break;
    case Op::FrameTime:
        t.ExpectCount(2, 2);
        c.Floats.push_back(t.Number(1, 0.0f));
        break;
    case Op::Frames:
        ParseFrames(t, c);
        break;
    case Op::Intro: {
        t.ExpectCount(2, 2);
        const auto answer = std::find(std::begin(IntroAnswers), std::end(IntroAnswers), t[1]);
        if (answer == std::end(IntroAnswers))
            t.Fail("'intro' takes enter, escape or closed");
        // The answer is stored as its position in IntroAnswers, so reordering that table changes
        // what the number means.
        c.Ints.push_back(answer - std::begin(IntroAnswers));
        break;
    }
    case Op::Resume:
    case Op::Print:
    case Op::ClearEffects:
        t.ExpectCount(1, 1);
        break;
    case Op::Settings:
    case Op::Field:
    case Op::Pair:
    case Op::Score:
    case Op::Run:
    case Op::Net:
    case Op::Opponent:
        // Refused by ParseLine before their arguments are read.
        break;
    }
}

// Also drops a carriage return, so values from lines ending in "\r\n" come out the same as from
// "\n". Text of blanks alone gives an empty string.
std::string Trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

// A "frame" line carries its count in Ints; for other kinds the steps are summed, which gives 0
// when there are none. The sum needs 64 bits: one line of 65,536 characters has room for over
// 6,000 tokens like "0*1000000", more than six billion frames.
int64_t Command::FrameCount() const
{
    if (Kind == Op::Frame)
        return Ints.empty() ? 0 : Ints[0];
    int64_t n = 0;
    for (const FrameStep& s : Steps)
        if (!s.Gravity)
            n += s.Count;
    return n;
}

// The counterpart of FrameCount: for "frames 0.016*3 g*2" this gives 2 where FrameCount gives 3.
int64_t Command::GravityCount() const
{
    if (Kind == Op::Gravity)
        return Ints.empty() ? 0 : Ints[0];
    int64_t n = 0;
    for (const FrameStep& s : Steps)
        if (s.Gravity)
            n += s.Count;
    return n;
}

bool IsRecordingOnlyCommand(std::string_view word)
{
    const CommandWord* w = FindWord(word);
    return w && w->Use == WordUse::RecordingOnly;
}

// When it returns false, out is left as it was. When the arguments are refused, out may be partly
// filled, so it must not be used after an exception.
bool ParseLine(std::string_view text, int line, Command& out)
{
    if (text.size() > MaxLineLength)
        throw ReplayError(line, "the line is longer than " + std::to_string(MaxLineLength) + " characters");
    const Words t(text, line);
    if (t.Count() == 0)
        return false;
    const CommandWord* word = FindWord(t[0]);
    if (!word || word->Use == WordUse::ScriptOnly)
        t.Fail(Quoted(t[0]) + " is not a command of a recording");
    // The argument readers append to the lists, so a Command used for an earlier line has to be
    // emptied first.
    out = Command{};
    out.Kind = word->Kind;
    out.Line = line;
    ParseArguments(t, out);
    return true;
}

void Tally::Count(const Command& c) { Add(c.Line, c.FrameCount(), c.GravityCount(), c.Kind == Op::Text || c.Kind == Op::Star); }

// A total may reach its limit but not pass it: with 1,999,990 frames counted, 10 more are taken
// and 11 are refused. Lines and gravity passes are each held to MaxEvents on their own. Refuse
// throws, so the totals change only when all three checks have passed.
void Tally::Add(int line, int64_t frames, int64_t gravity, bool effect)
{
    // Checked before adding, so no count can overflow.
    if (frames > MaxFrames - frames_)
        Refuse(line, MaxFrames, "frames");
    if (events_ >= MaxEvents || gravity > MaxEvents - gravity_)
        Refuse(line, MaxEvents, "events");
    if (effect && effects_ >= MaxEffects)
        Refuse(line, MaxEffects, "effects");
    frames_ += frames;
    gravity_ += gravity;
    ++events_;
    effects_ += effect ? 1 : 0;
}

void Tally::Refuse(int line, int64_t limit, const char* things) const
{
    throw ReplayError(line, "the " + what_ + " holds more than " + std::to_string(limit) + " " + things);
}

// Needs i below Count(). The line break is found and the result of ParseLine can be ignored,
// because ParseScript stored only places of lines that ended properly and parsed as commands. Each
// call parses anew, so keep the result rather than asking twice.
Command Script::At(size_t i) const
{
    const std::string_view text(Text);
    const size_t start = Places[i].Offset;
    const size_t end = text.find('\n', start);
    Command c;
    ParseLine(text.substr(start, end - start), Places[i].Line, c);
    return c;
}

Script ParseScript(std::string text)
{
    Script script;
    if (text.size() > MaxFileSize)
        throw ReplayError(1, "the recording is larger than " + std::to_string(MaxFileSize / (1024 * 1024)) + " MB");
    Tally tally;
    int line = 0;
    size_t pos = 0;
    // This view points into text, so every use of it, ParseHeader's included, has to come before
    // text is moved into the script.
    const std::string_view all(text);
    // Room for every command at once: growing by doubling would hold twice the room for a moment.
    const auto lines = static_cast<int64_t>(std::count(all.begin(), all.end(), '\n'));
    // Blank lines and comments are counted too, so this is an upper bound. More than MaxEvents
    // places are never needed, since the tally refuses the recording first.
    script.Places.reserve(static_cast<size_t>(std::min(lines, MaxEvents)));
    script.Kinds.reserve(script.Places.capacity());
    while (pos < all.size()) {
        ++line;
        const size_t end = all.find('\n', pos);
        // Every line the game writes ends with a line break.
        if (end == std::string_view::npos)
            throw ReplayError(line, "the recording is cut short in this line");
        const std::string_view raw = all.substr(pos, end - pos);
        const size_t start = pos;
        pos = end + 1;
        if (raw.find('\0') != std::string_view::npos)
            throw ReplayError(line, "the line holds a zero byte");
        // Must come before ParseLine, which would pass over the line as a comment. Each such line
        // replaces the one before, so the last one stays, and its JSON is not held to
        // MaxLineLength.
        if (raw.rfind(FinalPrefix, 0) == 0) {
            script.FinalState = Trimmed(raw.substr(std::string_view(FinalPrefix).size()));
            continue;
        }
        Command c;
        if (!ParseLine(raw, line, c))
            continue;
        tally.Count(c);
        // The offset fits 32 bits because the text is at most MaxFileSize, 67,108,864 bytes.
        // Places and Kinds grow together, so one index serves both.
        script.Places.push_back({static_cast<uint32_t>(start), line});
        script.Kinds.push_back(c.Kind);
    }
    script.Frames = tally.Frames();
    script.Header = ParseHeader(all);
    script.Text = std::move(text);
    return script;
}

// Stops at the first line that does not start with "#", a blank one included, and at a last line
// without a line break. Comment lines without ": " are passed over and do not count towards the
// 64.
std::vector<std::pair<std::string, std::string>> ParseHeader(std::string_view text)
{
    constexpr size_t MaxHeaderLines = 64;
    std::vector<std::pair<std::string, std::string>> header;
    size_t pos = 0;
    while (pos < text.size() && header.size() < MaxHeaderLines) {
        const size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            break;
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.rfind("#", 0) != 0)
            break;
        const size_t colon = line.find(": ");
        // Splits at the first ": ", so "# date: 2024-05-18 21:34:55" keeps its time whole. The "#
        // " at the start puts the colon at index 2 or later, so colon - 2 cannot wrap around.
        if (line.rfind("# ", 0) == 0 && colon != std::string_view::npos && line.rfind(FinalPrefix, 0) != 0)
            header.emplace_back(Trimmed(line.substr(2, colon - 2)), Trimmed(line.substr(colon + 2)));
    }
    return header;
}

// With a key given twice the first one wins. A missing key and an empty value look the same to the
// caller.
std::string HeaderValue(const Script& script, const std::string& key)
{
    for (const auto& [k, v] : script.Header)
        if (k == key)
            return v;
    return {};
}

namespace {

// Reads the JSON the state writer makes: objects, arrays, strings, numbers,
// true, false and null, nested no deeper than the writer nests.
class JsonFlattener {
public:
    // Keeps a reference, so the text must outlive the flattener. The position only moves forward,
    // so an object serves for one Run.
    explicit JsonFlattener(const std::string& text) : text_(text) {}

    std::vector<std::pair<std::string, std::string>> Run()
    {
        Value("", 0);
        Blanks();
        if (pos_ != text_.size())
            Fail();
        return fields_;
    }

private:
    [[noreturn]] void Fail() const { throw DworpError("not a state line: unexpected text at character " + std::to_string(pos_)); }

    void Blanks()
    {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' || text_[pos_] == '\n'))
            ++pos_;
    }

    // The zero at the end of the text matches none of the signs the callers look for, so text that
    // breaks off ends in Fail.
    char Peek()
    {
        Blanks();
        return pos_ < text_.size() ? text_[pos_] : '\0';
    }

    void Expect(char c)
    {
        if (Peek() != c)
            Fail();
        ++pos_;
    }

    // Returns the string as written, with its quotes and escapes, so the text "1" stays different
    // from the number 1.
    std::string String()
    {
        Expect('"');
        const size_t start = pos_ - 1;
        while (pos_ < text_.size() && text_[pos_] != '"')
            pos_ += text_[pos_] == '\\' ? 2 : 1;
        if (pos_ >= text_.size())
            Fail();
        ++pos_;
        return text_.substr(start, pos_ - start);
    }

    static std::string Join(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }

    // Goes down through objects and arrays and stores a field at each plain value:
    // {"players":[{"score":5}]} gives "players.0.score" with "5". The depth limit bounds the
    // recursion.
    void Value(const std::string& path, int depth)
    {
        if (depth > 16)
            Fail();
        const char c = Peek();
        if (c == '{') {
            ++pos_;
            if (Peek() == '}') {
                ++pos_;
                return;
            }
            // The loop condition also steps over the comma; pos_ is at least 1 by then, so the
            // increment never makes it false. After a comma another key must follow, so a trailing
            // comma fails in String.
            do {
                const std::string key = String();
                Expect(':');
                Value(Join(path, key.substr(1, key.size() - 2)), depth + 1);
            } while (Peek() == ',' && ++pos_);
            Expect('}');
        } else if (c == '[') {
            ++pos_;
            if (Peek() == ']') {
                ++pos_;
                // An empty array leaves a field, an empty object above leaves none: a missing
                // array differs from an empty one, a missing object does not.
                fields_.emplace_back(path, "[]");
                return;
            }
            int index = 0;
            do
                Value(Join(path, std::to_string(index++)), depth + 1);
            while (Peek() == ',' && ++pos_);
            Expect(']');
        } else if (c == '"') {
            fields_.emplace_back(path, String());
        } else {
            const size_t start = pos_;
            while (pos_ < text_.size() && std::string_view("+-.0123456789eEtruefalsn").find(text_[pos_]) != std::string_view::npos)
                ++pos_;
            if (pos_ == start)
                Fail();
            // Numbers stay as text, so 1 and 1.0 count as different values.
            fields_.emplace_back(path, text_.substr(start, pos_ - start));
        }
    }

    const std::string& text_;
    size_t pos_ = 0;
    std::vector<std::pair<std::string, std::string>> fields_;
};

bool Ignored(const std::string& path, const std::vector<std::string>& ignored)
{
    // The added dot limits the match to whole path parts: "sounds" covers "sounds.0" but not
    // "soundset".
    for (const std::string& i : ignored)
        if (path == i || path.rfind(i + ".", 0) == 0)
            return true;
    return false;
}

} // namespace

std::vector<std::pair<std::string, std::string>> FlattenJson(const std::string& json) { return JsonFlattener(json).Run(); }

std::optional<std::string> FirstDifference(const std::string& recorded, const std::string& replayed,
    const std::vector<std::string>& ignored)
{
    // Ignored fields are removed before the comparison, since one left on a single side would
    // shift all later positions.
    std::vector<std::pair<std::string, std::string>> a;
    std::vector<std::pair<std::string, std::string>> b;
    for (auto& field : FlattenJson(recorded))
        if (!Ignored(field.first, ignored))
            a.push_back(std::move(field));
    for (auto& field : FlattenJson(replayed))
        if (!Ignored(field.first, ignored))
            b.push_back(std::move(field));
    const auto has = [](const std::vector<std::pair<std::string, std::string>>& fields, size_t from, const std::string& path) {
        return std::any_of(fields.begin() + static_cast<std::ptrdiff_t>(std::min(from, fields.size())), fields.end(),
            [&path](const auto& field) { return field.first == path; });
    };
    for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
        if (i < a.size() && i < b.size() && a[i] == b[i])
            continue;
        if (i < a.size() && i < b.size() && a[i].first == b[i].first)
            return a[i].first + ": recorded " + a[i].second + ", replayed " + b[i].second;
        // Either the replay has a field more here, or the recorded one is missing.
        const bool extra = i >= a.size() || (i < b.size() && has(b, i + 1, a[i].first));
        // With x, z recorded and x, y, z replayed, z turns up later in the replay, so y is extra.
        // With x, y, z recorded and x, z replayed, y is not found again, so it is missing. The
        // loop condition makes sure the side named here has a field at i.
        if (extra)
            return b[i].first + ": recorded nothing, replayed " + b[i].second;
        return a[i].first + ": recorded " + a[i].second + ", replayed nothing";
    }
    return std::nullopt;
}

} // namespace Replay
