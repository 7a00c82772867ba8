/*
 * Pairs two endpoints through a short code and, on request, carries datagrams between them.
 * Receive takes in each datagram: those of the meeting protocol cost one message from the sender
 * address's budget and go to a handler, the rest go to Forward and are paid for by the byte. A
 * code sits in codes_ with its reverse in codeOfHost_, and a pairing is two mirrored entries in
 * relays_, so both halves must change together. Time comes only from the caller's nowMs, and
 * Expire has to run regularly to clear out what has lapsed.
 */
#include "MeetServer.h"

#include <algorithm>

using namespace MeetProtocol;

TMeetServer::TMeetServer(Limits limits, SendFunction send, std::function<uint32_t()> random)
    : limits_(limits), send_(std::move(send)), random_(std::move(random))
{
}

// A token bucket per address, refilled on access rather than by a timer. At 20 messages a second,
// 500 ms since the last call add 10, capped at the burst of 40. Null means the table is full and
// the address is new; callers count that as limited.
TMeetServer::Budget* TMeetServer::BudgetOf(uint32_t address, int64_t nowMs)
{
    auto it = budgets_.find(address);
    if (it == budgets_.end()) {
        if (budgets_.size() >= limits_.MaxAddresses)
            return nullptr;
        it = budgets_.emplace(address, Budget{limits_.MessageBurst, limits_.RelayBurst, nowMs, 0}).first;
    }
    Budget& b = it->second;
    // A nowMs earlier than the last refill counts as no time passed, so it can't drain the budget.
    const double seconds = static_cast<double>(std::max<int64_t>(nowMs - b.Refilled, 0)) / 1000.0;
    b.Messages = std::min(limits_.MessageBurst, b.Messages + seconds * limits_.MessagesPerSecond);
    b.Bytes = std::min(limits_.RelayBurst, b.Bytes + seconds * limits_.RelayBytesPerSecond);
    b.Refilled = nowMs;
    return &b;
}

void TMeetServer::Send(const Endpoint& to, const Message& message)
{
    // The bytes live only until this call returns, so send_ must be done with them by then.
    const std::vector<uint8_t> bytes = Encode(message);
    send_(to, bytes.data(), bytes.size());
}

void TMeetServer::Receive(const Endpoint& from, const uint8_t* data, size_t size, int64_t nowMs)
{
    if (from.Address == 0 || from.Port == 0 || size == 0 || size > limits_.MaxDatagram) {
        ++counters_.malformed;
        return;
    }
    if (!IsMeetDatagram(data, size)) {
        Forward(from, data, size, nowMs);
        return;
    }
    Budget* budget = BudgetOf(from.Address, nowMs);
    if (budget == nullptr || budget->Messages < 1.0) {
        // Silently: an answer would only feed a flood.
        ++counters_.limited;
        return;
    }
    // Paid before decoding, so a message that fails to decode still uses up budget.
    budget->Messages -= 1.0;
    const std::optional<Message> message = Decode(data, size);
    if (!message) {
        ++counters_.malformed;
        return;
    }
    ++counters_.messages;
    if (std::holds_alternative<Announce>(*message))
        OnAnnounce(from, *budget, nowMs);
    else if (const auto* lookup = std::get_if<Lookup>(&*message))
        OnLookup(from, lookup->Code, nowMs);
    else if (std::holds_alternative<RelayStart>(*message))
        OnRelayStart(from, nowMs);
    else if (std::holds_alternative<Release>(*message))
        OnRelease(from);
    else
        ++counters_.malformed; // what only the service sends, or a punch gone astray
}

void TMeetServer::OnAnnounce(const Endpoint& from, Budget& budget, int64_t nowMs)
{
    const auto known = codeOfHost_.find(from);
    // Announcing again costs no further code: the host gets the same one back with its full
    // lifetime, 120000 ms sent as 120 seconds.
    if (known != codeOfHost_.end()) {
        // The host is still waiting: its code lives on.
        Code& code = codes_[known->second];
        code.Expires = nowMs + limits_.CodeLifetimeMs;
        Send(from, CodeGiven{known->second, static_cast<uint16_t>(limits_.CodeLifetimeMs / 1000)});
        return;
    }
    if (budget.Codes >= limits_.CodesPerAddress || codes_.size() >= limits_.MaxCodes) {
        ++counters_.limited;
        Send(from, Limited{});
        return;
    }
    std::string code;
    // A code already in use is cleared, which keeps the loop going; after eight collisions it
    // stays empty and the host is refused.
    for (int attempt = 0; attempt < 8 && code.empty(); ++attempt) {
        uint32_t random[CodeLength];
        for (uint32_t& r : random)
            r = random_();
        code = MakeCode(random);
        if (codes_.count(code))
            code.clear();
    }
    if (code.empty()) {
        ++counters_.limited;
        Send(from, Limited{});
        return;
    }
    codes_[code] = Code{from, nowMs + limits_.CodeLifetimeMs};
    codeOfHost_[from] = code;
    // DropCode takes this back, and Expire keeps a budget while its count is above zero, so the
    // limit per address holds.
    ++budget.Codes;
    ++counters_.codesGiven;
    Send(from, CodeGiven{code, static_cast<uint16_t>(limits_.CodeLifetimeMs / 1000)});
}

