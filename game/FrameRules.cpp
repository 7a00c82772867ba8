// What the frames change besides the picture, in the order the frames
// change it, so that the game and dworpsim advance identically.
#include "Dworpatron_Global.h"

#include "Dworpatron_FX.h"
#include "Menu.h"
#include "Random.h"
#include "RuleMath.h"

using RuleMath::Single;

void TDworpatron::AnimateCells(TPlayGround& playground)
{
    const int p = PlayerOf(playground);
    for (auto& column : playground)
        for (TCell& cell : column)
            if (cell.Colour != 0)
                AnimateCell(cell, p);
}

// Returns false only in the call that empties the cell. Frame time counts hundredths of a second,
// so a blink of 2 lasts 2 / 0.025 = 80 of them and one of 6 lasts 240.
bool TDworpatron::AnimateCell(TCell& cell, int p)
{
    // Eyes close with a chance of 1 in 1000 per frame, for 0.8 to 2.4 seconds.
    if (cell.Blink > 0.0f)
        cell.Blink = Single(cell.Blink - FFrameTime * 0.025);
    else if (Rng::Random(10000) < 10)
        cell.Blink = static_cast<float>(Rng::Random(5) + 2);
    // A cleared dworp shrinks over one second, then its cell is empty.
    if (cell.Vanish >= 0.01) {
        cell.Vanish = Single(cell.Vanish - FFrameTime * 0.01);
        // The limit is the one that lets a cell in above. A remainder below 0.01 would never be
        // counted down again, and the cell would keep its colour for good.
        if (cell.Vanish <= 0.01) {
            cell.Vanish = 0.0f;
            cell.Colour = 0;
            // While this is set, the advance functions neither move this player's pair nor look
            // for groups.
            FSettling[p] = true;
            return false;
        }
    }
    return true;
}

void TDworpatron::FadeBanner()
{
    // Runs down through 0, where the banner is opaque, to -1. From 1 that takes 2 / 0.005 = 400
    // hundredths, four seconds; at 0.5 and at -0.5 DrawBanner shows it half transparent.
    if (FBannerFade > -1.0f)
        FBannerFade = Single(FBannerFade - FFrameTime * 0.005);
}

// Counts the window down in milliseconds and pays the combo in the one frame in which it runs out;
// a timer already at 0 returns at once, so nothing is paid twice. A count of 3 gives 1500 points
// and, with storyTexts, 3000 ms more on the story clock. A count of 1 is dropped without reward.
void TDworpatron::CloseComboWindow(int p, bool storyTexts, float textX, float textY, float starX)
{
    if (!(FComboTimer[p] > 0.0f))
        return;
    FComboTimer[p] = Single(FComboTimer[p] - FFrameTime * 10.0);
    if (FComboTimer[p] > 0.0f)
        return;
    const int32_t n = FComboCount[p];
    if (n > 1) {
        const TVector3 rise = MakeVector(0.0f, 0.04f, 0.0f);
        TextParticles[p]->AddText("Combo x " + std::to_string(n), MakeVector(textX, textY, 0.0f), rise);
        if (storyTexts)
            TextParticles[p]->AddText("Time + " + std::to_string(n) + "s", MakeVector(textX, textY - 1.0f, 0.0f), rise);
        StarParticles[p]->Emit(MakeVector(starX, textY, 0.0f), 24, false);
        if (storyTexts)
            FStory.TimeLeft = Single(FStory.TimeLeft + n * 1000.0);
        FScore[p] += n * 500;
    }
    FComboTimer[p] = 0.0f;
    FComboCount[p] = 0;
}

bool TDworpatron::EndKeysAccepted() const
{
    constexpr float EndKeyDelay = 75.0f; // hundredths of a second
    return FEndTime >= EndKeyDelay;
}

void TDworpatron::CountEndTime()
{
    // Zeroed in every frame before the end, so each game over starts its own wait for the end
    // keys.
    FEndTime = GameOver ? Single(FEndTime + FFrameTime) : 0.0f;
}

