// The computer opponent's figures: the processor time of one placement
// decision per strength as a share of a 60 Hz frame, and a strength table
// from seeded headless matches of computer against computer. Prints
// figures only; nothing here passes or fails.
//
// bench_opponent [MATCHES] [PAIRING...]   e.g. bench_opponent 20 hard-easy
#include "Dworpatron_Global.h"
#include "Sim.h"
#include "opponent/Opponent.h"
#include "opponent/Opponents.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double FrameMs = 1000.0 / 60.0;
constexpr float FrameTime = static_cast<float>(FrameMs / 10.0); // hundredths of a second
// Simulated time, counted in whole frames: the first frame start at or past 125 ms is the eighth
// step, at 133.3 ms, so gravity really ticks every eighth frame.
constexpr double GravityMs = 125.0;
constexpr double LongestMatchMs = 10 * 60 * 1000.0;
constexpr double LongMatchMs = 2 * 60 * 1000.0;

// Chains as the game plays them: each frame whose group check clears
// something is one link; a new pair landing starts the next chain.
class ChainWatch {
public:
    // Call once per frame, after the rules have run: both the landing and the clear are read from
    // the state that this frame left behind.
    void AfterFrame(const TDworpatron& game, int p)
    {
        const TFallingPair& pair = game.FPair[p];
        // A drop in Appear since the last frame is taken as a new pair having come into play.
        if (pair.Appear < lastAppear_)
            landed_ = true;
        lastAppear_ = pair.Appear;
        if (!FreshClear(game.FPlayground[p]))
            return;
        // The landing is remembered until the next clear, however many frames later. Two clears, a
        // landing and one more clear give chains of 2 and 1.
        if (landed_ || current_ == 0) {
            Finish();
            landed_ = false;
        }
        ++current_;
    }
    // Stores the running chain, if there is one, and resets the count, so a second call adds
    // nothing.
    void Finish()
    {
        if (current_ > 0)
            chains.push_back(current_);
        current_ = 0;
    }
    int Longest() const { return chains.empty() ? 0 : *std::max_element(chains.begin(), chains.end()); }

    std::vector<int> chains;

private:
    // Dworps marked in this very frame still hold their full size.
    static bool FreshClear(const TPlayGround& well)
    {
        // One fresh cell is enough: several groups cleared in the same frame count as a single
        // link.
        for (const auto& column : well)
            for (const TCell& cell : column)
                if (cell.Vanish == 1.0f)
                    return true;
        return false;
    }
    int current_ = 0;
    bool landed_ = false;
    float lastAppear_ = 2.0f;
};

struct MatchResult {
    int winner = -1; // player index, -1 when time ran out
    double ms = 0;
    ChainWatch chains[2];
};

// Plays one match in simulated time, as fast as the processor allows. The strengths belong to
// players 0 and 1 by position, and each side's decision times are appended to the entry of its
// strength in `times`.
MatchResult PlayMatch(uint32_t seed, const std::string& left, const std::string& right,
    std::map<std::string, std::vector<double>>& times)
{
    Sim::Runner runner;
    std::ostringstream ignored;
    // The opponents' seeds never repeat across matches: match seed 1000 gives 2001 and 2002, 1001
    // gives 2003 and 2004.
    std::istringstream script("seed " + std::to_string(seed) + "\ntwoplayer 1\nnewgame 0 0\nopponent 0 " + left + " " +
        std::to_string(seed * 2 + 1) + "\nopponent 1 " + right + " " + std::to_string(seed * 2 + 2) + "\n");
    runner.Run(script, ignored);
    TDworpatron& game = runner.Game();
    std::vector<double> decisions[2];
    // Set after the script has run, since the script chooses the opponents. The vectors are local,
    // so the times are copied out before returning.
    for (int p = 0; p < 2; ++p)
        Opponents::At(p)->DecisionTimes = &decisions[p];

    MatchResult result;
    double gravityDue = GravityMs;
    while (!GameOver && result.ms < LongestMatchMs) {
        if (result.ms >= gravityDue) {
            game.GravityTimerTick();
            gravityDue = result.ms + GravityMs;
        }
        // The order matters: the rules advance the wells, the opponents act on the result, and
        // only then do the watches look at the frame.
        game.RunTwoPlayerFrameRules(FrameTime);
        Opponents::Act(game);
        for (int p = 0; p < 2; ++p)
            result.chains[p].AfterFrame(game, p);
        result.ms += FrameMs;
    }
    // A chain still open when the match ends has no later clear to close it, so it is stored here.
    for (auto& watch : result.chains)
        watch.Finish();
    // Without a game over the winner stays -1, which PrintPairing counts as a draw.
    if (GameOver)
        result.winner = 1 - Loser;
    times[left].insert(times[left].end(), decisions[0].begin(), decisions[0].end());
    times[right].insert(times[right].end(), decisions[1].begin(), decisions[1].end());
    return result;
}

