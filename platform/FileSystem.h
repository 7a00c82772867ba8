#pragma once

#include <string>
#include <vector>

// File-system helpers. The game spells its paths the way its data tree was
// first laid out ("data\language\english"); ResolvePath turns such a name into
// the real path on this machine.
namespace Fs {

// Directory holding the running executable, without a trailing separator.
std::string ExecutableDirectory();

// Throws InOutError when the directory cannot be entered.
void ChangeDirectory(const std::string& dir);
std::string CurrentDirectory();

// "\" becomes "/", and each component that does not exist as spelled is
// matched ignoring case against its directory. Components that match nothing
// are kept as spelled, so the result can name a file still to be created.
std::string ResolvePath(const std::string& path);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// Names (not paths) of the regular files in `dir` matching `pattern`
// ("*.jpg", "*", "a?c.ini"), ignoring case, sorted by name.
std::vector<std::string> FindFiles(const std::string& dir, const std::string& pattern);

// Case-insensitive wildcard match with * and ?.
bool WildcardMatch(const std::string& pattern, const std::string& name);

// Reads a whole file; throws InOutError when it cannot be read.
std::string ReadFile(const std::string& path);

// Reads a whole regular file of at most `limit` bytes. Its size is checked
// before a byte is read, so a huge, sparse or endless file costs nothing.
// Throws InOutError: "<path> not found", "<path> is a symbolic link to
// <target>, which does not exist", "<path> is not a file", "<path> is larger
// than <limit> bytes", "Cannot read <path>: <the system's reason>".
std::string ReadFileLimited(const std::string& path, size_t limit);

// The file a save of `path` replaces: the end of its chain of symbolic
// links, or `path` itself. Throws InOutError "Could not write <path>: it is
// a symbolic link to <target>, which does not exist" for a link to nothing.
std::string SaveTarget(const std::string& path);

// Replaces the file at `path` with `bytes` so that it is never seen half
// written: the bytes go to a new file in the same directory, are synced to
// the disk and then renamed over the old file, whose permissions they keep.
// A symbolic link stays a link: the file it points to is replaced.
// Throws InOutError "Could not write <path>: <the system's reason>"; the old
// file is then as it was.
void WriteFileAtomic(const std::string& path, const std::string& bytes);

// Whether `name` is one of the temporary files WriteFileAtomic makes for a
// file named `fileName` (".<fileName>.XXXXXX").
bool IsSaveTemporary(const std::string& name, const std::string& fileName);

} // namespace Fs
