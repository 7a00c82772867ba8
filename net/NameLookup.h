#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Looks a host name up on a thread of its own, so that a name server that
// never answers cannot stop the window. The caller polls; dropping the
// lookup abandons it at once, and the thread ends by itself whenever the
// system's resolver gives up.
class TNameLookup {
public:
    // An IPv4 address in network byte order, or nothing when the name is unknown.
    using Resolver = std::function<std::optional<uint32_t>(const std::string& name)>;
    enum class Status { Running, Found, Failed };

    // The system's resolver (getaddrinfo, IPv4 only).
    static std::optional<uint32_t> SystemResolve(const std::string& name);

    TNameLookup(const std::string& name, Resolver resolver);
    ~TNameLookup();
    TNameLookup(const TNameLookup&) = delete;
    TNameLookup& operator=(const TNameLookup&) = delete;

    // Found fills address.
    Status Poll(uint32_t& address) const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};
