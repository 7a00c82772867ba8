/*
 * Drives the small dialog that waits for a key, opened from the settings window for one action,
 * and checks what reaches the window, the settings file and the game. The fixture opens the window
 * and WhileCapturing runs a callback while the dialog waits, returning whether it closed. A
 * captured key changes the code, label and text at the action's index in memory, and the window's
 * OK button then writes them to the file. Indexes 0 to 4 are player 1's actions and 5 to 9 player
 * 2's.
 */
#include "SetupFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// A key press with the code and label that must come out of it. The modifiers matter, as they can
// change which key is meant.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    uint16_t code;
    const char* label;
};

// One key press as the window system delivers it, modifiers already held (no
// separate presses of Shift or Alt first, as QTest::keyClick would send).
void PressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // sendEvent runs the handlers before it returns and leaves the event with the caller, so both
    // events can live on the stack. The release is sent even though the press may already have
    // closed the dialog.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &release);
}

// GoogleTest finds this by argument type and prints the case's name in a failure instead of the
// bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class CaptureTest : public testing::TestWithParam<KeyCase>, public SetupFixture {};

// Every key goes to the dialog's Cancel button, which would otherwise close
// the dialog (Escape, Enter, Space) or pass the focus on (Tab, cursor keys).
TEST_P(CaptureTest, TheFirstKeyBecomesTheActionsKeyAndLabel)
{
    const KeyCase& c = GetParam();
    TMainForm& form = Open();
    // Action 3 is player 1's rotate key, as the check on the game's keys below shows.
    const bool closed =
        WhileCapturing(3, [&](TKeySelectForm& d) { PressKey(d.Button1, c.key, c.modifiers); });
    EXPECT_TRUE(closed);
    EXPECT_EQ(form.KeyCodes[3], c.code);
    EXPECT_EQ(form.KeyLabels[3]->text(), c.label);
    EXPECT_EQ(form.KeyTexts[3], c.label);
    // The Down case gives action 3 the code 40 that action 2 already has. The capture still goes
    // through and neither action loses its key.
    EXPECT_EQ(form.KeyCodes[2], 40) << "other actions keep their keys";

    // Button1 of the main form is OK, while Button1 of the dialog is Cancel.
    form.Button1->click();
    EXPECT_EQ(GameView().Keys[0].Rotate, c.code) << "the game reads the captured key";
    EXPECT_EQ(Ini().ReadString("player1", "keyrotateN", "?"), c.label);
}