void TDworpatron::AdvanceSinglePlayerFrame()
{
    CountEndTime();
    if (FStory.LevelDone) {
        // At 0.007 per hundredth the fade from 0 to 1 takes about 143 hundredths. The test after
        // it is separate, so the level starts in the same frame in which black is reached.
        if (FStory.FadeAlpha < 1.0f)
            FStory.FadeAlpha = Single(FStory.FadeAlpha + FFrameTime * 0.007);
        // Reaching full black exactly must still start the next level.
        if (FStory.FadeAlpha >= 1.0f)
            StartNewLevelStoryMode();
    }
    if (!Paused && !GameOver && !FStory.LevelDone) {
        if (FStory.Active) {
            FStory.TimeLeft = Single(FStory.TimeLeft - FFrameTime * 10.0);
            if (FStory.TimeLeft < 0.0f)
                GameOver = true;
        }
        if (FStory.Active)
            CloseComboWindow(0, true, 8.0f, -10.0f, 10.5f);
        else
            CloseComboWindow(0, false, 8.0f, -12.0f, 10.5f);
        const float units = Single(FFrameTime * 0.4);
        TextParticles[0]->Update(units);
        StarParticles[0]->Update(units);
    }
    // GameOver does not stop this block, unlike the one above. CheckGroups comes second so that it
    // sees the playground as the pair's move left it.
    if (!Paused && !FStory.LevelDone) {
        if (!FSettling[0]) {
            UpdateFallingPair(FPair[0], FNextColours[0], 0, FPlayground[0]);
            CheckGroups(FPlayground[0], 0);
        }
        UpdateLevel();
    }
    // Told last, when the frame's changes are done, and also in paused frames.
    TellFrameAdvanced();
}

void TDworpatron::AdvanceTwoPlayerFrame()
{
    CountEndTime();
    // Combo windows close in every frame of a match, paused or over.
    for (int p = 0; p < 2; ++p)
        CloseComboWindow(p, false, 0.0f, -14.0f, 2.5f);
    if (!Paused && !GameOver) {
        const float units = Single(FFrameTime * 0.4);
        TextParticles[0]->Update(units);
        TextParticles[1]->Update(units);
        StarParticles[0]->Update(units);
        StarParticles[1]->Update(units);
    }
    if (!Paused) {
        // A remote player's pair and groups are left alone here, though that player's combo window
        // still closes above.
        for (int p = 0; p < 2; ++p)
            if (!FSettling[p] && !IsRemote(p)) {
                UpdateFallingPair(FPair[p], FNextColours[p], p, FPlayground[p]);
                CheckGroups(FPlayground[p], p);
            }
        // Once per frame, outside the loop, because both players share FLevel.
        UpdateLevel();
    }
    TellFrameAdvanced();
}

void TDworpatron::TellFrameAdvanced()
{
    if (!FObserver)
        return;
    FObserver->FrameAdvanced(FFrameTime);
    FObserver->Handled();
}

void TDworpatron::RunSinglePlayerFrameRules(float frameTime)
{
    if (Menu->FVisible) {
        // The story-end page counts its time as the menu frame does.
        if (Menu->FScreen == 3)
            FEndTime = Single(FEndTime + frameTime);
        return;
    }
    AnimateCells(FPlayground[0]);
    FadeBanner();
    // Set only now, so the cells and the banner above still advance by the previous frame's time.
    // The drawn frame does the same: it measures its time after drawing. Setting it earlier would
    // make the two drift apart.
    FFrameTime = frameTime;
    AdvanceSinglePlayerFrame();
}

void TDworpatron::RunTwoPlayerFrameRules(float frameTime)
{
    if (Menu->FVisible)
        return;
    // The right well is drawn first.
    AnimateCells(FPlayground[1]);
    // Each coloured cell with open eyes takes a number from Rng::Random, so swapping the wells
    // would hand the numbers to other cells and change the course of the game.
    AnimateCells(FPlayground[0]);
    FadeBanner();
    FFrameTime = frameTime;
    AdvanceTwoPlayerFrame();
}
