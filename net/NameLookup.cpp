/*
 * Turns a host name into an IPv4 address without making the caller wait. A dotted number is
 * settled in the constructor; anything else goes to a detached thread, which shares one
 * mutex-guarded block with the object. Poll reads that block, so it waits for the lock at most,
 * not for the resolver.
 */
#include "NameLookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <mutex>
#include <thread>

struct TNameLookup::Shared {
    std::mutex mutex;
    bool done = false;
    std::optional<uint32_t> address;
};

std::optional<uint32_t> TNameLookup::SystemResolve(const std::string& name)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return std::nullopt;
    std::optional<uint32_t> address;
    // Takes the first IPv4 entry and copies it out before the list is freed; s_addr is in network
    // byte order already, as Resolver promises.
    for (const addrinfo* a = found; a != nullptr && !address; a = a->ai_next)
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in))
            address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return address;
}

TNameLookup::TNameLookup(const std::string& name, Resolver resolver) : shared_(std::make_shared<Shared>())
{
    in_addr number{};
    if (inet_pton(AF_INET, name.c_str(), &number) == 1) {
        // A number needs no name server.
        shared_->done = true;
        shared_->address = number.s_addr;
        return;
    }
    // The thread owns what it uses, so it may outlive this object.
    std::thread([shared = shared_, name, resolver = std::move(resolver)] {
        std::optional<uint32_t> address = resolver ? resolver(name) : SystemResolve(name);
        // Locked only once the resolver has answered, so a slow lookup does not hold up Poll.
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->address = address;
        shared->done = true;
    }).detach();
}

TNameLookup::~TNameLookup() = default;

TNameLookup::Status TNameLookup::Poll(uint32_t& address) const
{
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    if (!shared_->done)
        return Status::Running;
    if (!shared_->address)
        return Status::Failed;
    address = *shared_->address;
    return Status::Found;
}
