// Focus loss, controllers coming and going, the mute key and the game
// controllers' buttons, on a headless game.
#include "GameFixture.h"

#include "PadKeys.h"
#include "VirtualKeys.h"

namespace {

// A state of the game and whether a focus loss pauses it.
struct FocusCase {
    // Also the suffix of the test name, so it must be alphanumeric and unique.
    const char* name;
    bool twoPlayer;
    bool menuVisible;
    bool gameOver;
    bool enteringName;
    bool pauseOnFocusLoss;
    // The expected result after the focus loss, not a starting state.
    bool paused;
};

// GoogleTest finds this by argument lookup and prints the name in failures instead of the raw
// bytes of the struct.
void PrintTo(const FocusCase& c, std::ostream* out) { *out << c.name; }

class FocusLoss : public GameFixture, public testing::WithParamInterface<FocusCase> {};

TEST_P(FocusLoss, PausesOnlyAGameBeingPlayed)
{
    const FocusCase& c = GetParam();
    game->NewGame(0, 0);
    // The state is forced after NewGame, so that starting the game cannot overwrite it.
    TwoPlayer = c.twoPlayer;
    Menu->FVisible = c.menuVisible;
    GameOver = c.gameOver;
    EnteringName = c.enteringName;
    game->FSettings.PauseOnFocusLoss = c.pauseOnFocusLoss;
    // Without this precondition, a game that was already paused would pass the cases expecting
    // true.
    ASSERT_FALSE(Paused);
    game->FocusLost();
    EXPECT_EQ(Paused, c.paused);
    game->FocusLost();
    EXPECT_EQ(Paused, c.paused) << "a second loss never unpauses";
}

// The first two cases pause. Each of the others changes something that must prevent it: the
// setting, an open menu, or a finished game, with or without a name being typed.
INSTANTIATE_TEST_SUITE_P(DesktopEvents, FocusLoss,
    testing::Values(FocusCase{"SinglePlayerGame", false, false, false, false, true, true},
        FocusCase{"TwoPlayerMatch", true, false, false, false, true, true},
        FocusCase{"SettingOff", false, false, false, false, false, false},
        FocusCase{"BehindTheMenu", false, true, false, false, true, false},
        FocusCase{"GameOver", false, false, true, false, true, false},
        FocusCase{"TypingAName", false, false, true, true, true, false}),
    [](const testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });

class DesktopEvents : public GameFixture {};

TEST_F(DesktopEvents, AControllerComingOrGoingPausesARunningGame)
{
    game->ControllersChanged();
    EXPECT_FALSE(Paused) << "no game yet";
    game->NewGame(0, 0);
    TwoPlayer = true;
    game->ControllersChanged();
    EXPECT_TRUE(Paused);
    game->KeyDown(VirtualKeys::Char('P'));
    EXPECT_FALSE(Paused) << "P goes on as usual";
    // The pause is made anew after P has lifted it, so the reaction is not limited to the first
    // change.
    game->ControllersChanged();
    EXPECT_TRUE(Paused);
}

TEST_F(DesktopEvents, MMutesAndUnmutesExceptWhileANameIsTyped)
{
    game->NewGame(0, 0);
    game->KeyDown(VirtualKeys::Char('M'));
    EXPECT_TRUE(SoundSystem->Muted());
    // The second argument marks the repeat of a held key. If repeats toggled too, the sound would
    // switch on and off for as long as M was down.
    game->KeyDown(VirtualKeys::Char('M'), true);
    EXPECT_TRUE(SoundSystem->Muted()) << "a held M does not flicker";
    Menu->Show(0);
    game->KeyDown(VirtualKeys::Char('M'));
    EXPECT_FALSE(SoundSystem->Muted()) << "the menu takes M as well";

    Menu->FVisible = false;
    GameOver = true;
    EnteringName = true;
    NameText.clear();
    game->KeyDown(VirtualKeys::Char('M'));
    // One keystroke arrives as KeyDown and then KeyPress. While a name is typed, the first must
    // leave the sound alone and the second must add the letter.
    game->KeyPress('M');
    EXPECT_FALSE(SoundSystem->Muted());
    EXPECT_EQ(NameText, "M");
}

// A button in a context and the key it stands for, with the default bindings.
struct PadCase {
    PadContext context;
    int slot;
    PadButton button;
    // 0 means the button stands for no key in that context.
    uint16_t key;
};

TEST(PadKeys, EachButtonStandsForItsKey)
{
    // This test has no fixture, so it restores the default bindings itself; another test may have
    // rebound keys, as the one with 'Q' below does.
    ResetGameGlobals();
    using B = PadButton;
    const PadContext play = PadContext::Play, nav = PadContext::Navigate;
    // In play, slots 0 and 1 map to the two players' own keys. Slot 2 has no player, so Left and A
    // give 0, yet Start still gives 80, the code of 'P'. When navigating, the slot makes no
    // difference: directions give the arrow keys 37 to 40 from any of the four slots.
    const PadCase table[] = {
        {play, 0, B::Left, 37}, {play, 0, B::Right, 39}, {play, 0, B::Down, 40}, {play, 0, B::A, 38},
        {play, 0, B::B, 13}, {play, 0, B::Up, 0}, {play, 0, B::Start, 80}, {play, 0, B::Back, 27},
        {play, 1, B::Left, 65}, {play, 1, B::Right, 68}, {play, 1, B::Down, 83}, {play, 1, B::A, 87},
        {play, 1, B::B, 70}, {play, 1, B::Start, 80}, {play, 1, B::Back, 27},
        {play, 0, B::X, 46}, {play, 1, B::X, 81}, {nav, 0, B::X, 0},
        {play, 2, B::Left, 0}, {play, 2, B::A, 0}, {play, 2, B::Start, 80},
        {nav, 0, B::Up, 38}, {nav, 1, B::Down, 40}, {nav, 2, B::Left, 37}, {nav, 3, B::Right, 39},
        {nav, 1, B::A, 13}, {nav, 0, B::Start, 13}, {nav, 2, B::B, 27}, {nav, 0, B::Back, 27},
    };
    for (const PadCase& c : table)
        EXPECT_EQ(PadKey(c.context, c.slot, c.button), c.key)
            << (c.context == play ? "play" : "navigate") << " slot " << c.slot << " button " << static_cast<int>(c.button);
}

TEST_F(DesktopEvents, PadsPlayThroughThePlayersOwnBindings)
{
    // Rebound before NewGame, so the check further down also shows that starting a game keeps the
    // player's binding.
    PlayerKeys[1].Rotate = VirtualKeys::Char('Q');
    EXPECT_EQ(CurrentPadContext(), PadContext::Navigate) << "no game: the menu's keys";
    game->NewGame(0, 0);
    EXPECT_EQ(CurrentPadContext(), PadContext::Play);
    EXPECT_EQ(PadKey(PadContext::Play, 1, PadButton::A), VirtualKeys::Char('Q'));
    GameOver = true;
    EXPECT_EQ(CurrentPadContext(), PadContext::Navigate) << "A is Enter at the end of a game";
}

} // namespace

