#include "Application.h"
#include "DesktopSession.h"
#include "Dworpatron_Global.h"
#include "Dworpatron_MainForm.h"
#include "FileSystem.h"
#include "GamePaths.h"
#include "Menu.h"
#include "MessageBox.h"
#include "OnlineMatch.h"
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
    // A logout closes the game as its window's close button would.
    DesktopSession::WatchHangUp();
    // As in platform/desktop/org.dworpatron.Dworpatron.desktop.
    GLWindow::SetDesktopNames("dworpatron", "org.dworpatron.Dworpatron");
    // A recording named relative to where the program was started; the
    // game changes into its own directory later.
    std::string replay = LaunchOptions.replayFile;
    if (!replay.empty() && replay[0] != '/')
        replay = Fs::CurrentDirectory() + "/" + replay;
    try {
        int exitCode = 0;
        {
            TGLForm form;
            // The online match lives beside the game and goes before it.
            TOnlineMatch online(*Game);
            Game->FOnline = &online;
            // What the command line asks for holds for the whole run, so that a
            // match hosted again from the menu listens where this one did.
            OnlineSettings& settings = Game->FOnlineSettings;
            const ProgramOptions::OnlineRequest& request = LaunchOptions.online;
            if (request.mode == ProgramOptions::OnlineRequest::Mode::Host) {
                settings.BindAddress = request.bindAddress;
                settings.Port = request.port != 0 ? request.port : settings.Port;
                online.WhenReady([&settings] { Menu->StartOnlineHost(settings.BindAddress, settings.Port); });
            } else if (request.mode == ProgramOptions::OnlineRequest::Mode::Join) {
                settings.Address = request.address;
                online.WhenReady([address = request.address] { Menu->StartOnlineJoin(address); });
            }
            ReplaySession replays(form, std::move(replay));
            Application::SetIdleHandler([&replays] { return replays.Idle(); });
            // Logging out takes the X server away: the recording and the
            // lists are saved as a close would, and the process ends there.
            DesktopSession::SetDisplayLostHandler([&replays] {
                replays.EndWithoutDisplay();
                return Game->CloseWithoutDisplay();
            });
            form.Show();
            exitCode = Application::Run();
            DesktopSession::SetDisplayLostHandler({});
            Application::SetIdleHandler({});
        }
        // The lists are saved as the window goes; a failed save is a failed run.
        return exitCode != 0 ? exitCode : ScoreSaveFailed ? 1 : 0;
    } catch (const std::exception& error) {
        // An error while the window and the game object come into being ends the program.
        Application::ShowException(error);
        return 1;
    }
}
