/*
 * Builds the setup window and carries settings between the ini file and its controls. The
 * constructor builds the pages, creates the key dialog and then loads: ReadSettings fills the
 * controls and stored_, FillDisplayModes selects the mode that matches stored_, and DialogValues
 * records the result in shown_. Each of these steps needs what the one before it left behind. On
 * OK, WriteSettings records the controls a second time and hands the settings as opened, as shown
 * and as wanted to the file update. Key bindings are held outside the controls, in KeyCodes and
 * KeyTexts, under the index of the Actions table.
 */
#include "DworpSetup_MainForm.h"

#include "DworpSetup_KeySelectForm.h"
#include "DworpSetup_Picture.h"
#include "Error.h"
#include "IniFile.h"
#include "SettingsSchema.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSpinBox>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>

namespace {

// One row ties an action's button, label and ini key together. The row's index also serves
// KeyCodes, KeyTexts, ActionButtons and KeyLabels, so moving a row moves the action in all of
// them.
struct Action {
    const char* button;  // the button's object name
    const char* caption; // the button's text
    const char* label;   // the object name of the label under it
    const char* name;    // what the key capture dialog calls the action
    // The ini key; its text is stored under the key's name + "N".
    const SettingsSchema::Key* setting;
};

using SettingsSchema::PlayerKeys;

// Player 1's actions, then player 2's, in the order of KeyCodes.
const Action Actions[ActionCount] = {
    {"BitBtn1", "Move Pair left", "P1KeyLeft", "Move left (Player 1)", &PlayerKeys[0][SettingsSchema::Left]},
    {"BitBtn2", "Move Pair Right", "P1KeyRight", "Move right (Player 1)", &PlayerKeys[0][SettingsSchema::Right]},
    {"BitBtn3", "Drop pair", "P1KeyDrop", "Drop (Player 1)", &PlayerKeys[0][SettingsSchema::Drop]},
    {"BitBtn4", "Rotate Pair", "P1KeyRotate", "Rotate (Player 1)", &PlayerKeys[0][SettingsSchema::Rotate]},
    {"BitBtn10", "Instant Drop", "P1KeyInstaDrop", "Instant drop (Player 1)", &PlayerKeys[0][SettingsSchema::InstaDrop]},
    {"BitBtn5", "Move Pair left", "P2KeyLeft", "Move left (Player 2)", &PlayerKeys[1][SettingsSchema::Left]},
    {"BitBtn6", "Move Pair Right", "P2KeyRight", "Move right (Player 2)", &PlayerKeys[1][SettingsSchema::Right]},
    {"BitBtn7", "Drop pair", "P2KeyDrop", "Drop (Player 2)", &PlayerKeys[1][SettingsSchema::Drop]},
    {"BitBtn8", "Rotate Pair", "P2KeyRotate", "Rotate (Player 2)", &PlayerKeys[1][SettingsSchema::Rotate]},
    {"BitBtn9", "Instant Drop", "P2KeyInstaDrop", "Instant drop (Player 2)", &PlayerKeys[1][SettingsSchema::InstaDrop]},
    {"BitBtn11", "Rotate Back", "P1KeyRotateBack", "Rotate back (Player 1)", &PlayerKeys[0][SettingsSchema::RotateBack]},
    {"BitBtn12", "Rotate Back", "P2KeyRotateBack", "Rotate back (Player 2)", &PlayerKeys[1][SettingsSchema::RotateBack]},
};

// The first five actions of each player, in their column from the top.
constexpr int ActionsPerPlayer = 5;
// Index 10: the two rotate-back rows follow both groups of five, player 1's first, and so need a
// rule of their own in the two functions below.
constexpr int FirstRotateBack = 2 * ActionsPerPlayer;

// 0 for player 1, 1 for player 2.
int PlayerOfAction(int action)
{
    // Action 7 gives 7 / 5 = 1, player 2; action 11 is past the groups and gives 11 - 10 = 1, also
    // player 2.
    return action < FirstRotateBack ? action / ActionsPerPlayer : action - FirstRotateBack;
}

// The action's place in its player's column: rotate back below the first five.
int PlaceOfAction(int action) { return action < FirstRotateBack ? action % ActionsPerPlayer : ActionsPerPlayer; }

// Who plays player 2's side of a match: the list's entries for the values
// of [player2] opponent, in the order the game's menu steps through them.
const char* const OpponentEntries[] = {
    "Person", "Computer (easy)", "Computer (normal)", "Computer (hard)", "Online: host", "Online: join",
};
// An index in the opponent list is used directly as an index into OpponentValues, both when
// reading and when writing. This guards the length only; the order of the two arrays has to be
// kept in step by hand.
static_assert(std::size(OpponentEntries) == std::size(SettingsSchema::OpponentValues));

// The window's smallest client area; larger fonts make it grow.
constexpr int MinimumClientWidth = 387;
constexpr int MinimumClientHeight = 447;

const char* const ResolutionHint[] = {
    "This will set the fullscreen resolution for the game.",
    "Since Dworpatron is fully 3D, lower resolution means",
    "better performance, especially for lower end systems.",
    "Especially in two-player mode, high resolutions may",
    "make the game unplayable, so if it performs bad, just",
    "select a lower resolution here.",
    "If lower resolutions still won't help much then also",
    "try switching to 16-Bit which will give better performance",
    "on older hardware (e.g. RivaTNT2, Vodoo) but may reduce",
    "image quality.",
};
const char* const ControlsHint[] = {
    "To set a specific control, click on the appropriate button.",
    "A new window will then open where you can press the new key",
    "that will be bound to this action.",
};
const char* const DetailsHint[] = {
    "This options change the detail of the dworp models",
    "High detail displays models with around 700 triangles, whereas",
    "low detail displays models with around 250 triangles and",
    "therefore will give a better performance. Especially in two",
    "player games, setting the dworp details to low will give a",
    "good performance boost.",
    "Fast drawing draws the scenery and each kind of dworp once",
    "and reuses the pictures, which keeps the game smooth even",
    "without 3D hardware. Switch it off to draw every model in",
    "every frame.",
};
const char* const LanguageHint[] = {
    "Use this control to set the language you want to see in",
    "the game. This configuration utility will always be in english.",
};

// %1 stands for the default port.
const char* const OnlineHint[] = {
    "For a match against a friend on another computer.",
    "Name: what your opponent sees over your well.",
    "Port: where the game waits when you host (UDP, default %1);",
    "let it through the firewall of the hosting computer.",
    "Address: the host to join, as name or number, :port if not %1.",
    "Meeting service: HOST[:PORT] of a dworpmeet (UDP, default 7118)",
    "for match codes and play without router setup; empty for none.",
};

// Taking the array by reference keeps its length N in the type, so a hint needs neither an end
// mark nor a separate count.
template <size_t N>
QString JoinLines(const char* const (&lines)[N])
{
    QStringList list;
    for (const char* line : lines)
        list << line;
    return list.join('\n');
}

// The information picture of a group box; its hint stays up while the mouse rests on it.
template <size_t N>
QLabel* InfoPicture(const char* name, const char* const (&hint)[N])
{
    auto* picture = new QLabel;
    picture->setObjectName(name);
    picture->setPixmap(PaintInfoIcon());
    picture->setToolTip(JoinLines(hint));
    // The time is in milliseconds, so the hint may stay for 500 seconds; Qt's own choice of
    // duration would be too short for texts of this length.
    picture->setToolTipDuration(500000);
    picture->setAlignment(Qt::AlignRight | Qt::AlignTop);
    return picture;
}

// The list is not editable, so only its entries can be chosen. Adding entries to an empty list
// selects the first one, which is why ReadSettings clears the selection where an unknown value
// must not pass for entry 0.
QComboBox* SelectOnlyList(const char* name, const QStringList& entries)
{
    auto* list = new QComboBox;
    list->setObjectName(name);
    list->addItems(entries);
    return list;
}

// One page of the window: its group boxes from the top.
QWidget* Page(std::initializer_list<QWidget*> boxes)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    // The layout already belongs to the page, so adding a box makes the page its parent and owner.
    for (QWidget* box : boxes)
        layout->addWidget(box);
    // The stretch takes up the spare height of a page that is shorter than the tallest one, and so
    // keeps its boxes together at the top.
    layout->addStretch();
    return page;
}

