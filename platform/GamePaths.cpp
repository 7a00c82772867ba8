/*
 * Decides where the game reads its data and where settings, scores, log, screenshots and replays
 * go. Probe gathers the facts from the system into an Environment, and Decide turns them into
 * Locations without touching the system, so a layout can be worked out from made-up facts. The
 * result sits in one shared State that the accessors read and Configure replaces. PrepareUserFiles
 * belongs after Configure: it creates directories, may point the score files at the defaults and
 * records whether scores and log can be written.
 */
#include "GamePaths.h"

#include "FileLock.h"
#include "FileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <pwd.h>
#include <unistd.h>

#ifndef DWORP_DATA_FROM_BIN
// Relative to the executable's directory: a program in /usr/games gets
// /usr/share/games/dworpatron.
#define DWORP_DATA_FROM_BIN "../share/games/dworpatron"
#endif

namespace fs = std::filesystem;

namespace GamePaths {
namespace {

const char* const AppDirectory = "dworpatron";

// A base directory variable as the XDG rules take it: unset, empty or
// relative values count as unset.
std::optional<std::string> Variable(const Environment& e, const std::string& name)
{
    const auto it = e.variables.find(name);
    if (it == e.variables.end() || it->second.empty() || it->second.front() != '/')
        return std::nullopt;
    return it->second;
}

// With home /home/player and XDG_DATA_HOME unset or relative, the fallback `.local/share` gives
// /home/player/.local/share.
std::string BaseDirectory(const Environment& e, const std::string& name, const std::string& fallbackBelowHome)
{
    return Variable(e, name).value_or(e.home + "/" + fallbackBelowHome);
}

std::string Join(const std::string& dir, const std::string& name) { return dir + "/" + name; }

Locations Portable(const Environment& e)
{
    Locations l;
    l.layout = Layout::Portable;
    l.homeDirectory = e.executableDirectory;
    // The bare name `data` is what DataFile looks for to hand game paths back unchanged.
    l.dataDirectory = e.dataDirectoryOption.empty() ? "data" : e.dataDirectoryOption;
    l.settingsFile = e.settingsFileOption.empty() ? Join(e.executableDirectory, "dworp.ini") : e.settingsFileOption;
    // The score files belong to the layout, not to --datadir: a data tree
    // named on the command line is only read.
    l.highScoreFile = "data\\hiscore.dat";
    l.storyScoreFile = "data\\storyscore.dat";
    // Absolute: the first lines are written before the change into the
    // executable's directory.
    l.logFile = Join(e.executableDirectory, "dworpatron.html");
    l.screenshotDirectory = Join(e.executableDirectory, "screenshots");
    l.replayDirectory = Join(e.executableDirectory, "data/replays");
    return l;
}

Locations Installed(const Environment& e)
{
    Locations l;
    l.layout = Layout::Installed;
    l.homeDirectory = e.executableDirectory;
    // The option wins over data beside the executable, and that wins over the installed tree.
    if (!e.dataDirectoryOption.empty())
        l.dataDirectory = e.dataDirectoryOption;
    else if (e.executableDirectoryHoldsData)
        l.dataDirectory = Join(e.executableDirectory, "data"); // an unpacked tree in a read-only place
    else
        l.dataDirectory = e.installDataDirectory;
    l.configDirectory = Join(BaseDirectory(e, "XDG_CONFIG_HOME", ".config"), AppDirectory);
    l.scoreDirectory = Join(BaseDirectory(e, "XDG_DATA_HOME", ".local/share"), AppDirectory);
    l.logDirectory = Join(BaseDirectory(e, "XDG_STATE_HOME", ".local/state"), AppDirectory);
    l.settingsFile = e.settingsFileOption.empty() ? Join(l.configDirectory, "dworp.ini") : e.settingsFileOption;
    l.highScoreFile = Join(l.scoreDirectory, "hiscore.dat");
    l.storyScoreFile = Join(l.scoreDirectory, "storyscore.dat");
    // PrepareUserFiles copies these to the player's score files where those do not exist yet, or
    // has them read instead when that cannot be done.
    l.defaultHighScoreFile = Join(l.dataDirectory, "hiscore.dat");
    l.defaultStoryScoreFile = Join(l.dataDirectory, "storyscore.dat");
    l.logFile = Join(l.logDirectory, "dworpatron.html");
    l.screenshotDirectory = Join(BaseDirectory(e, "XDG_PICTURES_DIR", "Pictures"), "Dworpatron");
    l.replayDirectory = Join(l.scoreDirectory, "replays");
    return l;
}

std::string HomeOfUser()
{
    // An empty HOME counts as unset and the user database is asked; the last resort `/` still
    // gives absolute paths.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

std::string Absolute(const std::string& path)
{
    // Empty means that the option was not given, which the layouts test for, so it stays empty.
    if (path.empty())
        return path;
    std::error_code ec;
    // Taken from the working directory of this moment, so a later change of directory does not
    // alter which file is meant. On an error the path stays as given.
    const fs::path absolute = fs::absolute(Fs::ResolvePath(path), ec);
    return ec ? path : absolute.lexically_normal().string();
}

// XDG_PICTURES_DIR="$HOME/Pictures" from user-dirs.dirs, as xdg-user-dirs writes it.
std::optional<std::string> PicturesFromUserDirs(const std::string& configHome, const std::string& home)
{
    std::ifstream in(configHome + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=";
    while (std::getline(in, line)) {
        // The key has to start the line, so commented-out entries are passed over; the first match
        // decides.
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With home /home/player, `$HOME/Pictures` loses its first five characters and becomes
        // /home/player/Pictures.
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        return value;
    }
    return std::nullopt;
}

// Creates the directory and its parents where needed. The error of the creation is not looked at,
// because the tests after it give the answer: it must be a directory and this user must have write
// access.
bool WritableDirectory(const std::string& dir)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    return fs::is_directory(dir, ec) && access(dir.c_str(), W_OK) == 0;
}

// Copies `from` to `to` unless `to` exists; false when a needed copy failed.
bool CopyDefault(const std::string& from, const std::string& to)
{
    std::error_code ec;
    // An existing file is left alone, so the player's scores are not overwritten. A missing
    // default is no failure either, as there is nothing to copy.
    if (fs::exists(to, ec) || !fs::exists(from, ec))
        return true;
    return fs::copy_file(from, to, ec) && !ec;
}

// What a symbolic link at `path` points to when that does not exist; empty
// for anything else.
std::string MissingLinkTarget(const std::string& path)
{
    std::error_code ec;
    // symlink_status looks at the link itself while status follows it; together they single out a
    // link whose target is absent.
    if (!fs::is_symlink(fs::symlink_status(path, ec)) || fs::exists(fs::status(path, ec)))
        return {};
    const fs::path target = fs::read_symlink(path, ec);
    // A link that cannot be read is still reported: an empty result would mean that there is no
    // broken link.
    return ec ? std::string("nothing") : target.string();
}

// The layout in use for the whole process. The two flags start as true and only PrepareUserFiles
// clears them, so before it has run they say nothing about the disk.
struct State {
    bool configured = false;
    Locations locations;
    bool scoresWritable = true;
    bool logWritable = true;
};

State& Shared()
{
    static State state;
    if (!state.configured) {
        // Code that runs without the programs' start (tools, tests) keeps
        // the layout beside the executable.
        Environment e = Probe();
        // With both set, Decide picks the portable layout whatever Probe found.
        e.executableDirectoryWritable = e.executableDirectoryHoldsData = true;
        state.locations = Decide(e);
        state.configured = true;
    }
    return state;
}

} // namespace

Locations Decide(const Environment& e)
{
    // Both are needed: root running the program from /usr/bin can write there, but without data
    // beside it the layout is still the installed one.
    const bool portable = e.executableDirectoryWritable && e.executableDirectoryHoldsData;
    return portable ? Portable(e) : Installed(e);
}

Environment Probe(const std::string& dataDirectoryOption, const std::string& settingsFileOption)
{
    Environment e;
    e.executableDirectory = Fs::ExecutableDirectory();
    e.executableDirectoryWritable = access(e.executableDirectory.c_str(), W_OK) == 0;
    e.executableDirectoryHoldsData = Fs::DirectoryExists(e.executableDirectory + "/data");
    e.installDataDirectory = fs::path(e.executableDirectory + "/" + DWORP_DATA_FROM_BIN).lexically_normal().string();
    e.home = HomeOfUser();
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_PICTURES_DIR"})
        if (const char* value = std::getenv(name))
            e.variables[name] = value;
    // The environment wins over user-dirs.dirs. That file is looked for below XDG_CONFIG_HOME, so
    // the variables have to be gathered first. A relative path from the file is stored too, but
    // Variable then treats it as unset.
    if (!Variable(e, "XDG_PICTURES_DIR")) {
        const std::string configHome = BaseDirectory(e, "XDG_CONFIG_HOME", ".config");
        if (const auto pictures = PicturesFromUserDirs(configHome, e.home))
            e.variables["XDG_PICTURES_DIR"] = *pictures;
    }
    e.dataDirectoryOption = Absolute(dataDirectoryOption);
    e.settingsFileOption = Absolute(settingsFileOption);
    return e;
}

void Configure(const std::string& dataDirectoryOption, const std::string& settingsFileOption)
{
    State& state = Shared();
    // Starts afresh: score files redirected by PrepareUserFiles and flags it cleared are reset, so
    // it has to run again after this.
    state.locations = Decide(Probe(dataDirectoryOption, settingsFileOption));
    state.configured = true;
    state.scoresWritable = true;
    state.logWritable = true;
}

const Locations& Current() { return Shared().locations; }

std::string HomeDirectory() { return Current().homeDirectory; }
std::string SettingsFile() { return Current().settingsFile; }
std::string LogFileName() { return Current().logFile; }
std::string HighScoreFile() { return Current().highScoreFile; }
std::string StoryScoreFile() { return Current().storyScoreFile; }
std::string ScreenshotDirectory() { return Current().screenshotDirectory; }

std::string DataFile(const std::string& gamePath)
{
    const std::string& dir = Current().dataDirectory;
    if (dir == "data")
        return gamePath;
    // Cuts the five characters `data\` without checking them, so callers must pass a name that
    // begins that way. With the data in /usr/share/games/dworpatron, `data\language\english`
    // becomes /usr/share/games/dworpatron/language/english, and plain `data` gives the directory
    // itself.
    std::string rest = gamePath.size() > 4 ? gamePath.substr(5) : std::string();
    for (char& c : rest)
        if (c == '\\')
            c = '/';
    return rest.empty() ? dir : dir + "/" + rest;
}

std::string DataDirectory()
{
    const Locations& l = Current();
    if (!l.dataDirectory.empty() && l.dataDirectory.front() == '/')
        return l.dataDirectory;
    // The portable layout's `data` is taken from the home directory, not from the working
    // directory.
    return Join(l.homeDirectory, l.dataDirectory);
}

std::string GamePathOf(const std::string& file)
{
    std::string path = file;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (path.empty())
        return {};
    // A relative name is a game path already, as the portable layout keeps them.
    const fs::path named = path.front() == '/' ? fs::path(path) : fs::path(HomeDirectory()) / path;
    // The way back from DataFile, by comparing names only: links are not followed and case counts.
    // With the data in /game/data, /game/data/maps/a.dat gives data/maps/a.dat, while
    // /game/data/../x.ini becomes ../x.ini and is refused, as is the data directory itself.
    const fs::path inside = named.lexically_normal().lexically_relative(fs::path(DataDirectory()).lexically_normal());
    if (inside.empty() || *inside.begin() == ".." || inside == ".")
        return {};
    return "data/" + inside.generic_string();
}

std::string Problem::Text() const
{
    // In this case `directory` holds the path of the link, not that of a directory.
    if (!missingTarget.empty())
        return directory + " is a symbolic link to " + missingTarget + ", which does not exist: " + consequence + ".";
    return "Cannot write to the directory " + directory + ": " + consequence + ".";
}

// Collects problems instead of stopping at the first, so a failure with the settings does not keep
// scores and log from being set up. In the portable layout only the settings link is checked.
std::vector<Problem> PrepareUserFiles()
{
    State& state = Shared();
    Locations& l = state.locations;
    std::vector<Problem> problems;
    const char* const settingsLost = "settings changed in the game are not saved";
    const std::string settingsLink = MissingLinkTarget(Fs::ResolvePath(l.settingsFile));
    if (!settingsLink.empty())
        problems.push_back({l.settingsFile, settingsLost, settingsLink});
    if (l.layout == Layout::Portable)
        return problems;
    // A settings file named by the option normally lies elsewhere, and then the configuration
    // directory is neither created nor reported. The added slash keeps a sibling such as
    // dworpatron2 from matching.
    const bool ownSettingsFile = l.settingsFile.rfind(l.configDirectory + "/", 0) == 0;
    if (ownSettingsFile && !WritableDirectory(l.configDirectory))
        problems.push_back({l.configDirectory, settingsLost, {}});
    const char* const scoresLost = "high scores are kept in memory for this run only";
    // A link to nothing is not made to point somewhere by a copy of the defaults.
    std::string brokenLink;
    for (const std::string& file : {l.highScoreFile, l.storyScoreFile}) {
        const std::string target = MissingLinkTarget(file);
        // One report is enough for both files, since the consequence is the same.
        if (!target.empty() && brokenLink.empty()) {
            problems.push_back({file, scoresLost, target});
            brokenLink = file;
        }
    }
    // The order matters: a broken link ends the test before a directory is made or a default
    // copied, and copies are tried only once the directory is known to be writable.
    if (!brokenLink.empty() || !WritableDirectory(l.scoreDirectory) ||
        !CopyDefault(l.defaultHighScoreFile, l.highScoreFile) || !CopyDefault(l.defaultStoryScoreFile, l.storyScoreFile)) {
        if (brokenLink.empty())
            problems.push_back({l.scoreDirectory, scoresLost, {}});
        state.scoresWritable = false;
        // Read what the player already has, or else the defaults.
        std::error_code ec;
        // Each file is settled by itself, so an existing high score file stays in use even when
        // the story scores fall back to the defaults.
        if (!fs::is_regular_file(l.highScoreFile, ec))
            l.highScoreFile = l.defaultHighScoreFile;
        if (!fs::is_regular_file(l.storyScoreFile, ec))
            l.storyScoreFile = l.defaultStoryScoreFile;
    }
    if (!WritableDirectory(l.logDirectory)) {
        problems.push_back({l.logDirectory, "no log is written", {}});
        state.logWritable = false;
    }
    return problems;
}

void RemoveSaveLeftovers()
{
    const State& state = Shared();
    Fs::RemoveSaveLeftovers(state.locations.settingsFile);
    // The score paths may now name the defaults in the data directory, so nothing is cleaned up
    // beside them.
    if (!state.scoresWritable)
        return;
    Fs::RemoveSaveLeftovers(state.locations.highScoreFile);
    Fs::RemoveSaveLeftovers(state.locations.storyScoreFile);
}

bool ScoresWritable() { return Shared().scoresWritable; }
bool LogWritable() { return Shared().logWritable; }

std::string ReplayDirectory() { return Current().replayDirectory; }

} // namespace GamePaths
