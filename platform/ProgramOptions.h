#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// The command lines of the game and of DworpSetup.
namespace ProgramOptions {

struct GameOptions {
    bool windowed = false;   // --windowed: no full screen this run
    bool fullscreen = false; // --fullscreen: full screen this run
    std::string dataDirectory;
    std::string settingsFile;
    std::string replayFile; // --replay: watch this recording
};

struct SetupOptions {
    std::string settingsFile;
};

// Reads the words after the program's name. --help and --version print to
// `out`, a wrong command line prints the usage to `err`; both then give the
// exit code (0, or 2 for a wrong command line). Nothing when the program
// should run.
std::optional<int> ReadGameOptions(const std::vector<std::string>& words, GameOptions& options, std::ostream& out,
    std::ostream& err);
std::optional<int> ReadSetupOptions(const std::vector<std::string>& words, SetupOptions& options, std::ostream& out,
    std::ostream& err);

// "1.0"
const char* Version();

} // namespace ProgramOptions
