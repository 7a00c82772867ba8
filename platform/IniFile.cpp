/*
 * Holds ini text as a list of lines and edits it in place, so text that no write touches survives
 * a save. FromText splits the text into lines_, each with its own ending, and Text joins them
 * again. Nothing parsed is stored: SectionOf and KeyOf interpret the lines afresh at each lookup.
 * Find and WriteString both start from FindSection and so settle on the same first section and
 * first key. Update locks, reads, changes and saves in that order, and TakeChanges merges two
 * programs' edits key by key.
 */
#include "IniFile.h"

#include "Error.h"
#include "FileLock.h"
#include "FileSystem.h"

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <strings.h>

namespace {

std::string Trim(const std::string& s)
{
    // The cast matters: isspace is undefined for negative values, which a plain char above 127 may
    // have.
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(s[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1])))
        --end;
    return s.substr(begin, end - begin);
}

// strncasecmp would stop early at the shorter name, so sizes are compared first; "Key" and "Keys"
// differ.
bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<int> ParseIniInteger(const std::string& raw)
{
    const std::string text = Trim(raw);
    size_t i = 0;
    bool negative = false;
    // The sign comes before the base prefix: "-$10" gives -16, while "$-10" fails at the '-'.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Nothing is left for an empty text, a lone sign or a bare "$" or "0x"; none of them reads as
    // 0.
    if (i >= text.size())
        return std::nullopt;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = base == 16 ? HexDigit(text[i]) : (std::isdigit(static_cast<unsigned char>(text[i])) ? text[i] - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (base == 16) {
        // Hex spells the 32-bit pattern, so 0xFFFFFFFF reads as -1; negation
        // wraps the same way, so -0x80000000 stays the lowest value.
        const auto bits = static_cast<uint32_t>(value);
        return static_cast<int32_t>(negative ? 0u - bits : bits);
    }
    // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not. Negating
    // in 64 bits keeps that lowest value from overflowing int.
    if (negative ? value > 0x80000000ull : value > 0x7FFFFFFFull)
        return std::nullopt;
    return negative ? static_cast<int>(-static_cast<int64_t>(value)) : static_cast<int>(value);
}

IniFile IniFile::FromText(const std::string& text)
{
    IniFile ini;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) {
            // A last line without a newline keeps an empty ending, so Text adds none. Text that
            // ends in a newline leaves the loop without an extra blank line.
            ini.lines_.push_back({text.substr(pos), ""});
            break;
        }
        // Endings are noted line by line, so a file mixing both kinds keeps its mixture. nl > pos
        // keeps the look-back inside this line.
        const bool crlf = nl > pos && text[nl - 1] == '\r';
        ini.lines_.push_back({text.substr(pos, nl - pos - (crlf ? 1 : 0)), crlf ? "\r\n" : "\n"});
        pos = nl + 1;
    }
    return ini;
}

IniFile IniFile::Load(const std::string& path)
{
    try {
        return Read(path);
    } catch (const InOutError&) {
        return {};
    }
}

IniFile IniFile::Read(const std::string& path)
{
    std::error_code ec;
    const std::string resolved = Fs::ResolvePath(path);
    // symlink_status does not follow the link itself, so a link to nothing is not mistaken for a
    // missing file and an empty ini.
    if (!std::filesystem::exists(std::filesystem::symlink_status(resolved, ec)))
        return {};
    return FromText(Fs::ReadFileLimited(path, MaxFileSize));
}

void IniFile::Save(const std::string& path) const { Fs::WriteFileAtomic(path, Text()); }

void IniFile::Update(const std::string& path, const std::function<void(IniFile&)>& change)
{
    // Held until the function returns, so reading, changing and saving form one step for programs
    // that take the same lock.
    const Fs::FileLock lock(path);
    Fs::SaveTarget(path); // a link to nothing is named as such
    IniFile ini;
    try {
        ini = Read(path);
    } catch (const InOutError& error) {
        // Written over, its other keys would be lost.
        throw InOutError("Could not write " + path + ": " + error.what());
    }
    // If change throws, the save below is not reached and the file stays as it was.
    change(ini);
    ini.Save(path);
}

std::string IniFile::Text() const
{
    std::string text;
    for (const Line& line : lines_)
        text += line.text + line.ending;
    return text;
}