// Keeps the low 16 bits: 65537 becomes 1 and -1 becomes 65535. FillDisplayModes sends the listed
// modes through here too, so that both sides of its comparison are cut in the same way.
uint16_t Word(int value) { return static_cast<uint16_t>(value); }

// Gives for example "800x600 - 16 Bit [60 Hz]". The text is for display only; the mode itself is
// found again by its index.
QString ModeText(const Displays::Mode& mode)
{
    return QString("%1x%2 - %3 Bit [%4 Hz]").arg(mode.Width).arg(mode.Height).arg(mode.BitsPerPixel).arg(mode.Frequency);
}

// With DWORP_NO_DIALOGS set to exactly "1" the message goes to stderr, so that no modal box waits
// for a click. Any other value, or none, shows the box.
void ShowError(QWidget* parent, const QString& text)
{
    const char* quiet = std::getenv("DWORP_NO_DIALOGS");
    if (quiet && std::strcmp(quiet, "1") == 0)
        std::fprintf(stderr, "DworpSetup: %s\n", text.toUtf8().constData());
    else
        QMessageBox::critical(parent, "DworpSetup", text);
}

} // namespace

TMainForm::TMainForm(
    std::string settingsPath, DisplayModeSource displayModes, DesktopModeSource desktopMode, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      settingsPath_(std::move(settingsPath)), displayModeSource_(std::move(displayModes)),
      desktopModeSource_(std::move(desktopMode))
{
    setWindowTitle("DworpSetup");
    // The hints explain the settings; show them even before the window has the focus.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // The controls must exist before FormCreate puts values into them. The key dialog is made a
    // child of this window and is destroyed along with it.
    BuildWindow();
    KeySelectForm = new TKeySelectForm(this);
    FormCreate();
}

TMainForm::~TMainForm() = default;

// The Build...Box methods create the controls, store them in the members that the loading and
// saving code uses, and return boxes that have no parent yet. Every one of them must therefore run
// before ReadSettings.
void TMainForm::BuildWindow()
{
    // Three pages keep the window low enough for a laptop's screen.
    Pages = new QTabWidget;
    Pages->setObjectName("Pages");
    Pages->addTab(Page({BuildResolutionBox(), BuildDetailsBox(), BuildLanguageBox()}), "&General");
    Pages->addTab(Page({BuildControlsBox()}), "&Controls");
    Pages->addTab(Page({BuildSoundBox(), BuildOptionsBox(), BuildOnlineBox()}), "&Options");
    // Ctrl+Tab turns the page wherever the focus is; a list would take the Tab as a letter to search.
    auto turn = [this](int step) {
        // The count is added because % keeps the sign of a negative number. With three pages,
        // going back from the first gives (0 - 1 + 3) % 3 = 2, the last page; going on from the
        // last gives (2 + 1 + 3) % 3 = 0.
        Pages->setCurrentIndex((Pages->currentIndex() + step + Pages->count()) % Pages->count());
    };
    connect(new QShortcut(QKeySequence::NextChild, this), &QShortcut::activated, this, [turn] { turn(1); });
    connect(new QShortcut(QKeySequence::PreviousChild, this), &QShortcut::activated, this, [turn] { turn(-1); });
    // Connected only after the pages are in, so that adding them does not move the focus while the
    // window is still being built.
    connect(Pages, &QTabWidget::currentChanged, this, [this] { FocusFirstControl(); });

    Button1 = new QPushButton("OK");
    Button1->setObjectName("Button1");
    Button2 = new QPushButton("Cancel");
    Button2->setObjectName("Button2");
    connect(Button1, &QPushButton::clicked, this, &TMainForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TMainForm::Button2Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* boxes = new QVBoxLayout;
    boxes->setContentsMargins(8, 8, 8, 8);
    boxes->addWidget(Pages);
    boxes->addLayout(buttons);

    // Everything beside the picture goes into one widget, so that its size can be asked for as a
    // whole.
    auto* right = new QWidget;
    right->setLayout(boxes);
    right->setMinimumWidth(MinimumClientWidth - PictureWidth);
    // The contents' own wish, raised to the minimum in either direction where it falls short. It
    // has to be known before the picture is painted, because this height is also the picture's and
    // the window's.
    const QSize content = right->sizeHint().expandedTo(QSize(MinimumClientWidth - PictureWidth, MinimumClientHeight));

    auto* picture = new QLabel;
    picture->setObjectName("Image1");
    picture->setPixmap(PaintDworpPicture(content.height()));
    picture->setFixedSize(PictureWidth, content.height());

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(picture);
    layout->addWidget(right);
    // Width is the sum of the two parts, as the layout has neither margins nor spacing. From here
    // on no text that changes at run time can make the window grow, which is why the key labels
    // and the warning reserve their room in advance.
    setFixedSize(PictureWidth + content.width(), content.height());
    // Enter anywhere but on Cancel is OK; Escape is Cancel (the dialog's reject).
    // Only a button already in the dialog becomes its lasting default.
    Button1->setDefault(true);
    // The keyboard starts on the first control, not on the page tabs.
    DisplayModes->setFocus();
}

void TMainForm::FocusFirstControl()
{
    // Left where it was, the focus would move on to a control of whichever page comes next.
    QWidget* page = Pages->currentWidget();
    // Null when no widget of the application has the focus; the search below then still picks a
    // control.
    QWidget* focus = QApplication::focusWidget();
    // Two cases leave the focus alone: it is on the tab bar, where the arrow keys should go on
    // turning pages, or it is already on the new page.
    if (focus == Pages->tabBar() || (focus && page->isAncestorOf(focus)))
        return;
    // The focus chain is a ring through the whole window, so the walk ends when it is back at the
    // page. Widgets outside the page are passed over, as are labels and others that do not take
    // the Tab key. Visibility is asked relative to the page, so a page that is not on screen yet
    // does not rule out its controls.
    for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain())
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(page) && w->isEnabled()) {
            // A page without a suitable control never gets here, and the focus then stays where it
            // was.
            w->setFocus(Qt::TabFocusReason);
            return;
        }
}

