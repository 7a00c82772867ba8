// The menu's online pages: typing the host's address, waiting, and the
// notice of why a match did not start or ended. The network is a recorder.
#include "GameFixture.h"

#include "VirtualKeys.h"

namespace Vk = VirtualKeys;

namespace {

// Drives the menu's online pages by key presses and direct calls, then checks the fields and
// globals these change. The network sits behind game->FOnline, which points to a recorder that
// writes down host, join and leave as text, so a test compares the calls and their order with a
// list. The fixture begins on page 1 with TwoPlayer set. Virtual keys go straight to
// Menu->HandleKey, typed characters through game->KeyPress.
class RecordingOnline : public TOnlineControl {
public:
    // An empty bind address leaves two spaces in the record: Host("", 7117) gives "host  7117".
    void Host(const std::string& bindAddress, uint16_t port) override { calls.push_back("host " + bindAddress + " " + std::to_string(port)); }
    void Join(const std::string& address) override { calls.push_back("join " + address); }
    void Leave() override { calls.push_back("leave"); }
    void Poll(int64_t) override {}
    bool KeyDown(uint16_t, bool) override { return false; }
    bool Busy() const override { return false; }
    bool LookingUp() const override { return lookingUp; }
    // Set by a test before it starts a join: true holds the menu on the address page, false lets
    // it go to the waiting page at once.
    bool lookingUp = false;
    std::vector<std::string> calls;
};

class OnlinePagesTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        game->FOnline = &online;
        game->FOnlineSettings.Port = 7117;
        Menu->FVisible = true;
        Menu->FScreen = 1;
        TwoPlayer = true;
    }

    // Sends characters by way of the game. The cast makes \xE4 arrive as 228 even where char is
    // signed.
    void Type(const std::string& text)
    {
        for (char c : text)
            game->KeyPress(static_cast<uint8_t>(c));
    }

    RecordingOnline online;
};

// The match's page has a "Player 2" row above "Start Game"; the single
// player's page has none.
TEST_F(OnlinePagesTest, ThePlayer2RowStandsAboveStartGameForAMatchOnly)
{
    Menu->FNewGameItem = 2;
    Menu->HandleKey(Vk::Down);
    EXPECT_EQ(Menu->FNewGameItem, TDworpMenu::Player2Row);
    Menu->HandleKey(Vk::Down);
    EXPECT_EQ(Menu->FNewGameItem, 3);
    Menu->HandleKey(Vk::Up);
    EXPECT_EQ(Menu->FNewGameItem, TDworpMenu::Player2Row);
    // Escape is pressed on the "Player 2" row, which the single player's page lacks, so the
    // selection has to move.
    Menu->HandleKey(Vk::Escape);
    EXPECT_EQ(Menu->FNewGameItem, 3) << "the single player's page comes back on Start Game";
    TwoPlayer = false;
    Menu->FScreen = 1;
    Menu->FNewGameItem = 2;
    Menu->HandleKey(Vk::Down);
    EXPECT_EQ(Menu->FNewGameItem, 3);
}

// One way to set the row and what Start Game does then. Page 1 stands for a match begun at once:
// the menu is hidden and GameInProgress is set, while FScreen stays 1.
struct StartCase {
    const char* name;
    std::vector<uint16_t> keys; // on the "Player 2" row
    int32_t page;
    std::vector<std::string> calls;
};

class StartWithPlayer2 : public OnlinePagesTest, public testing::WithParamInterface<StartCase> {};

TEST_P(StartWithPlayer2, StartsTheChosenKindOfMatch)
{
    // Unlike the fixture's 7117, so the host case shows that the port is read when the match is
    // started.
    game->FOnlineSettings.Port = 8000;
    Menu->FNewGameItem = TDworpMenu::Player2Row;
    // The row is a ring of six values. Four times Right from the person reaches online host, and
    // Return steps once more, to online join; Left once wraps to join, twice to host; six times
    // Right ends on the person.
    for (uint16_t key : GetParam().keys)
        Menu->HandleKey(key);
    Menu->HandleKey(Vk::Down);
    Menu->HandleKey(Vk::Return);
    EXPECT_EQ(Menu->FScreen, GetParam().page);
    EXPECT_EQ(Menu->FVisible, GetParam().page != 1);
    EXPECT_EQ(online.calls, GetParam().calls);
    EXPECT_EQ(GameInProgress, GetParam().page == 1);
}

