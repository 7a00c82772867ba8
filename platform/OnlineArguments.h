#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The command line's online match: "--host [PORT | ADDRESS:PORT]" waits for
// one opponent, "--join HOST[:PORT]" connects to a host. A small check of its
// own, so that a fuller command-line parser can take it over.
namespace OnlineArguments {

struct Request {
    enum class Mode { None, Host, Join };
    Mode mode = Mode::None;
    std::string bindAddress; // Host: "" for every interface
    uint16_t port = 0;       // Host: the port to listen on; the default when none is given
    std::string address;     // Join: as typed, HOST[:PORT]
};

// Reads the two options from the program's arguments and leaves the rest
// alone. False, with a message for the player, when one is malformed or
// both are given.
bool Read(const std::vector<std::string>& arguments, uint16_t defaultPort, Request& request, std::string& error);

} // namespace OnlineArguments
