// The meeting service's message decoder and the service behind it. A
// message the decoder accepts must write back byte for byte; then the bytes
// go to a service as from a few addresses, which must keep to its budgets
// whatever arrives.
#include "MeetProtocol.h"
#include "MeetServer.h"

#include <cstdlib>
#include <cstring>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace MeetProtocol;
    if (const std::optional<Message> message = Decode(data, size)) {
        const std::vector<uint8_t> again = Encode(*message);
        Require(again.size() == size && std::memcmp(again.data(), data, size) == 0);
        if (const auto* lookup = std::get_if<Lookup>(&*message))
            Require(NormalizeCode(lookup->Code) == lookup->Code);
    }
    // The typed-code reader takes the same bytes as a player's text.
    const std::string typed(reinterpret_cast<const char*>(data), std::min<size_t>(size, 64));
    const std::string code = NormalizeCode(typed);
    Require(code.empty() || code.size() == CodeLength || code.size() == DirectCodeLength);
    if (code.size() == DirectCodeLength)
        Require(DirectCode(*DirectEndpoint(code)) == code);

    // The service: the input split into datagrams by its own length bytes.
    size_t sent = 0;
    uint32_t counter = 1;
    TMeetServer::Limits limits;
    TMeetServer server(
        limits, [&sent](const Endpoint&, const uint8_t*, size_t n) { sent += n; },
        [&counter] { return counter = counter * 1103515245u + 12345u; });
    int64_t now = 0;
    for (size_t at = 0; at + 2 <= size;) {
        const size_t length = std::min<size_t>(data[at] % 40, size - at - 2);
        const Endpoint from{0x0B000000u | data[at + 1] % 4, static_cast<uint16_t>(1000 + data[at + 1] % 7)};
        server.Receive(from, data + at + 2, length, now);
        now += data[at + 1] % 3 * 400;
        if (data[at + 1] == 0xFF)
            server.Expire(now);
        at += 2 + length;
    }
    Require(server.LiveCodes() <= 4 * limits.CodesPerAddress);
    return 0;
}
