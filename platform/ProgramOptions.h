#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// The command lines of the game and of DworpSetup.
namespace ProgramOptions {

// --host [PORT | ADDRESS:PORT] waits for one online opponent, --join
// HOST[:PORT] connects to a host.
struct OnlineRequest {
    enum class Mode { None, Host, Join };
    Mode mode = Mode::None;
    std::string bindAddress; // Host: the one address to listen on, "" for all
    uint16_t port = 0;       // Host: the port to listen on, 0 for the settings' one
    std::string address;     // Join: as given
};

struct GameOptions {
    bool windowed = false;   // --windowed: no full screen this run
    bool fullscreen = false; // --fullscreen: full screen this run
    std::string dataDirectory;
    std::string settingsFile;
    std::string replayFile; // --replay: watch this recording
    OnlineRequest online;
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
