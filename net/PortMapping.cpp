/*
 * Gets a UDP port forwarded by the router and undoes it later. Start launches a worker that runs
 * the two protocol attempts in turn; the one that succeeds stores the public endpoint and whatever
 * its own removal will need. The mutex guards those results and the atomic state is set after
 * them, so a caller that sees Mapped finds the endpoint complete. Remove joins the worker before
 * it looks at the state, and both Start and the destructor go through it.
 */
#include "PortMapping.h"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <natpmp.h>

#include <arpa/inet.h>
#include <sys/select.h>

#include <chrono>
#include <cstring>

namespace {

// A router that does not answer within this long is taken not to speak the protocol.
constexpr int NatPmpWaitMs = 1500;
constexpr int UpnpDiscoverMs = 2000;
// Renewed by nothing: a match is over long before; a forgotten mapping ends by itself.
constexpr uint32_t LeaseSeconds = 3600;

// One NAT-PMP answer, waiting at most until the deadline.
bool ReadNatPmp(natpmp_t& n, natpmpresp_t& response, std::chrono::steady_clock::time_point deadline)
{
    // NATPMP_TRYAGAIN means no answer yet and keeps the loop going; any other nonzero result is
    // final.
    for (;;) {
        const int result = readnatpmpresponseorretry(&n, &response);
        if (result == 0)
            return true;
        if (result != NATPMP_TRYAGAIN)
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        timeval wait{};
        getnatpmprequesttimeout(&n, &wait);
        // The library's own resend timeout is cut to the time left, so the last wait can't overrun
        // the deadline. With 100 ms left and a resend due in 250 ms, select gets 0 s and 100000
        // us.
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
        const long long waitUs = static_cast<long long>(wait.tv_sec) * 1000000 + wait.tv_usec;
        if (waitUs <= 0 || waitUs > left) {
            wait.tv_sec = static_cast<time_t>(left / 1000000);
            wait.tv_usec = static_cast<suseconds_t>(left % 1000000);
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(n.s, &fds);
        // The result isn't needed: whether data came or time ran out, the next pass lets the
        // library read or resend.
        select(n.s + 1, &fds, nullptr, nullptr, &wait);
    }
}

} // namespace

// A std::thread destroyed while still joinable would end the program, so the worker is joined here
// first.
TPortMapping::~TPortMapping() { Remove(); }

void TPortMapping::Start(uint16_t port)
{
    // Joins an earlier worker, since assigning over a joinable thread terminates the program, and
    // gives up its mapping before the fields are overwritten.
    Remove();
    // Set before the thread exists; set afterwards, it could overwrite the worker's result.
    state_ = State::Trying;
    thread_ = std::thread([this, port] { Run(port); });
}

void TPortMapping::Run(uint16_t port)
{
    // UPnP is tried only when NAT-PMP fails, so at most one mapping is recorded.
    if (TryNatPmp(port) || TryUpnp(port)) {
        state_ = State::Mapped;
        return;
    }
    state_ = State::Failed;
}

bool TPortMapping::TryNatPmp(uint16_t port)
{
    natpmp_t n;
    if (initnatpmp(&n, 0, 0) != 0) {
        std::lock_guard lock(mutex_);
        detail_ = "no default gateway";
        return false;
    }
    // The address request has until 1500 ms from here and the mapping request until 3000 ms, as
    // its deadline is extended from this one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(NatPmpWaitMs);
    natpmpresp_t response{};
    bool mapped = false;
    MeetProtocol::Endpoint external;
    if (sendpublicaddressrequest(&n) >= 0 && ReadNatPmp(n, response, deadline) &&
        response.type == NATPMP_RESPTYPE_PUBLICADDRESS) {
        // Copied out now because the second answer reuses the same response.
        external.Address = ntohl(response.pnu.publicaddress.addr.s_addr);
        if (sendnewportmappingrequest(&n, NATPMP_PROTOCOL_UDP, port, port, LeaseSeconds) >= 0 &&
            ReadNatPmp(n, response, deadline + std::chrono::milliseconds(NatPmpWaitMs)) &&
            response.type == NATPMP_RESPTYPE_UDPPORTMAPPING && response.pnu.newportmapping.mappedpublicport != 0) {
            // The router may grant another public port than the one asked for, so the port in its
            // answer is what counts.
            external.Port = response.pnu.newportmapping.mappedpublicport;
            mapped = external.Address != 0;
        }
    }
    closenatpmp(&n);
    // Taken only after the exchange, so External and Detail aren't held up while the router is
    // slow.
    std::lock_guard lock(mutex_);
    if (!mapped) {
        detail_ = "no NAT-PMP answer";
        return false;
    }
    external_ = external;
    detail_ = "NAT-PMP";
    viaNatPmp_ = true;
    localPort_ = port;
    return true;
}

bool TPortMapping::TryUpnp(uint16_t port)
{
    int error = 0;
    UPNPDev* devices = upnpDiscover(UpnpDiscoverMs, nullptr, nullptr, UPNP_LOCAL_PORT_ANY, 0, 2, &error);
    if (devices == nullptr) {
        std::lock_guard lock(mutex_);
        detail_ = "no router answered NAT-PMP or UPnP";
        return false;
    }
    UPNPUrls urls{};
    IGDdatas data{};
    char lanAddress[64] = {};
    const int igd = UPNP_GetValidIGD(devices, &urls, &data, lanAddress, sizeof lanAddress);
    freeUPNPDevlist(devices);
    bool mapped = false;
    MeetProtocol::Endpoint external;
    std::string why = "the router has no working UPnP gateway";
    // Only 1, a connected gateway, is used; other results keep the default reason set above.
    if (igd == 1) {
        char externalText[40] = {};
        in_addr parsed{};
        const std::string portText = std::to_string(port);
        // The public address must be readable before a mapping is requested, so a failure here
        // leaves nothing to remove.
        if (UPNP_GetExternalIPAddress(urls.controlURL, data.first.servicetype, externalText) == 0 &&
            inet_pton(AF_INET, externalText, &parsed) == 1) {
            const int added = UPNP_AddPortMapping(urls.controlURL, data.first.servicetype, portText.c_str(),
                portText.c_str(), lanAddress, "Dworpatron", "UDP", nullptr, std::to_string(LeaseSeconds).c_str());
            if (added == 0) {
                external = {ntohl(parsed.s_addr), port};
                mapped = external.Address != 0;
            } else {
                why = "the router refused the UPnP mapping (" + std::to_string(added) + ")";
            }
        }
    }
    std::lock_guard lock(mutex_);
    if (mapped) {
        external_ = external;
        detail_ = "UPnP";
        viaNatPmp_ = false;
        localPort_ = port;
        // Copied into strings because FreeUPNPUrls releases the originals below.
        controlUrl_ = urls.controlURL ? urls.controlURL : "";
        serviceType_ = data.first.servicetype;
    } else {
        detail_ = why;
    }
    if (igd != 0)
        FreeUPNPUrls(&urls);
    return mapped;
}

void TPortMapping::RemoveMapping()
{
    std::lock_guard lock(mutex_);
    const std::string portText = std::to_string(external_.Port);
    if (viaNatPmp_) {
        natpmp_t n;
        if (initnatpmp(&n, 0, 0) == 0) {
            natpmpresp_t response{};
            // A lifetime of 0 ends the mapping.
            if (sendnewportmappingrequest(&n, NATPMP_PROTOCOL_UDP, localPort_, external_.Port, 0) >= 0)
                ReadNatPmp(n, response, std::chrono::steady_clock::now() + std::chrono::milliseconds(NatPmpWaitMs));
            closenatpmp(&n);
        }
    } else if (!controlUrl_.empty()) {
        UPNP_DeletePortMapping(controlUrl_.c_str(), serviceType_.c_str(), portText.c_str(), "UDP", nullptr);
    }
    external_ = {};
    detail_ = "removed";
}

void TPortMapping::Remove()
{
    // The worker may still be about to report Mapped. Checking the state before the join could
    // miss that and leave the port forwarded.
    if (thread_.joinable())
        thread_.join();
    if (state_ == State::Mapped)
        RemoveMapping();
    state_ = State::Off;
}

MeetProtocol::Endpoint TPortMapping::External() const
{
    std::lock_guard lock(mutex_);
    return external_;
}

std::string TPortMapping::Detail() const
{
    std::lock_guard lock(mutex_);
    return detail_;
}
