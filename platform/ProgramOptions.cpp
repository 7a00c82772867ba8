/*
 * Turns the words of a command line into the option structs of the game and of its settings
 * dialog. Each reader parses the words against its own table, lets one shared step answer errors,
 * help and version, and only then fills in the caller's struct. A returned number is the exit code
 * to end with; an empty optional means the program should run. The same table goes to the parser
 * and to the usage text, so both work from one list.
 */
#include "ProgramOptions.h"

#include "CommandLine.h"
#include "NetAddress.h"

#include <ostream>

#ifndef DWORP_VERSION
// Used only when the build does not define a version string itself.
#define DWORP_VERSION "1.0"
#endif

namespace ProgramOptions {
namespace {

using CommandLine::Option;
using CommandLine::Value;

constexpr const char* GameSummary = "A 3D falling-pairs puzzle game for one or two players.";

const std::vector<Option>& GameTable()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const std::vector<Option> table = {
        {"--help", Value::None, "", "show this help and exit"},
        {"--version", Value::None, "", "show the version and exit"},
        {"--windowed", Value::None, "", "play in a window this time"},
        {"--fullscreen", Value::None, "", "play in full screen this time"},
        {"--datadir", Value::Required, "DIR", "read the game data from DIR"},
        {"--config", Value::Required, "FILE", "use FILE as the settings file instead of dworp.ini"},
        {"--replay", Value::Required, "FILE", "watch the recorded game in FILE"},
        {"--host", Value::Optional, "[ADDRESS:]PORT",
            "wait for one online opponent on PORT (7117 unless set), on every address or ADDRESS only"},
        {"--join", Value::Required, "HOST[:PORT]", "join the online match HOST waits with"},
        // Acts only as the first argument, spelled exactly; elsewhere or in
        // another case it is accepted and does nothing.
        {"-resetscore", Value::None, "", "as first argument: reset both high score lists", true},
    };
    return table;
}

const std::vector<Option>& SetupTable()
{
    static const std::vector<Option> table = {
        {"--help", Value::None, "", "show this help and exit"},
        {"--version", Value::None, "", "show the version and exit"},
        {"--config", Value::Required, "FILE", "edit FILE instead of the game's dworp.ini"},
    };
    return table;
}

// The parts every program shares: help, version, errors.
std::optional<int> Common(const CommandLine::Parsed& parsed, const std::vector<Option>& table, const char* program,
    const char* title, const char* summary, std::ostream& out, std::ostream& err)
{
    // Errors come first: a wrong command line that also holds --help still gets the message on
    // `err` and code 2, not the plain help on `out`.
    if (!parsed.error.empty()) {
        err << program << ": " << parsed.error << "\n" << CommandLine::Usage(program, summary, table);
        return 2;
    }
    // Tested before --version, so help wins when both are given.
    if (parsed.Has("--help")) {
        out << CommandLine::Usage(program, summary, table);
        return 0;
    }
    if (parsed.Has("--version")) {
        out << title << " " << Version() << "\n";
        return 0;
    }
    // Not the same as 0, which is a finished run that ends well. Callers test whether the optional
    // holds a number, so the 0 of --help also stops them.
    return std::nullopt;
}

// The online match the command line asks for; false with the reason when a
// value is not a port or an address.
bool ReadOnline(const CommandLine::Parsed& parsed, OnlineRequest& online, std::string& error)
{
    // Clears what an earlier read may have left. Without --host or --join the request stays at
    // Mode::None and the function still returns true.
    online = {};
    if (parsed.Has("--host") && parsed.Has("--join")) {
        error = "--host and --join exclude each other";
        return false;
    }
    if ((parsed.Has("--host") || parsed.Has("--join")) && parsed.Has("--replay")) {
        error = "an online match and --replay exclude each other";
        return false;
    }
    if (parsed.Has("--join")) {
        std::string host;
        uint16_t port = 0;
        online.mode = OnlineRequest::Mode::Join;
        online.address = parsed.Get("--join");
        // Parsed only as a check: `host` and `port` are dropped, and the address is kept as typed.
        // The mode is already Join when this fails, so the request counts only if the function
        // returns true.
        if (!NetAddress::ParseHostAndPort(online.address, 0, host, port)) {
            error = "--join takes the host's address, HOST or HOST:PORT: '" + online.address + "'";
            return false;
        }
        return true;
    }
    if (!parsed.Has("--host"))
        return true;
    online.mode = OnlineRequest::Mode::Host;
    const std::string value = parsed.Get("--host");
    // Three forms are accepted. An empty value leaves port 0 and no bind address, 0 standing for
    // the port from the settings. A value without a colon, such as 7200, is read as a port alone.
    // One with a colon, such as ADDRESS:7200, fills both the bind address and the port.
    const bool ok = value.empty() ||
        (value.find(':') == std::string::npos ? NetAddress::ParsePort(value, online.port)
                                              : NetAddress::ParseHostAndPort(value, 0, online.bindAddress, online.port));
    if (!ok)
        error = "--host takes a port 1..65535, or ADDRESS:PORT to listen on one address only: '" + value + "'";
    return ok;
}

} // namespace

const char* Version() { return DWORP_VERSION; }

std::optional<int> ReadGameOptions(const std::vector<std::string>& words, GameOptions& options, std::ostream& out,
    std::ostream& err)
{
    const CommandLine::Parsed parsed = CommandLine::Parse(GameTable(), words);
    if (auto code = Common(parsed, GameTable(), "dworpatron", "Dworpatron", GameSummary, out, err))
        return code;
    options.windowed = parsed.Has("--windowed");
    options.fullscreen = parsed.Has("--fullscreen");
    // The two flags contradict each other only as a pair, so the clash is tested after parsing.
    // They are already stored in `options` by then, so the struct must not be used when a code
    // comes back.
    if (options.windowed && options.fullscreen) {
        err << "dworpatron: --windowed and --fullscreen exclude each other\n"
            << CommandLine::Usage("dworpatron", GameSummary, GameTable());
        return 2;
    }
    options.dataDirectory = parsed.Get("--datadir");
    options.settingsFile = parsed.Get("--config");
    options.replayFile = parsed.Get("--replay");
    std::string error;
    // Clashes and malformed values of the online options end like the other errors: message,
    // usage, code 2.
    if (!ReadOnline(parsed, options.online, error)) {
        err << "dworpatron: " << error << "\n" << CommandLine::Usage("dworpatron", GameSummary, GameTable());
        return 2;
    }
    return std::nullopt;
}

std::optional<int> ReadSetupOptions(const std::vector<std::string>& words, SetupOptions& options, std::ostream& out,
    std::ostream& err)
{
    const CommandLine::Parsed parsed = CommandLine::Parse(SetupTable(), words);
    if (auto code = Common(parsed, SetupTable(), "dworpsetup", "DworpSetup", "The settings dialog of Dworpatron.",
            out, err))
        return code;
    options.settingsFile = parsed.Get("--config");
    return std::nullopt;
}

} // namespace ProgramOptions
