/*
 * Drives the live game object from a parsed recording instead of from the keyboard and the timers.
 * Start checks the script, copies the game's state into a GameSnapshot and redirects the score
 * lists, observer, intro poller and gravity timer; Stop undoes this from the snapshot. In between,
 * Idle turns elapsed real time into a budget, clock_, and walks cursor_ through the script: Peek
 * classifies the next item, ApplyLine or RunFrame carries it out, and Advance steps on. Frames
 * wait until the budget covers their time, while other items cost nothing. KeyDown and IntroWait
 * only set flags, speed and pause, which later passes of Idle act on.
 */
#include "ReplayPlayer.h"

#include "Application.h"
#include "Clock.h"
#include "Dworpatron_FX.h"
#include "Dworpatron_Global.h"
#include "FileSystem.h"
#include "GamePaths.h"
#include "HighScores.h"
#include "Menu.h"
#include "Random.h"
#include "ReplayFiles.h"
#include "ScenarioSet.h"
#include "Timer.h"
#include "VirtualKeys.h"
#include "Window.h"
#include "glFont.h"
#include "glTextureManager.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

// Everything of the game a recording may change, kept while it plays and
// put back afterwards, so that a game left for the menu can be continued.
struct GameSnapshot {
    TPlayState State;
    TPlayFlags Flags;
    uint32_t Seed;
    std::vector<TTextParticle> Texts[2];
    std::vector<TStarParticle> Stars[2];
    int8_t NewGameItem, Difficulty, StartLevel;
    bool Qualifies, Visible, StoryFinished;
    int32_t Screen, MainItem;
    THighScoreList* Lists[2];
    THighScoreList PlayedLists[2]; // the lists while the recording plays
    IntroKeyPoller Poller;
    TGameObserver* Observer;

    // Take and Put must list the same fields: one added to only one of them would leak the
    // recording's value into the player's game. PlayedLists is in neither, since Start fills it
    // and it goes away with the snapshot.
    void Take(const TDworpatron& g)
    {
        // Copies just the TPlayState part of the game object; Put casts to the same part for the
        // way back.
        State = g;
        Flags = PlayFlags;
        for (int p = 0; p < 2; ++p) {
            Texts[p] = TextParticles[p]->FParticles;
            Stars[p] = StarParticles[p]->FParticles;
        }
        Seed = Rng::Seed();
        NewGameItem = Menu->FNewGameItem;
        Difficulty = Menu->FDifficulty;
        StartLevel = Menu->FStartLevel;
        Qualifies = Menu->FStoryEntryQualifies;
        Visible = Menu->FVisible;
        StoryFinished = Menu->FStoryFinished;
        Screen = Menu->FScreen;
        MainItem = Menu->FMainItem;
        // Only the pointers are kept. Start points the globals at copies, so putting these back
        // brings the player's lists back unchanged.
        Lists[0] = HighScores;
        Lists[1] = StoryScores;
        Poller = g.FIntroKeyPoller;
        Observer = g.FObserver;
    }

    void Put(TDworpatron& g) const
    {
        static_cast<TPlayState&>(g) = State;
        PlayFlags = Flags;
        for (int p = 0; p < 2; ++p) {
            TextParticles[p]->FParticles = Texts[p];
            StarParticles[p]->FParticles = Stars[p];
        }
        Rng::SetSeed(Seed);
        Menu->FNewGameItem = NewGameItem;
        Menu->FDifficulty = Difficulty;
        Menu->FStartLevel = StartLevel;
        Menu->FStoryEntryQualifies = Qualifies;
        Menu->FVisible = Visible;
        Menu->FStoryFinished = StoryFinished;
        Menu->FScreen = Screen;
        Menu->FMainItem = MainItem;
        HighScores = Lists[0];
        StoryScores = Lists[1];
        g.FIntroKeyPoller = Poller;
        g.FObserver = Observer;
    }
};

