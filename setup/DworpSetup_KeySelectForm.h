#pragma once

#include <QDialog>

#include <cstdint>

class QKeyEvent;
class QLabel;
class QPushButton;

// The small modal dialog that takes the next key pressed anywhere in the
// program as the new key of an action. It watches the whole application's
// events, so Escape, Enter, Tab and the cursor keys reach it before any
// control (its own Cancel button included) can act on them.
class TKeySelectForm : public QDialog {
    Q_OBJECT

public:
    explicit TKeySelectForm(QWidget* parent = nullptr);
    ~TKeySelectForm() override;

    // Set by the caller while the dialog is shown; both null otherwise.
    uint16_t* CaptureTarget = nullptr;
    QString* CaptureName = nullptr;

    // The bold text after the prompt; "KeyName" until set.
    void SetActionName(const QString& name);

    QLabel* Label1 = nullptr;
    QLabel* KeyName = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Capturing() const;
    // Takes the key when it is one to capture; true when it did.
    bool ApplicationEvents1Message(const QKeyEvent& key);
    void Button1Click();
};

// The name the desktop gives the key of `key` ("Esc", "A", "Num+5"); at most
// 32 characters, empty when the key has none.
QString DesktopKeyName(const QKeyEvent& key);
// The same name for a virtual-key code; empty when the desktop has none.
QString DesktopKeyName(uint16_t virtualKey);
// The virtual-key code of `key`, 0 when it has none.
uint16_t VirtualKeyOf(const QKeyEvent& key);
