/*
 * Reads a scenario's settings and starts its generation without calling OpenGL. ReadSettings
 * checks the names in the ini file before storing them and turns the numbers into the units the
 * drawing uses. Generate numbers each request, then passes it to the attached pictures object or,
 * without one or without the scenario textures, only records it in Calls.
 */
#include "ScenarioSet.h"

#include "Dworpatron_Global.h"
#include "Error.h"
#include "FileSystem.h"
#include "GamePaths.h"
#include "IniFile.h"

#include <algorithm>

namespace {

// A relative name without a ".." part: it names something inside the
// directory it is joined to.
bool StaysBelow(const std::string& name)
{
    if (!name.empty() && (name.front() == '/' || name.front() == '\\'))
        return false;
    size_t start = 0;
    // Compares whole parts between separators: "a/../b" fails at its second part, while "a..b"
    // passes. Without a further separator, end becomes the name's length and start moves past it,
    // which ends the loop.
    while (start <= name.size()) {
        const size_t end = std::min(name.find_first_of("/\\", start), name.size());
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

// Done in the body, while all members still exist, because the pictures object's destructor works
// on the set's fields. A set without pictures has nothing to free.
TDworpScenarioSet::~TDworpScenarioSet() { FPictures.reset(); }

void TDworpScenarioSet::ReadSettings(const std::string& FileName)
{
    if (!Fs::FileExists(FileName))
        throw DworpError("TDworpScenarioSet->LoadFromFile->" + FileName + " not found!");
    IniFile ini;
    try {
        ini = IniFile::Read(FileName);
    } catch (const InOutError& error) {
        // Rethrown as DworpError, so callers have one type to catch.
        throw DworpError(std::string("TDworpScenarioSet->LoadFromFile->") + error.what());
    }
    // Kept in locals until both checks pass, so a refused file leaves the set's old values alone.
    const std::string directory = ini.ReadString("scenario", "directory", "");
    const std::string dworpMap = ini.ReadString("scenario", "dworpmap", "refmap_1");
    // An add-on's files stay in the data directory.
    if (!StaysBelow(directory))
        throw DworpError("TDworpScenarioSet->LoadFromFile->" + FileName + ": the directory " + directory +
            " is not inside data\\scenarios");
    if (!StaysBelow(dworpMap))
        throw DworpError("TDworpScenarioSet->LoadFromFile->" + FileName + ": the reflection map " + dworpMap +
            " is not inside data\\textures\\refmaps");
    Directory = GamePaths::DataFile("data\\scenarios\\" + directory);
    DworpMap = dworpMap;
    FogEnabled = ini.ReadInteger("fog", "enabled", 0) != 0;
    // Colours are written as 0 to 255 and used as 0 to 1: 51 gives 0.2.
    FogColor[0] = static_cast<float>(ini.ReadInteger("fog", "red", 0)) / 255.0f;
    FogColor[1] = static_cast<float>(ini.ReadInteger("fog", "green", 0)) / 255.0f;
    FogColor[2] = static_cast<float>(ini.ReadInteger("fog", "blue", 0)) / 255.0f;
    // Distances are written in tenths: 150 gives 15.0.
    FogStart = static_cast<float>(ini.ReadInteger("fog", "start", 0)) / 10.0f;
    FogEnd = static_cast<float>(ini.ReadInteger("fog", "end", 0)) / 10.0f;
    DisplayName = ini.ReadString("language", Language, "- ? -");
    Author = ini.ReadString("scenario", "Author", "- ? -");
}

void TDworpScenarioSet::Generate(bool ShowProgress)
{
    // Shared by all sets. It counts before the headless test, so headless sets are numbered too,
    // and 0 means never generated.
    static uint32_t generations = 0;
    Generation = ++generations;
    // Headless games (no GL, no scenario textures) have nothing to build.
    if (!ScenarioTextures || !FPictures) {
        Calls.push_back(std::string("Generate ") + (ShowProgress ? "1" : "0"));
        return;
    }
    FPictures->Generate(ShowProgress);
}
