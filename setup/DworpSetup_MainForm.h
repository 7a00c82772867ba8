#pragma once

#include "DisplayModes.h"
#include "IniFile.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TKeySelectForm;

// Where the resolution list gets its modes from: the primary display in the
// program, a given list in the tests.
using DisplayModeSource = std::function<std::vector<Displays::Mode>()>;
// The mode the desktop runs in, which the list always offers.
using DesktopModeSource = std::function<std::optional<Displays::Mode>()>;

// Five actions for each of the two players, then each player's second
// rotate key, which came later and so keeps the first ten in their places.
constexpr int ActionCount = 12;

// The settings dialog's window. It reads `settingsPath` when it is created
// and writes its keys back on OK (or Enter); Cancel, Escape or closing the
// window writes nothing.
class TMainForm : public QDialog {
    Q_OBJECT

public:
    TMainForm(std::string settingsPath, DisplayModeSource displayModes, DesktopModeSource desktopMode = {},
        QWidget* parent = nullptr);
    ~TMainForm() override;

    // The modes behind the resolution list's entries, in list order.
    std::vector<Displays::Mode> DisplayModeList;
    // Player 1 left, right, drop, rotate, instant drop, then player 2
    // likewise, then player 1's and player 2's rotate back.
    std::array<uint16_t, ActionCount> KeyCodes{};
    std::array<QString, ActionCount> KeyTexts;

    // The pages the boxes sit on, so that the window fits a small screen.
    QTabWidget* Pages = nullptr;
    QComboBox* DisplayModes = nullptr;
    QComboBox* ComboDworpDetailsSP = nullptr;
    QComboBox* ComboDworpDetailsTP = nullptr;
    QCheckBox* CheckFastDraw = nullptr; // [display] fastdraw
    QCheckBox* CheckColourMarks = nullptr; // [display] colourmarks
    QComboBox* Language = nullptr;
    // [online]: the name shown to the opponent, the port a hosted match
    // listens on and the address last joined.
    QLineEdit* OnlineName = nullptr;
    QSpinBox* OnlinePort = nullptr;
    QLineEdit* OnlineAddress = nullptr;
    QLineEdit* OnlineMeetServer = nullptr;
    QComboBox* ComboOpponent = nullptr; // who plays player 2's side of a match
    std::array<QPushButton*, ActionCount> ActionButtons{}; // BitBtn1..12 in action order
    std::array<QLabel*, ActionCount> KeyLabels{};          // P1KeyLeft .. P2KeyRotateBack
    // Red text while one key is bound to more than one action, empty otherwise.
    QLabel* KeyWarning = nullptr;
    QCheckBox* CheckVsync = nullptr;
    QCheckBox* CheckDesktopFullScreen = nullptr;
    QCheckBox* CheckPauseOnFocusLoss = nullptr;
    QCheckBox* CheckMusic = nullptr;        // [audio] music
    QSlider* SliderMusicVolume = nullptr;   // 0..100
    QSlider* SliderEffectsVolume = nullptr; // 0..100
    QPushButton* Button1 = nullptr;                        // OK
    QPushButton* Button2 = nullptr;                        // Cancel
    TKeySelectForm* KeySelectForm = nullptr;

    void FillDisplayModes();
    // Takes the next key into `code` and, when it has a name, shows it on `label`.
    void CaptureKey(uint16_t& code, QLabel* label);

    // Writes the settings; false (with a message) when the file cannot be written.
    bool WriteSettings();
    // `ini` with every key the window manages written as the window shows it.
    IniFile DialogValues(IniFile ini) const;

private:
    // The mode dworp.ini names, read with the others when the window opens.
    struct StoredMode {
        uint16_t Width = 0;
        uint16_t Height = 0;
        uint16_t Bpp = 0;
        uint16_t Freq = 0;
    };

    void BuildWindow();
    QWidget* BuildResolutionBox();
    QWidget* BuildControlsBox();
    QWidget* BuildDetailsBox();
    QWidget* BuildLanguageBox();
    QWidget* BuildOnlineBox();
    QWidget* BuildOptionsBox();
    QWidget* BuildSoundBox();
    // Gives the keyboard to the first control of the page just shown.
    void FocusFirstControl();
    // The label of an action: its stored text, or the name of its key.
    void ShowKey(int action);
    // Marks keys bound to more than one action.
    void CheckKeyClashes();

    void FormCreate();
    void ReadSettings();
    void Button1Click();
    void Button2Click();
    void ActionButtonClick(int action);

    std::string settingsPath_;
    DisplayModeSource displayModeSource_;
    DesktopModeSource desktopModeSource_;
    StoredMode stored_;
    // The file as the window read it, and with the values the window showed
    // then: OK writes only the keys changed since, and those the file lacks,
    // so what the game saved meanwhile stays.
    IniFile opened_;
    IniFile shown_;
};
