// dworpmeet: the meeting service of online matches. Usage:
//   dworpmeet [--listen ADDRESS:PORT]   (default 0.0.0.0:7118)
// One UDP socket; it logs counts, never who talked to it.
#include "MeetServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <random>
#include <string>

namespace {

// The type a signal handler may portably write; the main loop reads it once per turn.
volatile std::sig_atomic_t stopping = 0;

void Stop(int) { stopping = 1; }

// A steady clock, so setting the system's time neither expires codes early nor keeps them alive.
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool ParseListen(const std::string& text, sockaddr_in& address)
{
    std::string host = text;
    unsigned long port = MeetProtocol::DefaultPort;
    const size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        host = text.substr(0, colon);
        const std::string digits = text.substr(colon + 1);
        // At most five digits and nothing else, so stoul can't throw; 99999 still gets through
        // here and fails the range check below.
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        port = std::stoul(digits);
        if (port == 0 || port > 65535)
            return false;
    }
    address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    return inet_pton(AF_INET, host.empty() ? "0.0.0.0" : host.c_str(), &address.sin_addr) == 1;
}

void Report(const TMeetServer& server)
{
    const TMeetServer::Counters& c = server.GetCounters();
    std::cout << "dworpmeet: " << server.LiveCodes() << " codes live, " << c.codesGiven << " given, " << c.lookups
              << " lookups, " << c.relaysStarted << " relays, " << c.relayedBytes << " bytes relayed, " << c.limited
              << " over a budget, " << c.malformed << " malformed" << std::endl;
}

} // namespace

int main(int argc, char** argv)
{
    std::string listen = "0.0.0.0:" + std::to_string(MeetProtocol::DefaultPort);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A --listen with no value after it falls through to the usage message.
        if (arg == "--listen" && i + 1 < argc) {
            listen = argv[++i];
        } else {
            std::cerr << "usage: dworpmeet [--listen ADDRESS:PORT]   (default 0.0.0.0:7118)\n";
            return 2;
        }
    }
    sockaddr_in address{};
    if (!ParseListen(listen, address)) {
        std::cerr << "dworpmeet: " << listen << " is not an IPv4 ADDRESS:PORT\n";
        return 2;
    }
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::cerr << "dworpmeet: cannot listen on " << listen << ": " << std::strerror(errno) << '\n';
        return 1;
    }
    std::signal(SIGINT, Stop);
    std::signal(SIGTERM, Stop);

    std::random_device device;
    // The callbacks hold the socket and a reference to device, so both must outlive the server's
    // use of them.
    TMeetServer server(
        TMeetServer::Limits{},
        [fd](const MeetProtocol::Endpoint& to, const uint8_t* data, size_t size) {
            sockaddr_in target{};
            target.sin_family = AF_INET;
            // Endpoints hold address and port in host byte order; the receive loop converts the
            // other way.
            target.sin_addr.s_addr = htonl(to.Address);
            target.sin_port = htons(to.Port);
            // Never waits: a datagram the socket can't take at once is lost, as UDP allows.
            sendto(fd, data, size, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&target), sizeof target);
        },
        [&device] { return static_cast<uint32_t>(device()); });
    std::cout << "dworpmeet: listening on " << listen << std::endl;

    int64_t nextExpire = NowMs() + 1000;
    int64_t nextReport = NowMs() + 600000;
    // Must stay larger than the server's MaxDatagram of 1500: with a buffer of just that size, a
    // longer datagram cut to fit would pass as a whole one.
    uint8_t buffer[2048];
    while (!stopping) {
        pollfd p{fd, POLLIN, 0};
        // The timeout lets the stop flag and the timers be seen within about 200 ms without
        // traffic. The result isn't needed, since recvfrom doesn't block and ends the loop below
        // when nothing is there.
        poll(&p, 1, 200);
        // A bounded number per turn, so the timers below keep running under a flood.
        for (int n = 0; n < 1024; ++n) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t got =
                recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &length);
            // An empty datagram gives 0, not an error, and goes on to Receive, which counts it as
            // malformed.
            if (got < 0)
                break;
            if (length != sizeof from || from.sin_family != AF_INET)
                continue;
            // Anything longer than the buffer arrives cut short and is refused as too big.
            server.Receive({ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)}, buffer,
                static_cast<size_t>(got) == sizeof buffer ? sizeof buffer : static_cast<size_t>(got), NowMs());
        }
        const int64_t now = NowMs();
        if (now >= nextExpire) {
            server.Expire(now);
            // Counted from now, not from the missed time, so a long delay leads to one run and not
            // a series of them.
            nextExpire = now + 1000;
        }
        if (now >= nextReport) {
            Report(server);
            nextReport = now + 600000;
        }
    }
    Report(server);
    close(fd);
    return 0;
}
