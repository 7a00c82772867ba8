#pragma once

// A UDP relay of the tests' own on the loopback interface that makes a
// clean link into a bad one: it holds each packet back (a delay with
// jitter), drops some, sends some twice and holds some back longer so that
// they arrive after later ones. The joining side talks to its port; it
// talks to the host from a second socket. Both directions are impaired
// alike, each with its own random sequence from a fixed seed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <thread>
#include <vector>

struct LinkConditions {
    std::chrono::milliseconds delay{0};  // each way
    std::chrono::milliseconds jitter{0}; // the delay varies by up to this either way
    int lossPercent = 0;
    int duplicatePercent = 0;
    int reorderPercent = 0; // held back past the packets after it
};

class ImpairingRelay {
public:
    using Clock = std::chrono::steady_clock;

    struct Figures {
        int forwarded[2] = {0, 0}; // to the host, to the joining side
        int dropped[2] = {0, 0};
        int duplicated[2] = {0, 0};
        int reordered[2] = {0, 0};
    };

    ImpairingRelay(uint16_t hostPort, LinkConditions conditions, uint32_t seed)
        : conditions_(conditions), random_{std::mt19937(seed), std::mt19937(seed ^ 0x5bd1e995u)}
    {
        clientSide_ = LoopbackSocket(port_);
        uint16_t unused = 0;
        hostSide_ = LoopbackSocket(unused);
        host_.sin_family = AF_INET;
        host_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        host_.sin_port = htons(hostPort);
        if (Ok())
            thread_ = std::thread([this] { Run(); });
    }

    ~ImpairingRelay()
    {
        Stop();
        if (clientSide_ >= 0)
            close(clientSide_);
        if (hostSide_ >= 0)
            close(hostSide_);
    }

    ImpairingRelay(const ImpairingRelay&) = delete;
    ImpairingRelay& operator=(const ImpairingRelay&) = delete;

    bool Ok() const { return clientSide_ >= 0 && hostSide_ >= 0; }
    uint16_t Port() const { return port_; }
    Figures Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        return figures_;
    }

    // A UDP socket on the loopback interface at a port the system picks.
    static int LoopbackSocket(uint16_t& port)
    {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            if (fd >= 0)
                close(fd);
            return -1;
        }
        port = ntohs(address.sin_port);
        return fd;
    }

private:
    struct Held {
        int direction; // 0 to the host, 1 to the joining side
        std::vector<char> bytes;
    };

    bool Chance(int direction, int percent) { return static_cast<int>(random_[direction]() % 100) < percent; }

    Clock::duration Delay(int direction)
    {
        const auto jitter = conditions_.jitter.count();
        const auto spread = jitter > 0 ? static_cast<long>(random_[direction]() % (2 * jitter + 1)) - jitter : 0;
        return conditions_.delay + std::chrono::milliseconds(spread);
    }

    void Take(int direction, std::vector<char> bytes)
    {
        if (Chance(direction, conditions_.lossPercent)) {
            ++figures_.dropped[direction];
            return;
        }
        const int copies = Chance(direction, conditions_.duplicatePercent) ? 2 : 1;
        figures_.duplicated[direction] += copies - 1;
        for (int i = 0; i < copies; ++i) {
            Clock::duration due = Delay(direction);
            if (Chance(direction, conditions_.reorderPercent)) {
                // Long enough for the next packets of a 20-a-second stream to pass it.
                due += std::chrono::milliseconds(60 + random_[direction]() % 90);
                ++figures_.reordered[direction];
            }
            held_.emplace(Clock::now() + due, Held{direction, bytes});
        }
    }

    void Run()
    {
        pollfd fds[2] = {{clientSide_, POLLIN, 0}, {hostSide_, POLLIN, 0}};
        std::vector<char> buffer(65536);
        while (!stop_) {
            poll(fds, 2, 1);
            for (int direction = 0; direction < 2; ++direction) {
                if (!(fds[direction].revents & POLLIN))
                    continue;
                sockaddr_in from{};
                socklen_t length = sizeof from;
                const ssize_t n = recvfrom(fds[direction].fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
                if (n < 0)
                    continue;
                if (direction == 0) {
                    client_ = from;
                    knowClient_ = true;
                }
                Take(direction, std::vector<char>(buffer.begin(), buffer.begin() + n));
            }
            while (!held_.empty() && held_.begin()->first <= Clock::now()) {
                const Held& h = held_.begin()->second;
                if (h.direction == 0)
                    sendto(hostSide_, h.bytes.data(), h.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&host_), sizeof host_);
                else if (knowClient_)
                    sendto(clientSide_, h.bytes.data(), h.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&client_), sizeof client_);
                ++figures_.forwarded[h.direction];
                held_.erase(held_.begin());
            }
        }
    }

    LinkConditions conditions_;
    std::mt19937 random_[2];
    int clientSide_ = -1;
    int hostSide_ = -1;
    uint16_t port_ = 0;
    sockaddr_in host_{};
    sockaddr_in client_{};
    bool knowClient_ = false;
    std::multimap<Clock::time_point, Held> held_;
    Figures figures_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
