// Two headless sides play a whole online match through a UDP relay of the
// test's own that holds every packet back 100 ms and drops one in ten. Every
// black dworp one side sends must arrive exactly once in the other's well,
// and both sides must name the same loser.
#include "MiniJson.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto RelayDelay = std::chrono::milliseconds(100);
constexpr int DropPercent = 10;
// No match may take longer; the children are killed after it.
constexpr auto MatchLimit = std::chrono::seconds(120);

// A UDP socket on the loopback interface at a port the system picks.
int LoopbackSocket(uint16_t& port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Sits between the joining side and the host: the joining side talks to its
// port, it talks to the host from a second socket. Packets are held back and
// dropped alike in both directions.
class Relay {
public:
    struct Figures {
        int forwarded[2] = {0, 0}; // to the host, to the joining side
        int dropped[2] = {0, 0};
    };

    explicit Relay(uint16_t hostPort)
    {
        clientSide_ = LoopbackSocket(port_);
        uint16_t unused = 0;
        hostSide_ = LoopbackSocket(unused);
        host_.sin_family = AF_INET;
        host_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        host_.sin_port = htons(hostPort);
        thread_ = std::thread([this] { Run(); });
    }

    ~Relay()
    {
        Stop();
        close(clientSide_);
        close(hostSide_);
    }

    bool Ok() const { return clientSide_ >= 0 && hostSide_ >= 0; }
    uint16_t Port() const { return port_; }
    Figures Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        return figures_;
    }

private:
    struct Held {
        Clock::time_point due;
        int direction; // 0 to the host, 1 to the joining side
        std::vector<char> bytes;
    };

    void Run()
    {
        std::mt19937 random(20240517);
        pollfd fds[2] = {{clientSide_, POLLIN, 0}, {hostSide_, POLLIN, 0}};
        while (!stop_) {
            poll(fds, 2, 2);
            for (int direction = 0; direction < 2; ++direction) {
                if (!(fds[direction].revents & POLLIN))
                    continue;
                std::vector<char> bytes(65536);
                sockaddr_in from{};
                socklen_t length = sizeof from;
                const ssize_t n = recvfrom(fds[direction].fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
                if (n < 0)
                    continue;
                if (direction == 0) {
                    client_ = from;
                    knowClient_ = true;
                }
                if (static_cast<int>(random() % 100) < DropPercent) {
                    ++figures_.dropped[direction];
                    continue;
                }
                bytes.resize(static_cast<size_t>(n));
                held_.push_back({Clock::now() + RelayDelay, direction, std::move(bytes)});
            }
            while (!held_.empty() && held_.front().due <= Clock::now()) {
                Held& h = held_.front();
                if (h.direction == 0)
                    sendto(hostSide_, h.bytes.data(), h.bytes.size(), 0, reinterpret_cast<sockaddr*>(&host_), sizeof host_);
                else if (knowClient_)
                    sendto(clientSide_, h.bytes.data(), h.bytes.size(), 0, reinterpret_cast<sockaddr*>(&client_), sizeof client_);
                ++figures_.forwarded[h.direction];
                held_.pop_front();
            }
        }
    }

    int clientSide_ = -1;
    int hostSide_ = -1;
    uint16_t port_ = 0;
    sockaddr_in host_{};
    sockaddr_in client_{};
    bool knowClient_ = false;
    std::deque<Held> held_;
    Figures figures_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct Side {
    pid_t pid = -1;
    fs::path output;
    int status = -1;
};

Side StartSim(const fs::path& script, const fs::path& output)
{
    Side side;
    side.output = output;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (output.string() + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string sim = std::string(DWORP_BIN_DIR) + "/dworpsim";
    char* argv[] = {const_cast<char*>(sim.c_str()), const_cast<char*>(script.c_str()), nullptr};
    if (posix_spawn(&side.pid, sim.c_str(), &actions, nullptr, argv, environ) != 0)
        side.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return side;
}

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
    while (Clock::now() < deadline) {
        const auto lines = Lines(host.output);
        if (!lines.empty() && lines[0].find("listening") != std::string::npos)
            return static_cast<uint16_t>(std::stoi(MiniJson::Find(MiniJson::Parse(lines[0]), "listening")->text));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

void WaitOrKill(std::vector<Side*> sides, Clock::time_point deadline)
{
    for (Side* side : sides) {
        while (side->pid > 0) {
            const pid_t done = waitpid(side->pid, &side->status, WNOHANG);
            if (done == side->pid)
                break;
            if (Clock::now() > deadline) {
                kill(side->pid, SIGKILL);
                waitpid(side->pid, &side->status, 0);
                side->status = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}

// One side's script: plant ready groups twice, so black dworps are sure to
// cross, and hurry each pair down; then wait for the verdict.
std::string Script(const std::string& start, int seed)
{
    std::ostringstream s;
    s << "seed " << seed << "\nframetime 1.6\n" << start << '\n';
    // Three groups of four, cleared in one pass: three black dworps.
    const char* plants[2][3] = {{"BBBB..", "GGGG..", "RRRR.."}, {"..YYYY", "..BBBB", "..PPPP"}};
    for (int i = 0; i < 200; ++i) {
        if (i % 50 == 0 && i / 50 < 2)
            for (int row = 5; row <= 7; ++row)
                s << "field 0 " << row << ' ' << plants[i / 50][row - 5] << '\n';
        s << "key " << (i % 7 == 3 ? (seed % 2 ? 37 : 39) : i % 11 == 5 ? 38 : 40) << "\nrun 50\n";
    }
    s << "net wait 40000\nprint\n";
    return s.str();
}

int Number(const MiniJson::Value& state, const std::string& path)
{
    const MiniJson::Value* v = MiniJson::Find(state, path);
    return v ? std::stoi(v->text) : -1;
}

// A string or other scalar as it reads, without quotes.
std::string Text(const MiniJson::Value& state, const std::string& path)
{
    const MiniJson::Value* v = MiniJson::Find(state, path);
    if (!v)
        return "?";
    return v->kind == MiniJson::Value::Kind::String ? v->text.substr(1, v->text.size() - 2) : v->text;
}

TEST(RelayMatch, BlackDworpsArriveOnceAndBothSidesAgreeOnTheLoser)
{
    const fs::path dir = fs::path(testing::TempDir()) / ("relay-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const auto started = Clock::now();
    const auto deadline = started + MatchLimit;

    // Start level 5 on the hard field: the wells fill within seconds.
    std::ofstream(dir / "host.sim") << Script("net host 0 5 2", 11);
    Side host = StartSim(dir / "host.sim", dir / "host.out");
    ASSERT_GT(host.pid, 0);
    const uint16_t hostPort = ListeningPort(host, Clock::now() + std::chrono::seconds(20));
    if (hostPort == 0)
        WaitOrKill({&host}, Clock::now());
    ASSERT_NE(hostPort, 0) << "the host never listened";

    Relay relay(hostPort);
    ASSERT_TRUE(relay.Ok());
    std::ofstream(dir / "join.sim") << Script("net join 127.0.0.1:" + std::to_string(relay.Port()), 12);
    Side join = StartSim(dir / "join.sim", dir / "join.out");
    ASSERT_GT(join.pid, 0);

    WaitOrKill({&host, &join}, deadline);
    const Relay::Figures figures = relay.Stop();
    for (const Side* side : {&host, &join}) {
        ASSERT_TRUE(WIFEXITED(side->status) && WEXITSTATUS(side->status) == 0)
            << side->output << " failed:\n" << std::ifstream(side->output.string() + ".err").rdbuf();
    }
    const MiniJson::Value h = MiniJson::Parse(Lines(host.output).back());
    const MiniJson::Value j = MiniJson::Parse(Lines(join.output).back());

    std::printf("relay: to the host %d forwarded, %d dropped; to the joining side %d forwarded, %d dropped\n",
        figures.forwarded[0], figures.dropped[0], figures.forwarded[1], figures.dropped[1]);
    std::printf("host: %d black sent, %d placed, result %s; joining side: %d sent, %d placed, result %s; %lld s\n",
        Number(h, "net.black_sent"), Number(h, "net.black_placed"), Text(h, "net.result").c_str(),
        Number(j, "net.black_sent"), Number(j, "net.black_placed"), Text(j, "net.result").c_str(),
        static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count()));

    EXPECT_GT(figures.dropped[0], 0);
    EXPECT_GT(figures.dropped[1], 0);
    EXPECT_GT(Number(h, "net.black_sent"), 0);
    EXPECT_GT(Number(j, "net.black_sent"), 0);
    EXPECT_EQ(Number(h, "net.black_sent"), Number(j, "net.black_placed"));
    EXPECT_EQ(Number(j, "net.black_sent"), Number(h, "net.black_placed"));
    // A repeat or a gap would have been refused and counted.
    EXPECT_EQ(Number(h, "net.rejected"), 0);
    EXPECT_EQ(Number(j, "net.rejected"), 0);
    EXPECT_EQ(Number(h, "net.malformed"), 0);
    EXPECT_EQ(Number(j, "net.malformed"), 0);

    const std::string hostResult = Text(h, "net.result");
    const std::string joinResult = Text(j, "net.result");
    EXPECT_TRUE(hostResult == "win" || hostResult == "lose") << hostResult;
    EXPECT_TRUE((hostResult == "win" && joinResult == "lose") || (hostResult == "lose" && joinResult == "win"))
        << "host " << hostResult << ", joining side " << joinResult;
    EXPECT_EQ(Text(h, "gameover"), "true");
    EXPECT_EQ(Text(j, "gameover"), "true");
    fs::remove_all(dir);
}

} // namespace
