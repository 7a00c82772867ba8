// The command line's --host and --join, and the addresses they take.
#include "NetAddress.h"
#include "ProgramOptions.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Mode = ProgramOptions::OnlineRequest::Mode;

struct OnlineCase {
    const char* name;
    std::vector<std::string> words;
    // The value 2 means that reading stopped with an error and the usage was printed.
    int code; // -1: the game runs
    Mode mode;
    std::string bindAddress;
    // For --host without a port this is 0, not a default number: the reader leaves the choice
    // open. It is 0 for Join as well, where a port stays in the address text.
    uint16_t port;
    std::string address;
};

class OnlineOptions : public testing::TestWithParam<OnlineCase> {};

// ReadGameOptions() gives no value when the game is to run, which value_or() turns into the -1 of
// the table.
TEST_P(OnlineOptions, ReadTheMatchOrStopWithTheUsage)
{
    const OnlineCase& c = GetParam();
    ProgramOptions::GameOptions options;
    // Both outputs are caught in strings, so that the test can search the error text and show it
    // when a case fails.
    std::ostringstream out, err;
    EXPECT_EQ(ProgramOptions::ReadGameOptions(c.words, options, out, err).value_or(-1), c.code) << err.str();
    if (c.code == 2) {
        // The usage must go to the error stream. Searching for both lines as one text also checks
        // that the description directly follows the first line.
        EXPECT_NE(err.str().find("Usage: dworpatron [OPTION]...\nA 3D falling-pairs puzzle game"), std::string::npos)
            << "the usage with its line of description";
        return;
    }
    EXPECT_EQ(options.online.mode, c.mode);
    EXPECT_EQ(options.online.bindAddress, c.bindAddress);
    EXPECT_EQ(options.online.port, c.port);
    EXPECT_EQ(options.online.address, c.address);
}

const OnlineCase Cases[] = {
    {"Neither", {"--windowed"}, -1, Mode::None, "", 0, ""},
    {"HostOnTheSettingsPort", {"--host"}, -1, Mode::Host, "", 0, ""},
    {"HostFollowedByAnotherOption", {"--host", "--windowed"}, -1, Mode::Host, "", 0, ""},
    {"HostOnAPort", {"--host", "8000"}, -1, Mode::Host, "", 8000, ""},
    {"HostOnAPortWithEquals", {"--host=8001"}, -1, Mode::Host, "", 8001, ""},
    {"HostOnOneAddress", {"--host", "127.0.0.1:9000"}, -1, Mode::Host, "127.0.0.1", 9000, ""},
    {"Join", {"--join", "pc-7.local"}, -1, Mode::Join, "", 0, "pc-7.local"},
    {"JoinWithPort", {"-resetscore", "--join", "10.0.0.2:7200"}, -1, Mode::Join, "", 0, "10.0.0.2:7200"},
    {"HostOnPortZero", {"--host", "0"}, 2, Mode::None, "", 0, ""},
    {"HostOnAWord", {"--host", "seven"}, 2, Mode::None, "", 0, ""},
    {"HostOnAPortTooBig", {"--host", "65536"}, 2, Mode::None, "", 0, ""},
    {"HostOnAnAddressWithoutPort", {"--host", "127.0.0.1:"}, 2, Mode::None, "", 0, ""},
    {"JoinWithoutHost", {"--join"}, 2, Mode::None, "", 0, ""},
    {"JoinABadPort", {"--join", "host:x"}, 2, Mode::None, "", 0, ""},
    {"JoinASlash", {"--join", "a/b"}, 2, Mode::None, "", 0, ""},
    {"HostAndJoin", {"--host", "--join", "a"}, 2, Mode::None, "", 0, ""},
};
// The name of a case becomes part of the test's name, so it must be unique and free of spaces and
// hyphens.
INSTANTIATE_TEST_SUITE_P(CommandLine, OnlineOptions, testing::ValuesIn(Cases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NetAddressTest, HostNamesAreLettersDigitsDotsAndHyphensWithAnOptionalPort)
{
    std::string host;
    uint16_t port = 0;
    // Without a port in the text, the second argument is handed back as the port.
    EXPECT_TRUE(NetAddress::ParseHostAndPort("a-b.c", 7117, host, port));
    EXPECT_EQ(host, "a-b.c");
    EXPECT_EQ(port, 7117);
    EXPECT_TRUE(NetAddress::ParseHostAndPort("1.2.3.4:65535", 7117, host, port));
    EXPECT_EQ(port, 65535);
    // One character more than the 253 a DNS name may have.
    const std::string tooLong(254, 'a');
    // Each text breaks one rule; "a:00000x" shows that leading zeros do not hide a bad digit.
    for (const std::string& bad : {std::string(), std::string(":1"), std::string(".a"), std::string("-a"),
             std::string("a b"), std::string("a:"), std::string("a:00000x"), std::string("a:123456"), tooLong})
        EXPECT_FALSE(NetAddress::ParseHostAndPort(bad, 7117, host, port)) << bad;
}

} // namespace
