// Headless online matches, dworpsim on both sides, through the impairing
// relay of the tests' own (ImpairingRelay.h). Every black dworp one side
// sends must arrive exactly once in the other's well, no match may end in
// "connection lost", and a match either runs its full time or both sides
// name the same loser. Matches run side by side, each through its own relay.
#include "ImpairingRelay.h"
#include "common/MiniJson.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves it to the program to declare this variable. It is handed to posix_spawn so that the
// children get the test's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// No side may take longer; the children are killed after it.
constexpr auto SideLimit = std::chrono::seconds(150);
// The conditions the online match is promised to play through.
const LinkConditions Goal{milliseconds(300), milliseconds(50), 10, 2, 5};

// A child process and what is known of it. A pid of -1 means it was not started. A status of -1
// means it did not end by itself in time; WIFEXITED is false for that value, so the checks after
// the wait treat it as a failure.
struct Side {
    pid_t pid = -1;
    fs::path output;
    int status = -1;
};

// Starts dworpsim on a script without waiting for it. Its output goes to files rather than pipes,
// so a child cannot block on a full pipe while the test is busy with another one.
Side StartSim(const fs::path& script, const fs::path& output)
{
    Side side;
    side.output = output;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Errors get a file of their own, because the output file is parsed line by line as JSON.
    posix_spawn_file_actions_addopen(&actions, 2, (output.string() + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string sim = std::string(DWORP_BIN_DIR) + "/dworpsim";
    // The argument array wants non-const pointers; sim outlives the call, so the pointers stay
    // valid during it.
    char* argv[] = {const_cast<char*>(sim.c_str()), const_cast<char*>(script.c_str()), nullptr};
    // posix_spawn returns an error number instead of setting errno, and on failure the pid is not
    // to be relied on. Setting it to -1 lets StartMatch and WaitOrKill recognise a side that is
    // not running.
    if (posix_spawn(&side.pid, sim.c_str(), &actions, nullptr, argv, environ) != 0)
        side.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return side;
}

// Returns the lines that are not empty. A file that does not exist yet gives an empty list rather
// than an error, which ListeningPort needs while the host is still starting.
std::vector<std::string> Lines(const fs::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// The port the host printed, once it has.
uint16_t ListeningPort(const Side& host, Clock::time_point deadline)
{
    // Reads the output afresh every 20 ms until its first line announces the port. It gives up at
    // the deadline with 0, which StartMatch takes as a failed start.
    while (Clock::now() < deadline) {
        const auto lines = Lines(host.output);
        if (!lines.empty() && lines[0].find("listening") != std::string::npos)
            return static_cast<uint16_t>(std::stoi(MiniJson::Find(MiniJson::Parse(lines[0]), "listening")->text));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

// Waits for the sides one after another against one common deadline. The order does no harm: a
// child that ends while an earlier one is being waited for keeps its exit status until waitpid
// collects it here.
void WaitOrKill(std::vector<Side*> sides, Clock::time_point deadline)
{
    for (Side* side : sides) {
        while (side->pid > 0) {
            // The status is polled before the clock is looked at, so a side that had already
            // finished keeps its real result even when its turn comes after the deadline.
            const pid_t done = waitpid(side->pid, &side->status, WNOHANG);
            if (done == side->pid)
                break;
            if (Clock::now() > deadline) {
                kill(side->pid, SIGKILL);
                // Reaps the killed child, so no zombie is left; the status is then set to -1 to
                // mark it as having run out of time.
                waitpid(side->pid, &side->status, 0);
                side->status = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}

// A quick match: plant ready groups twice, so black dworps are sure to
// cross, and hurry each pair down; then wait for the verdict.
std::string QuickScript(const std::string& start, int seed)
{
    std::ostringstream s;
    // The same seed gives the same script, and its parity also decides which side key is pressed
    // below.
    s << "seed " << seed << "\nframetime 1.6\n" << start << '\n';
    // Three groups of four, cleared in one pass: three black dworps.
    const char* plants[2][3] = {{"BBBB..", "GGGG..", "RRRR.."}, {"..YYYY", "..BBBB", "..PPPP"}};
    // Groups are planted at steps 0 and 50 only, as i / 50 must be below 2. The second planting
    // uses the other set of columns.
    for (int i = 0; i < 200; ++i) {
        if (i % 50 == 0 && i / 50 < 2)
            for (int row = 5; row <= 7; ++row)
                s << "field 0 " << row << ' ' << plants[i / 50][row - 5] << '\n';
        // Step 3 presses 37 for an odd seed and 39 for an even one, step 5 presses 38, and steps
        // that match neither rule press 40. Step 38 matches both, and the side key wins because it
        // is tested first.
        s << "key " << (i % 7 == 3 ? (seed % 2 ? 37 : 39) : i % 11 == 5 ? 38 : 40) << "\nrun 50\n";
    }
    // The print must come last: the test takes the final line of the output as the state at the
    // end of the match.
    s << "net wait 40000\nprint\n";
    return s.str();
}

// A long match: a minute at the slowest level, each side played by the
// computer, with groups planted now and then so black dworps cross.
std::string LongScript(const std::string& start, int seed)
{
    std::ostringstream s;
    // Player 0 is given to the computer before the match starts, with the script's own seed, so
    // both sides of a long match play without key lines.
    s << "seed " << seed << "\nframetime 1.6\nopponent 0 normal " << seed << '\n' << start << '\n';
    const char* plants[2][3] = {{"BBBB..", "GGGG..", "RRRR.."}, {"..YYYY", "..BBBB", "..PPPP"}};
    // The two sets take turns as 0, 1, 0, 1. Four runs of 10000 and the wait of 20000 after them
    // add up to 60000, a little above the 58000 ms the test accepts as full time.
    for (int i = 0; i < 4; ++i) {
        for (int row = 5; row <= 7; ++row)
            s << "field 0 " << row << ' ' << plants[i % 2][row - 5] << '\n';
        s << "run 10000\n";
    }
    s << "net wait 20000\nprint\n";
    return s.str();
}

// Gives -1 for a path that is missing. The counters are compared with 0 or required to be above
// it, so a missing one fails the test instead of passing as zero. The value must be numeric, as
// std::stoi throws otherwise.
int Number(const MiniJson::Value& state, const std::string& path)
{
    const MiniJson::Value* v = MiniJson::Find(state, path);
    return v ? std::stoi(v->text) : -1;
}

// A string or other scalar as it reads, without quotes.
std::string Text(const MiniJson::Value& state, const std::string& path)
{
    const MiniJson::Value* v = MiniJson::Find(state, path);
    // No expected value in these tests is a question mark, so a missing path shows up as a
    // mismatch.
    if (!v)
        return "?";
    // The parser leaves the quotes on a string's text: "win" is five characters there, and
    // dropping the first and last leaves three. Numbers and booleans are returned as they stand.
    return v->kind == MiniJson::Value::Kind::String ? v->text.substr(1, v->text.size() - 2) : v->text;
}

// One row of the match table. The seed serves three times: as it is for the host and the relay,
// and plus one for the joining side, so in a quick match the two sides press opposite side keys.
struct MatchCase {
    const char* name;
    LinkConditions link;
    bool longMatch;
    int seed;
};

// One match: the host, the relay in front of it and the joining side.
struct Match {
    // Points into the static table Matches. The join and rematch tests leave it null, so code
    // shared with them must not use it.
    const MatchCase* kind = nullptr;
    Side host, join;
    // Created only after the host has printed its port, hence a pointer that starts out empty.
    std::unique_ptr<ImpairingRelay> relay;
    ImpairingRelay::Figures figures;
};

// What the side wrote to its error file, or an empty string if that file is empty or missing.
std::string Err(const Side& side)
{
    std::ostringstream text;
    text << std::ifstream(side.output.string() + ".err").rdbuf();
    return text.str();
}

// Starts the host and, once it listens, the relay and the joining side.
bool StartMatch(Match& m, const fs::path& dir, const std::string& hostScript, const std::string& joinScript,
    const LinkConditions& link, uint32_t seed)
{
    const std::string name = dir.filename().string();
    // The temporary stream is destroyed at the end of the statement, which closes the file. The
    // script is therefore complete on disk before the child is started.
    std::ofstream(dir / "host.sim") << hostScript;
    m.host = StartSim(dir / "host.sim", dir / "host.out");
    // The host has to come first, since the relay needs its port and the joining side needs the
    // relay's. A host that could not be spawned gives port 0 at once instead of using up the 20
    // seconds.
    const uint16_t hostPort = m.host.pid > 0 ? ListeningPort(m.host, Clock::now() + std::chrono::seconds(20)) : 0;
    if (hostPort == 0)
        return false;
    m.relay = std::make_unique<ImpairingRelay>(hostPort, link, seed);
    if (!m.relay->Ok())
        return false;
    // The joining side is pointed at the relay and not at the host, so its traffic passes through
    // the impaired link. The port is known only now, which is why the script carries the word
    // RELAY until this point.
    std::ofstream(dir / "join.sim") << std::regex_replace(joinScript, std::regex("RELAY"), std::to_string(m.relay->Port()));
    m.join = StartSim(dir / "join.sim", dir / "join.out");
    return m.join.pid > 0;
}

// The seeds lie ten apart because each match also uses the next number for its joining side: 11
// and 12, then 21 and 22. No two matches share a seed that way.
const MatchCase Matches[] = {
    {"quick at the goal's conditions", Goal, false, 11},
    {"quick at the goal's conditions, other seed", Goal, false, 21},
    {"a minute at the goal's conditions", Goal, true, 31},
    {"a minute at the goal's conditions, other seed", Goal, true, 41},
    {"quick at 100 ms and 10 % loss", {milliseconds(100), milliseconds(0), 10, 0, 0}, false, 51},
};

TEST(RelayMatch, MatchesThroughABadLinkPlayToTheirEnd)
{
    // The process id keeps test runs that go on at the same time out of each other's files.
    const fs::path root = fs::path(testing::TempDir()) / ("relay-" + std::to_string(getpid()));
    const auto started = Clock::now();
    // Sized once and not changed afterwards, because the list for WaitOrKill holds pointers into
    // its elements.
    std::vector<Match> matches(std::size(Matches));
    for (size_t i = 0; i < matches.size(); ++i) {
        Match& m = matches[i];
        m.kind = &Matches[i];
        const fs::path dir = root / ("match" + std::to_string(i));
        fs::create_directories(dir);
        // Both builders have the same signature, so the row simply picks the function that is
        // called for host and joining side alike.
        const auto script = m.kind->longMatch ? LongScript : QuickScript;
        // Start level 5 on the hard field fills a quick match's wells within seconds.
        const std::string level = m.kind->longMatch ? " 0 0" : " 5 2";
        // Returns as soon as the joining side is spawned, so the matches overlap. A quick host's
        // start line reads "net host 0 5 2", a long one's "net host 0 0 0".
        ASSERT_TRUE(StartMatch(m, dir, script("net host 0" + level, m.kind->seed),
            script("net join 127.0.0.1:RELAY", m.kind->seed + 1), m.kind->link, static_cast<uint32_t>(m.kind->seed)))
            << m.kind->name << " did not start:\n" << Err(m.host);
    }
    std::vector<Side*> sides;
    for (Match& m : matches) {
        sides.push_back(&m.host);
        sides.push_back(&m.join);
    }
    // The limit counts from before the first start, so time spent starting later matches comes out
    // of the same allowance.
    WaitOrKill(sides, started + SideLimit);

    int played = 0, blackDworps = 0;
    for (Match& m : matches) {
        // The relay is stopped only now, after both sides have ended or been killed; until then it
        // has to keep passing packets.
        m.figures = m.relay->Stop();
        SCOPED_TRACE(m.kind->name);
        // A side that failed may have printed nothing, and back() on an empty list is undefined,
        // so the test stops here with the side's error text.
        for (const Side* side : {&m.host, &m.join})
            ASSERT_TRUE(WIFEXITED(side->status) && WEXITSTATUS(side->status) == 0) << side->output << " failed:\n" << Err(*side);
        // The host's output begins with its listening line, so the state is taken from the last
        // line and not the first.
        const MiniJson::Value h = MiniJson::Parse(Lines(m.host.output).back());
        const MiniJson::Value j = MiniJson::Parse(Lines(m.join.output).back());
        const std::string hostResult = Text(h, "net.result"), joinResult = Text(j, "net.result");
        std::printf("%s: relay to the host %d forwarded, %d dropped, %d twice, %d late; to the joining side %d, %d, %d, %d\n",
            m.kind->name, m.figures.forwarded[0], m.figures.dropped[0], m.figures.duplicated[0], m.figures.reordered[0],
            m.figures.forwarded[1], m.figures.dropped[1], m.figures.duplicated[1], m.figures.reordered[1]);
        std::printf("  host: %d black sent, %d placed, result '%s', %s, %d ms; joining side: %d sent, %d placed, result '%s', %s, %d ms\n",
            Number(h, "net.black_sent"), Number(h, "net.black_placed"), hostResult.c_str(), Text(h, "net.reason").c_str(),
            Number(h, "net.match_ms"), Number(j, "net.black_sent"), Number(j, "net.black_placed"), joinResult.c_str(),
            Text(j, "net.reason").c_str(), Number(j, "net.match_ms"));

        // Shows that the relay really lost packets each way. Index 0 is the direction to the host,
        // index 1 to the joining side.
        EXPECT_GT(m.figures.dropped[0], 0);
        EXPECT_GT(m.figures.dropped[1], 0);
        // Without these two lines the comparison below would also hold for a match in which no
        // black dworp crossed, as 0 equals 0.
        EXPECT_GT(Number(h, "net.black_sent"), 0);
        EXPECT_GT(Number(j, "net.black_sent"), 0);
        // Compared crosswise: what one side sent must be what the other placed. With 3 sent by the
        // host and 3 placed by the joining side it passes; a lost one would leave 2 and a repeated
        // one 4.
        EXPECT_EQ(Number(h, "net.black_sent"), Number(j, "net.black_placed"));
        EXPECT_EQ(Number(j, "net.black_sent"), Number(h, "net.black_placed"));
        // A repeat or a gap would have been refused and counted.
        EXPECT_EQ(Number(h, "net.rejected"), 0);
        EXPECT_EQ(Number(j, "net.rejected"), 0);
        EXPECT_EQ(Number(h, "net.malformed"), 0);
        EXPECT_EQ(Number(j, "net.malformed"), 0);
        EXPECT_NE(Text(h, "net.reason"), "connection lost");
        EXPECT_NE(Text(j, "net.reason"), "connection lost");
        // The results must be opposite. Two winners or two losers would mean the sides disagree
        // about the end, and that does not count as decided.
        const bool decided = (hostResult == "win" && joinResult == "lose") || (hostResult == "lose" && joinResult == "win");
        // Full time excuses a missing verdict only in a long match; a quick match must be decided.
        const bool fullTime = Number(h, "net.match_ms") >= 58000 && Number(j, "net.match_ms") >= 58000;
        EXPECT_TRUE(decided || (m.kind->longMatch && fullTime))
            << "host '" << hostResult << "' after " << Number(h, "net.match_ms") << " ms, joining side '" << joinResult
            << "' after " << Number(j, "net.match_ms") << " ms";
        // A long match that ran its time may still be going on, so the game is required to be over
        // only where there is a loser.
        if (decided) {
            EXPECT_EQ(Text(h, "gameover"), "true");
            EXPECT_EQ(Text(j, "gameover"), "true");
        }
        ++played;
        blackDworps += Number(h, "net.black_sent") + Number(j, "net.black_sent");
    }
    std::printf("%d matches played, %d black dworps sent and placed once each; %lld s\n", played, blackDworps,
        static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count()));
    // After a failure the scripts and outputs stay on disk, so the match can be looked into.
    if (!HasFailure())
        fs::remove_all(root);
}

// Twenty computers join twenty hosts, each through a relay that loses
// nearly a third of everything each way. None may be taken for another
// version; at most one may fail to start its match.
TEST(RelayMatch, JoinsThroughALossyLinkStartTheirMatches)
{
    constexpr int Joins = 20;
    // The third value is the loss in percent; the last two impairments are switched off here, so
    // loss and delay are what the joins have to cope with.
    const LinkConditions lossy{milliseconds(300), milliseconds(50), 30, 0, 0};
    const fs::path root = fs::path(testing::TempDir()) / ("joins-" + std::to_string(getpid()));
    const auto started = Clock::now();
    std::vector<Match> matches(Joins);
    for (int i = 0; i < Joins; ++i) {
        const fs::path dir = root / ("join" + std::to_string(i));
        fs::create_directories(dir);
        // Builds either side's script from its start line; both sides of a join share the seed i.
        // There is no wait for a verdict, as only the start of the match matters in this test.
        const auto script = [i](const std::string& start) {
            return "seed " + std::to_string(i) + "\nframetime 1.6\n" + start + "\nrun 1500\nprint\n";
        };
        ASSERT_TRUE(StartMatch(matches[i], dir, script("net host 0"), script("net join 127.0.0.1:RELAY"), lossy,
            static_cast<uint32_t>(1000 + i)))
            << "join " << i << " did not start:\n" << Err(matches[i].host);
    }
    std::vector<Side*> sides;
    for (Match& m : matches) {
        sides.push_back(&m.host);
        sides.push_back(&m.join);
    }
    WaitOrKill(sides, started + SideLimit);

    int playing = 0, mismatched = 0, dropped = 0, sent = 0;
    for (int i = 0; i < Joins; ++i) {
        Match& m = matches[i];
        m.figures = m.relay->Stop();
        dropped += m.figures.dropped[0] + m.figures.dropped[1];
        sent += m.figures.forwarded[0] + m.figures.forwarded[1] + m.figures.dropped[0] + m.figures.dropped[1];
        // A join counts as played only if both processes ended by themselves with code 0. This is
        // counted and not asserted, because one of the twenty is allowed to fail.
        const bool played = WIFEXITED(m.host.status) && WEXITSTATUS(m.host.status) == 0 && WIFEXITED(m.join.status) &&
            WEXITSTATUS(m.join.status) == 0;
        playing += played ? 1 : 0;
        // Both error files are searched whether or not the join was played, so a side that reports
        // another version is counted in either case.
        for (const Side* side : {&m.host, &m.join}) {
            const std::string err = Err(*side);
            if (err.find("version mismatch") != std::string::npos)
                ++mismatched;
            if (!played && !err.empty())
                std::printf("join %d: %s", i, err.c_str());
        }
    }
    std::printf("%d of %d joins played, %d refused as another version; the relays dropped %d of %d packets; %lld s\n",
        playing, Joins, mismatched, dropped, sent,
        static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count()));
    EXPECT_EQ(mismatched, 0);
    // With twenty joins at least 19 must have played.
    EXPECT_GE(playing, Joins - 1);
    if (!HasFailure())
        fs::remove_all(root);
}


// The rematch online, dworpsim on both sides through the relay: each side
// prints where it stands at each step, and the prints must say what the
// case expects, in order.
using Expectations = std::vector<std::pair<const char*, const char*>>;

// One rematch case. A tail is script text added after the first match, and the side's expectations
// need one entry for each print in that tail, in the same order.
struct RematchCase {
    const char* name;
    LinkConditions link;
    // What each side does once the first match is decided and the end keys act.
    const char* hostTail;
    const char* joinTail;
    // Per print of each side.
    std::vector<Expectations> hostPrints, joinPrints;
};

// The same start again: level 5, the hard field's black rows, a match that runs.
const Expectations SecondMatch = {{"net.round", "1"}, {"net.rematch", "none"}, {"gameover", "false"},
    {"game_in_progress", "true"}, {"players.0.score", "50000"}, {"players.0.field.8", "KKKKKK"},
    {"players.0.field.7", "......"}, {"net.phase", "playing"}};
// The other side has asked and this one has not answered: the first match, round 0, is still on
// show as over.
const Expectations Offered = {{"net.rematch", "offered"}, {"gameover", "true"}, {"net.round", "0"}};

// The host's well fills at once: the joining side wins the first match.
std::string RematchScript(const std::string& start, bool host, const std::string& tail)
{
    std::ostringstream s;
    s << "seed 7\nframetime 1.6\n" << start << '\n';
    // Only the host gets the nearly blocked well and the pair placed in it, so who loses the first
    // match does not depend on play.
    if (host)
        s << "field 0 2 ..K...\npair 0 2 0 0 0 1\nframe\n";
    // The run after the tail prints nothing, so the number of state lines depends on the tail
    // alone. The tail must end in a line break, or the run would join its last command.
    s << "net wait 20000\nframe 48\n" << tail << "run 500\n";
    return s.str();
}

// A side that answers second waits and prints before it presses its key, so it has two prints,
// Offered and then SecondMatch; the side that presses first has one. The second row uses default
// link conditions, for comparison with the impaired link.
const RematchCase RematchCases[] = {
    {"both at once", Goal, "key 82\nnet rematch 20000\nprint\n", "key 82\nnet rematch 20000\nprint\n", {SecondMatch},
        {SecondMatch}},
    {"both at once on a clean link", {}, "key 82\nnet rematch 20000\nprint\n", "key 82\nnet rematch 20000\nprint\n",
        {SecondMatch}, {SecondMatch}},
    {"the host first, the joining side when asked", Goal, "key 82\nnet rematch 20000\nprint\n",
        "net rematch 20000\nprint\nkey 82\nnet rematch 20000\nprint\n", {SecondMatch}, {Offered, SecondMatch}},
    {"the joining side first, the host when asked", Goal, "net rematch 20000\nprint\nkey 82\nnet rematch 20000\nprint\n",
        "key 82\nnet rematch 20000\nprint\n", {Offered, SecondMatch}, {SecondMatch}},
    {"the host asks, the joining side leaves", Goal, "key 82\nnet rematch 20000\nprint\n",
        "net rematch 20000\nprint\nkey 13\nframe 5\nprint\n",
        {{{"net.rematch", "gone"}, {"gameover", "true"}, {"net.round", "0"}, {"menu.visible", "false"}}},
        {Offered, {{"menu.visible", "true"}, {"net.round", "0"}, {"game_in_progress", "false"}}}},
};

TEST(RelayMatch, RematchesThroughABadLink)
{
    const fs::path root = fs::path(testing::TempDir()) / ("rematch-" + std::to_string(getpid()));
    const auto started = Clock::now();
    std::vector<Match> matches(std::size(RematchCases));
    for (size_t i = 0; i < matches.size(); ++i) {
        const RematchCase& c = RematchCases[i];
        const fs::path dir = root / ("rematch" + std::to_string(i));
        fs::create_directories(dir);
        ASSERT_TRUE(StartMatch(matches[i], dir, RematchScript("net host 0 5 2", true, c.hostTail),
            RematchScript("net join 127.0.0.1:RELAY", false, c.joinTail), c.link, static_cast<uint32_t>(70 + i)))
            << c.name << " did not start:\n" << Err(matches[i].host);
    }
    std::vector<Side*> sides;
    for (Match& m : matches) {
        sides.push_back(&m.host);
        sides.push_back(&m.join);
    }
    // These matches are decided almost at once, so a shorter limit than SideLimit is used for all
    // of them together.
    WaitOrKill(sides, started + std::chrono::seconds(60));

    for (size_t i = 0; i < matches.size(); ++i) {
        Match& m = matches[i];
        const RematchCase& c = RematchCases[i];
        m.relay->Stop();
        SCOPED_TRACE(c.name);
        // Pairs each side with its own expectations, so one loop checks both and a failure names
        // the side by its output file.
        const std::pair<const Side*, const std::vector<Expectations>*> checks[] = {
            {&m.host, &c.hostPrints}, {&m.join, &c.joinPrints}};
        for (const auto& [side, prints] : checks) {
            ASSERT_TRUE(WIFEXITED(side->status) && WEXITSTATUS(side->status) == 0) << side->output << " failed:\n" << Err(*side);
            // Leaves out the host's listening line, so that index n means the n-th print on both
            // sides.
            std::vector<std::string> lines;
            for (const std::string& line : Lines(side->output))
                if (line.find("\"listening\"") == std::string::npos)
                    lines.push_back(line);
            // The counts must agree before the loop, which uses n to index the expectations. A
            // missing or surplus print therefore stops the test here.
            ASSERT_EQ(lines.size(), prints->size()) << side->output;
            for (size_t n = 0; n < lines.size(); ++n) {
                // Only the paths listed for this print are compared, as text: the number 0 and the
                // word none are both matched without quotes, and a missing path reads as a
                // question mark and fails.
                const MiniJson::Value state = MiniJson::Parse(lines[n]);
                for (const auto& [path, value] : (*prints)[n])
                    EXPECT_EQ(Text(state, path), value) << side->output << " print " << n << ": " << path << "\n" << Err(*side);
            }
        }
    }
    std::printf("%zu rematch cases; %lld s\n", matches.size(),
        static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count()));
    if (!HasFailure())
        fs::remove_all(root);
}

} // namespace
