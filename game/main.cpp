#include "Application.h"
#include "Dworpatron_Global.h"
#include "Dworpatron_MainForm.h"
#include "FileSystem.h"
#include "GamePaths.h"
#include "MessageBox.h"
#include "ProgramOptions.h"
#include "ReplaySession.h"
#include "Window.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    Application::SetTitle("Dworpatron");
    Application::SetArguments(argc, argv);
    if (const auto code = ProgramOptions::ReadGameOptions(Application::Arguments(), LaunchOptions, std::cout, std::cerr))
        return *code;
    GamePaths::Configure(LaunchOptions.dataDirectory, LaunchOptions.settingsFile);
    GLWindow::SetWindowClass("dworpatron");
    // A recording named relative to where the program was started; the
    // game changes into its own directory later.
    std::string replay = LaunchOptions.replayFile;
    if (!replay.empty() && replay[0] != '/')
        replay = Fs::CurrentDirectory() + "/" + replay;
    try {
        TGLForm form;
        ReplaySession replays(form, std::move(replay));
        Application::SetIdleHandler([&replays] { return replays.Idle(); });
        form.Show();
        const int exitCode = Application::Run();
        Application::SetIdleHandler({});
        return exitCode;
    } catch (const std::exception& error) {
        // An error while the window and the game object come into being ends the program.
        Application::ShowException(error);
        return 1;
    }
}