// The row's values: a person, the computer at three strengths, then online.
const StartCase Starts[] = {
    {"Person", {}, 1, {}},
    {"Computer", {Vk::Right}, 1, {}},
    {"OnlineHostWaitsOnTheSettingsPort", {Vk::Left, Vk::Left}, WaitingPage, {"host  8000"}},
    {"OnlineJoinAsksForTheAddress", {Vk::Right, Vk::Right, Vk::Right, Vk::Right, Vk::Return}, AddressPage, {}},
    {"LeftWrapsToOnlineJoin", {Vk::Left}, AddressPage, {}},
    {"AllTheWayRoundIsAPersonAgain", {Vk::Right, Vk::Right, Vk::Right, Vk::Right, Vk::Right, Vk::Right}, 1, {}},
};
INSTANTIATE_TEST_SUITE_P(Menu, StartWithPlayer2, testing::ValuesIn(Starts),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnlinePagesTest, TheAddressPageStartsWithTheAddressLastJoined)
{
    game->FOnlineSettings.Address = "pc-7.local:8000";
    Menu->OpenAddressPage();
    EXPECT_EQ(Menu->FScreen, AddressPage);
    EXPECT_EQ(Menu->FAddressText, "pc-7.local:8000");
}

struct TypingCase {
    const char* name;
    std::string typed;
    std::string shown;
};

class AddressTyping : public OnlinePagesTest, public testing::WithParamInterface<TypingCase> {};

TEST_P(AddressTyping, TakesAddressCharactersOnly)
{
    Menu->OpenAddressPage();
    Type(GetParam().typed);
    EXPECT_EQ(Menu->FAddressText, GetParam().shown);
    EXPECT_EQ(NameText, "") << "the name entry gets nothing";
}

// Blanks, slashes, umlauts and underscores are dropped and the rest is kept. The underscore after
// \xE4 also ends the hex escape; a d there would be read as a further digit. In "host1\b\b2" the
// backspaces take the 1 and the t.
const TypingCase Typings[] = {
    {"DigitsDotsAndColon", "192.168.0.17:7117", "192.168.0.17:7117"},
    {"LettersAndHyphens", "My-PC.lan", "My-PC.lan"},
    {"NoBlanksSlashesOrUmlauts", "a b/c\xE4_d", "abcd"},
    {"BackspaceRemovesTheLast", "host1\b\b2", "hos2"},
    {"BackspaceOnNothing", "\b\bx", "x"},
    {"FortyAtMost", std::string(45, '9'), std::string(40, '9')},
};
INSTANTIATE_TEST_SUITE_P(Menu, AddressTyping, testing::ValuesIn(Typings),
    [](const auto& info) { return std::string(info.param.name); });

struct EnterCase {
    const char* name;
    std::string address;
    bool joins;
};

class AddressEnter : public OnlinePagesTest, public testing::WithParamInterface<EnterCase> {};

TEST_P(AddressEnter, JoinsOnlyAValidAddress)
{
    Menu->OpenAddressPage();
    Menu->FAddressText = GetParam().address;
    Menu->HandleKey(Vk::Return, true);
    EXPECT_TRUE(online.calls.empty()) << "a held Enter does not join";
    Menu->HandleKey(Vk::Return);
    if (GetParam().joins) {
        EXPECT_EQ(online.calls, std::vector<std::string>{"join " + GetParam().address});
        EXPECT_EQ(Menu->FScreen, WaitingPage);
        EXPECT_FALSE(Menu->FOnlineHosting);
        EXPECT_EQ(Menu->FOnlineTarget, GetParam().address);
        EXPECT_EQ(game->FOnlineSettings.Address, GetParam().address);
    } else {
        EXPECT_TRUE(online.calls.empty());
        EXPECT_EQ(Menu->FScreen, AddressPage);
    }
}

