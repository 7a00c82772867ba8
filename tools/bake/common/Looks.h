#pragma once

// Names the picture and the world generators must agree on. Each scenario
// look has a settings file in data/scenarios and a sphere map in
// data/textures/refmaps that its "dworpmap" key names; the story file lists
// levels by the settings file names.
struct ScenarioLook {
    const char* id;       // short name: the scenario directory
    const char* iniFile;  // data/scenarios/<iniFile>, the name story levels use
    const char* refmap;   // data/textures/refmaps/<refmap>.tga
};

inline constexpr ScenarioLook kScenarioLooks[] = {
    {"forest", "forest.ini", "refmap_forest"},
    {"ice", "ice.ini", "refmap_ice"},
    {"desert", "desert.ini", "refmap_desert"},
    {"night", "night.ini", "refmap_night"},
};

// The map the game falls back to when a settings file names none.
inline constexpr const char* kDefaultRefmap = "refmap_1";

// The dworp colours of the game, index 0..4 as the cells store them minus one
// (red, green, blue, purple, yellow); index 5 is the black dworp.
struct DworpColour {
    unsigned char r, g, b;
};
inline constexpr DworpColour kDworpColours[6] = {
    {255, 0, 0}, {39, 213, 150}, {89, 118, 244}, {142, 0, 163}, {252, 255, 0}, {40, 40, 48},
};
