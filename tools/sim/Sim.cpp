/*
 * Runs a script of text commands against the real game rules without a window, and prints the
 * game's state as JSON on request. Execute checks each line, charges its cost to a tally, and
 * passes it either to the recordings' reader or to ExecuteOwnLine. Both end up in Frames, which
 * polls an online match, applies the rules for one frame and lets computer players act. Time is
 * simulated through clockMs_, except that an online match ties it to the wall clock. Much of the
 * state lies in globals such as Game, Menu and TwoPlayer, which the constructor sets up afresh and
 * the destructor takes down.
 */
#include "Sim.h"

#include "Dworpatron_FX.h"
#include "Dworpatron_Global.h"
#include "Error.h"
#include "FileSystem.h"
#include "IniFile.h"
#include "Menu.h"
#include "NetAddress.h"
#include "OnlineMatch.h"
#include "Random.h"
#include "ReplayFormat.h"
#include "ScenarioSet.h"
#include "Services.h"
#include "SoundSystem.h"
#include "opponent/Opponent.h"
#include "opponent/Opponents.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>
#include <thread>
#include <vector>

namespace Sim {
namespace {

// Malformed marks a line that cannot be read or that exceeds the tally's limits; Refused marks a
// readable line whose command could not be carried out.
constexpr int Malformed = 2;
constexpr int Refused = 1;
constexpr double GravityIntervalMs = 125.0;
// A letter's position is the colour number stored in a cell, with 0 for empty. These numbers are
// one higher than the colours 0 to 4 that pair and next take.
constexpr char FieldLetters[] = ".RGBPYK";
// Real time a match may take to come together before the script gives up.
constexpr auto MatchWaitLimit = std::chrono::seconds(45);
constexpr auto CodeWaitLimit = std::chrono::seconds(10);

const char* JsonBool(bool value) { return value ? "true" : "false"; }

// Lower case means the same colour in a vanishing cell: 'R' gives 1, 'r' gives 1 with vanishing
// set, and an unknown letter gives -1.
int ColourOfLetter(char letter, bool& vanishing)
{
    vanishing = letter >= 'a' && letter <= 'z';
    const char upper = vanishing ? static_cast<char>(letter - 'a' + 'A') : letter;
    for (int i = 0; FieldLetters[i]; ++i)
        if (FieldLetters[i] == upper && (i > 0 || !vanishing))
            return i;
    return -1;
}

} // namespace

// The callbacks below capture this, so a Runner has to stay at one address for as long as its game
// lives.
Runner::Runner()
{
    // Every runner starts from the same state, so a script replays exactly.
    ResetGameGlobals();
    Opponents::Clear();
    DestroyServices();
    CreateServices();
    // The sound system must exist before it can be hooked. Names pile up here until StateJson
    // prints and clears them.
    SoundSystem->OnPlaySample = [this](const std::string& name, bool) { sounds_.push_back(name); };
    Rng::SetSeed(0);
    game_ = std::make_unique<TDworpatron>(nullptr);
    ::Game = game_.get();
    // Each intro takes the next answer an intro line gave, Enter without one.
    game_->FIntroKeyPoller = [this] {
        if (environment_.IntroAnswers.empty())
            return IntroKey::Enter;
        const IntroKey key = environment_.IntroAnswers.front();
        environment_.IntroAnswers.pop_front();
        return key;
    };
    // A relative story file is looked for where dworpsim runs, then in the
    // game's own directory beside dworpsim, where recordings name it.
    environment_.StoryFile = [](const std::string& name) {
        if (Fs::FileExists(name) || (!name.empty() && name[0] == '/'))
            return name;
        const std::string besideProgram = Fs::ExecutableDirectory() + "/" + name;
        return Fs::FileExists(besideProgram) ? besideProgram : name;
    };
    environment_.ScenarioSet = [this](const std::string& name) { return AddScenarioSet(name); };
    // One scenario set is registered before the play state is set up.
    AddScenarioSet("sim.ini");
    game_->SetUpPlayState();
}

Runner::~Runner()
{
    // The last messages (the answer to a top-out) go out before the goodbye.
    online_.reset();
    Opponents::Clear();
    ::Game = nullptr;
    // The game goes after the online match, which holds a reference to it, and after the global
    // pointer has been cleared. The services were created before the game and are destroyed after
    // it.
    game_.reset();
    DestroyServices();
}

// Returns the index of the set with this name and adds an empty one only when there is none, so
// asking twice gives the same index. Sets are appended, which keeps earlier indices valid.
int32_t Runner::AddScenarioSet(const std::string& name)
{
    for (size_t i = 0; i < game_->FScenarioSets.size(); ++i)
        if (game_->FScenarioSets[i]->ScenarioName == name)
            return static_cast<int32_t>(i);
    auto set = std::make_unique<TDworpScenarioSet>();
    set->ScenarioName = name;
    game_->FScenarioSets.push_back(std::move(set));
    return static_cast<int32_t>(game_->FScenarioSets.size() - 1);
}

// The sets have to be registered between loading the levels and starting the run, so that each
// level's scenario name can be found.
void Runner::StartStory(const std::string& file)
{
    TDworpatron& g = *game_;
    if (!file.empty())
        g.LoadStoryMode(environment_.StoryFile(file));
    // The file's scenario names stand for sets of that name.
    for (const TStoryLevel& level : g.FStory.Levels)
        AddScenarioSet(level.Scenario);
    g.StartStoryRun();
}

// Adds a line's cost to the tally, whose limits stop a script that would run for too long. Passing
// a limit is reported as a malformed line.
void Runner::Count(int lineNumber, double frames, double gravity, bool effect)
{
    // Far beyond any limit stays far beyond it, without overflowing.
    const auto clamp = [](double n) { return static_cast<int64_t>(std::min(n, static_cast<double>(Replay::MaxFrames + Replay::MaxEvents))); };
    try {
        tally_.Add(lineNumber, clamp(frames), clamp(gravity), effect);
    } catch (const Replay::ReplayError& error) {
        throw ScriptError(lineNumber, error.Detail, Malformed);
    }
}

// Works out what a line will cost before it runs, so that an excessive one is turned down before
// it changes anything. The line must have at least one word.
void Runner::CountLine(const Replay::Words& words)
{
    // Reading is lenient here: text that is no number leaves the fallback, and negative or
    // infinite values count as 0. The command itself checks its arguments strictly later and
    // reports the error.
    const auto number = [&words](size_t i, double fallback) {
        double value = fallback;
        if (i < words.Count())
            std::from_chars(words[i].data(), words[i].data() + words[i].size(), value);
        return std::isfinite(value) && value > 0.0 ? value : 0.0;
    };
    const std::string_view command = words[0];
    const int lineNumber = words.Line();
    double frames = 0.0;
    double gravity = 0.0;
    if (command == "frame") {
        frames = number(1, 1.0);
    } else if (command == "gravity") {
        gravity = number(1, 1.0);
    } else if (command == "run" || (command == "net" && words.Count() > 1 && (words[1] == "wait" || words[1] == "rematch"))) {
        // The frames of that many milliseconds at the frame time set.
        const double ms = number(command == "run" ? 1 : 2, 0.0);
        // At frame time 1.6 a frame lasts 16 ms, so "run 1000" counts 1000 / 16 rounded up, 63
        // frames, and 1000 / 125 = 8 gravity ticks. A frame time of 0 counts no frames; the
        // command refuses it afterwards.
        frames = frameTime_ > 0.0f ? std::ceil(ms / (frameTime_ * 10.0)) : 0.0;
        gravity = std::ceil(ms / GravityIntervalMs);
    }
    Count(lineNumber, frames, gravity);
}

// Handles the words that only recordings use. A parse error or an exceeded limit is malformed,
// while a state the game will not accept is refused.
void Runner::ExecuteRecordingLine(const std::string& line, int lineNumber)
{
    Replay::Command c;
    try {
        if (!Replay::ParseLine(line, lineNumber, c))
            return;
        tally_.Count(c);
    } catch (const Replay::ReplayError& error) {
        throw ScriptError(lineNumber, error.Detail, Malformed);
    }
    // All but frame lines set state and are finished after this block. Frame steps are played
    // below through Frames, so that an online match and computer players take part in them too.
    if (c.Kind != Replay::Op::Frames) {
        try {
            Replay::ApplyState(*game_, c, environment_);
        } catch (const Replay::ReplayError& error) {
            throw ScriptError(lineNumber, error.Detail, Refused);
        }
        // Levels read here are not started yet; a later story line without a file does that and
        // finds their sets registered.
        if (c.Kind == Replay::Op::StoryFile)
            for (const TStoryLevel& level : game_->FStory.Levels)
                AddScenarioSet(level.Scenario);
        return;
    }
    for (const Replay::FrameStep& step : c.Steps)
        for (uint32_t n = 0; n < step.Count; ++n) {
            if (step.Gravity) {
                game_->GravityTimerTick();
            } else {
                // The recorded frame time stays in force afterwards, also for the script's own
                // frame and run lines.
                frameTime_ = step.Time;
                Frames(1);
            }
        }
}

void Runner::Run(std::istream& script, std::ostream& out)
{
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        // Blank lines are counted too, so that error messages name the line as an editor shows it.
        // An error leaves Run through the exception, and the rest of the script is not executed.
        ++number;
        Execute(line, number, out);
    }
}

