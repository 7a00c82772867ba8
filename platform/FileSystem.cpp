/*
 * Finds, reads and replaces files for code that may spell paths with backslashes or in the wrong
 * case. Nearly every entry point passes its path through ResolvePath first, while error messages
 * keep the caller's spelling. ReadFileLimited checks a file before and after opening it and bounds
 * what it reads. WriteFileAtomic follows links to the real file, writes a temporary file beside it
 * and renames that over it, so a reader sees either the old content or the new.
 */
#include "FileSystem.h"

#include "Error.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Fs {

std::string ExecutableDirectory()
{
    std::error_code ec;
    // The link names the running program wherever it was started from; if it cannot be read, the
    // current directory stands in.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return CurrentDirectory();
    return exe.parent_path().string();
}

void ChangeDirectory(const std::string& dir)
{
    if (chdir(ResolvePath(dir).c_str()) != 0)
        throw InOutError("Cannot change to directory " + dir);
}

std::string CurrentDirectory()
{
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    return ec ? std::string(".") : cwd.string();
}

namespace {

// The entry of `dir` named `name` ignoring case; empty when there is none.
std::string FindEntryIgnoringCase(const fs::path& dir, const std::string& name)
{
    std::error_code ec;
    fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
    if (ec)
        return {};
    std::vector<std::string> matches;
    for (const auto& entry : it) {
        const std::string entryName = entry.path().filename().string();
        if (entryName.size() == name.size() && strcasecmp(entryName.c_str(), name.c_str()) == 0)
            matches.push_back(entryName);
    }
    if (matches.empty())
        return {};
    // Directory order is unspecified, so sorting makes the choice repeatable: of "Save" and "save"
    // the first wins, as capitals sort lower.
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

} // namespace

// Returns the path as spelled, with forward slashes, if it exists; otherwise walks it part by part
// and replaces each part that is not there by an entry differing only in case. With a directory
// "data" on disk, "Data\New.sav" becomes "data/New.sav" even though the file does not exist yet,
// so new files land in the right directory.
std::string ResolvePath(const std::string& path)
{
    std::string unixPath = path;
    std::replace(unixPath.begin(), unixPath.end(), '\\', '/');
    std::error_code ec;
    if (unixPath.empty() || fs::exists(unixPath, ec))
        return unixPath;

    const bool absolute = unixPath.front() == '/';
    fs::path result = absolute ? fs::path("/") : fs::path();
    bool resolving = true;
    std::stringstream parts(unixPath);
    std::string part;
    while (std::getline(parts, part, '/')) {
        // Empty parts come from a leading or doubled slash: "a//b/./c" is walked as a, b, c.
        if (part.empty() || part == ".") {
            continue;
        }
        fs::path candidate = result / part;
        // After the first part without a match the rest is appended as spelled, since there is no
        // directory left to search. ".." is left out because directory listings do not contain it.
        if (resolving && part != ".." && !fs::exists(candidate, ec)) {
            const std::string found = FindEntryIgnoringCase(result, part);
            if (found.empty())
                resolving = false;
            else
                candidate = result / found;
        }
        result = candidate;
    }
    return result.string();
}

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(ResolvePath(path), ec);
}

bool DirectoryExists(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(ResolvePath(path), ec);
}

