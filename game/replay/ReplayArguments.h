#pragma once

#include <string>
#include <vector>

// "--replay FILE" among the program's arguments. Kept apart from the rest of
// start-up so that a full command-line parser can take it over.
namespace Replay {

struct ReplayArgument {
    std::string File;  // absolute; empty without the option
    std::string Error; // what is wrong with the option, or empty
};

// Relative files are taken from workingDirectory, the directory the program
// was started in (the game changes into its own directory later).
ReplayArgument FindReplayArgument(const std::vector<std::string>& arguments, const std::string& workingDirectory);

} // namespace Replay
