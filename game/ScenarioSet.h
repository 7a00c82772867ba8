#pragma once

#include <string>
#include <vector>

// One scenario: scenery, backdrops, fog and reflection map.
class TDworpScenarioSet {
public:
    std::string ScenarioName;

    // Builds the set's textures and scenery for play. Until the loader
    // exists it records the call ("Generate 1" with progress shown).
    void Generate(bool showProgress);
    std::vector<std::string> Calls;
};