// Totals over all matches of a pairing for one named strength, whichever player it was in each
// match.
struct SideFigures {
    int wins = 0;
    long chainSum = 0;
    long chainCount = 0;
    long longestSum = 0;
    int longest = 0;
    int longMatchesWith4 = 0;
};

// Takes the value at share times count, rounded down: with 50 values a share of 0.99 gives 49.5,
// so index 49, the last. The cap keeps a share of 1 inside the list.
double Percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())));
    return values[index];
}

// Match seeds start at 1000 for each pairing, so the pairings meet the same seeds. The match count
// is a divisor and must be at least 1.
void PrintPairing(const std::string& strong, const std::string& weak, int matches,
    std::map<std::string, std::vector<double>>& times)
{
    SideFigures sides[2]; // 0 the first named, 1 the second
    int draws = 0;
    int longMatches = 0;
    double totalMs = 0;
    for (int m = 0; m < matches; ++m) {
        // Sides alternate: player 1's update runs first in a frame.
        const bool swapped = m % 2 == 1;
        const MatchResult r = PlayMatch(static_cast<uint32_t>(1000 + m), swapped ? weak : strong, swapped ? strong : weak, times);
        totalMs += r.ms;
        const bool isLong = r.ms > LongMatchMs;
        longMatches += isLong;
        for (int p = 0; p < 2; ++p) {
            // Maps the player back to the named side: in an odd match player 0 plays the second
            // strength, so its figures go to sides[1].
            SideFigures& s = sides[swapped ? 1 - p : p];
            const ChainWatch& w = r.chains[p];
            for (int c : w.chains)
                s.chainSum += c;
            s.chainCount += static_cast<long>(w.chains.size());
            s.longestSum += w.Longest();
            s.longest = std::max(s.longest, w.Longest());
            // Counts matches, not chains: a long match with three such chains adds one.
            if (isLong && w.Longest() >= 4)
                ++s.longMatchesWith4;
        }
        if (r.winner < 0)
            ++draws;
        else
            ++sides[swapped ? 1 - r.winner : r.winner].wins;
    }
    std::printf("%-6s v %-6s  wins %3d : %-3d  draws %2d  mean match %5.1f s  matches over 2 min %3d\n", strong.c_str(),
        weak.c_str(), sides[0].wins, sides[1].wins, draws, totalMs / matches / 1000.0, longMatches);
    for (int i = 0; i < 2; ++i) {
        const SideFigures& s = sides[i];
        // The chain mean is over chains and is 0 when there were none; the mean of the longest is
        // over all matches, those without a chain included.
        std::printf("    %-6s chain mean %.2f, longest per match mean %.2f, longest %d; a 4+ chain in %d of the %d matches over 2 min\n",
            (i == 0 ? strong : weak).c_str(), s.chainCount ? static_cast<double>(s.chainSum) / s.chainCount : 0.0,
            static_cast<double>(s.longestSum) / matches, s.longest, s.longMatchesWith4, longMatches);
    }
    // Shows each pairing's rows as soon as it is done, even when the output goes to a file or
    // pipe.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    int matches = 100;
    std::vector<std::pair<std::string, std::string>> pairings;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t dash = arg.find('-');
        // An argument without a dash is the match count, and the last one given wins; "hard-easy"
        // splits at its first dash into the two strengths.
        if (dash == std::string::npos)
            matches = std::max(1, std::stoi(arg));
        else
            pairings.emplace_back(arg.substr(0, dash), arg.substr(dash + 1));
    }
    if (pairings.empty())
        pairings = {{"hard", "easy"}, {"hard", "normal"}, {"normal", "easy"}};

    // Shared by the pairings, so a strength's decisions are pooled over its opponents and sides.
    std::map<std::string, std::vector<double>> times;
    std::printf("Strength table: %d seeded matches per pairing, computer against computer at 60 frames per second,\n"
                "sides taking turns, difficulty easy, start level 0, %d minutes at most (then a draw)\n",
        matches, static_cast<int>(LongestMatchMs / 60000));
    for (const auto& [strong, weak] : pairings)
        PrintPairing(strong, weak, matches, times);

    std::printf("\nOne placement decision, processor time, as a share of a 60 Hz frame (%.2f ms):\n", FrameMs);
    for (const char* strength : {"easy", "normal", "hard"}) {
        // Looking up a strength that did not play creates an empty list, which is then skipped, so
        // it gets no row.
        const auto& t = times[strength];
        if (t.empty())
            continue;
        // The factor turns seconds into milliseconds: 0.0005 becomes 0.5 ms, or 3.00% of a 16.67
        // ms frame.
        const double median = Percentile(t, 0.5) * 1000.0;
        const double p99 = Percentile(t, 0.99) * 1000.0;
        std::printf("    %-6s median %.3f ms = %5.2f%%   99th percentile %.3f ms = %5.2f%%   (%zu decisions)\n", strength,
            median, 100.0 * median / FrameMs, p99, 100.0 * p99 / FrameMs, t.size());
    }
    return 0;
}
