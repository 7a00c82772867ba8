/*
 * Runs one side of the exchange with the meeting service as a state machine driven by the caller's
 * clock. StartHosting or StartJoining sets the role and the deadlines and polls once; after that
 * Poll sends whatever is due, and Take changes the state Poll acts on. nextSend_ paces
 * announcements, lookups and relay requests alike. A failure stops Poll, while Connected stops
 * both Poll and Take.
 */
#include "MeetClient.h"

#include "Session.h"
#include "htmlLogger.h"

namespace {

constexpr int64_t RetryMs = 500;
constexpr int64_t LookupLimitMs = 5000;
// A host keeps its code and its NAT's way to the service open while it waits.
constexpr int64_t AnnounceEveryMs = 10000;
constexpr int64_t PunchForMs = 4000;
// With frequent polls one joiner gets up to 20 punches, 4000 / 200.
constexpr int64_t PunchEveryMs = 200;
// How long the direct way gets before the service carries the match.
constexpr int64_t DirectLimitMs = 3000;

void Note(const std::string& text)
{
    if (Log)
        Log->LogMessage(text);
}

} // namespace

TMeetClient::TMeetClient(TNetSession& session, MeetProtocol::Endpoint service) : session_(session), service_(service) {}

void TMeetClient::StartHosting(int64_t nowMs)
{
    hosting_ = true;
    // Due at once, so the Poll below sends the first Announce without waiting.
    nextSend_ = nowMs;
    giveUp_ = nowMs + LookupLimitMs;
    Poll(nowMs);
}

void TMeetClient::StartJoining(const std::string& code, int64_t nowMs)
{
    hosting_ = false;
    code_ = code;
    nextSend_ = nowMs;
    giveUp_ = nowMs + LookupLimitMs;
    Poll(nowMs);
}

void TMeetClient::Take(const MeetProtocol::Endpoint& from, const MeetProtocol::Message& message, int64_t nowMs)
{
    using namespace MeetProtocol;
    // A punch from the other side has done its work by arriving.
    if (std::holds_alternative<Punch>(message) || done_ || !(from == service_))
        return;
    if (const auto* given = std::get_if<CodeGiven>(&message)) {
        // The same code given again is neither stored nor logged, but still puts off the next
        // announcement.
        if (hosting_ && code_ != given->Code) {
            code_ = given->Code;
            Note("Online: match code " + ShowCode(code_) + " from the meeting service");
        }
        if (hosting_)
            nextSend_ = nowMs + AnnounceEveryMs;
    } else if (const auto* peer = std::get_if<PeerAt>(&message)) {
        if (hosting_) {
            // Opens this side's NAT towards the joiner, so its connection gets in.
            punchTo_ = peer->Where;
            // Punching itself happens in Poll. A further PeerAt replaces the target and starts the
            // four seconds anew.
            punchUntil_ = nowMs + PunchForMs;
            nextPunch_ = nowMs;
            relayed_ = false;
            Note("Online: an opponent looked the code up; opening the way to it");
        } else if (!hostKnown_) {
            // Lookups are repeated, so more than one PeerAt can arrive; this flag lets only the
            // first call Join.
            hostKnown_ = true;
            directSince_ = nowMs;
            Note("Online: the meeting service names the host; connecting directly");
            session_.Join(AddressText(peer->Where.Address), peer->Where.Port);
            // The host opens its side at once; this side's first tries open its own.
            for (int i = 0; i < 2; ++i)
                session_.SendMeet(peer->Where, Punch{});
        }
    } else if (std::holds_alternative<Unknown>(message)) {
        if (!hosting_ && !hostKnown_)
            failure_ = Failure::UnknownCode;
    } else if (std::holds_alternative<Limited>(message)) {
        failure_ = Failure::Limited;
    } else if (std::holds_alternative<RelayStart>(message)) {
        if (hosting_) {
            relayed_ = true;
            Note("Online: the meeting service relays the match");
        } else if (relayAsked_ && !relayed_) {
            // Only the first RelayStart after this side asked for one counts, so the session is
            // retargeted once.
            relayed_ = true;
            Note("Online: no direct way through the NATs; the meeting service relays the match");
            session_.Retarget(service_);
        }
    }
}

void TMeetClient::Poll(int64_t nowMs)
{
    using namespace MeetProtocol;
    if (done_ || failure_ != Failure::None)
        return;
    if (hosting_) {
        if (nowMs >= nextSend_) {
            session_.SendMeet(service_, Announce{});
            // Every 500 ms until a code arrives, then every 10 seconds.
            nextSend_ = nowMs + (code_.empty() ? RetryMs : AnnounceEveryMs);
        }
        if (code_.empty() && nowMs >= giveUp_)
            failure_ = Failure::NoAnswer;
        if (punchUntil_ > nowMs && nowMs >= nextPunch_) {
            session_.SendMeet(punchTo_, Punch{});
            nextPunch_ = nowMs + PunchEveryMs;
        }
        return;
    }
    if (!hostKnown_) {
        // The deadline is tested before sending: lookups at 0, 500 and so on up to 4500 ms make at
        // most ten, and at 5000 ms the search fails.
        if (nowMs >= giveUp_) {
            failure_ = Failure::NoAnswer;
        } else if (nowMs >= nextSend_) {
            session_.SendMeet(service_, Lookup{code_});
            nextSend_ = nowMs + RetryMs;
        }
        return;
    }
    // The request repeats every 500 ms until a RelayStart sets relayed_ or the session leaves
    // Connecting.
    if (session_.GetState() == TNetSession::State::Connecting && !relayed_ && nowMs - directSince_ >= DirectLimitMs &&
        nowMs >= nextSend_) {
        relayAsked_ = true;
        session_.SendMeet(service_, RelayStart{});
        nextSend_ = nowMs + RetryMs;
    }
}

void TMeetClient::Connected()
{
    if (done_)
        return;
    // Set before the Release goes out and tested above, so a second call sends nothing.
    done_ = true;
    if (hosting_ && !code_.empty())
        session_.SendMeet(service_, MeetProtocol::Release{});
}