// The order within a frame is fixed: messages from the other side come in first, the rules run
// next, and computer players then act on the result. clockMs_ is not moved here but in RunUntil,
// so plain frame lines bring the next timed gravity tick no closer.
void Runner::Frames(long count)
{
    for (long i = 0; i < count; ++i) {
        if (online_)
            online_->Poll(NetClock());
        if (TwoPlayer)
            game_->RunTwoPlayerFrameRules(frameTime_);
        else
            game_->RunSinglePlayerFrameRules(frameTime_);
        Opponents::Act(*game_);
    }
}

void Runner::Execute(const std::string& rawLine, int lineNumber, std::ostream& out)
{
    // The length is checked before the line is split into words.
    if (rawLine.size() > Replay::MaxLineLength)
        throw ScriptError(lineNumber, "the line is longer than " + std::to_string(Replay::MaxLineLength) + " characters", Malformed);
    const Replay::Words w(rawLine, lineNumber);
    if (w.Count() == 0)
        return;
    const Replay::CommandWord* word = Replay::FindWord(w[0]);
    const bool recordingOnly = word && word->Use == Replay::WordUse::RecordingOnly;
    try {
        // Recording lines are tallied in ExecuteRecordingLine instead, once parsed; counting them
        // here as well would charge them twice.
        if (!recordingOnly)
            CountLine(w);
        if (!word)
            w.Fail("unknown command " + Replay::Quoted(w[0]));
        if (recordingOnly)
            ExecuteRecordingLine(rawLine, lineNumber);
        else
            ExecuteOwnLine(word->Kind, w, out);
    } catch (const ScriptError&) {
        throw;
    } catch (const Replay::WordError& error) {
        throw ScriptError(lineNumber, error.Detail, Malformed);
    } catch (const std::exception& error) {
        throw ScriptError(lineNumber, error.what(), Refused);
    }
}

