/*
 * Scans the arguments for --replay and makes the file after it absolute; each later --replay
 * replaces the earlier result, error included.
 */
#include "ReplayArguments.h"

namespace Replay {

ReplayArgument FindReplayArgument(const std::vector<std::string>& arguments, const std::string& workingDirectory)
{
    ReplayArgument found;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != "--replay")
            continue;
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
            found = {};
            found.Error = "--replay needs the file of a recording";
            continue;
        }
        // Steps past the file, so its name is not itself read as an option.
        const std::string& file = arguments[++i];
        found = {};
        found.File = file[0] == '/' ? file : workingDirectory + "/" + file;
    }
    return found;
}

} // namespace Replay
