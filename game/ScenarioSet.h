#pragma once

#include <string>

// One scenario: scenery, backdrops, fog and reflection map.
class TDworpScenarioSet {
public:
    std::string ScenarioName;
};
