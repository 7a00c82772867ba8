#include "Application.h"
#include "Dworpatron_Global.h"
#include "Dworpatron_MainForm.h"
#include "GamePaths.h"
#include "MessageBox.h"
#include "ProgramOptions.h"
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
    try {
        TGLForm form;
        Application::SetIdleHandler([&form] { return form.ApplicationEvents1Idle(); });
        form.Show();
        return Application::Run();
    } catch (const std::exception& error) {
        // An error while the window and the game object come into being ends the program.
        Application::ShowException(error);
        return 1;
    }
}