namespace Replay {
namespace {

constexpr int MaxSpeed = 8;

// The letter-boxed picture of the window, as the game's own frames draw it.
TPictureArea PictureArea(const GLWindow& window)
{
    int width = 0, height = 0;
    window.ClientSize(width, height);
    return LetterBox(width, height);
}
constexpr double IntroHoldMs = 1500.0;
// The longest the watcher waits for one frame, in hundredths: a frame the
// game took minutes over (or a recording claims took ages) passes in a second.
constexpr float MaxFrameWait = 100.0f;

// The due test and the sum in played_ must both use this capped value. If one used the raw time,
// clock_ and played_ would drift apart after a long frame.
float Waited(float frameTime) { return std::min(frameTime, MaxFrameWait); }
// Bounds the undrawn frames of one pass. When it is reached the next frame is drawn, which ends
// the pass and lets the main loop run.
constexpr int MaxRulesFramesPerPass = 2000;

int64_t Now() { return Clock::Counter(); }

// Clock ticks to hundredths of a second, the unit of frame times. With a frequency of 1000, 500
// ticks give 50. The casts keep the division from dropping the fraction.
double Hundredths(int64_t from, int64_t to)
{
    return static_cast<double>(to - from) / static_cast<double>(Clock::Frequency()) * 100.0;
}

// One unit per pixel with the origin at the bottom left, so that raster position (0, 0) in Present
// is the window's lower left corner.
void SetPixelProjection(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

} // namespace

// Must run after drawing and before SwapBuffers, because the back buffer's content is undefined
// after a swap. A window without area gives an empty picture, so callers test Rgba before using
// it.
Picture ReadPicture(GLWindow& window)
{
    Picture picture;
    window.ClientSize(picture.Width, picture.Height);
    if (picture.Width <= 0 || picture.Height <= 0)
        return {};
    picture.Rgba.resize(static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height) * 4);
    // Pixel store settings are client state, which glPushAttrib does not cover, so they are saved
    // separately.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, picture.Width, picture.Height, GL_RGBA, GL_UNSIGNED_BYTE, picture.Rgba.data());
    glPopClientAttrib();
    return picture;
}

bool WritePpm(const std::string& path, const Picture& picture)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", picture.Width, picture.Height);
    std::vector<uint8_t> row(static_cast<size_t>(picture.Width) * 3);
    // GL delivers the bottom row first and PPM wants the top row first, so the rows are walked
    // downwards. Each pixel gives three of its four bytes; alpha is dropped.
    for (int y = picture.Height - 1; y >= 0; --y) {
        const uint8_t* source = picture.Rgba.data() + static_cast<size_t>(y) * picture.Width * 4;
        for (int x = 0; x < picture.Width; ++x)
            std::copy(source + x * 4, source + x * 4 + 3, row.begin() + x * 3);
        std::fwrite(row.data(), 1, row.size(), file);
    }
    // Closing flushes what is still buffered, so a write that fails only then also makes the
    // result false.
    return std::fclose(file) == 0;
}

Player::Player(TDworpatron& game, GLWindow& window) : game_(game), window_(window)
{
    environment_.StoryFile = [](const std::string& name) { return StoryFileInData(name, GamePaths::DataDirectory()); };
    // A scenario is looked up by name and answered as its position in FScenarioSets, so a
    // recording does not depend on the order of the sets. An unknown name throws; during playback
    // Idle catches that and passes it to Fail.
    environment_.ScenarioSet = [this](const std::string& name) {
        for (size_t i = 0; i < game_.FScenarioSets.size(); ++i)
            if (game_.FScenarioSets[i]->ScenarioName == name)
                return static_cast<int32_t>(i);
        throw DworpError("there is no scenario " + name);
    };
}

// Stops with the scenery made again where needed, which uses GL. Where GL is already gone,
// Stop(false) has to come first.
Player::~Player()
{
    if (active_)
        Stop();
}

void Player::Start(const std::string& path)
{
    if (active_)
        Stop();
    // Parsing and checking come before anything of the game is touched, so a bad recording throws
    // with the game as it was. A recording that was still playing has been stopped by then.
    Script script = ParseScript(ReadLimited(path, MaxFileSize));
    // Cache slots are matched by command index alone, so an entry of another script would pass for
    // one of this script.
    cache_ = {};
    CheckPlayable(script, environment_);

    script_ = std::move(script);
    path_ = path;
    // The snapshot has to be taken before the globals below are redirected, or it would remember
    // the playback's own pointers and lists.
    saved_ = std::make_unique<GameSnapshot>();
    saved_->Take(game_);
    // The recording's own lists decide who may enter a name; the player's stay untouched.
    saved_->PlayedLists[0] = *HighScores;
    saved_->PlayedLists[1] = *StoryScores;
    // These pointers reach into saved_, so they must be put back before saved_ is released. Stop
    // keeps that order.
    HighScores = &saved_->PlayedLists[0];
    StoryScores = &saved_->PlayedLists[1];
    game_.FObserver = nullptr;
    game_.FIntroKeyPoller = [this] { return IntroWait(); };
    // Gravity comes from the recording, through GravityTimerTick in Idle. A running timer would
    // add ticks of its own and the game would leave the recorded course.
    if (game_.FGravityTimer)
        game_.FGravityTimer->SetEnabled(false);
    environment_.IntroAnswers.clear();
    cursor_ = {};
    framesRun_ = 0;
    // Used by single frame commands until a FrameTime line sets another value. In hundredths, this
    // is 16 ms.
    frameTime_ = 1.6f;
    clock_ = played_ = 0.0;
    last_ = Now();
    speed_ = 1;
    paused_ = atEnd_ = stopWanted_ = false;
    held_ = {};
    active_ = true;
    Menu->FVisible = false;
}

