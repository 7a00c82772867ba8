/*
 * Locks a file for saving through flock on a companion ".lock" file, and clears away temporary
 * files that unfinished saves left. The open descriptor is the lock: the constructor polls for it
 * until a deadline, Held() tells whether it was won, and the destructor releases it by closing.
 */
#include "FileLock.h"

#include "FileSystem.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Fs {
namespace {

int OpenLockFile(const std::string& lockPath)
{
    int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // A lock file someone else made read-only locks just as well.
    if (fd < 0 && errno == EACCES)
        fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    return fd;
}

void RemoveTemporaries(const fs::path& dir, const std::string& fileName)
{
    std::error_code ec;
    for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (IsSaveTemporary(name, fileName) && it->is_regular_file(ec)) {
            // Separate from ec, which the loop condition tests: one file that cannot be removed
            // does not end the scan.
            std::error_code removed;
            fs::remove(it->path(), removed);
        }
    }
}

} // namespace

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait)
{
    // The path is resolved first, so spellings that differ only in case or slashes share one lock
    // file.
    fd_ = OpenLockFile(ResolvePath(path) + ".lock");
    if (fd_ < 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        // Only a lock held elsewhere or an interrupted call is worth another try. The deadline is
        // tested after an attempt, so a wait of zero still tries once.
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
            close(fd_);
            fd_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

FileLock::~FileLock()
{
    // Closing the file lets the lock go.
    if (fd_ >= 0)
        close(fd_);
}

void RemoveSaveLeftovers(const std::string& path)
{
    const FileLock lock(path, std::chrono::seconds(1));
    if (!lock.Held())
        return;
    const fs::path own(ResolvePath(path));
    RemoveTemporaries(own.parent_path(), own.filename().string());
    try {
        const fs::path target(SaveTarget(path));
        // For a path that is no link both are the same and one scan is enough.
        if (target != own)
            RemoveTemporaries(target.parent_path(), target.filename().string());
    } catch (const std::exception&) {
        // A link to nothing has nothing beside its target.
    }
}

} // namespace Fs