// Carries out one command that is not confined to recordings. Each case checks its word count and
// ranges itself, since CountLine lets bad arguments pass.
void Runner::ExecuteOwnLine(Replay::Op command, const Replay::Words& w, std::ostream& out)
{
    TDworpatron& g = *game_;
    switch (command) {
    case Replay::Op::Seed:
        w.ExpectCount(2, 2);
        Rng::SetSeed(static_cast<uint32_t>(w.Integer(1, 0, std::numeric_limits<uint32_t>::max())));
        break;
    case Replay::Op::Settings: {
        // A dworp.ini as the game reads it at start-up, display mode aside.
        if (w.Count() < 2)
            w.Fail("'settings' needs a file name");
        const std::string file = w.Rest(1);
        if (!Fs::FileExists(file))
            throw InOutError("Settings file " + file + " not found");
        g.ApplySettings(ReadGameSettings(IniFile::Load(Fs::ResolvePath(file))));
        break;
    }
    case Replay::Op::TwoPlayer:
        w.ExpectCount(2, 2);
        TwoPlayer = w.Integer(1, 0, 1) == 1;
        break;
    case Replay::Op::NewGame:
        w.ExpectCount(3, 3);
        g.NewGame(static_cast<int>(w.Integer(1, 0, 5)), static_cast<int>(w.Integer(2, 0, 2)));
        // A story left active by an earlier line would otherwise carry on into the plain game.
        g.FStory.Active = false;
        Menu->FVisible = false;
        break;
    case Replay::Op::Story:
        // Without a file the levels a storyfile line read start.
        StartStory(w.Count() > 1 ? w.Rest(1) : std::string());
        break;
    case Replay::Op::Field: {
        w.ExpectCount(4, 4);
        const auto p = w.Integer(1, 0, 1);
        const auto row = w.Integer(2, 0, PlaygroundRows - 1);
        const std::string_view cells = w[3];
        if (cells.size() != static_cast<size_t>(PlaygroundColumns))
            w.Fail("a field row has " + std::to_string(PlaygroundColumns) + " cells");
        for (int c = 0; c < PlaygroundColumns; ++c) {
            bool vanishing = false;
            const int colour = ColourOfLetter(cells[c], vanishing);
            if (colour < 0)
                w.Fail(std::string("'") + cells[c] + "' is not a cell (. R G B P Y K)");
            TCell& cell = g.FPlayground[p][c][row];
            cell.Colour = static_cast<uint8_t>(colour);
            // Vanish and Blink are written for every cell, so nothing remains of an animation that
            // was running in the row.
            cell.Vanish = vanishing ? 1.0f : 0.0f;
            cell.Blink = 0.0f;
        }
        break;
    }
    case Replay::Op::Pair: {
        w.ExpectCount(7, 8);
        const auto p = w.Integer(1, 0, 1);
        const auto x = w.Integer(2, 0, PlaygroundColumns - 1);
        const double y = w.Real(3);
        const auto o = w.Integer(4, 0, 3);
        // In orientation 1 the second dworp is to the left of the first and in orientation 3 to
        // the right, so each is ruled out in the column at that wall.
        if ((o == 1 && x == 0) || (o == 3 && x == PlaygroundColumns - 1))
            w.Fail("the pair's second dworp would stand outside the well");
        // An upright pair, orientation 0 or 2, takes up two rows and therefore has one row less to
        // stand in.
        if (y < 0.0 || y >= PlaygroundRows - ((o == 0 || o == 2) ? 1 : 0))
            w.Fail("the pair's row is outside the well");
        TFallingPair& pair = g.FPair[p];
        pair.X = static_cast<float>(x);
        pair.Y = static_cast<float>(y);
        pair.Orientation = static_cast<int32_t>(o);
        pair.Colours[0] = static_cast<uint8_t>(w.Integer(5, 0, 4));
        pair.Colours[1] = static_cast<uint8_t>(w.Integer(6, 0, 4));
        // Without the last argument the pair counts as fully appeared.
        pair.Appear = w.Count() > 7 ? static_cast<float>(w.Real(7)) : 1.0f;
        break;
    }
    case Replay::Op::Next: {
        w.ExpectCount(4, 4);
        const auto p = w.Integer(1, 0, 1);
        g.FNextColours[p][0] = static_cast<uint8_t>(w.Integer(2, 0, 4));
        g.FNextColours[p][1] = static_cast<uint8_t>(w.Integer(3, 0, 4));
        break;
    }
    case Replay::Op::Score:
        w.ExpectCount(3, 3);
        g.FScore[w.Integer(1, 0, 1)] = static_cast<int32_t>(
            w.Integer(2, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
        break;
    case Replay::Op::FrameTime: {
        w.ExpectCount(2, 2);
        const double t = w.Real(1);
        // Zero is accepted here, but run, net wait and net rematch refuse it, because their clock
        // would then stand still.
        if (t < 0.0)
            w.Fail("a frame time is not negative");
        frameTime_ = static_cast<float>(t);
        break;
    }
    case Replay::Op::Frame:
        w.ExpectCount(1, 2);
        Frames(static_cast<long>(w.Integer(1, 0, Replay::MaxRepeat, 1)));
        break;
    case Replay::Op::Gravity:
        w.ExpectCount(1, 2);
        // These ticks come on top of the timed ones; the due time that RunUntil keeps is not
        // changed.
        for (auto n = w.Integer(1, 0, Replay::MaxRepeat, 1); n > 0; --n)
            g.GravityTimerTick();
        break;
    case Replay::Op::Run:
        w.ExpectCount(2, 2);
        if (!(frameTime_ > 0.0f))
            w.Fail("'run' needs a frame time above 0");
        // There is no condition for stopping early, so the end time alone decides.
        RunUntil(clockMs_ + static_cast<double>(w.Integer(1, 0, Replay::MaxRepeat)), {}, false);
        break;
    case Replay::Op::Net:
        Net(w, out);
        break;
    case Replay::Op::Opponent: {
        // The computer at a player's side of a match, or off it again.
        w.ExpectCount(3, 4);
        const auto p = static_cast<int>(w.Integer(1, 0, 1));
        // Without a seed player 0 gets 1 and player 1 gets 2, so two computer players do not share
        // one.
        const auto seed = static_cast<uint32_t>(w.Integer(3, 0, std::numeric_limits<uint32_t>::max(), p + 1));
        if (w[2] == "off")
            Opponents::Unseat(g, p);
        else if (const auto strength = StrengthNamed(std::string(w[2])))
            Opponents::Seat(g, p, *strength, seed);
        else
            w.Fail(Replay::Quoted(w[2]) + " is not a strength (easy, normal, hard or off)");
        break;
    }
    case Replay::Op::Key: {
        // key VK [repeat] [computer P]: a held key's repeat, a computer player's press.
        const Replay::KeyArguments key = Replay::ReadKeyArguments(w);
        // A computer player's key goes straight to the game with its source, while a keyboard key
        // reaches it only if the online match has not taken it.
        const KeySource source = key.Computer >= 0 ? KeySource::Computer(key.Computer) : KeySource::Keyboard();
        // As in the game, an online match sees the keyboard's keys first.
        if (key.Computer >= 0 || !(g.FOnline && g.FOnline->KeyDown(key.Code, key.Repeat)))
            g.KeyDown(key.Code, key.Repeat, source);
        break;
    }
    case Replay::Op::Char:
        w.ExpectCount(2, 2);
        g.KeyPress(static_cast<uint8_t>(w.Integer(1, 0, 255)));
        break;
    case Replay::Op::Print:
        w.ExpectCount(1, 1);
        out << StateJson() << '\n';
        break;
    default:
        // The words only recordings use are read by the recordings' reader.
        w.Fail("unknown command " + Replay::Quoted(w[0]));
    }
}

// Plays frames until the simulated clock reaches end or done returns true; done may be empty. The
// frame time must be above 0, which the callers check, or the clock would never arrive. The last
// frame may pass end, and the next call carries on from there.
void Runner::RunUntil(double end, const std::function<bool()>& done, bool alwaysPaced)
{
    const double frameMs = frameTime_ * 10.0;
    // Timers fire between frames; one that is overdue fires once.
    while (clockMs_ < end && !(done && done())) {
        if (clockMs_ >= gravityDueMs_) {
            game_->GravityTimerTick();
            // The next tick is counted from the moment this one fired, not from when it was due.
            // With 16 ms frames, a tick due at 125 fires at 128, and the following one is due at
            // 253 and fires at 256.
            gravityDueMs_ = clockMs_ + GravityIntervalMs;
        }
        Frames(1);
        clockMs_ += frameMs;
        // The other side plays in real time; this one keeps up, never ahead.
        // Once the well has filled, only a wait for the other side needs the clock.
        const bool paced = online_ && online_->GetPhase() == TOnlineMatch::Phase::Playing && (alwaysPaced || !GameOver);
        // Pacing that starts, or starts again after a break, takes a new anchor. Each sleep is
        // measured from that anchor and not from the previous frame, so small delays do not add
        // up, and a late frame is followed by shorter sleeps until the clock has caught up.
        if (paced && !pacing_) {
            wallStart_ = std::chrono::steady_clock::now();
            clockAtStart_ = clockMs_;
        }
        pacing_ = paced;
        if (paced)
            std::this_thread::sleep_until(wallStart_ + std::chrono::microseconds(static_cast<int64_t>((clockMs_ - clockAtStart_) * 1000.0)));
    }
}

// What the match would log goes to standard error, so a side that did not
// come to a match says why.
static void NetNote(const std::string& text) { std::cerr << "dworpsim: " << text << '\n'; }

// Any net line creates the match object if there is none yet. The port mapping and meeting service
// are also kept in the Runner, so that a match object built later gets the same settings.
void Runner::Net(const Replay::Words& w, std::ostream& out)
{
    const int lineNumber = w.Line();
    if (w.Count() < 2)
        w.Fail("'net' needs host, join, wait, rematch, meet, portmap or hello");
    const std::string_view what = w[1];
    if (!online_) {
        online_ = std::make_unique<TOnlineMatch>(*game_);
        game_->FOnline = online_.get();
        online_->SetNoteSink(NetNote);
        // A script never asks a real router unless it says so.
        online_->SetPortMapping(portMapping_);
        online_->SetMeetService(meetService_);
    }
    const std::string argument = w.Count() > 2 ? std::string(w[2]) : std::string();
    if (what == "meet") {
        w.ExpectCount(3, 3);
        std::string host;
        uint16_t port = 0;
        if (!NetAddress::ParseHostAndPort(argument, MeetDefaultPort, host, port))
            w.Fail(Replay::Quoted(argument) + " is not HOST[:PORT]");
        meetService_ = argument;
        if (!online_->SetMeetService(meetService_))
            throw ScriptError(lineNumber, "the meeting service " + Replay::Quoted(argument) + " is not found", Refused);
    } else if (what == "portmap") {
        w.ExpectCount(3, 3);
        if (argument != "on" && argument != "off")
            w.Fail("'net portmap' takes on or off");
        portMapping_ = argument == "on";
        online_->SetPortMapping(portMapping_);
    } else if (what == "hello") {
        // Claims another version, to see a mismatch refused.
        w.ExpectCount(4, 4);
        NetProtocol::Hello hello;
        hello.Version = argument.substr(0, NetProtocol::MaxVersionLength);
        hello.Protocol = static_cast<uint16_t>(w.Integer(3, 0, 65535));
        // The old match is destroyed before its replacement is built, and the game's pointer and
        // all settings have to be handed to the new object again.
        online_.reset();
        online_ = std::make_unique<TOnlineMatch>(*game_, hello);
        game_->FOnline = online_.get();
        online_->SetNoteSink(NetNote);
        online_->SetPortMapping(portMapping_);
        online_->SetMeetService(meetService_);
    } else if (what == "host") {
        w.ExpectCount(3, 5);
        // Level and difficulty go together: four words would be a level without a difficulty.
        if (w.Count() == 4)
            w.Fail("'net host' takes a port and optionally a start level and a difficulty");
        const auto port = static_cast<uint16_t>(w.Integer(2, 0, 65535));
        Menu->FStartLevel = static_cast<int8_t>(w.Integer(3, 0, 5, 0));
        Menu->FDifficulty = static_cast<int8_t>(w.Integer(4, 0, 2, 0));
        // Tests talk to the loopback interface only, unless the script brings a
        // meeting service or a router (in network namespaces of their own).
        const bool everywhere = !meetService_.empty() || portMapping_;
        Menu->StartOnlineHost(everywhere ? "" : "127.0.0.1", port);
        // The output is flushed at once because the script blocks next, and whoever starts the
        // other side needs the port by then.
        out << "{\"listening\":" << online_->LocalPort() << "}\n" << std::flush;
        WaitForMatch(lineNumber, everywhere ? &out : nullptr);
    } else if (what == "join") {
        w.ExpectCount(3, 3);
        std::string host;
        uint16_t port = 0;
        // Parsing serves only to reject a bad argument early. The host and port found are dropped,
        // and the join gets the argument as written.
        if (!NetAddress::ParseHostAndPort(argument, NetProtocol::DefaultPort, host, port))
            w.Fail(Replay::Quoted(argument) + " is not a code or HOST[:PORT]");
        Menu->StartOnlineJoin(argument);
        WaitForMatch(lineNumber);
    } else if (what == "wait") {
        // Plays on until both sides know who lost, or the match ends otherwise.
        w.ExpectCount(3, 3);
        if (!(frameTime_ > 0.0f))
            w.Fail("'net wait' needs a frame time above 0");
        const double end = clockMs_ + static_cast<double>(w.Integer(2, 0, 100000000));
        RunUntil(
            end,
            [this] {
                // A filled well alone is not enough, as the other side's result may still be on
                // its way. Pacing stays on after that point because the answer arrives in real
                // time.
                return online_->GetPhase() != TOnlineMatch::Phase::Playing || (GameOver && game_->FOnlineView.ResultKnown);
            },
            true);
    } else if (what == "rematch") {
        // Plays on at the end picture until the rematch is settled here: the
        // new match runs, the other side asks (R answers), or none is possible.
        w.ExpectCount(3, 3);
        if (!(frameTime_ > 0.0f))
            w.Fail("'net rematch' needs a frame time above 0");
        const double end = clockMs_ + static_cast<double>(w.Integer(2, 0, 100000000));
        RunUntil(
            end,
            [this] {
                const OnlineRematch state = game_->FOnlineView.Rematch;
                // GameOver turning false means the new match has begun.
                return online_->GetPhase() != TOnlineMatch::Phase::Playing || !GameOver ||
                    state == OnlineRematch::Offered || state == OnlineRematch::Gone;
            },
            true);
    } else {
        w.Fail("unknown net command " + Replay::Quoted(what));
    }
}

// Blocks in real time, polling about every 2 ms, until the match leaves its waiting phase or 45
// seconds have passed. Anything but a running match then ends the line as refused, with the reason
// the session gives.
void Runner::WaitForMatch(int lineNumber, std::ostream* codeOut)
{
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + MatchWaitLimit;
    auto last = start;
    while (online_->GetPhase() == TOnlineMatch::Phase::Waiting && last < deadline) {
        online_->Poll(NetClock());
        // The code as soon as there is one, so that a test can hand it to the other side while this one waits.
        if (codeOut != nullptr && (!online_->Code().empty() || std::chrono::steady_clock::now() - start > CodeWaitLimit)) {
            *codeOut << "{\"code\":" << Replay::JsonString(online_->Code()) << "}\n" << std::flush;
            // The code is printed once. If none has come after 10 seconds an empty one is printed,
            // so that a reader waiting for this line is not held up.
            codeOut = nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const auto now = std::chrono::steady_clock::now();
        // The real time spent here is added up separately, since clockMs_ does not move during the
        // wait.
        waitedMs_ += std::chrono::duration<double, std::milli>(now - last).count();
        last = now;
    }
    if (online_->GetPhase() != TOnlineMatch::Phase::Playing)
        throw ScriptError(lineNumber,
            std::string("no match: ") + TNetSession::ReasonText(online_->LastCloseReason()), Refused);
    // The time spent waiting must not count as lag, so the next paced frame takes a new anchor.
    pacing_ = false;
}

std::string Runner::NetJson() const
{
    if (!online_)
        return "null";
    // These names are indexed by the numeric values of Phase and OnlineRematch and have to follow
    // the order of those enums.
    static const char* const phases[] = {"idle", "waiting", "playing", "closing"};
    static const char* const rematches[] = {"none", "asked", "offered", "agreed", "gone"};
    const TOnlineMatch::Stats& s = online_->GetStats();
    const TOnlineView& view = game_->FOnlineView;
    std::ostringstream j;
    j << "{\"role\":" << Replay::JsonString(online_->IsHost() ? "host" : "join")
      << ",\"phase\":" << Replay::JsonString(phases[static_cast<int>(online_->GetPhase())]) << ",\"black_sent\":" << s.blackSent
      << ",\"black_placed\":" << s.blackPlaced << ",\"snapshots_sent\":" << s.snapshotsSent
      << ",\"snapshots_applied\":" << s.snapshotsApplied << ",\"rejected\":" << s.rejected
      << ",\"malformed\":" << online_->Malformed() << ",\"refused\":" << online_->Refused()
      << ",\"result\":" << Replay::JsonString(view.ResultKnown ? (Loser == 0 ? "lose" : "win") : "")
      << ",\"match_ms\":" << online_->MatchLengthMs() << ",\"trouble\":" << JsonBool(view.LinkTrouble)
      << ",\"leave_asked\":" << JsonBool(view.LeaveAsked)
      << ",\"rematch\":" << Replay::JsonString(rematches[static_cast<int>(view.Rematch)]) << ",\"round\":" << static_cast<int>(online_->Round()) << ",\"relayed\":" << JsonBool(online_->Relayed())
      << ",\"reason\":" << Replay::JsonString(TNetSession::ReasonText(online_->LastCloseReason()))
      << ",\"notice\":" << static_cast<int>(Menu->FNotice) << ",\"names\":[" << Replay::JsonString(view.Names[0]) << ','
      << Replay::JsonString(view.Names[1]) << "]}";
    return j.str();
}

// The sounds and the net part are built as a fragment with a leading comma, for GameStateJson to
// place inside its object, for example ,"sounds":["drop"],"net":null without the net part when no
// match exists. Printing empties the list, so two prints in a row show a sound only once.
std::string Runner::StateJson()
{
    // The samples played since the last print.
    std::string sounds = ",\"sounds\":[";
    for (size_t i = 0; i < sounds_.size(); ++i) {
        sounds += i ? "," : "";
        sounds += Replay::JsonString(sounds_[i]);
    }
    sounds_.clear();
    // An online match's side of it, when the script takes part in one.
    if (online_)
        sounds += "],\"net\":" + NetJson();
    else
        sounds += "]";
    return Replay::GameStateJson(*game_, sounds);
}

} // namespace Sim