QWidget* TMainForm::BuildResolutionBox()
{
    // Starts out empty; FillDisplayModes adds the entries once the stored mode is known.
    DisplayModes = SelectOnlyList("DisplayModes", {});
    auto* box = new QGroupBox("Resolution");
    auto* layout = new QHBoxLayout(box);
    layout->addWidget(DisplayModes, 1);
    layout->addWidget(InfoPicture("Image3", ResolutionHint));
    return box;
}

// Row 0 holds the headings and the information picture. Below it each action takes two rows, the
// button and its key label, with one column for each player.
QWidget* TMainForm::BuildControlsBox()
{
    auto* box = new QGroupBox("Controls");
    auto* grid = new QGridLayout(box);
    grid->setVerticalSpacing(2);
    grid->addWidget(new QLabel("Player 1 (left)"), 0, 0);
    grid->addWidget(new QLabel("Player 2 (right)"), 0, 1);
    grid->addWidget(InfoPicture("Image2", ControlsHint), 0, 2);
    for (int action = 0; action < ActionCount; ++action) {
        const Action& a = Actions[action];
        auto* button = new QPushButton(a.caption);
        button->setObjectName(a.button);
        // Measured from the caption in the button's own font, with 24 pixels over for the frame
        // and the space around the text.
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(a.caption) + 24);
        // Enter on a focused action button is still OK; Space sets the key.
        button->setAutoDefault(false);
        auto* label = new QLabel("Key :");
        label->setObjectName(a.label);
        // Room for the usual key names; a longer one is cut off rather than widening the fixed window.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance("Key : \"Num+Delete\"") + 4);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        ActionButtons[action] = button;
        KeyLabels[action] = label;
        // The index is captured by value, since the loop variable is gone by the time a button is
        // clicked.
        connect(button, &QPushButton::clicked, this, [this, action] { ActionButtonClick(action); });
        // Action 3 has place 3, so its button is in row 7 and its label in row 8. Action 11 has
        // place 5 and lands in rows 11 and 12 of column 1.
        const int row = 1 + 2 * PlaceOfAction(action);
        const int column = PlayerOfAction(action);
        grid->addWidget(button, row, column);
        grid->addWidget(label, row + 1, column);
        grid->setRowMinimumHeight(row + 1, label->sizeHint().height() + 4);
    }
    QStringList opponents;
    for (const char* entry : OpponentEntries)
        opponents << entry;
    ComboOpponent = SelectOnlyList("ComboOpponent", opponents);
    ComboOpponent->setToolTip("Who plays player 2's side of a two-player match: a person at the keyboard, "
                              "the computer, or a player on another computer (online, hosting or joining).");
    auto* playedBy = new QLabel("Player 2 is :");
    playedBy->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // 1 + 2 * 6 = 13, the first row below the six pairs of button and label; the warning follows
    // in row 14, across all three columns.
    const int row = 1 + 2 * (ActionsPerPlayer + 1);
    grid->addWidget(playedBy, row, 0);
    grid->addWidget(ComboOpponent, row, 1);
    KeyWarning = new QLabel;
    KeyWarning->setObjectName("KeyWarning");
    KeyWarning->setStyleSheet("color: #C00000;");
    KeyWarning->setWordWrap(true);
    // Room for the warning from the start: the window's size is fixed.
    KeyWarning->setMinimumHeight(2 * KeyWarning->fontMetrics().lineSpacing() + 2);
    KeyWarning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(KeyWarning, row + 1, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return box;
}

