#pragma once

#include "ReplayRecorder.h"

#include <cstdio>
#include <string>
#include <vector>

// The recordings on disk: one file per game in the replays folder, named by
// date and mode ("20240518-213455-single.sim"), the newest 100 kept.
namespace Replay {

constexpr size_t KeptRecordings = 100;
constexpr const char* Extension = ".sim";
// A recording still being written; it stays behind when the game crashes.
constexpr const char* UnfinishedExtension = ".sim.part";

// "YYYYMMDD-HHMMSS-mode.sim", with "-2", "-3" ... before the extension
// when the directory already holds that name.
std::string RecordingFileName(const std::string& directory, const RecordingInfo& info);
// Whether a file name is one the game gave a recording (finished or not).
bool IsRecordingFileName(const std::string& name);
// Removes the oldest recordings beyond keep; other files stay.
void PruneRecordings(const std::string& directory, size_t keep = KeptRecordings);

// What a recording left unfinished by a crash or a full disk becomes at the
// next start: its whole lines up to the first that cannot be read, ended
// as a recording that was cut off ("# end: cut off"); or nothing, when they
// hold no game with a frame played. A recording still being written by
// another copy of the game (it holds the file's lock) stays as it is, as
// does anything that is not a recording.
void FinishUnfinished(const std::string& directory);
// The finished text of an unfinished recording; empty when it holds no game.
std::string FinishedText(const std::string& unfinished);

// Writes the recordings into a directory, making it when needed. A failure
// to write is logged and never stops the game.
class FileSink : public Sink {
public:
    explicit FileSink(std::string directory, size_t keep = KeptRecordings);
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    void Begin(const RecordingInfo& info, const std::string& head) override;
    void Append(std::string_view lines) override;
    void End(const RecordingInfo& info, const std::string& text) override;
    void Discard() override;

    // The file the last finished recording went to; empty if it failed.
    const std::string& LastWritten() const { return lastWritten_; }
    // Told of each recording written, with its path.
    std::function<void(const std::string& path)> OnWritten;

private:
    void CloseUnfinished(bool remove);
    void Failed(const std::string& what);

    std::string directory_;
    size_t keep_;
    std::string name_;
    std::FILE* unfinished_ = nullptr;
    std::string lastWritten_;
};

// One recording in the list of the replays page, from its header.
struct Listed {
    std::string Path;
    std::string Name;  // file name
    std::string Date;
    std::string Mode;
    std::string Scenario;
    std::string Player;
    std::string Score;
    std::string Story;
    std::string End;
};

// The finished recordings of a directory, newest first, at most keep.
std::vector<Listed> ListRecordings(const std::string& directory, size_t keep = KeptRecordings);

// A whole file, refused when it is not a regular file or larger than limit.
std::string ReadLimited(const std::string& path, size_t limit);

// Where the game reads a story file a recording names: only inside its own
// data directory, named as a relative path whose first folder "data" stands
// for that directory ("data/storymode.txt"), without "." or "..", naming a
// regular file of a story's size. Throws DworpError otherwise.
std::string StoryFileInData(const std::string& name, const std::string& dataDirectory);

} // namespace Replay
