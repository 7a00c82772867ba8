/*
 * Picks --host or --join with its value out of the command line and skips other words. Read checks
 * each value through NetAddress and stops at the first mistake with a message in error; request
 * may then be partly filled, so it counts only when Read returns true.
 */
#include "OnlineArguments.h"

#include "NetAddress.h"

namespace OnlineArguments {
namespace {

bool IsOption(const std::string& word) { return !word.empty() && word[0] == '-'; }

bool ReadHost(const std::string& value, uint16_t defaultPort, Request& request)
{
    request.port = defaultPort;
    if (value.empty())
        return true;
    const size_t colon = value.rfind(':');
    // Without a colon the value must be a port: "5000" works, a bare host name fails.
    if (colon == std::string::npos)
        return NetAddress::ParsePort(value, request.port);
    std::string host;
    if (!NetAddress::ParseHostAndPort(value, defaultPort, host, request.port))
        return false;
    request.bindAddress = host;
    return true;
}

} // namespace

bool Read(const std::vector<std::string>& arguments, uint16_t defaultPort, Request& request, std::string& error)
{
    request = {};
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (word != "--host" && word != "--join")
            continue;
        if (request.mode != Request::Mode::None) {
            error = "Give either --host or --join, once.";
            return false;
        }
        // A following word that starts with '-' is left for the loop as an option. An empty word
        // does count as a value: --host then takes the default port, --join refuses it.
        const bool hasValue = i + 1 < arguments.size() && !IsOption(arguments[i + 1]);
        const std::string value = hasValue ? arguments[++i] : std::string();
        if (word == "--host") {
            request.mode = Request::Mode::Host;
            if (!ReadHost(value, defaultPort, request)) {
                error = "--host takes a port 1..65535, or ADDRESS:PORT to listen on one address: " + value;
                return false;
            }
            continue;
        }
        request.mode = Request::Mode::Join;
        std::string host;
        uint16_t port = 0;
        if (!hasValue || !NetAddress::ParseHostAndPort(value, defaultPort, host, port)) {
            error = "--join takes the host's address, HOST or HOST:PORT: " + value;
            return false;
        }
        // The text is kept as typed, with any port; the parsed host and port served only as a
        // check.
        request.address = value;
    }
    return true;
}

} // namespace OnlineArguments