QWidget* TMainForm::BuildDetailsBox()
{
    // The position in this list is the number stored in the file, 0 for high and 1 for low, so the
    // order must not change.
    const QStringList details{"High detail", "Low detail"};
    ComboDworpDetailsSP = SelectOnlyList("ComboDworpDetailsSP", details);
    ComboDworpDetailsTP = SelectOnlyList("ComboDworpDetailsTP", details);
    auto* box = new QGroupBox("Details");
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel("Singleplayer : "), 0, 0);
    grid->addWidget(ComboDworpDetailsSP, 0, 1);
    grid->addWidget(new QLabel("Two players : "), 1, 0);
    grid->addWidget(ComboDworpDetailsTP, 1, 1);
    CheckFastDraw = new QCheckBox("Fast drawing");
    CheckFastDraw->setObjectName("CheckFastDraw");
    grid->addWidget(CheckFastDraw, 2, 0, 1, 2);
    CheckColourMarks = new QCheckBox("Colour marks (a symbol on each colour)");
    CheckColourMarks->setObjectName("CheckColourMarks");
    CheckColourMarks->setToolTip("Draws a ring, triangle, square, diamond or cross on the dworps of each colour, "
                                 "for players who cannot tell the colours apart.");
    grid->addWidget(CheckColourMarks, 3, 0, 1, 2);
    grid->addWidget(InfoPicture("Image4", DetailsHint), 0, 2);
    grid->setColumnStretch(1, 1);
    return box;
}

QWidget* TMainForm::BuildLanguageBox()
{
    // The chosen entry's text is itself what DialogValues stores, and ReadSettings looks for the
    // same text. Rewording an entry would change the value in the file.
    Language = SelectOnlyList("Language", {"Deutsch", "English"});
    auto* box = new QGroupBox("Language");
    auto* layout = new QHBoxLayout(box);
    layout->addWidget(Language, 1);
    layout->addWidget(InfoPicture("Image5", LanguageHint));
    return box;
}

