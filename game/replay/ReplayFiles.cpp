/*
 * Keeps recordings of games on disk, from the first line written to the list made of them.
 * FileSink appends a running game to a .part file it holds locked; at the end it writes the whole
 * text to a .tmp file, renames that into place, drops the .part and prunes the oldest. When a game
 * stopped before that, FinishUnfinished turns the leftover .part into a finished recording and
 * clears stray .tmp files, with the lock telling leftovers from games still running. Names start
 * with the date, which orders both pruning and listing. StoryFileInData stands apart and checks
 * the path of a story file.
 */
#include "ReplayFiles.h"

#include "Error.h"
#include "FileSystem.h"
#include "ReplayFormat.h"
#include "htmlLogger.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Replay {
namespace {

constexpr size_t HeaderBytes = 4096;
constexpr size_t DatePartLength = 15; // YYYYMMDD-HHMMSS

// False for an empty string, so Age never hands std::stoi nothing to convert.
bool AllDigits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }); }

bool EndsWith(std::string_view s, std::string_view end) { return s.size() >= end.size() && s.substr(s.size() - end.size()) == end; }

// The name without its extension, or empty when it has neither of ours.
std::string_view Stem(std::string_view name)
{
    if (EndsWith(name, UnfinishedExtension))
        return name.substr(0, name.size() - std::string_view(UnfinishedExtension).size());
    if (EndsWith(name, Extension))
        return name.substr(0, name.size() - std::string_view(Extension).size());
    return {};
}

// Date, then the number a second game of the same second got.
std::pair<std::string, int> Age(std::string_view name)
{
    const std::string_view stem = Stem(name);
    // A name without a number is the first game of its second, so it sorts before the one ending
    // in -2.
    int number = 1;
    const size_t dash = stem.rfind('-');
    // The dash must lie past the one that closes the date, and at most five digits may follow it,
    // which keeps std::stoi in range. A stem of 20250101-120000-a-12 gives the date
    // 20250101-120000 and the number 12; compared as numbers, 12 comes after 2, which it would not
    // as text.
    if (dash != std::string_view::npos && dash > DatePartLength && AllDigits(stem.substr(dash + 1)) &&
        stem.size() - dash <= 6)
        number = std::stoi(std::string(stem.substr(dash + 1)));
    return {std::string(stem.substr(0, DatePartLength)), number};
}

void LogLine(const std::string& text)
{
    if (Log)
        Log->LogMessage("Replays: " + text);
}

bool WriteWhole(const std::string& path, const std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // fflush hands the text to the system and fsync waits until it is on the disk, so End renames
    // only a file whose contents are there.
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0 &&
        fsync(fileno(file)) == 0;
    // fclose comes first in the test so that the file is closed even when writing failed; its own
    // failure counts too.
    return std::fclose(file) == 0 && written;
}

// The first entry with the key wins; a missing key gives an empty string, just as an empty value
// does.
std::string Field(const std::vector<std::pair<std::string, std::string>>& header, const char* key)
{
    for (const auto& [k, v] : header)
        if (k == key)
            return v;
    return {};
}

// Names of finished and unfinished recordings alike, oldest first. A directory that cannot be
// opened sets the error and gives an empty list.
std::vector<std::string> RecordingNames(const std::string& directory)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (IsRecordingFileName(name) && it->is_regular_file(error))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return Age(a) < Age(b); });
    return names;
}

} // namespace

