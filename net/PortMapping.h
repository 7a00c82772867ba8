#pragma once

#include "MeetProtocol.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// Asks the home router to forward the match's UDP port to this computer:
// NAT-PMP/PCP first (libnatpmp), then UPnP-IGD (libminiupnpc). Both can
// take seconds, so the asking runs on a thread of its own and the game
// polls the outcome. The mapping is removed again by Remove or on
// destruction.
class TPortMapping {
public:
    enum class State { Off, Trying, Mapped, Failed };

    TPortMapping() = default;
    ~TPortMapping();
    TPortMapping(const TPortMapping&) = delete;
    TPortMapping& operator=(const TPortMapping&) = delete;

    void Start(uint16_t port);
    // Removes the mapping (waits for a request still under way, a few seconds at most).
    void Remove();

    State GetState() const { return state_; }
    // The router's public address and the port it forwards; valid when Mapped.
    MeetProtocol::Endpoint External() const;
    // "NAT-PMP" or "UPnP" once mapped; what went wrong once failed.
    std::string Detail() const;

private:
    void Run(uint16_t port);
    bool TryNatPmp(uint16_t port);
    bool TryUpnp(uint16_t port);
    void RemoveMapping();

    std::thread thread_;
    std::atomic<State> state_{State::Off};
    mutable std::mutex mutex_;
    MeetProtocol::Endpoint external_;
    std::string detail_;
    // What removal needs to know.
    bool viaNatPmp_ = false;
    uint16_t localPort_ = 0;
    std::string controlUrl_, serviceType_;
};
