#include "Application.h"
#include "Dworpatron_Global.h"
#include "Dworpatron_MainForm.h"
#include "Menu.h"
#include "MessageBox.h"
#include "OnlineArguments.h"
#include "OnlineMatch.h"

#include <exception>

int main(int argc, char** argv)
{
    Application::SetTitle("Dworpatron");
    Application::SetArguments(argc, argv);
    OnlineArguments::Request request;
    std::string error;
    // Port 0 stands for the one in the settings, 7117 unless changed.
    if (!OnlineArguments::Read(Application::Arguments(), 0, request, error)) {
        MessageBox::Show(Application::Title(), error, MessageBox::Kind::Error);
        return 2;
    }
    try {
        TGLForm form;
        // The online match lives beside the game and goes before it.
        TOnlineMatch online(*Game);
        Game->FOnline = &online;
        // What the command line asks for holds for the whole run, so that a
        // match hosted again from the menu listens where this one did.
        OnlineSettings& settings = Game->FOnlineSettings;
        if (request.mode == OnlineArguments::Request::Mode::Host) {
            settings.BindAddress = request.bindAddress;
            settings.Port = request.port != 0 ? request.port : settings.Port;
            online.WhenReady([&settings] { Menu->StartOnlineHost(settings.BindAddress, settings.Port); });
        } else if (request.mode == OnlineArguments::Request::Mode::Join) {
            settings.Address = request.address;
            online.WhenReady([request] { Menu->StartOnlineJoin(request.address); });
        }
        Application::SetIdleHandler([&form] { return form.ApplicationEvents1Idle(); });
        form.Show();
        return Application::Run();
    } catch (const std::exception& error) {
        // An error while the window and the game object come into being ends the program.
        Application::ShowException(error);
        return 1;
    }
}
