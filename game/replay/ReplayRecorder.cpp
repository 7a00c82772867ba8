/*
 * Turns a running game into the text of a recording. GameStarting opens it with the carried state;
 * then the key, character, gravity and frame calls append lines to body_, with equal neighbouring
 * frames folded into runs. Handled belongs after each event: it notes a closed menu, sends new
 * text to the sink, or ends the recording. The state goes from Open through Close to Closed, where
 * result and final state are fixed, and through Finish back to Idle, where the sink gets the whole
 * text or is told to discard it.
 */
#include "ReplayRecorder.h"

#include "Dworpatron_Global.h"
#include "HighScores.h"
#include "Menu.h"
#include "ReplayFormat.h"
#include "ReplayState.h"
#include "RuleMath.h"
#include "ScenarioSet.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Replay {
namespace {

constexpr const char* Version = "1.0 [beta]";
constexpr int TokensPerLine = 24;
// Game time between two sends of new lines: a crash loses at most this.
constexpr double SendEveryHundredths = 100.0;
constexpr size_t SendEveryBytes = 16 * 1024;

std::string DateText(std::time_t date)
{
    std::tm local{};
    localtime_r(&date, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Compares bits, not values, so that playback gets exactly the recorded time: 0.0 and -0.0 stay
// apart, and a NaN equals itself.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

Mode ModeOfNewGame(const TDworpatron& game)
{
    if (!TwoPlayer)
        return Mode::Single;
    return game.FComputerPlays[0] || game.FComputerPlays[1] ? Mode::Computer : Mode::TwoPlayer;
}

} // namespace

const char* ModeName(Mode mode)
{
    switch (mode) {
    case Mode::Story: return "story";
    case Mode::TwoPlayer: return "twoplayer";
    case Mode::Computer: return "computer";
    default: return "single";
    }
}

Recorder::Recorder(TDworpatron& game, Sink& sink, std::function<std::time_t()> now)
    : game_(game), sink_(sink), now_(std::move(now))
{
}

Recorder::~Recorder() = default;

// Close leaves the state Closed, so an open recording passes through both steps in this one call.
void Recorder::Shutdown()
{
    if (state_ == State::Open)
        Close("quit");
    if (state_ == State::Closed)
        Finish();
}

void Recorder::GameStarting(GameStart start, int startLevel, int difficulty)
{
    if (state_ == State::Open)
        Close("new game");
    if (state_ == State::Closed)
        Finish();
    // An online match cannot be played back: half of it happens on the
    // other computer.
    if (game_.FOutbox) {
        // With no start line and the state Idle, the later calls for this game record nothing.
        startLine_.clear();
        return;
    }
    const bool story = start == GameStart::Story;
    info_ = {now_(), story ? Mode::Story : ModeOfNewGame(game_)};
    body_ = CarriedStateLines(game_, !story);
    // Held back until CommitStart, so that intro answers given during the start can be written in
    // front of it.
    startLine_ = StartLine(story, startLevel, difficulty, game_.FStoryFile);
    framesLine_.clear();
    lineTokens_ = 0;
    runOpen_ = false;
    sent_ = 0;
    sentAt_ = gameTime_ = 0.0;
    frames_ = events_ = 0;
    // The event that starts a game may close the menu too. This keeps Handled from writing that as
    // a resume.
    startedInEvent_ = true;
    scenario_.clear();
    endReason_.clear();
    finalState_.clear();
    player_.clear();
    storyQualified_ = false;
    pairsAtStart_ = game_.FPairsLanded;
    pairPlaced_ = false;
    // Pause lines are written only for changes, so the value at the start is the base to compare
    // with.
    paused_ = Paused;
    state_ = State::Open;
    sink_.Begin(info_, Header(false));
}

// Called first by the hooks that follow a start, and by Close. The first call writes the waiting
// line; later ones find it empty and return.
void Recorder::CommitStart()
{
    if (startLine_.empty())
        return;
    body_ += startLine_;
    startLine_.clear();
    if (const TDworpScenarioSet* set = game_.CurrentScenarioSet())
        scenario_ = set->ScenarioName;
}

// Writes the open run as one token: a gravity tick is " g", three in a row are " g*3". A run of
// one gets no count.
void Recorder::EndRun()
{
    if (!runOpen_)
        return;
    framesLine_ += ' ';
    if (runGravity_)
        framesLine_ += 'g';
    else
        framesLine_ += FormatFloat(runTime_);
    if (runCount_ > 1) {
        framesLine_ += '*';
        framesLine_ += std::to_string(runCount_);
    }
    // Cleared before EndLine, which calls back into EndRun; that inner call then returns at once.
    runOpen_ = false;
    if (++lineTokens_ >= TokensPerLine)
        EndLine();
}

void Recorder::EndLine()
{
    EndRun();
    // Also covers the case where EndRun has just filled the line and written it out itself.
    if (framesLine_.empty())
        return;
    body_ += "frames";
    body_ += framesLine_;
    body_ += '\n';
    framesLine_.clear();
    lineTokens_ = 0;
}

void Recorder::WriteLine(const std::string& line)
{
    // Frames gathered so far happened before this event and have to stand before it in the text.
    EndLine();
    body_ += line;
    body_ += '\n';
    ++events_;
}

// Extends the open run if kind and time match, else starts another. Two equal frames, a gravity
// tick and a frame give three runs, so the order of ticks and frames is kept. A run at
// MaxRunLength is split.
void Recorder::AddRun(bool gravity, float time)
{
    if (runOpen_ && runGravity_ == gravity && (gravity || SameBits(runTime_, time)) &&
        runCount_ < static_cast<uint32_t>(MaxRunLength)) {
        ++runCount_;
        return;
    }
    EndRun();
    runOpen_ = true;
    runGravity_ = gravity;
    runTime_ = time;
    runCount_ = 1;
}

// Catches pause changes made outside a recorded event. It has to run before the next line is
// written, so that playback has the same pause when it gets there.
void Recorder::NotePause()
{
    if (state_ != State::Open || Paused == paused_)
        return;
    paused_ = Paused;
    WriteLine(std::string("paused ") + (Paused ? "1" : "0"));
}

void Recorder::KeyDown(uint16_t key, bool repeated, int computerPlayer)
{
    CommitStart();
    // Noted before the game handles the key, since Handled and Close need to know how things stood
    // before it.
    menuWasVisible_ = Menu->FVisible;
    enteringAtKey_ = EnteringName;
    // Keys in the menu are the menu's; what they change for the game is
    // written when the game goes on.
    if (state_ != State::Open || Menu->FVisible)
        return;
    NotePause();
    WriteLine("key " + std::to_string(key) + (repeated ? " repeat" : "") +
        (computerPlayer >= 0 ? " computer " + std::to_string(computerPlayer) : ""));
}

void Recorder::KeyPress(uint8_t ch)
{
    CommitStart();
    if (state_ != State::Open)
        return;
    NotePause();
    WriteLine("char " + std::to_string(ch));
}

void Recorder::GravityPass()
{
    CommitStart();
    if (state_ != State::Open)
        return;
    NotePause();
    AddRun(true, 0.0f);
    // Ticks count towards MaxEvents although a run of them takes up just one token.
    ++events_;
}

void Recorder::IntroAnswered(IntroKey key)
{
    if (state_ != State::Open)
        return;
    const std::string word(IntroAnswers[key == IntroKey::Escape ? 1 : key == IntroKey::Closed ? 2 : 0]);
    // The answer goes before the line whose run waits for it.
    if (!startLine_.empty()) {
        body_ += "intro " + word + "\n";
        return;
    }
    WriteLine("intro " + word);
}

void Recorder::FrameAdvanced(float frameTime)
{
    CommitStart();
    if (state_ != State::Open)
        return;
    // The frames never change the pause: one changed by now was changed before this frame.
    NotePause();
    AddRun(false, frameTime);
    ++frames_;
    gameTime_ += frameTime;
}

void Recorder::Handled()
{
    CommitStart();
    // The menu was open when the key came and is gone now: its settings are written, then the
    // resume line.
    const bool menuClosed = menuWasVisible_ && !Menu->FVisible;
    menuWasVisible_ = false;
    if (state_ == State::Open) {
        // What the event itself did to the pause, its line repeats.
        paused_ = Paused;
        if (menuClosed && !startedInEvent_ && GameInProgress) {
            EndLine();
            body_ += MenuLines(game_);
            WriteLine("resume");
        }
        startedInEvent_ = false;
        if (!GameInProgress) {
            Close(GameOver ? "game over" : "left");
            Finish();
        } else if (Menu->FStoryFinished) {
            // Not finished yet, because the player may still enter a name. The Closed branch below
            // finishes once the game is no longer in progress.
            Close("story finished");
        } else if (frames_ >= MaxFrames || events_ >= MaxEvents - 16) {
            // Longer than a recording may be: it ends here, the game goes on.
            Close("too long");
            Finish();
        } else {
            SendNewLines();
        }
    } else if (state_ == State::Closed && !GameInProgress) {
        Finish();
    }
}

void Recorder::Close(const char* reason)
{
    // The order matters: start line, pause, then open frames all have to be in body_ before the
    // closing lines.
    CommitStart();
    NotePause();
    EndLine();
    // A menu still open may have changed what the game shows.
    if (Menu->FVisible)
        body_ += MenuLines(game_);
    body_ += "print\n";
    endReason_ = reason;
    // Taken now, because the game may run on between Close and Finish.
    finalState_ = GameStateJson(game_);
    // The last key found the name entry open and the game has ended since, so NameText holds what
    // was entered.
    if (info_.Kind == Mode::Single && enteringAtKey_ && !GameInProgress)
        player_ = TrimName(NameText);
    storyQualified_ = info_.Kind == Mode::Story && Menu->FStoryEntryQualifies;
    pairPlaced_ = game_.FPairsLanded != pairsAtStart_;
    state_ = State::Closed;
    if (OnClosed)
        OnClosed();
}

void Recorder::Finish()
{
    // A game in which no pair landed is not worth keeping, so the sink drops what it was sent.
    if (!pairPlaced_) {
        state_ = State::Idle;
        body_.clear();
        sink_.Discard();
        return;
    }
    if (storyQualified_ && !GameInProgress)
        player_ = TrimName(NameText);
    // The opening header said unfinished. The full text carries the real result, which is known
    // only now.
    std::string text = Header(true);
    text += body_;
    text += FinalPrefix;
    text += finalState_;
    text += '\n';
    state_ = State::Idle;
    body_.clear();
    sink_.End(info_, text);
}

void Recorder::SendNewLines()
{
    if (sent_ >= body_.size())
        return;
    // Waits for enough text or enough game time, whichever comes first: 300 new bytes after 40
    // hundredths stay, but go out at 100. Frames still in framesLine_ are not part of body_ and
    // wait for EndLine.
    if (body_.size() - sent_ < SendEveryBytes && gameTime_ - sentAt_ < SendEveryHundredths)
        return;
    sink_.Append(std::string_view(body_).substr(sent_));
    sent_ = body_.size();
    sentAt_ = gameTime_;
}

// The unfinished form stops after the mode, because score, level and end are not settled while the
// game runs.
std::string Recorder::Header(bool finished) const
{
    std::string h = std::string(FirstHeaderLine) + "\n";
    h += "# version: " + std::string(Version) + "\n";
    h += "# date: " + DateText(info_.Date) + "\n";
    h += "# mode: " + std::string(ModeName(info_.Kind)) + "\n";
    if (!finished)
        return h + "# end: unfinished (the game did not close this recording)\n";
    if (!scenario_.empty())
        h += "# scenario: " + scenario_ + "\n";
    if (!player_.empty())
        h += "# player: " + player_ + "\n";
    const int32_t* score = game_.FScore;
    h += "# score: " + std::to_string(score[0]);
    if (info_.Kind == Mode::TwoPlayer || info_.Kind == Mode::Computer)
        h += " " + std::to_string(score[1]);
    h += "\n# level: " + std::to_string(game_.FLevel) + "\n";
    if (info_.Kind == Mode::Story) {
        // LevelIndex counts from zero, and the minimum caps it: with ten levels, index 3 gives
        // 4/10 and index 10 still gives 10/10.
        const TStoryState& s = game_.FStory;
        // Levels reached of all, and the time used.
        h += "# story: " + std::to_string(std::min<int>(s.LevelIndex + 1, static_cast<int>(s.Levels.size()))) + "/" +
            std::to_string(s.Levels.size()) + " " + StoryTimeText(s.Score) + "\n";
    }
    h += "# end: " + endReason_ + "\n";
    char length[64];
    // gameTime_ is in hundredths, so 12340 is shown as 123.4 s.
    std::snprintf(length, sizeof length, "# frames: %lld (%.1f s)\n", static_cast<long long>(frames_), gameTime_ / 100.0);
    return h + length;
}

} // namespace Replay
