#pragma once

#include "Settings.h"
#include "Well.h"

#include <cstdint>
#include <string>
#include <vector>

struct TStoryLevel {
    std::string Scenario;
    float Time = 0.0f; // milliseconds
    int32_t Dworps = 0;
};

struct TStoryState {
    bool Active = false;
    bool LevelDone = false;
    float FadeAlpha = 0.0f;
    int32_t DworpsLeft = 0;
    int32_t DworpsGoal = 0;
    float Score = 0.0f; // milliseconds used
    float TimeLeft = 0.0f;
    float TimeLimit = 0.0f;
    std::vector<TStoryLevel> Levels;
    int8_t LevelIndex = -1;
};

// What a match changes in the game object: both players' wells, pairs and
// counters, the story and the end. The game object is one (TDworpatron
// derives from it), so a snapshot is one copy of this. Timers, services and
// anything owned stay in the game object. A field added here is listed in
// the state table of game/replay/ReplayState.cpp, which writes the
// recordings' carried lines and the JSON state.
struct TPlayState {
    TFallingPair FPair[2];
    uint8_t FNextColours[2][2] = {{0, 0}, {0, 0}};
    int32_t FScore[2] = {0, 0};
    bool FSettling[2] = {false, false};
    float FComboTimer[2] = {0.0f, 0.0f};
    int32_t FComboCount[2] = {0, 0};
    // The computer plays this side of a match: the keyboard's presses of
    // its keys are ignored then.
    bool FComputerPlays[2] = {false, false};
    int32_t FLevel = 0;
    float FFallSpeed = 0.0f;
    float FFrameTime = 0.0f;
    float FBannerFade = 0.0f;
    std::string FBannerTexture;
    TStoryState FStory;
    // The file the story levels were last read from.
    std::string FStoryFile;
    TPlayGround FPlayground[2];
    int32_t FScenarioIndex = 0;
    // Hundredths of a second of game time since the game ended (topped out,
    // story time up) or the story-end page opened.
    float FEndTime = 0.0f;
};

// The play flags every part of the game reads, and the key bindings a
// recording carries. One record, so that resetting or keeping them is one
// assignment; the names the code uses (GameOver, Paused, ...) refer into it.
struct TPlayFlags {
    bool GameInProgress = false;
    bool GameOver = false;
    uint8_t Loser = 0;
    bool Paused = false;
    bool EnteringName = false;
    std::string NameText;
    bool TwoPlayer = false;
    TPlayerKeys PlayerKeys[2] = {GameSettings().Keys[0], GameSettings().Keys[1]};
};

extern TPlayFlags PlayFlags;

// The flags by their own names. Inline references to a fixed object: the
// compiler reads them as it would plain globals.
inline TPlayerKeys (&PlayerKeys)[2] = PlayFlags.PlayerKeys;
inline bool& GameInProgress = PlayFlags.GameInProgress;
inline bool& GameOver = PlayFlags.GameOver;
inline uint8_t& Loser = PlayFlags.Loser;
inline bool& Paused = PlayFlags.Paused;
inline bool& EnteringName = PlayFlags.EnteringName;
inline std::string& NameText = PlayFlags.NameText;
inline bool& TwoPlayer = PlayFlags.TwoPlayer;