// The port may be left out, but a given one must fit: 0 and 70000 are refused, the latter being
// above the 65535 of a uint16_t. The host part may not be empty or begin with a hyphen.
const EnterCase Enters[] = {
    {"NameAlone", "dworphost", true},
    {"NumberAndPort", "10.0.0.2:7200", true},
    {"Nothing", "", false},
    {"PortAlone", ":7117", false},
    {"PortTooBig", "host:70000", false},
    {"PortZero", "host:0", false},
    {"TwoColons", "host:1:2", false},
    {"LeadingHyphen", "-host", false},
};
INSTANTIATE_TEST_SUITE_P(Menu, AddressEnter, testing::ValuesIn(Enters),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnlinePagesTest, EscapeLeavesTheAddressAndWaitingPagesForTheNewGamePage)
{
    Menu->OpenAddressPage();
    Menu->HandleKey(Vk::Escape);
    EXPECT_EQ(Menu->FScreen, 1);
    EXPECT_TRUE(online.calls.empty());

    Menu->StartOnlineHost("", 7117);
    EXPECT_EQ(Menu->FScreen, WaitingPage);
    EXPECT_TRUE(Menu->FOnlineHosting);
    Menu->HandleKey(Vk::Escape);
    EXPECT_EQ(Menu->FScreen, 1);
    // Only the waiting page has a match to give up, so a single leave follows the host call. The
    // extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(online.calls, (std::vector<std::string>{"host  7117", "leave"}));
}

TEST_F(OnlinePagesTest, AHostNameIsLookedUpOnTheAddressPageAndEscapeStopsIt)
{
    online.lookingUp = true;
    Menu->StartOnlineJoin("dworphost:7200");
    EXPECT_EQ(Menu->FScreen, AddressPage) << "the page says the name is being looked up";
    EXPECT_EQ(Menu->FAddressText, "dworphost:7200");
    Type("x\b");
    Menu->HandleKey(Vk::Return);
    EXPECT_EQ(Menu->FAddressText, "dworphost:7200") << "nothing is typed or started meanwhile";
    EXPECT_EQ(online.calls, std::vector<std::string>{"join dworphost:7200"});
    EXPECT_EQ(Menu->PictureState(0), 1);
    Menu->HandleKey(Vk::Escape);
    EXPECT_EQ(online.calls, (std::vector<std::string>{"join dworphost:7200", "leave"}));
    EXPECT_EQ(Menu->FScreen, AddressPage) << "the address stays to be corrected";
    // The recorder's Leave does not clear the flag, so the test ends the lookup by hand. The first
    // Escape stopped the lookup; the next one leaves the page.
    online.lookingUp = false;
    EXPECT_EQ(Menu->PictureState(0), 0);
    Menu->HandleKey(Vk::Escape);
    EXPECT_EQ(Menu->FScreen, 1);
}

TEST_F(OnlinePagesTest, AFoundNameLeadsToTheWaitingPage)
{
    online.lookingUp = true;
    Menu->StartOnlineJoin("dworphost");
    online.lookingUp = false;
    Menu->ShowWaitingPage();
    EXPECT_EQ(Menu->FScreen, WaitingPage);
    EXPECT_EQ(Menu->FOnlineTarget, "dworphost");
}

TEST_F(OnlinePagesTest, TheWaitingPageMovesOnInSteps)
{
    Menu->StartOnlineHost("", 7117);
    // Both checks hold only if 1000 is the first millisecond of a step: the state lasts through
    // the step's final millisecond and changes on the next one.
    EXPECT_EQ(Menu->PictureState(1000), Menu->PictureState(1000 + WaitingStepMs - 1));
    EXPECT_NE(Menu->PictureState(1000), Menu->PictureState(1000 + WaitingStepMs));
}

TEST_F(OnlinePagesTest, TheNoticeWaitsForADeliberateKeyThenShowsTheMainMenu)
{
    Menu->ShowNotice(OnlineNotice::ConnectionLost);
    EXPECT_TRUE(Menu->FVisible);
    EXPECT_EQ(Menu->FScreen, NoticePage);
    // A notice can appear while keys are still held down, so a repeated Enter, like a Down, must
    // not dismiss it.
    Menu->HandleKey(Vk::Return, true);
    Menu->HandleKey(Vk::Down);
    EXPECT_EQ(Menu->FScreen, NoticePage);
    Menu->HandleKey(Vk::Return);
    EXPECT_EQ(Menu->FScreen, 0);
    EXPECT_EQ(Menu->FNotice, OnlineNotice::None);
}

} // namespace
