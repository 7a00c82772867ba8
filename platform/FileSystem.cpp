#include "FileSystem.h"

#include "Error.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Fs {

std::string ExecutableDirectory()
{
    std::error_code ec;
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
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

} // namespace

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
        if (part.empty() || part == ".") {
            continue;
        }
        fs::path candidate = result / part;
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
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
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
    if (in.bad())
        throw InOutError("Cannot read file " + path);
    return buffer.str();
}

} // namespace Fs
