#pragma once

#include "MeetProtocol.h"

#include <cstdint>
#include <string>

class TNetSession;

// This side's dealings with the meeting service, all from the match's own
// socket. A host announces itself, gets a code and opens its NAT towards
// each joiner the service names (punching). A joiner looks the code up and
// connects to the host's public endpoint; when that has not worked after a
// few seconds it asks the service to carry the datagrams and connects to the
// service instead. Only messages from the service's address are believed.
class TMeetClient {
public:
    enum class Failure { None, NoAnswer, UnknownCode, Limited };

    TMeetClient(TNetSession& session, MeetProtocol::Endpoint service);

    void StartHosting(int64_t nowMs);
    // The session must be open (TNetSession::Open) and idle.
    void StartJoining(const std::string& code, int64_t nowMs);
    void Take(const MeetProtocol::Endpoint& from, const MeetProtocol::Message& message, int64_t nowMs);
    void Poll(int64_t nowMs);
    // The match has its two sides: the code is not needed any more.
    void Connected();

    const std::string& Code() const { return code_; }
    bool Relayed() const { return relayed_; }
    Failure GetFailure() const { return failure_; }
    const MeetProtocol::Endpoint& Service() const { return service_; }

private:
    TNetSession& session_;
    MeetProtocol::Endpoint service_;
    bool hosting_ = false;
    bool done_ = false;
    std::string code_;
    bool relayed_ = false;
    Failure failure_ = Failure::None;

    int64_t nextSend_ = 0;
    int64_t giveUp_ = 0;
    // Host: the joiner to punch towards, until when.
    MeetProtocol::Endpoint punchTo_;
    int64_t punchUntil_ = 0;
    int64_t nextPunch_ = 0;
    // Joiner: where the host is, since when the direct way is tried.
    bool hostKnown_ = false;
    bool relayAsked_ = false;
    int64_t directSince_ = 0;
};