QWidget* TMainForm::BuildOnlineBox()
{
    // The validators of the text fields below serve twice: they limit what can be typed, and
    // ReadSettings puts the file's text through them. Each pattern also accepts an empty text, so
    // a field may be left blank.
    OnlineName = new QLineEdit;
    OnlineName->setObjectName("OnlineName");
    // The characters the game takes in a name.
    OnlineName->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QString::fromUtf8("[ 0-9A-Za-zÄÖÜäöü]{0,15}")), OnlineName));
    OnlinePort = new QSpinBox;
    OnlinePort->setObjectName("OnlinePort");
    // With the limits taken from the schema, the box cannot hand DialogValues a port outside the
    // key's range.
    OnlinePort->setRange(SettingsSchema::OnlinePort.Min, SettingsSchema::OnlinePort.Max);
    OnlineAddress = new QLineEdit;
    OnlineAddress->setObjectName("OnlineAddress");
    OnlineAddress->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9A-Za-z.:-]{0,40}"), OnlineAddress));
    OnlineMeetServer = new QLineEdit;
    OnlineMeetServer->setObjectName("OnlineMeetServer");
    OnlineMeetServer->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9A-Za-z.:-]{0,80}"), OnlineMeetServer));
    auto* box = new QGroupBox("Online match");
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel("Name : "), 0, 0);
    grid->addWidget(OnlineName, 0, 1);
    QLabel* hint = InfoPicture("Image6", OnlineHint);
    // The hint names the port twice, and a single arg() fills in both, because it replaces each
    // occurrence of %1.
    hint->setToolTip(hint->toolTip().arg(DefaultOnlinePort));
    grid->addWidget(hint, 0, 2);
    grid->addWidget(new QLabel("Port : "), 1, 0);
    grid->addWidget(OnlinePort, 1, 1);
    grid->addWidget(new QLabel("Address : "), 2, 0);
    grid->addWidget(OnlineAddress, 2, 1);
    grid->addWidget(new QLabel("Meeting service : "), 3, 0);
    grid->addWidget(OnlineMeetServer, 3, 1);
    grid->setColumnStretch(1, 1);
    return box;
}

QWidget* TMainForm::BuildOptionsBox()
{
    auto* box = new QGroupBox("Options");
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(2);
    // The pointer is taken by reference, so the new box ends up in the member that was passed. The
    // boxes appear in the order of the calls below.
    auto check = [&](QCheckBox*& target, const char* name, const char* text) {
        target = new QCheckBox(text);
        target->setObjectName(name);
        layout->addWidget(target);
    };
    check(CheckVsync, "CheckVsync", "Wait for the screen's refresh (vsync)");
    check(CheckDesktopFullScreen, "CheckDesktopFullScreen", "Full screen at the desktop's resolution");
    check(CheckPauseOnFocusLoss, "CheckPauseOnFocusLoss", "Pause when the game loses the focus");
    return box;
}

QWidget* TMainForm::BuildSoundBox()
{
    auto* box = new QGroupBox("Sound");
    auto* grid = new QGridLayout(box);
    grid->setVerticalSpacing(2);
    CheckMusic = new QCheckBox("Music");
    CheckMusic->setObjectName("CheckMusic");
    CheckMusic->setToolTip("Play the game's music, at the music volume below.");
    grid->addWidget(CheckMusic, 0, 0, 1, 3);
    // Makes one row of name, slider and number. The limits come from the schema key, so the slider
    // covers just the values that the key allows.
    auto slider = [&](QSlider*& target, const char* name, const char* text, int row, const SettingsSchema::Key& key) {
        target = new QSlider(Qt::Horizontal);
        target->setObjectName(name);
        target->setRange(key.Min, key.Max);
        target->setPageStep(10);
        auto* value = new QLabel;
        // Room for three digits, so that the slider keeps its length when the number goes from 9
        // to 100.
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance("100") + 4);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The label is named as the receiver, so the connection ends when the label is destroyed
        // and the captured pointer is not used after that.
        connect(target, &QSlider::valueChanged, value, [value](int v) { value->setNum(v); });
        grid->addWidget(new QLabel(text), row, 0);
        grid->addWidget(target, row, 1);
        grid->addWidget(value, row, 2);
    };
    slider(SliderMusicVolume, "SliderMusicVolume", "Music volume : ", 1, SettingsSchema::MusicVolume);
    slider(SliderEffectsVolume, "SliderEffectsVolume", "Effects volume : ", 2, SettingsSchema::EffectsVolume);
    grid->setColumnStretch(1, 1);
    return box;
}

// A text from the file is shown as it stands. Without one the label is made up from the code's
// desktop name, and if there is no such name either, the label stays empty. The made-up text goes
// to the label only and leaves KeyTexts as it was.
void TMainForm::ShowKey(int action)
{
    const QString& text = KeyTexts[static_cast<size_t>(action)];
    const QString name = DesktopKeyName(KeyCodes[static_cast<size_t>(action)]);
    // A file without the key's text still says which key acts.
    KeyLabels[static_cast<size_t>(action)]->setText(!text.isEmpty() || name.isEmpty() ? text : "Key : \"" + name + "\"");
}