void Player::Stop(bool withScenery)
{
    if (!active_)
        return;
    active_ = false;
    // Asks the snapshot, not the game as played: only a player's own game that was in progress
    // needs its scenery again.
    const bool regenerate = saved_->Flags.GameInProgress;
    // Has to precede saved_.reset(), since the score list pointers still lead into the snapshot.
    saved_->Put(game_);
    if (game_.FGravityTimer)
        game_.FGravityTimer->SetEnabled(true);
    // A game left for the menu gets its scenery back.
    if (withScenery && regenerate && game_.CurrentScenarioSet())
        game_.CurrentScenarioSet()->Generate(false);
    saved_.reset();
    script_ = {};
    cache_ = {};
    held_ = {};
}

// Tells what stands at a cursor without moving it, and sets time only for a frame. A frame or
// gravity command with a count of zero counts as a Line, which ApplyLine ignores and Advance steps
// over, so it cannot stall the loop.
Player::ItemKind Player::Peek(const Cursor& at, float& time) const
{
    if (at.command >= script_.Count())
        return ItemKind::End;
    const Command& c = CommandAt(at.command);
    if (c.Kind == Op::Frames) {
        const FrameStep& step = c.Steps[at.step];
        time = step.Time;
        return step.Gravity ? ItemKind::Gravity : ItemKind::Frame;
    }
    if (c.Kind == Op::Frame && c.Ints[0] > 0) {
        time = frameTime_;
        return ItemKind::Frame;
    }
    if (c.Kind == Op::Gravity && c.Ints[0] > 0)
        return ItemKind::Gravity;
    return ItemKind::Line;
}

// The slot is the index modulo the cache size: with four slots, commands 1 and 5 share slot 1. The
// returned reference therefore holds only until a command that shares its slot is read.
const Command& Player::CommandAt(size_t index) const
{
    CachedCommand& slot = cache_[index % cache_.size()];
    if (slot.Index != index) {
        slot.Command = script_.At(index);
        slot.Index = index;
    }
    return slot.Command;
}

// Counts through repeats, then steps, then commands. For a frames line with a step of three frames
// and then one gravity tick, done runs 1, 2 and back to 0 with step 1; the next call moves to the
// following command.
void Player::Advance(Cursor& at) const
{
    const Command& c = CommandAt(at.command);
    if (c.Kind == Op::Frames) {
        if (++at.done < c.Steps[at.step].Count)
            return;
        at.done = 0;
        if (++at.step < c.Steps.size())
            return;
    } else if ((c.Kind == Op::Frame || c.Kind == Op::Gravity) && ++at.done < c.Ints[0]) {
        return;
    }
    at.step = 0;
    at.done = 0;
    ++at.command;
}

// Whether the frame after the current one is due as well, so that the
// current one need not be drawn.
bool Player::NextFrameDue(float after) const
{
    // Looks ahead on a copy; lines and gravity ticks on the way are passed over, not carried out.
    Cursor at = cursor_;
    Advance(at);
    // The search is bounded. Giving up answers false, which merely means that the current frame is
    // drawn.
    for (int looked = 0; looked < 64; ++looked) {
        float time = 0.0f;
        const ItemKind kind = Peek(at, time);
        if (kind == ItemKind::End)
            return false;
        // With played_ at 100, both frames at 2 and clock_ at 103, the next frame would end at
        // 104, so it is not due and the current one is drawn.
        if (kind == ItemKind::Frame)
            return played_ + Waited(after) + Waited(time) <= clock_;
        Advance(at);
    }
    return false;
}

