#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// An ini file of the private-profile kind: "[section]" lines, "key=value"
// lines, names matched ignoring case, first occurrence wins. Writing changes
// only the line of the key it writes, so comments and unknown keys survive.
// Opening files and reporting their errors is the caller's business.
class IniFile {
public:
    IniFile() = default;
    static IniFile FromText(const std::string& text);

    // No settings file is larger; a bigger one is not read.
    static constexpr size_t MaxFileSize = 1024 * 1024;

    // Reads `path`; a missing or unreadable file gives an empty ini.
    static IniFile Load(const std::string& path);
    // Reads `path`; a missing file gives an empty ini. Throws InOutError
    // (Fs::ReadFileLimited's) for a file that is there but cannot be read.
    static IniFile Read(const std::string& path);
    // Replaces `path` with the whole text in one step (Fs::WriteFileAtomic):
    // a failed save leaves the old file as it was. Throws InOutError naming
    // the file and the system's reason.
    void Save(const std::string& path) const;
    // Writes some keys into the file as it is on disk now: under the file's
    // lock it is read again, `change` writes its keys and it is saved whole,
    // so keys another program saved in the meantime stay. Throws InOutError
    // naming the file; a file that cannot be read is left as it is.
    static void Update(const std::string& path, const std::function<void(IniFile&)>& change);

    std::string Text() const;

    std::optional<std::string> Find(const std::string& section, const std::string& key) const;
    std::string ReadString(const std::string& section, const std::string& key, const std::string& fallback) const;
    // Decimal or "0x" hex; the fallback when missing, not a whole number or out of 32-bit range.
    int ReadInteger(const std::string& section, const std::string& key, int fallback) const;
    bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;

    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    // One program's keys put over this file, which another program may have
    // changed since the first one read it (`opened`) and showed its values
    // (`shown`). Each key of `wanted` is written unless the other program
    // changed it and the first one did not.
    void TakeChanges(const IniFile& opened, const IniFile& shown, const IniFile& wanted);

private:
    struct Line {
        std::string text;
        std::string ending; // "\r\n", "\n" or "" for a last line without one
    };
    struct KeyLine {
        std::string key;
        std::string value;
    };

    static std::optional<std::string> SectionOf(const std::string& line);
    static std::optional<KeyLine> KeyOf(const std::string& line);
    // Index of the first line of `section`'s header, or npos.
    size_t FindSection(const std::string& section) const;
    std::string NewLineEnding() const;

    std::vector<Line> lines_;
};

// Whole-number parsing as the ini reader does it ("12", "-3", "0x1F", "$1F").
std::optional<int> ParseIniInteger(const std::string& text);
