// dworpsim: runs a script of game commands headless and prints the state
// as JSON lines. Usage: dworpsim SCRIPT, or dworpsim - to read standard input;
// dworpsim --check RECORDING compares the end of a recording with the
// final state the game wrote into it.
#include "ReplayFiles.h"
#include "ReplayFormat.h"
#include "ReplayState.h"
#include "Sim.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace {

constexpr const char* Usage = "usage: dworpsim [--check] SCRIPT   (- reads the script from standard input)\n";

std::string LastLine(const std::string& text, const std::string& prefix)
{
    std::istringstream in(text);
    std::string line;
    std::string last;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0)
            last = line.substr(prefix.size());
    return last;
}

// Runs the recording and compares its last print with its "# final" line:
// 0 when they agree, 1 naming the first field that differs.
int Check(const std::string& text)
{
    const std::string recorded = LastLine(text, Replay::FinalPrefix);
    if (recorded.empty()) {
        std::cerr << "dworpsim: the recording has no final state line (" << Replay::FinalPrefix << "...)\n";
        return 1;
    }
    std::istringstream script(text);
    std::ostringstream out;
    Sim::Runner runner;
    runner.Run(script, out);
    const std::string replayed = LastLine(out.str(), "{");
    if (replayed.empty()) {
        std::cerr << "dworpsim: the recording prints no state\n";
        return 1;
    }
    const auto difference = Replay::FirstDifference(recorded, "{" + replayed);
    if (difference) {
        std::cerr << "dworpsim: the end differs from the recording: " << *difference << '\n';
        return 1;
    }
    std::cout << "dworpsim: the end matches the recording\n";
    return 0;
}

// Standard input up to `limit` bytes; a script that goes on is refused as a
// file of that size would be.
std::string ReadStandardInput(size_t limit)
{
    std::string text;
    char chunk[64 * 1024];
    while (std::cin.read(chunk, sizeof chunk) || std::cin.gcount() > 0) {
        text.append(chunk, static_cast<size_t>(std::cin.gcount()));
        if (text.size() > limit)
            throw std::runtime_error("standard input is larger than " + std::to_string(limit) + " bytes");
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    const bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::cerr << Usage;
        return 2;
    }
    const std::string path = argv[argc - 1];
    std::string text;
    try {
        if (path == "-")
            text = ReadStandardInput(Replay::MaxFileSize);
        else
            text = Replay::ReadLimited(path, Replay::MaxFileSize);
    } catch (const std::exception& error) {
        std::cerr << "dworpsim: cannot open " << path << ": " << error.what() << '\n';
        return 2;
    }
    try {
        if (check)
            return Check(text);
        std::istringstream script(text);
        Sim::Runner runner;
        runner.Run(script, std::cout);
    } catch (const Sim::ScriptError& error) {
        std::cout.flush();
        std::cerr << "dworpsim: " << error.what() << '\n';
        return error.ExitCode;
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << "dworpsim: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