bool Player::Idle()
{
    if (!active_)
        return false;
    // Stopping waits for the start of a pass. A key or the intro poller only asks for it, so the
    // game's state is not swapped back underneath a call that is still running.
    if (stopWanted_) {
        Stop();
        return true;
    }
    const int64_t now = Now();
    // Real time times speed: 16 ms at speed 4 add 6.4 hundredths. While paused nothing is added,
    // yet last_ still moves on, so the pause is not charged afterwards.
    if (!paused_ && !atEnd_)
        clock_ += Hundredths(last_, now) * speed_;
    last_ = now;
    if (atEnd_) {
        Present(held_);
        return false;
    }
    if (paused_) {
        DrawStill(true);
        return false;
    }
    try {
        int rulesFrames = 0;
        for (;;) {
            float time = 0.0f;
            const ItemKind kind = Peek(cursor_, time);
            if (kind == ItemKind::End) {
                Finish();
                break;
            }
            if (kind == ItemKind::Line) {
                ApplyLine(CommandAt(cursor_.command));
                // The cursor moves only after the item has succeeded. If it throws, Fail still
                // finds the cursor on the offending line.
                Advance(cursor_);
                if (atEnd_ || stopWanted_)
                    break;
                continue;
            }
            if (kind == ItemKind::Gravity) {
                game_.GravityTimerTick();
                Advance(cursor_);
                continue;
            }
            // A frame runs once its whole time fits into the budget, so nothing is played ahead of
            // the clock.
            if (played_ + Waited(time) > clock_)
                break;
            // The final frame is drawn even when late, because RunFrame keeps its picture for the
            // end.
            const bool last = framesRun_ + 1 >= script_.Frames;
            // A pass shows at most one frame and catches up on the others by rules alone. With 20
            // ms passed at speed 8 the budget is 16; of eight frames of 2 each, seven only run
            // their rules and the eighth is drawn.
            const bool draw = last || !NextFrameDue(time) || rulesFrames >= MaxRulesFramesPerPass;
            RunFrame(time, draw, last);
            played_ += Waited(time);
            ++framesRun_;
            Advance(cursor_);
            if (draw)
                break;
            ++rulesFrames;
        }
    } catch (const std::exception& error) {
        // Fail throws in both of its branches, so the caller of Idle gets the error and the return
        // is not reached.
        Fail(error.what());
        return true;
    }
    if (introHeld_) {
        // The intro's pause is the watcher's, not the recording's.
        introHeld_ = false;
        last_ = Now();
        clock_ = std::max(clock_, played_);
    }
    // The tolerated lag grows with the speed and so stays near half a second of real time. At
    // speed 1 with played_ at 1000 and frames of 1.6, the limit is 1000 + 1.6 + 6.4 + 50: a clock_
    // beyond 1058 falls back to 1000.
    float next = 0.0f;
    const bool frameNext = !atEnd_ && Peek(cursor_, next) == ItemKind::Frame;
    // Far behind the frame that is due next: go on from here rather than race.
    if (played_ + (frameNext ? Waited(next) : 0.0f) + frameTime_ * 4 < clock_ - 50.0 * speed_)
        clock_ = played_;
    // Not yet due: a short rest instead of spinning.
    if (frameNext && played_ + Waited(next) > clock_)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void Player::ApplyLine(const Command& c)
{
    switch (c.Kind) {
    case Op::NewGame:
        game_.NewGame(static_cast<int>(c.Ints[0]), static_cast<int>(c.Ints[1]));
        game_.FStory.Active = false;
        // RunFrame draws nothing while the menu is visible, so it has to be closed for the new
        // game to show.
        Menu->FVisible = false;
        break;
    case Op::Story:
        // Without a name the run starts on the story that is already loaded.
        if (!c.Text.empty())
            game_.LoadStoryMode(environment_.StoryFile(c.Text));
        game_.StartStoryRun();
        break;
    case Op::Key:
        // Keys that would leave the game or reach the menu are where the
        // recorded game ended: nothing after them is the game's.
        if (Menu->FVisible || game_.KeyLeavesGame(static_cast<uint16_t>(c.Ints[0]), c.Repeat)) {
            // The line is not carried out. Idle sees atEnd_ and leaves its loop.
            Finish();
            return;
        }
        game_.KeyDown(static_cast<uint16_t>(c.Ints[0]), c.Repeat,
            c.Computer >= 0 ? KeySource::Computer(c.Computer) : KeySource::Keyboard());
        break;
    case Op::Char:
        game_.KeyPress(static_cast<uint8_t>(c.Ints[0]));
        break;
    // Affects only the single frame commands that follow; a frames line carries a time for each
    // step.
    case Op::FrameTime:
        frameTime_ = c.Floats[0];
        break;
    // Frame and Gravity get here only with a count of zero, because Peek reports the others as
    // items of their own. Print changes nothing in the game.
    case Op::Frame:
    case Op::Gravity:
    case Op::Print:
        break;
    default:
        ApplyState(game_, c, environment_);
        break;
    }
}

// Whether a frame is drawn depends on the watcher's speed and machine. Both ways must therefore
// leave the same game state, or one recording would play out differently from one watching to the
// next.
void Player::RunFrame(float time, bool draw, bool last)
{
    if (!draw || Menu->FVisible) {
        if (TwoPlayer)
            game_.RunTwoPlayerFrameRules(time);
        else
            game_.RunSinglePlayerFrameRules(time);
        return;
    }
    // As the game's own frames: draw, show, then advance by the frame time.
    const bool two = TwoPlayer;
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    const TPictureArea area = PictureArea(window_);
    if (two)
        game_.DrawTwoPlayerScene(area);
    else
        game_.DrawSinglePlayerScene(area);
    // Read before the overlay is drawn, so the kept picture is free of the replay sign.
    if (last)
        held_ = ReadPicture(window_);
    DrawOverlay(area, false);
    window_.SwapBuffers();
    ++FrameCount;
    // The advance calls take no time argument, so the recorded time is set here first.
    game_.FFrameTime = time;
    if (two)
        game_.AdvanceTwoPlayerFrame();
    else
        game_.AdvanceSinglePlayerFrame();
}

// Reached at the end of the script or at a key that leaves the game. The guard makes OnEnd fire
// once per playback. The game stays taken over: Idle goes on presenting held_ until Stop.
void Player::Finish()
{
    if (atEnd_)
        return;
    atEnd_ = true;
    // The last frame as the game showed it; without one, the game as it is.
    if (held_.Rgba.empty())
        held_ = DrawStill(false);
    Present(held_);
    if (OnEnd)
        OnEnd(path_, held_);
}

void Player::Fail(const std::string& message)
{
    // The playback ends at the next pass; the message names the line.
    stopWanted_ = true;
    // A message that already names its line is passed on as it is. Behind the last command there
    // is no line to look up.
    if (message.rfind("line ", 0) == 0 || cursor_.command >= script_.Count())
        throw DworpError("The recording " + path_ + " cannot be played on:\n" + message);
    throw DworpError("The recording " + path_ + " cannot be played on:\nline " +
        std::to_string(script_.LineAt(cursor_.command)) + ": " + message);
}

Picture Player::DrawStill(bool paused)
{
    // Drawing moves the eyes, the shrinking dworps and the banner on; a
    // still picture puts them back, so the game goes on as recorded.
    const TPlayGround wells[2] = {game_.FPlayground[0], game_.FPlayground[1]};
    const bool settling[2] = {game_.FSettling[0], game_.FSettling[1]};
    const float banner = game_.FBannerFade;
    // A random number used up while drawing would shift all that follow, so the seed is put back
    // as well.
    const uint32_t seed = Rng::Seed();
    const TPictureArea area = PictureArea(window_);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (TwoPlayer)
        game_.DrawTwoPlayerScene(area);
    else
        game_.DrawSinglePlayerScene(area);
    // Read before the overlay, so the result shows the game alone even when the pause sign is on
    // the screen.
    Picture picture = ReadPicture(window_);
    DrawOverlay(area, paused);
    window_.SwapBuffers();
    for (int p = 0; p < 2; ++p) {
        game_.FPlayground[p] = wells[p];
        game_.FSettling[p] = settling[p];
    }
    game_.FBannerFade = banner;
    Rng::SetSeed(seed);
    return picture;
}

// An empty picture leaves the window black. The picture is drawn unscaled from the lower left
// corner, so after a resize it keeps its old size.
void Player::Present(const Picture& picture)
{
    int width = 0, height = 0;
    window_.ClientSize(width, height);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!picture.Rgba.empty()) {
        SetPixelProjection(width, height);
        // glDrawPixels is still subject to texturing, fog, blending and the tests, so state left
        // by the scene would alter the picture.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glDisable(GL_LIGHTING);
        glDisable(GL_FOG);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_CULL_FACE);
        glRasterPos2i(0, 0);
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glDrawPixels(picture.Width, picture.Height, GL_RGBA, GL_UNSIGNED_BYTE, picture.Rgba.data());
        glPopClientAttrib();
    }
    glPopAttrib();
    window_.SwapBuffers();
}

