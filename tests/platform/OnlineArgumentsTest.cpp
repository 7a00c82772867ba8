// The command line's --host and --join, and the addresses they take.
#include "NetAddress.h"
#include "OnlineArguments.h"

#include <gtest/gtest.h>

namespace {

using Mode = OnlineArguments::Request::Mode;

// One command line and the request it must give. When ok is false the fields after it are not
// compared.
struct ArgumentsCase {
    const char* name;
    std::vector<std::string> arguments;
    bool ok;
    Mode mode;
    std::string bindAddress;
    // Filled only for Host. A port given to --join stays inside the address text, so those cases
    // expect 0 here.
    uint16_t port;
    std::string address;
};

class OnlineArgumentsTest : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(OnlineArgumentsTest, ReadsTheMatchOrSaysWhatIsWrong)
{
    const ArgumentsCase& c = GetParam();
    OnlineArguments::Request request;
    std::string error;
    // A wrong verdict ends the test here, since the checks below make sense only for the expected
    // outcome. The message is printed to tell why a good line was refused.
    ASSERT_EQ(OnlineArguments::Read(c.arguments, 7117, request, error), c.ok) << error;
    if (!c.ok) {
        EXPECT_FALSE(error.empty());
        return;
    }
    EXPECT_EQ(request.mode, c.mode);
    EXPECT_EQ(request.bindAddress, c.bindAddress);
    EXPECT_EQ(request.port, c.port);
    EXPECT_EQ(request.address, c.address);
}

// A word after --host that is itself an option is not taken as its value, so "--host --windowed"
// gets the default port 7117. Port 0 and 65536 lie just outside the accepted range. Only one match
// may be asked for: a second --host is refused just like --host with --join.
const ArgumentsCase Cases[] = {
    {"Nothing", {}, true, Mode::None, "", 0, ""},
    {"OtherOptionsAreLeftAlone", {"-resetscore", "--windowed"}, true, Mode::None, "", 0, ""},
    {"HostOnTheDefaultPort", {"--host"}, true, Mode::Host, "", 7117, ""},
    {"HostFollowedByAnotherOption", {"--host", "--windowed"}, true, Mode::Host, "", 7117, ""},
    {"HostOnAPort", {"--host", "8000"}, true, Mode::Host, "", 8000, ""},
    {"HostOnOneAddress", {"--host", "127.0.0.1:9000"}, true, Mode::Host, "127.0.0.1", 9000, ""},
    {"HostOnPortZero", {"--host", "0"}, false, Mode::None, "", 0, ""},
    {"HostOnAWord", {"--host", "seven"}, false, Mode::None, "", 0, ""},
    {"HostOnAPortTooBig", {"--host", "65536"}, false, Mode::None, "", 0, ""},
    {"Join", {"--join", "pc-7.local"}, true, Mode::Join, "", 0, "pc-7.local"},
    {"JoinWithPort", {"-resetscore", "--join", "10.0.0.2:7200"}, true, Mode::Join, "", 0, "10.0.0.2:7200"},
    {"JoinWithoutHost", {"--join"}, false, Mode::None, "", 0, ""},
    {"JoinABadPort", {"--join", "host:x"}, false, Mode::None, "", 0, ""},
    {"JoinASlash", {"--join", "a/b"}, false, Mode::None, "", 0, ""},
    {"HostAndJoin", {"--host", "--join", "a"}, false, Mode::None, "", 0, ""},
    {"HostTwice", {"--host", "--host"}, false, Mode::None, "", 0, ""},
};
INSTANTIATE_TEST_SUITE_P(CommandLine, OnlineArgumentsTest, testing::ValuesIn(Cases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NetAddressTest, HostNamesAreLettersDigitsDotsAndHyphensWithAnOptionalPort)
{
    // Both are reused by all calls below; after a refused text their contents are not checked.
    std::string host;
    uint16_t port = 0;
    EXPECT_TRUE(NetAddress::ParseHostAndPort("a-b.c", 7117, host, port));
    EXPECT_EQ(host, "a-b.c");
    EXPECT_EQ(port, 7117);
    EXPECT_TRUE(NetAddress::ParseHostAndPort("1.2.3.4:65535", 7117, host, port));
    EXPECT_EQ(port, 65535);
    // A host name in DNS has at most 253 characters, so 254 is the first length too long.
    const std::string tooLong(254, 'a');
    // The refused texts cover a missing host, a dot or hyphen in front, a space, and a port that
    // is absent, not a number or too big.
    for (const std::string& bad : {std::string(), std::string(":1"), std::string(".a"), std::string("-a"),
             std::string("a b"), std::string("a:"), std::string("a:00000x"), std::string("a:123456"), tooLong})
        EXPECT_FALSE(NetAddress::ParseHostAndPort(bad, 7117, host, port)) << bad;
}

} // namespace