// Compares the codes, not the texts, across both players. It works out every label's colour and
// the whole warning afresh, so it can be called after any change and also takes back marks that no
// longer apply.
void TMainForm::CheckKeyClashes()
{
    QStringList clashes;
    for (size_t action = 0; action < ActionCount; ++action) {
        const uint16_t code = KeyCodes[action];
        QStringList sharing;
        // The action finds itself as well, so the list holds at least one name and only a second
        // one makes a clash.
        for (size_t other = 0; other < ActionCount; ++other)
            if (KeyCodes[other] == code)
                sharing << Actions[other].name;
        const bool clash = sharing.size() > 1;
        KeyLabels[action]->setStyleSheet(clash ? "color: #C00000;" : "");
        // Each shared key is reported once, at the first action that has it. If actions 0 and 5
        // share a key, both labels turn red, but only action 0 adds the line, which names both.
        const bool firstOfItsKey = std::find(KeyCodes.begin(), KeyCodes.end(), code) == KeyCodes.begin() + action;
        if (clash && firstOfItsKey) {
            const QString name = DesktopKeyName(code);
            // Both texts go in with a single arg() call, so a percent sign in a key's name is not
            // taken for a place to fill in. A code without a desktop name appears as "?".
            clashes << QString("Warning: \"%1\" is bound to %2.").arg(name.isEmpty() ? "?" : name, sharing.join(" and "));
        }
    }
    // With no clashes the joined text is empty, which clears an earlier warning.
    KeyWarning->setText(clashes.join("\n"));
}

void TMainForm::FormCreate()
{
    ReadSettings();
    FillDisplayModes();
    // Taken from the controls and not from the file, because a control may show something other
    // than what was read: a port outside its range appears as the default. If the user changes
    // nothing, the values recorded on OK equal these. The mode list must be filled by now, as the
    // chosen mode is part of them.
    shown_ = DialogValues(opened_);
}

void TMainForm::ReadSettings()
{
    using namespace SettingsSchema;
    // Kept unchanged after loading: both recordings of the controls start from a copy of it, and
    // WriteSettings passes it on as the state before any edit.
    opened_ = IniFile::Load(settingsPath_);
    const IniFile& ini = opened_;
    // The mode is only remembered here, with SetupMode as the fallback; FillDisplayModes compares
    // it with the modes on offer.
    stored_.Width = Word(ini.ReadInteger(Width.Section, Width.Name, SetupMode.Width));
    stored_.Height = Word(ini.ReadInteger(Height.Section, Height.Name, SetupMode.Height));
    stored_.Bpp = Word(ini.ReadInteger(Bpp.Section, Bpp.Name, SetupMode.Bpp));
    stored_.Freq = Word(ini.ReadInteger(Freq.Section, Freq.Name, SetupMode.Freq));

    for (int action = 0; action < ActionCount; ++action) {
        const Key& key = *Actions[action].setting;
        KeyCodes[action] = Word(ReadWhole(ini, key));
        KeyTexts[action] = QString::fromStdString(ini.ReadString(key.Section, std::string(key.Name) + "N", ""));
        // Needs both the code and the text of this action, so it comes after the two reads.
        ShowKey(action);
    }
    // Has to wait for the end of the loop, since it compares every code with all the others.
    CheckKeyClashes();

    // A value that names no entry leaves the list without a selection.
    ComboDworpDetailsSP->setCurrentIndex(-1);
    ComboDworpDetailsTP->setCurrentIndex(-1);
    const int detailSP = ReadWhole(ini, DetailSP);
    const int detailMP = ReadWhole(ini, DetailMP);
    // Out-of-range numbers are not passed on to the list, so the cleared selection from above
    // remains.
    if (InRange(DetailSP, detailSP))
        ComboDworpDetailsSP->setCurrentIndex(detailSP);
    if (InRange(DetailMP, detailMP))
        ComboDworpDetailsTP->setCurrentIndex(detailMP);
    CheckFastDraw->setChecked(ReadFlag(ini, FastDraw));
    CheckColourMarks->setChecked(ReadFlag(ini, ColourMarks));

    // Anything but a known value is a person, as the game reads it.
    const QString opponent = QString::fromStdString(ReadText(ini, Opponent));
    ComboOpponent->setCurrentIndex(0);
    // Case is ignored, and the position of the match is the list entry to select. Without a match
    // the entry set just before, "Person", stays.
    for (int i = 0; i < static_cast<int>(std::size(OpponentValues)); ++i)
        if (opponent.compare(OpponentValues[i], Qt::CaseInsensitive) == 0)
            ComboOpponent->setCurrentIndex(i);
    CheckVsync->setChecked(ReadFlag(ini, Vsync));
    CheckDesktopFullScreen->setChecked(ReadFlag(ini, DesktopFullScreen));
    CheckPauseOnFocusLoss->setChecked(ReadFlag(ini, PauseOnFocusLoss));
    CheckMusic->setChecked(ReadFlag(ini, Music));
    SliderMusicVolume->setValue(ReadNearest(ini, MusicVolume));
    SliderEffectsVolume->setValue(ReadNearest(ini, EffectsVolume));

    // Inside this class the name OnlinePort means the spin box, which hides the schema's key
    // despite the using directive. That is why this key, OnlineName, OnlineAddress and Language
    // are written with their namespace here and in DialogValues.
    const Key& portKey = SettingsSchema::OnlinePort;
    const int port = ReadWhole(ini, portKey);
    OnlinePort->setValue(InRange(portKey, port) ? port : portKey.Default);
    // What does not pass the field's check is not shown, so it is not written back either.
    auto setChecked = [](QLineEdit* field, const std::string& text) {
        QString value = QString::fromStdString(text);
        int position = 0;
        // Only a complete match counts: a name of 16 characters is over the pattern's limit of 15
        // and leaves the field empty instead of being cut short.
        field->setText(field->validator()->validate(value, position) == QValidator::Acceptable ? value : QString());
    };
    setChecked(OnlineName, ReadText(ini, SettingsSchema::OnlineName));
    setChecked(OnlineAddress, ReadText(ini, SettingsSchema::OnlineAddress));
    setChecked(OnlineMeetServer, ReadText(ini, MeetServer));

    const QString language = QString::fromStdString(ReadText(ini, SettingsSchema::Language));
    // A language that is not in the list leaves nothing selected. Case does not matter, so
    // "english" selects "English".
    Language->setCurrentIndex(-1);
    for (int i = 0; i < Language->count(); ++i)
        if (Language->itemText(i).compare(language, Qt::CaseInsensitive) == 0)
            Language->setCurrentIndex(i);
}

