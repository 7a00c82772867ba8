/*
 * Takes one key press from anywhere in the application and hands its virtual-key code and desktop
 * name to the caller. The constructor hooks the dialog into the application's event stream, but
 * the filter only captures while both capture pointers are set and the dialog is visible. A press
 * goes from eventFilter to ApplicationEvents1Message, which writes both results and then accepts
 * the dialog. Cancel rejects it and leaves both untouched.
 */
#include "DworpSetup_KeySelectForm.h"

#include "VirtualKeys.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int MaxKeyNameLength = 32;

bool IsKeypad(const QKeyEvent& key) { return key.modifiers().testFlag(Qt::KeypadModifier); }

// Tab arrives as Backtab while Shift is held; the key is still Tab.
int KeyOf(const QKeyEvent& key) { return key.key() == Qt::Key_Backtab ? Qt::Key_Tab : key.key(); }

} // namespace

QString DesktopKeyName(const QKeyEvent& key)
{
    const int code = KeyOf(key);
    if (code == 0 || code == Qt::Key_unknown)
        return {};
    // Of the modifiers only the keypad flag goes into the name: Shift+A is still named "A", while
    // the keypad's 5 stays apart from the 5 in the top row.
    const Qt::KeyboardModifiers pad = IsKeypad(key) ? Qt::KeypadModifier : Qt::NoModifier;
    const QKeySequence sequence(QKeyCombination(pad, static_cast<Qt::Key>(code)));
    return sequence.toString(QKeySequence::NativeText).left(MaxKeyNameLength);
}

QString DesktopKeyName(uint16_t virtualKey)
{
    int code = 0;
    bool keypad = false;
    if (!VirtualKeys::ToQtKey(virtualKey, code, keypad))
        return {};
    const QKeySequence sequence(
        QKeyCombination(keypad ? Qt::KeypadModifier : Qt::NoModifier, static_cast<Qt::Key>(code)));
    return sequence.toString(QKeySequence::NativeText).left(MaxKeyNameLength);
}

uint16_t VirtualKeyOf(const QKeyEvent& key) { return VirtualKeys::FromQtKey(KeyOf(key), IsKeypad(key)); }

TKeySelectForm::TKeySelectForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Set Key...");

    Label1 = new QLabel("Please press the new key you want to assign to ", this);
    KeyName = new QLabel("KeyName", this);
    QFont bold = KeyName->font();
    bold.setBold(true);
    KeyName->setFont(bold);
    Button1 = new QPushButton("Cancel", this);
    Label1->setObjectName("Label1");
    KeyName->setObjectName("KeyName");
    Button1->setObjectName("Button1");
    Button1->setMinimumWidth(75);
    connect(Button1, &QPushButton::clicked, this, &TKeySelectForm::Button1Click);

    auto* prompt = new QHBoxLayout;
    prompt->setSpacing(0);
    prompt->addWidget(Label1);
    prompt->addWidget(KeyName);
    prompt->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 12, 8, 6);
    layout->addLayout(prompt);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A filter on the application object sees an event before the object it is meant for does,
    // whichever window that belongs to.
    qApp->installEventFilter(this);
}

TKeySelectForm::~TKeySelectForm()
{
    // qApp is null once the application object is gone, and then there is no filter left to
    // remove.
    if (qApp)
        qApp->removeEventFilter(this);
}

void TKeySelectForm::SetActionName(const QString& name) { KeyName->setText(name); }

bool TKeySelectForm::Capturing() const { return CaptureTarget && CaptureName && isVisible(); }

bool TKeySelectForm::eventFilter(QObject* watched, QEvent* event)
{
    if (!Capturing())
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Claim the key so that no shortcut fires first; the key press follows.
        auto* key = static_cast<QKeyEvent*>(event);
        // Alt combinations are left unclaimed here, to match ApplicationEvents1Message, which lets
        // them through as well.
        if (!key->modifiers().testFlag(Qt::AltModifier)) {
            key->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress)
        return ApplicationEvents1Message(*static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

bool TKeySelectForm::ApplicationEvents1Message(const QKeyEvent& key)
{
    // Alt and what is pressed with it stay with the window system (menus, Alt+F4).
    if (key.key() == Qt::Key_Alt || key.modifiers().testFlag(Qt::AltModifier))
        return false;
    // A key the game cannot tell apart would leave the action without a key.
    const uint16_t code = VirtualKeyOf(key);
    // Returning true swallows the press, so the dialog stays open for another try and neither
    // result is written.
    if (code == 0)
        return true;
    *CaptureName = DesktopKeyName(key);
    *CaptureTarget = code;
    // Both results must be written before this, because accepting ends the caller's exec().
    accept();
    return true;
}

void TKeySelectForm::Button1Click() { reject(); }
