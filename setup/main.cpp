#include "DisplayModes.h"
#include "DworpSetup_MainForm.h"
#include "GamePaths.h"
#include "ProgramOptions.h"

#include <QApplication>

#include <cstdlib>
#include <string>
#include <iostream>

namespace {

// Whether Qt is to draw on the desktop (its default) rather than on a
// platform named in QT_QPA_PLATFORM that needs none, such as the tests' offscreen.
bool NeedsDesktop()
{
    const char* named = std::getenv("QT_QPA_PLATFORM");
    const std::string platform = named ? named : "";
    return platform.empty() || platform.rfind("xcb", 0) == 0 || platform.rfind("wayland", 0) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Read before Qt starts, so that --help and --version need no display.
    ProgramOptions::SetupOptions options;
    const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const auto code = ProgramOptions::ReadSetupOptions(words, options, std::cout, std::cerr))
        return *code;
    GamePaths::Configure("", options.settingsFile);

    // Qt aborts the program when it cannot reach the desktop; say why instead.
    if (NeedsDesktop())
        if (const auto missing = Displays::MissingDisplay()) {
            std::cerr << "dworpsetup: " << *missing << "\n";
            return 1;
        }

    QApplication app(argc, argv);
    QApplication::setApplicationName("DworpSetup");
    QApplication::setApplicationDisplayName("DworpSetup");
    QApplication::setDesktopFileName("org.dworpatron.DworpSetup");
    TMainForm form(GamePaths::SettingsFile(), Displays::PrimaryDisplayModes, Displays::DesktopMode);
    form.show();
    return app.exec();
}