namespace {

// The picture in drawables of every shape: as large as fits, 4:3, centred.
TEST(LetterBox, FourToThreeCentredBetweenBlackBars)
{
    struct Case {
        int width, height;
        // X, Y, Width and Height, in that order.
        TPictureArea area;
    };
    // Fractions are dropped. For 1000 x 400 the width is 400 * 4 / 3 = 533.3, so 533, and the left
    // bar is (1000 - 533) / 2 = 233.5, so 233. For 400 x 700 the height is 400 * 3 / 4 = 300,
    // leaving 200 above.
    const Case table[] = {
        {800, 600, {0, 0, 800, 600}},      // the shape the screens are made for: the whole window
        {1024, 768, {0, 0, 1024, 768}},
        {1920, 1080, {240, 0, 1440, 1080}}, // wider: bars left and right
        {1000, 400, {233, 0, 533, 400}},
        {400, 700, {0, 200, 400, 300}},     // taller: bars above and below
        {801, 600, {0, 0, 800, 600}},       // a pixel too wide: half a pixel of bar rounds away
        {3, 1, {1, 0, 1, 1}},
        {0, 600, {0, 0, 0, 0}},             // minimised
    };
    for (const Case& c : table) {
        const TPictureArea a = LetterBox(c.width, c.height);
        EXPECT_EQ(a, c.area) << c.width << " x " << c.height << ": " << a.X << "," << a.Y << " " << a.Width << "x"
                             << a.Height;
        // Checked apart from the table value: rounding must not push the picture past the edge of
        // the drawable.
        EXPECT_LE(a.X + a.Width, c.width);
        EXPECT_LE(a.Y + a.Height, c.height);
    }
}

} // namespace
