#include "FuzzHarness.h"

#include "MessageBox.h"

#include <cstdio>
#include <set>
#include <unistd.h>

namespace FuzzHarness {

void Prepare()
{
    setenv("DWORP_NO_DIALOGS", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    MessageBox::SetHook(nullptr);
}

TEntry ByName(const std::string& name)
{
    for (const Entry& entry : Entries())
        if (name == entry.Name)
            return entry.Run;
    return nullptr;
}

namespace {

// The scratch files handed out, removed when the process ends so that runs
// leave nothing in memory behind them.
std::set<std::string>& ScratchFiles()
{
    static std::set<std::string> files;
    return files;
}

void RemoveScratchFiles()
{
    for (const std::string& path : ScratchFiles()) {
        std::remove(path.c_str());
        std::remove((path + ".lock").c_str()); // the lock file of a high score list saved there
    }
}

} // namespace

std::string ScratchPath(const std::string& name)
{
    static const std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string path = dir + "/dworp-fuzz-" + std::to_string(getpid()) + "-" + name;
    if (ScratchFiles().insert(path).second && ScratchFiles().size() == 1)
        std::atexit(RemoveScratchFiles);
    return path;
}

std::string Scratch(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = ScratchPath(name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
    return path;
}

} // namespace FuzzHarness
