#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The game's menu. Its pages, drawing and key handling are still to come;
// for now it holds the state the rules read and write and records the
// calls it receives, so the rules already call it where they will.
class TDworpMenu {
public:
    int8_t FNewGameItem = 0;
    int8_t FDifficulty = 0;
    int8_t FStartLevel = 0;
    bool FStoryEntryQualifies = false;
    int32_t FScreen = 0; // 0 main, 1 new game, 2 high scores, 3 story end
    int32_t FMainItem = 1;
    bool FVisible = true;

    void HandleKey(uint16_t key);
    // The story level's loading screen (true) or its start screen (false).
    void ShowScenarioScreen(bool loading);

    // Calls received, one line each ("HandleKey 13", "ShowScenarioScreen 1").
    std::vector<std::string> Calls;
};

extern TDworpMenu* Menu;
