#include "Application.h"
#include "Dworpatron_MainForm.h"
#include "MessageBox.h"

#include <exception>

int main(int argc, char** argv)
{
    Application::SetTitle("Dworpatron");
    Application::SetArguments(argc, argv);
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
