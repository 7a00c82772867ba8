#include "Application.h"
#include "Dworpatron_MainForm.h"
#include "FileSystem.h"
#include "MessageBox.h"
#include "ReplayArguments.h"
#include "ReplaySession.h"

#include <exception>

int main(int argc, char** argv)
{
    Application::SetTitle("Dworpatron");
    Application::SetArguments(argc, argv);
    // Read before the game changes into its own directory.
    Replay::ReplayArgument replay = Replay::FindReplayArgument(Application::Arguments(), Fs::CurrentDirectory());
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