bool IsRecordingFileName(const std::string& name)
{
    const std::string_view stem = Stem(name);
    // The length test must come first: it guarantees that the fixed positions read after it exist,
    // and that at least one character follows the date and its dash.
    if (stem.size() <= DatePartLength + 1 || !AllDigits(stem.substr(0, 8)) || stem[8] != '-' ||
        !AllDigits(stem.substr(9, 6)) || stem[DatePartLength] != '-')
        return false;
    const std::string_view rest = stem.substr(DatePartLength + 1);
    return std::all_of(rest.begin(), rest.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

std::string RecordingFileName(const std::string& directory, const RecordingInfo& info)
{
    std::tm local{};
    localtime_r(&info.Date, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y%m%d-%H%M%S", &local);
    const std::string stem = std::string(date) + "-" + ModeName(info.Kind);
    // Tries the plain stem, then -2, -3 and so on. Both extensions are looked for, because a game
    // still recording has only its .part file and must keep its name. The search ends at -1000,
    // which is still short enough for Age to read as a number.
    for (int n = 1;; ++n) {
        const std::string candidate = n == 1 ? stem : stem + "-" + std::to_string(n);
        std::error_code error;
        const fs::path base = fs::path(directory) / candidate;
        if (!fs::exists(base.string() + Extension, error) && !fs::exists(base.string() + UnfinishedExtension, error))
            return candidate + Extension;
        if (n > 999)
            return candidate + Extension;
    }
}

void PruneRecordings(const std::string& directory, size_t keep)
{
    const std::vector<std::string> names = RecordingNames(directory);
    if (names.size() <= keep)
        return;
    // Adding keep to i rather than subtracting it from the size avoids unsigned wraparound. With
    // 12 names and keep at 10, indexes 0 and 1 go, the two oldest. Unfinished recordings are in
    // the list and count towards keep.
    for (size_t i = 0; i + keep < names.size(); ++i) {
        std::error_code error;
        fs::remove(fs::path(directory) / names[i], error);
        if (error)
            LogLine("could not remove " + names[i] + ": " + error.message());
    }
}

FileSink::FileSink(std::string directory, size_t keep) : directory_(std::move(directory)), keep_(keep) {}

// Leaves the .part file in place, so that a later FinishUnfinished can make a recording of it.
FileSink::~FileSink() { CloseUnfinished(false); }

void FileSink::Failed(const std::string& what) { LogLine(what + " (the game goes on without it)"); }

// Does nothing to a file already closed, so it may be called repeatedly. The name stays set, and
// the caller clears it: after a failed Append the stream is gone, but the .part can still be
// removed by name.
void FileSink::CloseUnfinished(bool remove)
{
    // Removed before it is closed: the lock it holds till then tells another
    // copy's start that this is no crash's leftover.
    if (remove && !name_.empty()) {
        std::error_code error;
        fs::remove(fs::path(directory_) / (name_ + ".part"), error);
    }
    if (unfinished_) {
        std::fclose(unfinished_);
        unfinished_ = nullptr;
    }
}

void FileSink::Begin(const RecordingInfo& info, const std::string& head)
{
    CloseUnfinished(false);
    std::error_code error;
    // The error is not looked at here: if the directory is missing, the fopen below fails and
    // reports it.
    fs::create_directories(directory_, error);
    name_ = RecordingFileName(directory_, info);
    const std::string path = (fs::path(directory_) / (name_ + ".part")).string();
    unfinished_ = std::fopen(path.c_str(), "wb");
    // The name is kept after a failure, so End still writes the recording under it from the full
    // text it is given.
    if (!unfinished_) {
        Failed("cannot write " + path);
        return;
    }
    // Held while the game records, so that another copy starting meanwhile
    // does not take the recording for one a crash left.
    flock(fileno(unfinished_), LOCK_EX | LOCK_NB);
    Append(head);
}

// Flushes after each call so that the lines are with the system and outlast a crash of the game.
// After a failed write the stream is closed and later calls return at once; what was written so
// far stays in the .part file.
void FileSink::Append(std::string_view lines)
{
    if (!unfinished_)
        return;
    if (std::fwrite(lines.data(), 1, lines.size(), unfinished_) != lines.size() || std::fflush(unfinished_) != 0) {
        Failed("cannot write " + name_ + ".part");
        CloseUnfinished(false);
    }
}

// Takes the complete text, so it does not depend on the .part file being whole or even there. The
// .part goes only after the rename: if the game stops between the two, both files exist and
// FinishOne removes the spare one, whereas the other order could leave neither. On failure it
// returns early with the .part and the name untouched and lastWritten_ empty.
void FileSink::End(const RecordingInfo& info, const std::string& text)
{
    lastWritten_.clear();
    std::error_code error;
    fs::create_directories(directory_, error);
    // Without a preceding Begin there is no name yet, so one is made here.
    if (name_.empty())
        name_ = RecordingFileName(directory_, info);
    const std::string path = (fs::path(directory_) / name_).string();
    const std::string temporary = path + ".tmp";
    if (!WriteWhole(temporary, text)) {
        Failed("cannot write " + temporary);
        fs::remove(temporary, error);
        return;
    }
    fs::rename(temporary, path, error);
    if (error) {
        Failed("cannot name " + path + ": " + error.message());
        fs::remove(temporary, error);
        return;
    }
    CloseUnfinished(true);
    name_.clear();
    lastWritten_ = path;
    LogLine("recorded " + path);
    // Runs after the own .part is removed, which would otherwise count as one more recording.
    PruneRecordings(directory_, keep_);
    if (OnWritten)
        OnWritten(path);
}

void FileSink::Discard()
{
    CloseUnfinished(true);
    if (!name_.empty())
        LogLine("no pair was placed in " + name_ + ": not kept");
    name_.clear();
    lastWritten_.clear();
}

// Rebuilds a finished recording from the lines that survived, up to the first that is incomplete,
// holds a zero byte or does not parse. Comment lines count as header only before the first
// command, and the old end mark is dropped for a new one. Returns an empty text when no game was
// started or no frame was played, which FinishOne takes as nothing to keep.
std::string FinishedText(const std::string& unfinished)
{
    constexpr std::string_view UnfinishedEnd = "# end: unfinished";
    std::string header;
    std::string body;
    Tally tally;
    double time = 0.0;
    bool started = false;
    int line = 0;
    for (size_t pos = 0; pos < unfinished.size();) {
        const size_t end = unfinished.find('\n', pos);
        if (end == std::string::npos)
            break; // the line being written when the game stopped
        const std::string_view text = std::string_view(unfinished).substr(pos, end - pos);
        pos = end + 1;
        ++line;
        Command c;
        if (text.find('\0') != std::string_view::npos)
            break;
        try {
            if (!ParseLine(text, line, c)) {
                if (body.empty() && text.rfind("#", 0) == 0 && text.rfind(UnfinishedEnd, 0) != 0)
                    header.append(text).append("\n");
                continue;
            }
            tally.Count(c);
        } catch (const ReplayError&) {
            break; // what a full disk or a crash garbled, and all after it
        }
        started = started || c.Kind == Op::NewGame || c.Kind == Op::Story;
        // Gravity steps add no time. The sum is in hundredths of a second: a step with Time 2 and
        // Count 150 adds 300, printed as 3.0 s.
        for (const FrameStep& step : c.Steps)
            time += step.Gravity ? 0.0 : static_cast<double>(step.Time) * step.Count;
        // Reached only by lines that were both parsed and counted, so the frame total in the
        // header matches the body.
        body.append(text).append("\n");
    }
    if (!started || tally.Frames() == 0)
        return {};
    char frames[64];
    std::snprintf(frames, sizeof frames, "# frames: %lld (%.1f s)\n", static_cast<long long>(tally.Frames()), time / 100.0);
    return header + "# end: cut off\n" + frames + body + "print\n";
}

namespace {

// Finishes or removes one unfinished recording, unless a game is still writing it.
void FinishOne(const fs::path& part)
{
    // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps the open from waiting should the
    // name belong to a pipe.
    const int file = open(part.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (file < 0)
        return;
    struct stat opened {};
    struct stat named {};
    // Locked: another copy is recording into it. Gone or replaced since it was
    // listed: another copy's start has dealt with it.
    const bool ours = flock(file, LOCK_EX | LOCK_NB) == 0 && fstat(file, &opened) == 0 &&
        lstat(part.c_str(), &named) == 0 && opened.st_ino == named.st_ino && S_ISREG(opened.st_mode);
    if (ours) {
        const std::string finishedName = part.string().substr(0, part.string().size() - 5); // without ".part"
        std::error_code error;
        std::string text;
        // With the finished recording there, the game stopped just before it removed this one.
        bool written = fs::exists(finishedName, error);
        try {
            if (!written)
                text = FinishedText(ReadLimited(part.string(), MaxFileSize));
            // No text means no game to keep, so the file counts as dealt with and is removed
            // below. A read that throws skips this line, and the .part stays.
            written = written || text.empty();
        } catch (const DworpError& refused) {
            LogLine("unfinished " + part.filename().string() + " cannot be read: " + refused.what());
        }
        if (!text.empty()) {
            try {
                Fs::WriteFileAtomic(finishedName, text);
                written = true;
                LogLine("finished " + finishedName + ", which a game left unfinished");
            } catch (const DworpError& failed) {
                LogLine(std::string(failed.what()) + " (the unfinished recording stays)");
            }
        }
        if (written) {
            fs::remove(part, error);
            if (text.empty())
                LogLine("removed " + part.filename().string() + ": no game in it to keep");
        }
    }
    // Closing also gives up the lock, which has to last until the .part is finished and removed so
    // that two copies starting together do not both work on it.
    close(file);
}

} // namespace

void FinishUnfinished(const std::string& directory)
{
    std::error_code error;
    std::vector<fs::path> parts;
    std::vector<fs::path> temporaries;
    // Only collects paths here: the work below removes and creates files in this directory, and
    // whether a running iterator would see such changes is unspecified.
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (EndsWith(name, UnfinishedExtension) && IsRecordingFileName(name) && it->is_regular_file(error) &&
            !it->is_symlink(error))
            parts.push_back(it->path());
        else if (EndsWith(name, std::string(Extension) + ".tmp") && IsRecordingFileName(name.substr(0, name.size() - 4)))
            temporaries.push_back(it->path());
    }
    for (const fs::path& part : parts)
        FinishOne(part);
    // A recording's text half written when the game stopped; while a game
    // writes one it holds its unfinished file's lock.
    for (const fs::path& temporary : temporaries) {
        const std::string stem = temporary.string().substr(0, temporary.string().size() - 4);
        const int part = open((stem + ".part").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        // Without a .part to open there is no lock to respect, so the .tmp is removed.
        const bool busy = part >= 0 && flock(part, LOCK_EX | LOCK_NB) != 0;
        if (part >= 0)
            close(part);
        if (!busy)
            fs::remove(temporary, error);
    }
}

std::vector<Listed> ListRecordings(const std::string& directory, size_t keep)
{
    std::vector<std::string> names = RecordingNames(directory);
    // Unfinished ones are a game being played or one that crashed.
    names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& n) { return EndsWith(n, UnfinishedExtension); }),
        names.end());
    // Newest first, so that cutting the list to keep drops the oldest.
    std::reverse(names.begin(), names.end());
    if (names.size() > keep)
        names.resize(keep);
    std::vector<Listed> list;
    for (const std::string& name : names) {
        Listed entry;
        entry.Name = name;
        entry.Path = (fs::path(directory) / name).string();
        std::ifstream in(entry.Path, std::ios::binary);
        std::string head(HeaderBytes, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        // Cut to what was really read, as a recording may be shorter than HeaderBytes. A file that
        // cannot be opened gives an empty head but is still listed.
        head.resize(static_cast<size_t>(in.gcount()));
        // The list shows what the header says; watching reports any fault.
        const auto header = ParseHeader(head);
        entry.Date = Field(header, "date");
        entry.Mode = Field(header, "mode");
        entry.Scenario = Field(header, "scenario");
        entry.Player = Field(header, "player");
        entry.Score = Field(header, "score");
        entry.Story = Field(header, "story");
        entry.End = Field(header, "end");
        list.push_back(std::move(entry));
    }
    return list;
}

std::string ReadLimited(const std::string& path, size_t limit) { return Fs::ReadFileLimited(path, limit); }

} // namespace Replay

namespace Replay {

std::string StoryFileInData(const std::string& name, const std::string& dataDirectory)
{
    constexpr uintmax_t MaxStoryFileSize = 1024 * 1024;
    const auto refuse = [&name](const char* why) { return DworpError("the story file " + name + " " + why); };
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    std::vector<std::string> parts;
    // Running up to and including the size adds an empty last part for an empty path or a trailing
    // slash, and the test below refuses both. A leading slash likewise gives an empty first part.
    for (size_t start = 0; start <= path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    std::string first = parts.front();
    std::transform(first.begin(), first.end(), first.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool outside = parts.size() < 2 || first != "data" ||
        std::any_of(parts.begin(), parts.end(), [](const std::string& p) { return p.empty() || p == "." || p == ".."; });
    if (outside)
        throw refuse("is not a file in the game's data directory");
    // The given data directory takes the place of the first part: Data\a\b.txt becomes the
    // directory followed by /a/b.txt.
    const std::string resolved = Fs::ResolvePath(dataDirectory + path.substr(parts.front().size()));
    std::error_code error;
    // Looks at the entry itself without following a link; the next test follows it and wants a
    // regular file at the end.
    if (!fs::exists(fs::symlink_status(resolved, error)))
        throw refuse("is missing");
    if (!fs::is_regular_file(fs::status(resolved, error)))
        throw refuse("is not a file");
    // A failed file_size returns the largest value, so an unknown size is refused as well.
    if (fs::file_size(resolved, error) > MaxStoryFileSize || error)
        throw refuse("is too large for a story");
    return resolved;
}

} // namespace Replay
