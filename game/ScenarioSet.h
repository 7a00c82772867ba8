#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TAll3DSMesh;

// One scenario: the landscape model with its textures, up to four backdrop
// pictures, distance fog, the scoreboard, the two-player background, the
// menu's preview picture and the reflection map of the dworps.
//
// LoadFromFile reads the settings and the two pictures the menu and the
// two-player screen need; Generate builds everything else for play. Both
// need a current OpenGL context. Only the set generated last may be drawn,
// because every set shares the scenario texture manager ScenarioTextures.
// The pictures are the drawing library's part (ScenarioSet.cpp): LoadFromFile
// attaches them, and the rules (Scenarios.cpp) never touch GL themselves.
class TDworpScenarioSet {
public:
    TDworpScenarioSet() = default;
    ~TDworpScenarioSet(); // deletes the set's own textures and list, if any
    TDworpScenarioSet(const TDworpScenarioSet&) = delete;
    TDworpScenarioSet& operator=(const TDworpScenarioSet&) = delete;

    // Sides of the backdrop box, in BackdropTextures.
    enum Side { Front = 0, Left = 1, Right = 2, Top = 3 };

    uint32_t BackdropTextures[4] = {0, 0, 0, 0}; // 0 = no picture for that side
    uint32_t SceneryList = 0;                    // backdrop and scenery, built by Generate
    uint32_t PreviewTexture = 0;
    uint32_t ScoreboardTexture = 0;              // 0 = none
    uint32_t ReflectionTexture = 0;
    uint32_t TwoPlayerBackground = 0;            // 0 = none
    std::string Directory;                       // "data\scenarios\" + the "directory" key
    std::string DworpMap;
    std::string DisplayName;
    std::string ScenarioName;                    // the settings file's name, set by the game
    std::string Author;
    bool FogEnabled = false;
    float FogColor[3] = {0.0f, 0.0f, 0.0f};
    float FogStart = 0.0f;
    float FogEnd = 0.0f;
    // Counts up with every Generate of any set, so that pictures made of a
    // scenery can tell a new one from the old (GL names come back).
    uint32_t Generation = 0;

    // Reads the settings file (a game path like "data\scenarios\ice.ini")
    // and loads the preview and the two-player background. Throws DworpError.
    void LoadFromFile(const std::string& FileName);
    // Loads the scoreboard, backdrops and reflection map, refills
    // ScenarioTextures with the model's textures and compiles SceneryList.
    // With ShowProgress the menu's loading screen shows the preview first.
    // Throws DworpError when a required picture can't be loaded.
    void Generate(bool ShowProgress);

    // Reads only the settings part of LoadFromFile (no GL): what the tests
    // and the headless tools use.
    void ReadSettings(const std::string& FileName);

    // Generations asked of a headless set (no scenario texture manager),
    // one line each ("Generate 1"), so headless games can be followed.
    std::vector<std::string> Calls;

private:
    // What the set made on GL: built on Generate, freed with the set.
    class Pictures {
    public:
        virtual ~Pictures() = default;
        virtual void Generate(bool showProgress) = 0;
    };
    class GLPictures;
    std::unique_ptr<Pictures> FPictures;

    void GeneratePictures(bool ShowProgress);
    void DeletePictures();
    void LoadPackagePictures(const std::string& packageFile);
    void GenerateFromPackage(const std::string& packageFile, TAll3DSMesh& model);
};
