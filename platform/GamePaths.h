#pragma once

#include <string>

// Where the game's files live. Everything sits beside the executable:
// the data tree, dworp.ini, the high score files and the log. An installed
// layout would change only this module.
namespace GamePaths {

// The directory the game changes into at start-up; its paths below are relative to it.
std::string HomeDirectory();
// Full path of the settings file.
std::string SettingsFile();
// Full path of the log. Absolute, so that the log lands beside the
// executable even when its first line is written before the change of
// directory, whichever directory the game was started from.
std::string LogFileName();

} // namespace GamePaths