// The sign that this is a recording, its speed, and the pause.
void Player::DrawOverlay(const TPictureArea& area, bool paused)
{
    if (!TextureManager)
        return;
    BeginPictureOverlay(area);
    TextureManager->DrawTextureSized("replay_watching", 4, 4, 0, 320, 40);
    if (speed_ > 1 && MainFont) {
        const float white[3] = {1, 1, 1};
        MainFont->DrawText(std::to_string(speed_) + "x", {10.0f, 46.0f, 0.0f}, white, 1.0f, 1.2f, true);
    }
    if (paused)
        TextureManager->DrawTextureCentered("pause", 320, 200, 0, 1);
    EndPictureOverlay();
}

void Player::KeyDown(uint16_t key, bool repeated)
{
    if (!active_)
        return;
    // A recording may bring its own key settings. The watcher steers with the keys saved from
    // before the playback.
    const TPlayerKeys* keys = saved_ ? saved_->Flags.PlayerKeys : PlayerKeys;
    if (key == VirtualKeys::Escape || (atEnd_ && key == VirtualKeys::Return && !repeated)) {
        // Only a request; Idle calls Stop at its next pass. At the end picture Return works too,
        // though not as a repeat from a key held down since before.
        stopWanted_ = true;
    } else if (key == VirtualKeys::Char('P') && !repeated && !atEnd_ && !GameOver) {
        // Once the played game is over nothing moves but the end picture,
        // which the pause sign would cover.
        paused_ = !paused_;
        // Drops the real time since the last pass, so neither pausing nor resuming makes the
        // playback jump.
        last_ = Now();
    } else if (key == VirtualKeys::Right || key == keys[0].Right || key == keys[1].Right) {
        // Speeds go 1, 2, 4, 8. On the way down, halving 1 gives 0 and is raised to 1 again, which
        // keeps the division in IntroWait valid.
        speed_ = std::min(speed_ * 2, MaxSpeed);
    } else if (key == VirtualKeys::Left || key == keys[0].Left || key == keys[1].Left) {
        speed_ = std::max(speed_ / 2, 1);
    }
}

