// dworpsim: runs a script of game commands headless and prints the state
// as JSON lines. Usage: dworpsim SCRIPT, or dworpsim - to read standard input.
#include "Sim.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: dworpsim SCRIPT   (- reads the script from standard input)\n";
        return 2;
    }
    const std::string path = argv[1];
    std::ifstream file;
    if (path != "-") {
        file.open(path);
        if (!file) {
            std::cerr << "dworpsim: cannot open " << path << '\n';
            return 2;
        }
    }
    std::istream& script = path == "-" ? std::cin : file;
    try {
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