void TMainForm::FillDisplayModes()
{
    // The list on screen and DisplayModeList are cleared and filled together, because an entry's
    // index is used to find its mode again in DialogValues.
    DisplayModes->clear();
    DisplayModeList.clear();
    for (const Displays::Mode& mode : displayModeSource_()) {
        // Drops modes of 8 bits per pixel or fewer and those narrower than 640; a width of exactly
        // 640 stays.
        if (mode.BitsPerPixel <= 8 || mode.Width < 640)
            continue;
        DisplayModeList.push_back(mode);
    }
    // Whatever the system lists (some list nothing), the desktop's own mode is on offer.
    if (const auto desktop = desktopModeSource_ ? desktopModeSource_() : std::nullopt) {
        // All four values must agree. A desktop that differs from a listed mode only in its
        // frequency, say 59 instead of 60, is added as an entry of its own.
        const auto same = [&](const Displays::Mode& m) {
            return m.Width == desktop->Width && m.Height == desktop->Height &&
                   m.BitsPerPixel == desktop->BitsPerPixel && m.Frequency == desktop->Frequency;
        };
        // The desktop's mode goes to the end of the list and does not pass through the limits on
        // depth and width above.
        if (std::none_of(DisplayModeList.begin(), DisplayModeList.end(), same))
            DisplayModeList.push_back(*desktop);
    }
    // Stays -1 when the stored mode is not on offer.
    int selected = -1;
    for (size_t i = 0; i < DisplayModeList.size(); ++i) {
        const Displays::Mode& mode = DisplayModeList[i];
        DisplayModes->addItem(ModeText(mode));
        // The search does not stop at a match, so among equal entries the last one is selected.
        if (Word(mode.Width) == stored_.Width && Word(mode.Height) == stored_.Height &&
            Word(mode.BitsPerPixel) == stored_.Bpp && Word(mode.Frequency) == stored_.Freq)
            selected = static_cast<int>(i);
    }
    // Set even when it is -1, because adding the first entry has already selected it. An empty
    // selection makes DialogValues leave the stored mode alone.
    DisplayModes->setCurrentIndex(selected);
}

