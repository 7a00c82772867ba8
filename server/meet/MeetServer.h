#pragma once

#include "MeetProtocol.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

// The meeting service's rules, apart from its socket: hosts get short-lived
// codes, joiners look them up, both are told the other's public endpoint,
// and when the direct way fails the service carries the match's datagrams
// between exactly those two endpoints. It keeps nothing else about anyone.
// Every address has a budget of messages, codes and relayed bytes, so one
// computer cannot take the service from the others.
class TMeetServer {
public:
    using Endpoint = MeetProtocol::Endpoint;

    struct Limits {
        int64_t CodeLifetimeMs = 120000;  // after the host's last announce
        int64_t RelayIdleMs = 30000;      // a relay nobody used this long is forgotten
        size_t CodesPerAddress = 4;
        double MessagesPerSecond = 20;    // control messages per address
        double MessageBurst = 40;
        double RelayBytesPerSecond = 32 * 1024; // per address; a match needs about 6 KB/s
        double RelayBurst = 64 * 1024;
        size_t MaxDatagram = 1500;
        size_t MaxCodes = 65536;
        size_t MaxAddresses = 65536;      // addresses whose budget is remembered
    };

    struct Counters {
        uint64_t messages = 0;
        uint64_t malformed = 0;
        uint64_t limited = 0;      // dropped or refused over a budget
        uint64_t codesGiven = 0;
        uint64_t lookups = 0;
        uint64_t relaysStarted = 0;
        uint64_t relayedPackets = 0;
        uint64_t relayedBytes = 0;
    };

    using SendFunction = std::function<void(const Endpoint& to, const uint8_t* data, size_t size)>;
    // random() feeds the codes; the program gives it the system's random device.
    TMeetServer(Limits limits, SendFunction send, std::function<uint32_t()> random);

    void Receive(const Endpoint& from, const uint8_t* data, size_t size, int64_t nowMs);
    // Forgets expired codes, idle relays and full budgets.
    void Expire(int64_t nowMs);

    const Counters& GetCounters() const { return counters_; }
    size_t LiveCodes() const { return codes_.size(); }

private:
    struct Code {
        Endpoint Host;
        int64_t Expires = 0;
    };
    struct Relay {
        Endpoint Partner;
        bool Started = false; // the joiner asked for it; until then nothing is carried
        int64_t LastUsed = 0;
    };
    struct Budget {
        double Messages = 0;
        double Bytes = 0;
        int64_t Refilled = 0;
        size_t Codes = 0;
    };
    struct EndpointHash {
        size_t operator()(const Endpoint& e) const { return std::hash<uint64_t>()(uint64_t{e.Address} << 16 | e.Port); }
    };

    Budget* BudgetOf(uint32_t address, int64_t nowMs);
    void Send(const Endpoint& to, const MeetProtocol::Message& message);
    void OnAnnounce(const Endpoint& from, Budget& budget, int64_t nowMs);
    void OnLookup(const Endpoint& from, const std::string& code, int64_t nowMs);
    void OnRelayStart(const Endpoint& from, int64_t nowMs);
    void OnRelease(const Endpoint& from);
    void Forward(const Endpoint& from, const uint8_t* data, size_t size, int64_t nowMs);
    void DropCode(const std::string& code);
    void DropRelay(const Endpoint& side);

    Limits limits_;
    SendFunction send_;
    std::function<uint32_t()> random_;
    Counters counters_;
    std::unordered_map<std::string, Code> codes_;
    std::unordered_map<Endpoint, std::string, EndpointHash> codeOfHost_;
    std::unordered_map<Endpoint, Relay, EndpointHash> relays_;
    std::unordered_map<uint32_t, Budget> budgets_;
};
