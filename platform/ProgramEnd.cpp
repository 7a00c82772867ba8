// The end the program was asked for: kept apart from the window loop, so
// that the headless rules can ask for it too.
#include "Application.h"

namespace {

bool terminated = false;
int exitCode = 0;

} // namespace

namespace Application {

void Terminate(int code)
{
    if (!terminated)
        exitCode = code;
    terminated = true;
}

bool Terminated() { return terminated; }

int ExitCode() { return exitCode; }

} // namespace Application