// Pauses but never resumes, so repeated interruptions are harmless; the watcher continues with P.
void Player::Interrupt()
{
    if (active_ && !atEnd_ && !paused_) {
        paused_ = true;
        last_ = Now();
    }
}

// Answers None until the hold is over, then gives the answer the recording holds. Because the hold
// is divided by the speed, 1500 ms become 375 ms at speed 4.
IntroKey Player::IntroWait()
{
    // The intro screen shows for a moment at the playing speed; Escape leaves.
    const int64_t now = Now();
    if (introStart_ < 0) {
        introStart_ = now;
        // An Escape already down when the intro appears does not count until it has been released
        // once.
        escapeReleased_ = !Application::KeyIsDown(VirtualKeys::Escape);
    }
    const bool escapeDown = Application::KeyIsDown(VirtualKeys::Escape);
    escapeReleased_ = escapeReleased_ || !escapeDown;
    if (escapeDown && escapeReleased_)
        stopWanted_ = true;
    if (Application::QuitRequested())
        stopWanted_ = true;
    if (!stopWanted_ && Hundredths(introStart_, now) * 10.0 < IntroHoldMs / speed_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return IntroKey::None;
    }
    // A negative start marks the next call as the first of a new intro. introHeld_ tells Idle to
    // leave the time spent here out of the budget.
    introStart_ = -1;
    introHeld_ = true;
    // Without a recorded answer the intro is simply confirmed, so the playback cannot hang here.
    if (environment_.IntroAnswers.empty())
        return IntroKey::Enter;
    const IntroKey answer = environment_.IntroAnswers.front();
    environment_.IntroAnswers.pop_front();
    return answer;
}

} // namespace Replay
