#include "DisplayModes.h"
#include "DworpSetup_MainForm.h"
#include "GamePaths.h"
#include "ProgramOptions.h"

#include <QApplication>

#include <iostream>

int main(int argc, char** argv)
{
    // Read before Qt starts, so that --help and --version need no display.
    ProgramOptions::SetupOptions options;
    const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const auto code = ProgramOptions::ReadSetupOptions(words, options, std::cout, std::cerr))
        return *code;
    GamePaths::Configure("", options.settingsFile);

    QApplication app(argc, argv);
    QApplication::setApplicationName("DworpSetup");
    QApplication::setApplicationDisplayName("DworpSetup");
    QApplication::setDesktopFileName("org.dworpatron.DworpSetup");
    TMainForm form(GamePaths::SettingsFile(), Displays::PrimaryDisplayModes);
    form.show();
    return app.exec();
}