// Matches without recursion by remembering only the latest '*' and where its text began. For
// "*.sav" and "a.b.sav" the star first takes nothing, then "a"; ".s" fails against ".b", so it
// grows on until it holds "a.b" and the rest fits.
bool WildcardMatch(const std::string& pattern, const std::string& name)
{
    size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            // Mismatch: the last star takes one more character and matching restarts right after
            // it. Earlier stars need no retry, as the latest one can absorb whatever they would
            // have.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left at the end may stand for nothing, so "save*" matches "save".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<std::string> FindFiles(const std::string& dir, const std::string& pattern)
{
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(ResolvePath(dir.empty() ? "." : dir), ec);
    if (ec)
        return names;
    for (const auto& entry : it) {
        if (!entry.is_regular_file(ec))
            continue;
        const std::string name = entry.path().filename().string();
        if (WildcardMatch(pattern, name))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(ResolvePath(path), std::ios::binary);
    if (!in)
        throw InOutError("Cannot open file " + path);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // Only a real read error counts. An empty file sets the fail bit on buffer, which is not
    // tested, and comes back as an empty string.
    if (in.bad())
        throw InOutError("Cannot read file " + path);
    return buffer.str();
}

namespace {

// What a symbolic link says it points to, as written in it.
std::string LinkText(const std::string& path)
{
    std::error_code ec;
    const fs::path target = fs::read_symlink(path, ec);
    return ec ? std::string("nothing") : target.string();
}

bool IsLink(const std::string& path)
{
    struct stat info {};
    // lstat looks at the link itself, so a link whose target is gone still counts as one; stat
    // would just fail.
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

[[noreturn]] void RefuseRead(const std::string& shownPath, const std::string& path, int error)
{
    // The error comes in as a parameter because the calls made here may overwrite errno.
    if (error == ENOENT && IsLink(path))
        throw InOutError(shownPath + " is a symbolic link to " + LinkText(path) + ", which does not exist");
    if (error == ENOENT || error == ENOTDIR)
        throw InOutError(shownPath + " not found");
    throw InOutError("Cannot read " + shownPath + ": " + std::strerror(error));
}

// Refuses directories, pipes and devices as well as oversized files; a size equal to the limit
// passes.
void CheckReadable(const std::string& shownPath, const struct stat& info, size_t limit)
{
    if (!S_ISREG(info.st_mode))
        throw InOutError(shownPath + " is not a file");
    if (static_cast<uintmax_t>(info.st_size) > limit)
        throw InOutError(shownPath + " is larger than " + std::to_string(limit) + " bytes");
}

// A file descriptor closed on every way out.
class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    // Two copies would close the same descriptor twice, the second time perhaps hitting a file
    // opened since.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

} // namespace

std::string ReadFileLimited(const std::string& shownPath, size_t limit)
{
    const std::string path = ResolvePath(shownPath);
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        RefuseRead(shownPath, path, errno);
    CheckReadable(shownPath, info, limit);
    // Not blocking: whatever stands at the path by now, opening it never waits.
    const OpenFile file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.Fd() < 0)
        RefuseRead(shownPath, path, errno);
    if (fstat(file.Fd(), &info) != 0)
        RefuseRead(shownPath, path, errno);
    // Repeated on the open descriptor, since the path may have come to name another file after the
    // first check.
    CheckReadable(shownPath, info, limit);
    // The file may still grow while it is read: never more than the limit.
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    char more[4096];
    for (;;) {
        // Fills the buffer of the reported size first, then keeps reading into a small one to see
        // whether the file has grown. Only a read of 0 bytes ends the loop.
        const bool sized = done < bytes.size();
        const ssize_t n = sized ? read(file.Fd(), bytes.data() + done, bytes.size() - done) : read(file.Fd(), more, sizeof more);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            RefuseRead(shownPath, path, errno);
        if (n == 0)
            break;
        if (!sized) {
            // With a limit of 100 and 90 bytes done, a further read of 20 makes 110 and is refused
            // before it is appended.
            if (done + static_cast<size_t>(n) > limit)
                throw InOutError(shownPath + " is larger than " + std::to_string(limit) + " bytes");
            bytes.append(more, static_cast<size_t>(n));
        }
        done += static_cast<size_t>(n);
    }
    // A file that shrank meanwhile ends early; this cuts off the zero bytes that were never
    // filled.
    bytes.resize(done);
    return bytes;
}

namespace {

// The end of the chain of links at `path` (resolved already), or path itself.
std::string FollowLinks(const std::string& shownPath, const std::string& path)
{
    // A path that is no link goes back unchanged even when nothing exists there, so a first save
    // can create the file.
    if (!IsLink(path))
        return path;
    // Renaming over the link would replace the link itself, so the save needs the file at its end.
    // realpath allocates the result, which must be freed here.
    char* real = realpath(path.c_str(), nullptr);
    if (real) {
        std::string target = real;
        std::free(real);
        return target;
    }
    const int error = errno;
    if (error == ENOENT)
        throw InOutError("Could not write " + shownPath + ": it is a symbolic link to " + LinkText(path) +
            ", which does not exist");
    throw InOutError("Could not write " + shownPath + ": " + std::strerror(error));
}

} // namespace

std::string SaveTarget(const std::string& path) { return FollowLinks(path, ResolvePath(path)); }

bool IsSaveTemporary(const std::string& name, const std::string& fileName)
{
    // mkostemp's six letters and digits after ".<fileName>."
    const std::string prefix = "." + fileName + ".";
    // For "game.sav" the prefix ".game.sav." has 10 characters, so only names of 16 go on, such as
    // ".game.sav.aB3x9Z".
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

namespace {

// A new file beside the one it will replace; removed again unless Commit renamed it.
class TReplacement {
public:
    TReplacement(const std::string& shownName, const std::string& target) : FShownName(shownName), FTarget(target)
    {
        const fs::path where(target);
        // The temporary file must share the target's directory, because rename cannot move a file
        // across file systems.
        const std::string dir = where.has_parent_path() ? where.parent_path().string() + "/" : std::string();
        FPath = dir + "." + where.filename().string() + ".XXXXXX";
        // mkostemp writes the chosen letters over the X's, so FPath then holds the real name.
        FFile = mkostemp(FPath.data(), O_CLOEXEC);
        if (FFile < 0) {
            FPath.clear();
            Fail(errno);
        }
    }
    // After a full Commit both members are cleared and nothing happens. After a failure the
    // partial file is closed and removed, and the target keeps its old content if the rename was
    // not reached.
    ~TReplacement()
    {
        if (FFile >= 0)
            close(FFile);
        if (!FPath.empty())
            unlink(FPath.c_str());
    }
    TReplacement(const TReplacement&) = delete;
    TReplacement& operator=(const TReplacement&) = delete;

    void Write(const std::string& bytes)
    {
        // Done before the first byte is written, so the content never stands under other
        // permissions than the final ones.
        KeepPermissions();
        // Test-only: stretches the write so that a test can kill the program in the middle of it.
        const char* slow = std::getenv("DWORP_TEST_SLOW_SAVE_MS");
        const int pause = slow ? std::atoi(slow) : 0;
        const size_t piece = pause > 0 ? 16 : bytes.size();
        size_t done = 0;
        while (done < bytes.size()) {
            // write may take fewer bytes than offered, so the loop continues from done. Empty
            // content skips the loop and leaves an empty file.
            const ssize_t n = write(FFile, bytes.data() + done, std::min(piece, bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            // A return of 0 sets no errno, so EIO stands in for it.
            if (n <= 0)
                Fail(n < 0 ? errno : EIO);
            done += static_cast<size_t>(n);
            if (pause > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        }
    }

    void Commit()
    {
        // The order matters: content is flushed before the rename, or a power cut could leave the
        // final name on a file whose data never reached the disk.
        if (fsync(FFile) != 0)
            Fail(errno);
        const int closed = close(FFile);
        // Cleared before the result is tested, so that the destructor does not close the
        // descriptor again when Fail throws.
        FFile = -1;
        if (closed != 0)
            Fail(errno);
        if (rename(FPath.c_str(), FTarget.c_str()) != 0)
            Fail(errno);
        // The temporary name no longer exists; an empty path tells the destructor to remove
        // nothing.
        FPath.clear();
        // The rename itself lasts only once the directory is on the disk too.
        const fs::path dir = fs::path(FTarget).parent_path();
        const int dirFile = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A failure here is not reported, as the new file is already in place.
        if (dirFile >= 0) {
            fsync(dirFile);
            close(dirFile);
        }
    }

private:
    void KeepPermissions()
    {
        struct stat old {};
        mode_t mode = 0;
        if (stat(FTarget.c_str(), &old) == 0) {
            // Keeps the permission bits and drops the file type that st_mode also holds.
            mode = old.st_mode & 07777;
        } else {
            // umask can only be read by setting it, hence the second call to put it back. A mask
            // of 022 gives a new file 0644, in place of the 0600 that mkostemp sets.
            const mode_t mask = umask(0);
            umask(mask);
            mode = 0666 & ~mask;
        }
        if (fchmod(FFile, mode) != 0)
            Fail(errno);
    }

    [[noreturn]] void Fail(int error) const
    {
        throw InOutError("Could not write " + FShownName + ": " + std::strerror(error));
    }

    std::string FShownName;
    std::string FTarget;
    std::string FPath;
    int FFile = -1;
};

} // namespace

void WriteFileAtomic(const std::string& path, const std::string& bytes)
{
    // If Write or Commit throws, this object's destructor removes the temporary file on the way
    // out.
    TReplacement replacement(path, FollowLinks(path, ResolvePath(path)));
    replacement.Write(bytes);
    replacement.Commit();
}

} // namespace Fs