void TMeetServer::OnLookup(const Endpoint& from, const std::string& code, int64_t nowMs)
{
    ++counters_.lookups;
    const auto it = codes_.find(code);
    // Expiry is checked here too, since a lapsed code stays in the table until Expire next runs. A
    // missing code, a lapsed one and the host's own all get the same answer.
    if (it == codes_.end() || it->second.Expires <= nowMs || it->second.Host == from) {
        Send(from, Unknown{});
        return;
    }
    const Endpoint host = it->second.Host;
    // The latest joiner is the one the host hears of; a host has one relay at a time.
    DropRelay(from);
    DropRelay(host);
    // Both entries start out not Started, so Forward carries nothing until OnRelayStart; LastUsed
    // starts the idle time now.
    relays_[from] = Relay{host, false, nowMs};
    relays_[host] = Relay{from, false, nowMs};
    Send(from, PeerAt{host});
    Send(host, PeerAt{from});
}

// Works from either end of a pair: host here is whichever endpoint the sender is paired with.
// Repeating the request answers both sides again but counts the relay once. A sender without a
// pair gets no answer.
void TMeetServer::OnRelayStart(const Endpoint& from, int64_t nowMs)
{
    const auto it = relays_.find(from);
    if (it == relays_.end())
        return;
    const Endpoint host = it->second.Partner;
    const auto back = relays_.find(host);
    if (back == relays_.end())
        return;
    if (!it->second.Started)
        ++counters_.relaysStarted;
    it->second.Started = back->second.Started = true;
    it->second.LastUsed = back->second.LastUsed = nowMs;
    Send(host, RelayStart{});
    Send(from, RelayStart{});
}

void TMeetServer::OnRelease(const Endpoint& from)
{
    const auto known = codeOfHost_.find(from);
    if (known != codeOfHost_.end())
        DropCode(known->second);
}

void TMeetServer::Forward(const Endpoint& from, const uint8_t* data, size_t size, int64_t nowMs)
{
    const auto it = relays_.find(from);
    if (it == relays_.end() || !it->second.Started) {
        ++counters_.malformed;
        return;
    }
    Budget* budget = BudgetOf(from.Address, nowMs);
    // Only the sender's address pays, and a datagram larger than the bytes left is dropped whole.
    if (budget == nullptr || budget->Bytes < static_cast<double>(size)) {
        ++counters_.limited;
        return;
    }
    budget->Bytes -= static_cast<double>(size);
    it->second.LastUsed = nowMs;
    ++counters_.relayedPackets;
    counters_.relayedBytes += size;
    send_(it->second.Partner, data, size);
}

void TMeetServer::DropCode(const std::string& code)
{
    const auto it = codes_.find(code);
    if (it == codes_.end())
        return;
    // OnRelease passes a reference to the string stored in this very entry, so code must not be
    // used after the erase; the iterator into codes_ stays valid.
    codeOfHost_.erase(it->second.Host);
    const auto budget = budgets_.find(it->second.Host.Address);
    if (budget != budgets_.end() && budget->second.Codes > 0)
        --budget->second.Codes;
    codes_.erase(it);
}

void TMeetServer::DropRelay(const Endpoint& side)
{
    const auto it = relays_.find(side);
    if (it == relays_.end())
        return;
    // Copied, because erasing the entry destroys the original.
    const Endpoint partner = it->second.Partner;
    relays_.erase(it);
    const auto back = relays_.find(partner);
    if (back != relays_.end() && back->second.Partner == side)
        relays_.erase(back);
}

void TMeetServer::Expire(int64_t nowMs)
{
    // Collected first, because DropCode erases from codes_ and would invalidate the loop's
    // iterator.
    std::vector<std::string> expired;
    for (const auto& [code, entry] : codes_)
        if (entry.Expires <= nowMs)
            expired.push_back(code);
    for (const std::string& code : expired)
        DropCode(code);
    std::vector<Endpoint> idle;
    for (const auto& [side, relay] : relays_)
        if (nowMs - relay.LastUsed > limits_.RelayIdleMs)
            idle.push_back(side);
    for (const Endpoint& side : idle)
        DropRelay(side);
    // A budget back at full with no code to count is the same as none.
    for (auto it = budgets_.begin(); it != budgets_.end();) {
        // Refills before the comparison below. The address is already in the table, so nothing is
        // inserted and the iterator stays valid.
        BudgetOf(it->first, nowMs);
        const Budget& b = it->second;
        if (b.Codes == 0 && b.Messages >= limits_.MessageBurst && b.Bytes >= limits_.RelayBurst)
            it = budgets_.erase(it);
        else
            ++it;
    }
}
