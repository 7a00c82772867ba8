#pragma once

#include "Dworpatron_FX.h"
#include "Dworpatron_Global.h"
#include "HighScores.h"
#include "Menu.h"
#include "Random.h"
#include "ScenarioSet.h"
#include "Services.h"
#include "SoundSystem.h"
#include "opponent/Opponents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A headless game with its services, wells sized, one scenario set "a.ini"
// and the menu closed, as after the start of a game.
class GameFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ResetGameGlobals();
        Opponents::Clear();
        DestroyServices();
        CreateServices();
        Rng::SetSeed(1);
        game = std::make_unique<TDworpatron>(nullptr);
        Game = game.get();
        AddSet("a.ini");
        game->SetUpPlayState();
        Menu->FVisible = false;
    }

    void TearDown() override
    {
        Opponents::Clear();
        Game = nullptr;
        game.reset();
        DestroyServices();
    }

    TDworpScenarioSet& AddSet(const std::string& name)
    {
        game->FScenarioSets.push_back(std::make_unique<TDworpScenarioSet>());
        game->FScenarioSets.back()->ScenarioName = name;
        return *game->FScenarioSets.back();
    }

    // Rows given from the top, in dworpsim's letters (. R G B P Y K); the
    // last string is row 13, earlier rows stay as they are.
    void Field(int p, const std::vector<std::string>& rows)
    {
        const std::string letters = ".RGBPYK";
        const int first = PlaygroundRows - static_cast<int>(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            for (int c = 0; c < PlaygroundColumns; ++c)
                game->FPlayground[p][c][first + i].Colour = static_cast<uint8_t>(letters.find(rows[i][c]));
    }

    std::string Row(int p, int r) const
    {
        const std::string letters = ".RGBPYK";
        std::string text;
        for (int c = 0; c < PlaygroundColumns; ++c)
            text += letters[game->FPlayground[p][c][r].Colour];
        return text;
    }

    void Pair(int p, float x, float y, int orientation, uint8_t c0 = 0, uint8_t c1 = 1)
    {
        TFallingPair& pair = game->FPair[p];
        pair.X = x;
        pair.Y = y;
        pair.Orientation = orientation;
        pair.Colours[0] = c0;
        pair.Colours[1] = c1;
        pair.Appear = 1.0f;
    }

    std::unique_ptr<TDworpatron> game;
};
