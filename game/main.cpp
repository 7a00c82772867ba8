#include "Application.h"
#include "Dworpatron_Global.h"
#include "Dworpatron_MainForm.h"
#include "MessageBox.h"

#include <exception>

int main(int argc, char** argv)
{
    Application::SetTitle("Dworpatron");
    Application::SetArguments(argc, argv);
    try {
        int exitCode = 0;
        {
            TGLForm form;
            Application::SetIdleHandler([&form] { return form.ApplicationEvents1Idle(); });
            form.Show();
            exitCode = Application::Run();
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
