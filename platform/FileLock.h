#pragma once

#include <chrono>
#include <string>

namespace Fs {

// An advisory lock on a file that several programs save: the game's copies
// running at once, and DworpSetup. It is held on "<path>.lock" beside the
// file, so that it outlives the file's replacement by WriteFileAtomic. Every
// save that reads the file, merges into it and writes it back holds it, so
// no copy writes over what another saved in between.
class FileLock {
public:
    // Saves hold the lock for milliseconds; one stopped in the middle must
    // not hold the others up for longer than this.
    static constexpr std::chrono::milliseconds DefaultWait{5000};

    // Waits `wait` at most. Without the lock (a directory that cannot hold
    // the lock file, a copy that keeps it too long) the caller goes on
    // unlocked: the save itself still replaces the file whole.
    explicit FileLock(const std::string& path, std::chrono::milliseconds wait = DefaultWait);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Removes what saves of `path` cut short by a crash or a full disk left
// behind: WriteFileAtomic's temporary files beside the file and beside the
// file a link points to. Takes the file's lock, so a save running in another
// copy keeps its temporary file; without the lock (a second at most)
// nothing is removed.
void RemoveSaveLeftovers(const std::string& path);

} // namespace Fs
