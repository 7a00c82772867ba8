#pragma once

#include <string>

// Where the game's files live. Everything sits beside the executable:
// the data tree, dworp.ini, the high score files, the recordings and the log. An installed
// layout would change only this module.
namespace GamePaths {

// The directory the game changes into at start-up; its paths below are relative to it.
std::string HomeDirectory();
// Full path of the settings file.
std::string SettingsFile();
// The log's file name, as the game hands it to the log.
std::string LogFileName();
// The folder of the game's recordings, beside the high score files.
std::string ReplayDirectory();

} // namespace GamePaths
