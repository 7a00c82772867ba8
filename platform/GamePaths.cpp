#include "GamePaths.h"

#include "FileSystem.h"

namespace GamePaths {

std::string HomeDirectory() { return Fs::ExecutableDirectory(); }

std::string SettingsFile() { return HomeDirectory() + "/dworp.ini"; }

std::string LogFileName() { return "dworpatron.html"; }

std::string ReplayDirectory() { return HomeDirectory() + "/data/replays"; }

} // namespace GamePaths
