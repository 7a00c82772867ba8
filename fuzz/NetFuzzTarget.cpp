// The online match's message decoder. The first byte picks the channel
// (including one that does not exist), the rest is the packet. A message the
// decoder accepts must write back byte for byte and hold only values the
// game can take; anything else is a finding.
#include "Protocol.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {

using namespace NetProtocol;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckBounds(const Message& message)
{
    std::visit(
        [](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, Hello>) {
                Require(!m.Version.empty() && m.Version.size() <= MaxVersionLength);
            } else if constexpr (std::is_same_v<T, Setup>) {
                Require(m.Difficulty <= 2 && m.StartLevel <= 5);
                Require(!m.Scenario.empty() && m.Scenario.size() <= MaxScenarioLength);
            } else if constexpr (std::is_same_v<T, Name>) {
                Require(m.Text.size() <= MaxNameLength);
            } else if constexpr (std::is_same_v<T, BlackDworp>) {
                Require(m.Column < Columns && m.Sequence != 0);
            } else if constexpr (std::is_same_v<T, Snapshot>) {
                Require(m.PairX < Columns && m.Orientation <= 3 && m.Appear <= 100);
                Require(m.PairY < Rows * 256);
                Require(m.PairColours[0] <= 4 && m.PairColours[1] <= 4 && m.Next[0] <= 4 && m.Next[1] <= 4);
                const int second = m.Orientation == 1 ? m.PairX - 1 : m.Orientation == 3 ? m.PairX + 1 : m.PairX;
                Require(second >= 0 && second < Columns);
                for (const SnapshotCell& cell : m.Cells)
                    Require(cell.Colour <= 6 && cell.Vanish <= 100);
            }
        },
        message);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t channel = data[0] % (ChannelCount + 1);
    const std::optional<Message> message = Decode(data + 1, size - 1, channel);
    if (!message)
        return 0;
    Require(ChannelOf(*message) == channel);
    CheckBounds(*message);
    const std::vector<uint8_t> again = Encode(*message);
    Require(again.size() == size - 1 && std::memcmp(again.data(), data + 1, size - 1) == 0);
    return 0;
}