// Text after the first ']' is ignored: "[ Video ] x" gives "Video". "[]" is a header with an empty
// name, so callers test whether there is a result, not whether it is empty.
std::optional<std::string> IniFile::SectionOf(const std::string& line)
{
    const std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[')
        return std::nullopt;
    const size_t close = t.find(']');
    if (close == std::string::npos)
        return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

std::optional<IniFile::KeyLine> IniFile::KeyOf(const std::string& line)
{
    const std::string t = Trim(line);
    if (t.empty() || t.front() == ';')
        return std::nullopt;
    // Splits at the first '=', so a value may hold more of them. A ';' after the value is part of
    // it: "a=1 ; b" gives "1 ; b".
    const size_t eq = t.find('=');
    if (eq == std::string::npos)
        return std::nullopt;
    KeyLine kv{Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
    // One matching pair of quotes is removed after trimming, so blanks inside them survive. The
    // size test keeps a lone quote from pairing with itself.
    if (kv.value.size() >= 2 && (kv.value.front() == '"' || kv.value.front() == '\'') && kv.value.back() == kv.value.front())
        kv.value = kv.value.substr(1, kv.value.size() - 2);
    return kv;
}

size_t IniFile::FindSection(const std::string& section) const
{
    for (size_t i = 0; i < lines_.size(); ++i) {
        const auto name = SectionOf(lines_[i].text);
        if (name && SameName(*name, section))
            return i;
    }
    return std::string::npos;
}

std::optional<std::string> IniFile::Find(const std::string& section, const std::string& key) const
{
    const size_t start = FindSection(section);
    if (start == std::string::npos)
        return std::nullopt;
    // Stops at the next header, so keys under a second section of the same name are not seen.
    for (size_t i = start + 1; i < lines_.size() && !SectionOf(lines_[i].text); ++i) {
        const auto kv = KeyOf(lines_[i].text);
        if (kv && SameName(kv->key, key))
            return kv->value;
    }
    return std::nullopt;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key, const std::string& fallback) const
{
    return Find(section, key).value_or(fallback);
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int fallback) const
{
    const auto value = Find(section, key);
    if (!value)
        return fallback;
    return ParseIniInteger(*value).value_or(fallback);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool fallback) const
{
    // Only numbers count: "0" is false, any other integer is true, and words such as "yes" give
    // the fallback.
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

// New lines follow the first ending found, so a "\r\n" file goes on with "\r\n".
std::string IniFile::NewLineEnding() const
{
    for (const Line& line : lines_)
        if (!line.ending.empty())
            return line.ending;
    return "\n";
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    const std::string eol = NewLineEnding();
    const std::string text = key + "=" + value;
    const size_t start = FindSection(section);
    if (start == std::string::npos) {
        // Without an ending here the new header would be joined onto the last line.
        if (!lines_.empty() && lines_.back().ending.empty())
            lines_.back().ending = eol;
        lines_.push_back({"[" + section + "]", eol});
        lines_.push_back({text, eol});
        return;
    }
    // Starting at the header puts the first key of an empty section directly below it.
    size_t lastContent = start;
    size_t i = start + 1;
    for (; i < lines_.size() && !SectionOf(lines_[i].text); ++i) {
        const auto kv = KeyOf(lines_[i].text);
        if (kv && SameName(kv->key, key)) {
            // The whole line is replaced, including the key's old spelling, spacing and quotes;
            // its ending stays.
            lines_[i].text = text;
            return;
        }
        if (!Trim(lines_[i].text).empty())
            lastContent = i;
    }
    // A new key goes after the section's last non-blank line, keeping blank separators below it.
    if (lines_[lastContent].ending.empty())
        lines_[lastContent].ending = eol;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastContent + 1), Line{text, eol});
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int value)
{
    WriteString(section, key, std::to_string(value));
}

// Walks the keys of `wanted`, so a key missing there is neither written nor removed here. Keys
// above the first header are skipped.
void IniFile::TakeChanges(const IniFile& opened, const IniFile& shown, const IniFile& wanted)
{
    std::optional<std::string> section;
    for (const Line& line : wanted.lines_) {
        if (const auto name = SectionOf(line.text)) {
            section = name;
            continue;
        }
        const auto kv = KeyOf(line.text);
        if (!section || !kv)
            continue;
        // The first of duplicate keys is the one that counts.
        const auto value = wanted.Find(*section, kv->key);
        const auto now = Find(*section, kv->key);
        const bool changedHere = value != shown.Find(*section, kv->key);
        // A key now gone from this file does not count as changed, so it is written again.
        const bool changedThere = now && now != opened.Find(*section, kv->key);
        // With 5 opened and shown and 7 here now, a wanted 5 leaves the 7, but a wanted 6 replaces
        // it. Equal values are skipped, which keeps the line's own formatting.
        if (value && value != now && (changedHere || !changedThere))
            WriteString(*section, kv->key, *value);
    }
}
