#pragma once

#include <map>
#include <string>
#include <vector>

// Where the game's files live; the game and DworpSetup both ask here, so they
// always agree.
//
// Portable layout (the executable's directory is writable and holds data/):
// everything sits beside the executable, the game's paths relative to it.
// Installed layout: the data is read from the install's data directory and
// the player's files live in the XDG base directories; nothing is written
// beside the executable or into the data.
namespace GamePaths {

enum class Layout { Portable, Installed };

// What the answers depend on, gathered from the machine and the command line.
struct Environment {
    std::string executableDirectory;
    bool executableDirectoryWritable = false;
    bool executableDirectoryHoldsData = false;
    // The installed data (<prefix>/share/games/dworpatron) as seen from the executable's directory.
    std::string installDataDirectory;
    std::string home;
    // XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_STATE_HOME, XDG_PICTURES_DIR as
    // set; a missing name is an unset variable.
    std::map<std::string, std::string> variables;
    // --datadir and --config, absolute; empty when not given.
    std::string dataDirectoryOption;
    std::string settingsFileOption;
};

struct Locations {
    Layout layout = Layout::Portable;
    // The directory the game changes into at start-up.
    std::string homeDirectory;
    // Where "data\..." names point; "data" (relative) in the portable layout.
    std::string dataDirectory;
    std::string settingsFile;
    std::string highScoreFile;
    std::string storyScoreFile;
    // Where a score file missing from the player's directory is copied
    // from; empty in the portable layout, where the data holds the files.
    std::string defaultHighScoreFile;
    std::string defaultStoryScoreFile;
    std::string logFile;
    std::string screenshotDirectory;
    // The recorded games, beside the score files.
    std::string replayDirectory;
    // The player's directories the game writes into, made on first use.
    std::string configDirectory;
    std::string scoreDirectory;
    std::string logDirectory;
};

// The whole table of answers for one environment; no file is touched.
Locations Decide(const Environment& environment);

// Reads the environment of this process. Relative option paths are taken
// against the current directory.
Environment Probe(const std::string& dataDirectoryOption = "", const std::string& settingsFileOption = "");

// Decides the layout and fixes the answers for the rest of the run, with
// the command line's --datadir and --config. Without a call (tools, tests)
// the answers are those of the portable layout.
void Configure(const std::string& dataDirectoryOption, const std::string& settingsFileOption);
const Locations& Current();

std::string HomeDirectory();
// Full path of the settings file.
std::string SettingsFile();
// Full path of the log. Absolute, so that the log lands beside the
// executable even when its first line is written before the change of
// directory, whichever directory the game was started from.
std::string LogFileName();
std::string HighScoreFile();
std::string StoryScoreFile();
std::string ScreenshotDirectory();
// A game path below "data" ("data\textures") moved to the data directory.
std::string DataFile(const std::string& gamePath);
// The data directory as an absolute path.
std::string DataDirectory();
// The other way round: a file inside the data directory as the game names
// it, "data/" and its path there ("data/storymode.txt"), in whichever
// layout; empty for a file outside the data directory.
std::string GamePathOf(const std::string& file);

// A directory the player's files could not be written to, or a player's
// file that is a symbolic link to nothing, and what that costs.
struct Problem {
    std::string directory; // the file, for a link to nothing
    std::string consequence;
    std::string missingTarget; // what the link points to; empty for a directory
    // The message shown to the player.
    std::string Text() const;
};

// Makes the player's directories and copies the default score files into
// an empty one. A directory that cannot be written is reported, and from
// then on ScoresWritable or LogWritable answer false.
std::vector<Problem> PrepareUserFiles();
bool ScoresWritable();
bool LogWritable();
// Removes the temporary files that saves of dworp.ini and the score lists
// left when a crash or a full disk cut them short. Call once the game is in
// its home directory.
void RemoveSaveLeftovers();
// The folder of the game's recordings, beside the high score files.
std::string ReplayDirectory();

} // namespace GamePaths