// Qt reports Tab with Shift as Backtab, which must give the same code 9 as Tab. The keypad's 5 is
// told from the digit row's only by its modifier and gets a label of its own.
INSTANTIATE_TEST_SUITE_P(Keys, CaptureTest,
    testing::Values(KeyCase{"Escape", Qt::Key_Escape, Qt::NoModifier, 27, "Key : \"Esc\""},
        KeyCase{"Return", Qt::Key_Return, Qt::NoModifier, 13, "Key : \"Return\""},
        KeyCase{"Tab", Qt::Key_Tab, Qt::NoModifier, 9, "Key : \"Tab\""},
        KeyCase{"ShiftTab", Qt::Key_Backtab, Qt::ShiftModifier, 9, "Key : \"Tab\""},
        KeyCase{"Space", Qt::Key_Space, Qt::NoModifier, 32, "Key : \"Space\""},
        KeyCase{"Left", Qt::Key_Left, Qt::NoModifier, 37, "Key : \"Left\""},
        KeyCase{"Down", Qt::Key_Down, Qt::NoModifier, 40, "Key : \"Down\""},
        KeyCase{"Letter", Qt::Key_Q, Qt::NoModifier, 81, "Key : \"Q\""},
        KeyCase{"Shift", Qt::Key_Shift, Qt::ShiftModifier, 16, "Key : \"Shift\""},
        KeyCase{"F5", Qt::Key_F5, Qt::NoModifier, 116, "Key : \"F5\""},
        KeyCase{"Keypad5", Qt::Key_5, Qt::KeypadModifier, 101, "Key : \"Num+5\""}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

class KeySelectFormTest : public testing::Test, public SetupFixture {};

TEST_F(KeySelectFormTest, KeysWithAltOrWithoutACodeAreNotCaptured)
{
    TMainForm& form = Open();
    bool openAfterAlt = false;
    bool openAfterUnknown = false;
    // Three refused presses must leave the dialog waiting, and the fourth, a plain cursor key,
    // then ends the capture. Visibility is noted inside the callback because the dialog is closed
    // once WhileCapturing returns.
    const bool closed = WhileCapturing(5, [&](TKeySelectForm& d) {
        QTest::keyClick(d.Button1, Qt::Key_A, Qt::AltModifier);
        QTest::keyClick(d.Button1, Qt::Key_Alt, Qt::AltModifier);
        openAfterAlt = d.isVisible();
        QTest::keyClick(d.Button1, Qt::Key_VolumeUp);
        openAfterUnknown = d.isVisible();
        QTest::keyClick(d.Button1, Qt::Key_Right);
    });
    EXPECT_TRUE(openAfterAlt);
    EXPECT_TRUE(openAfterUnknown);
    EXPECT_TRUE(closed);
    EXPECT_EQ(form.KeyCodes[5], 39);
    EXPECT_EQ(form.KeyLabels[5]->text(), "Key : \"Right\"");
}

TEST_F(KeySelectFormTest, CancelKeepsTheActionsCodeAndLabel)
{
    // Stored values that differ from the defaults show that Cancel keeps the action's present key
    // and does not go back to the default one.
    WriteSettings("[player2]\nkeydrop=75\nkeydropN=Key : \"K\"\n");
    TMainForm& form = Open();
    EXPECT_TRUE(WhileCapturing(7, [](TKeySelectForm& d) { d.Button1->click(); }));
    EXPECT_EQ(form.KeyCodes[7], 75);
    EXPECT_EQ(form.KeyLabels[7]->text(), "Key : \"K\"");
    EXPECT_EQ(form.KeyTexts[7], "Key : \"K\"");
}

TEST_F(KeySelectFormTest, KeysAfterTheDialogClosedChangeNothing)
{
    TMainForm& form = Open();
    EXPECT_TRUE(WhileCapturing(0, [](TKeySelectForm& d) { QTest::keyClick(d.Button1, Qt::Key_J); }));
    // A copy of all codes, so a change to any action by the two presses below shows up.
    const auto codes = form.KeyCodes;
    QTest::keyClick(form.ActionButtons[1], Qt::Key_K);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(form.KeyCodes, codes);
    EXPECT_EQ(form.KeyLabels[0]->text(), "Key : \"J\"");
    EXPECT_EQ(form.KeyLabels[1]->text(), "Key : \"Right\"");
    // With no target left after the capture, a later key press has nowhere to be stored.
    EXPECT_EQ(form.KeySelectForm->CaptureTarget, nullptr);
    EXPECT_EQ(form.KeySelectForm->CaptureName, nullptr);
}

TEST_F(KeySelectFormTest, TheDialogNamesTheActionBeingSet)
{
    TMainForm& form = Open();
    // The texts are copied while the dialog waits, since the action's button shows its own caption
    // again once the capture has ended.
    QString caption, prompt, action, waiting;
    bool bold = false;
    WhileCapturing(9, [&](TKeySelectForm& d) {
        waiting = form.ActionButtons[9]->text();
        caption = d.windowTitle();
        prompt = d.Label1->text();
        action = d.KeyName->text();
        bold = d.KeyName->font().bold();
        d.Button1->click();
    });
    EXPECT_EQ(caption, "Set Key...");
    EXPECT_EQ(prompt, "Please press the new key you want to assign to ");
    EXPECT_EQ(action, "Instant drop (Player 2)");
    EXPECT_TRUE(bold);
    EXPECT_EQ(form.KeySelectForm->Button1->text(), "Cancel");
    EXPECT_EQ(waiting, "press a key") << "the action's button says what it waits for";
    EXPECT_EQ(form.ActionButtons[9]->text(), "Instant Drop");
}

} // namespace