// Works on its own copy of the settings, so the caller's object is not touched and keys without a
// control here keep the values they came with. FormCreate and WriteSettings both start it from
// opened_, so the two results can differ only where the user changed something.
IniFile TMainForm::DialogValues(IniFile ini) const
{
    using namespace SettingsSchema;
    // Without a chosen mode the stored one stays as it is.
    const int mode = DisplayModes->currentIndex();
    // The upper check keeps the index within DisplayModeList even if the list on screen should
    // ever hold more entries.
    if (mode >= 0 && mode < static_cast<int>(DisplayModeList.size())) {
        const Displays::Mode& m = DisplayModeList[static_cast<size_t>(mode)];
        Write(ini, Width, static_cast<int>(m.Width));
        Write(ini, Height, static_cast<int>(m.Height));
        Write(ini, Bpp, static_cast<int>(m.BitsPerPixel));
        Write(ini, Freq, static_cast<int>(m.Frequency));
    }
    for (int action = 0; action < ActionCount; ++action) {
        const Key& key = *Actions[action].setting;
        Write(ini, key, KeyCodes[action]);
        // The code and its text are written side by side, so that the file's description of a key
        // goes with the code.
        ini.WriteString(key.Section, std::string(key.Name) + "N", KeyTexts[action].toStdString());
    }
    // A list without a selection reports -1, which would reach in front of the array; it is taken
    // as entry 0, a person.
    const int opponent = std::max(ComboOpponent->currentIndex(), 0);
    Write(ini, Opponent, OpponentValues[opponent]);
    // A details list without a selection gives -1 here. It does so in shown_ as well as in the
    // values at OK, so the two do not differ unless the user picks an entry.
    Write(ini, DetailSP, ComboDworpDetailsSP->currentIndex());
    Write(ini, DetailMP, ComboDworpDetailsTP->currentIndex());
    Write(ini, FastDraw, CheckFastDraw->isChecked() ? 1 : 0);
    Write(ini, ColourMarks, CheckColourMarks->isChecked() ? 1 : 0);
    Write(ini, SettingsSchema::Language, Language->currentText().toStdString());
    Write(ini, SettingsSchema::OnlineName, OnlineName->text().toStdString());
    Write(ini, SettingsSchema::OnlinePort, OnlinePort->value());
    Write(ini, SettingsSchema::OnlineAddress, OnlineAddress->text().toStdString());
    Write(ini, MeetServer, OnlineMeetServer->text().toStdString());
    Write(ini, Vsync, CheckVsync->isChecked() ? 1 : 0);
    Write(ini, DesktopFullScreen, CheckDesktopFullScreen->isChecked() ? 1 : 0);
    Write(ini, PauseOnFocusLoss, CheckPauseOnFocusLoss->isChecked() ? 1 : 0);
    Write(ini, Music, CheckMusic->isChecked() ? 1 : 0);
    Write(ini, MusicVolume, SliderMusicVolume->value());
    Write(ini, EffectsVolume, SliderEffectsVolume->value());
    return ini;
}

bool TMainForm::WriteSettings()
{
    const IniFile wanted = DialogValues(opened_);
    // An installed game's settings live in a directory of their own, made on first save.
    std::error_code ec;
    // The overload with an error code reports a file-system failure without throwing. The code is
    // not looked at: a directory that already exists is no error, and the outcome of saving rests
    // on the update that follows.
    std::filesystem::create_directories(std::filesystem::path(settingsPath_).parent_path(), ec);
    try {
        // Three states are passed because two would not do. Where shown_ and wanted differ, the
        // user made a change; where only opened_ and shown_ differ, the window merely displayed
        // the value differently from the file.
        IniFile::Update(settingsPath_, [&](IniFile& onDisk) { onDisk.TakeChanges(opened_, shown_, wanted); });
        return true;
    } catch (const InOutError& error) {
        // The text names the file and the system's reason; the old file is untouched.
        ShowError(this, QString::fromLocal8Bit(error.what()));
        // Tells Button1Click to keep the window open.
        return false;
    }
}

// Runs the key dialog once. The dialog writes the new code straight through the reference, while
// its name comes back in a local and is turned into the label's text here.
void TMainForm::CaptureKey(uint16_t& code, QLabel* label)
{
    QString name;
    KeySelectForm->CaptureTarget = &code;
    KeySelectForm->CaptureName = &name;
    KeySelectForm->exec();
    // Both pointers are cleared as soon as exec() returns: name dies with this call, and a pointer
    // left behind would point to nothing. It also ends capturing until the next call.
    KeySelectForm->CaptureTarget = nullptr;
    KeySelectForm->CaptureName = nullptr;
    // After Cancel the name is still empty, and the label keeps its old text.
    if (!name.isEmpty())
        label->setText("Key : \"" + name + "\"");
}

void TMainForm::ActionButtonClick(int action)
{
    KeySelectForm->SetActionName(Actions[action].name);
    QPushButton* button = ActionButtons[static_cast<size_t>(action)];
    // The button asks for the key while the dialog is open; CaptureKey returns only when the
    // dialog has closed, and then the caption from the table is put back.
    button->setText("press a key");
    CaptureKey(KeyCodes[action], KeyLabels[action]);
    button->setText(Actions[action].caption);
    // The label's text becomes the stored text, so the file gets exactly what the window shows for
    // this action.
    KeyTexts[action] = KeyLabels[action]->text();
    // Must follow the capture, as the new code can cause a clash or resolve one, also for actions
    // other than this one.
    CheckKeyClashes();
}

void TMainForm::Button1Click()
{
    // If saving fails the window stays open with everything the user entered, so OK can be tried
    // again.
    if (WriteSettings())
        close();
}

// Nothing needs undoing: captured keys and changed controls exist only in memory until
// WriteSettings runs, so closing drops them.
void TMainForm::Button2Click() { close(); }
