/*
 * Draws the menu's full-screen pages: the loading screen, the scenario page before a level and the
 * end of the story. The first two share DrawScreenBackground, which sets the menu projection and
 * leaves blending on for the pictures and texts that follow, and they finish with PresentFrame.
 * DrawStoryEnd switches to a projection of its own for the stars and back again, and leaves
 * presenting to its caller. Texts are passed in German and English and chosen by the current
 * language.
 */
#include "Menu.h"

#include "Dworpatron_FX.h"
#include "Dworpatron_Global.h"
#include "Random.h"
#include "ScenarioSet.h"
#include "glFont.h"
#include "glTextureManager.h"

#include <GL/gl.h>

namespace {

const float White[] = {1, 1, 1};

bool German() { return Language == "Deutsch"; }

// Any language but "Deutsch" gets English. The result refers to one of the arguments, so with
// temporaries it must be used within the same statement, as the calls below do.
const std::string& Choose(const std::string& german, const std::string& english)
{
    return German() ? german : english;
}

void Text(const std::string& text, float x, float y, float scale)
{
    if (MainFont != nullptr)
        MainFont->DrawText(text, {x, y, 0.1f}, White, 1.0f, scale, true);
}

const TDworpScenarioSet* CurrentSet() { return Game != nullptr ? Game->CurrentScenarioSet() : nullptr; }

} // namespace

void TDworpMenu::DrawScreenBackground()
{
    SetMenuProjection();
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glColor4f(1, 1, 1, 1);
    TextureManager->DrawTextureSized("title", 0, 0, 0, 1024, 768);
    // The title covers the whole screen; clearing its depth keeps it from hiding what is drawn
    // next.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void TDworpMenu::DrawLoadingScreen(const std::array<std::string, 2>& texts, uint32_t preview)
{
    if (TextureManager == nullptr)
        return; // headless: nothing to draw on
    DrawScreenBackground();
    // 0 means that no preview is loaded, and the screen then shows only the caption and the text.
    if (preview != 0)
        TextureManager->DrawTextureID(preview, 40, 440, 0.1f, 256, 256);
    TextureManager->DrawTexture("loading", 10, 620, 0.1f);
    Text(Choose(texts[0], texts[1]), 40, 685, 2.0f);
    PresentFrame();
}

// With loading set, only the preview, caption and name are shown. Otherwise the page lists the
// level's time and dworps, the story total and the key that starts the level, which needs an
// existing Game.
void TDworpMenu::ShowScenarioScreen(bool loading)
{
    if (TextureManager == nullptr)
        return;
    DrawScreenBackground();
    const TDworpScenarioSet* set = CurrentSet();
    const std::string name = set != nullptr ? set->DisplayName : std::string();
    if (set != nullptr)
        TextureManager->DrawTextureID(set->PreviewTexture, 80, 240, 0.1f, 256, 256);

    if (loading) {
        TextureManager->DrawTexture("loading", 10, 620, 0.1f);
        const std::string quoted = "\"" + name + "\"...";
        Text(Choose("Lade " + quoted, "Loading " + quoted), 40, 685, 2.0f);
    } else {
        const TStoryState& story = Game->FStory;
        const int index = story.LevelIndex;
        // An index outside the list leaves out the level's own figures, while the total and the
        // title still appear.
        if (index >= 0 && index < static_cast<int>(story.Levels.size())) {
            const TStoryLevel& level = story.Levels[static_cast<size_t>(index)];
            TextureManager->DrawTextureSized("stopwatch", 60, 640, 0, 16, 16);
            Text(StoryTimeText(level.Time), 80, 640, 1.0f);
            TextureManager->DrawTextureSized("dworp", 60, 660, 0, 16, 16);
            Text(std::to_string(level.Dworps), 80, 660, 1.0f);
        }
        TextureManager->DrawTextureSized("stopwatch", 300, 640, 0, 16, 16);
        Text("Total = ", 320, 640, 1.0f);
        Text(StoryTimeText(story.Score), 380, 640, 1.0f);
        // The index is shown as stored, without adding one: index 3 and the name "Ice" give "3 :
        // Ice".
        const std::string title = std::to_string(index) + " : " + name;
        Text(Choose("Szenario " + title, "Scenario " + title), 40, 600, 2.0f);
        Text(Choose("RETURN druecken um den Level zu starten!", "Press ENTER to start the level!"), 40, 685, 2.0f);
    }
    PresentFrame();
}

// Draws in layers: picture, stars, then captions. Unlike the other pages it doesn't test
// TextureManager, so it must not be called headless.
void TDworpMenu::DrawStoryEnd()
{
    // The picture leaves no depth behind, so the stars drawn after it are not hidden.
    glDepthMask(GL_FALSE);
    TextureManager->DrawTextureSized("storyend", 0, 0, 0, 1024, 768);
    glDepthMask(GL_TRUE);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The stars use a field of 25 by 25 units, which the random positions below are scaled to:
    // 1487 becomes 14.87.
    glOrtho(0, 25, 0, 25, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    if (StarParticles[0] != nullptr) {
        // Tried once per call, so about three calls in a thousand start a new burst, and the rate
        // follows the frame rate.
        if (Rng::Random(1000) < 3) {
            const float x = static_cast<float>(Rng::Random(2500)) / 100;
            const float y = static_cast<float>(Rng::Random(2500)) / 100;
            StarParticles[0]->Emit(MakeVector(x, y, 0), Rng::Random(10) + 10, false);
        }
        StarParticles[0]->Draw();
    }
    // Removes the depth of the stars, so that they can't cover the captions.
    glClear(GL_DEPTH_BUFFER_BIT);

    SetMenuProjection();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 1);
    TextureManager->DrawTexture("storyend_caption", 20, 20, 0);
    if (FStoryEntryQualifies) {
        TextureManager->DrawTextureCentered("storyend_entry", 512, 320, 0, 1);
        // The underscore stands for the cursor behind the name being typed.
        Text(NameText + "_", 250, 420, 3.0f);
    } else {
        TextureManager->DrawTextureCentered("storyend_noentry", 512, 384, 0, 1);
    }
    glDisable(GL_BLEND);
}
