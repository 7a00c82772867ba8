// Writes one seed per kind of online message, each led by its channel byte:
// dworp_net_fuzz_seeds <dir>  (the files land in <dir>/net_message)
#include "Protocol.h"

#include <filesystem>
#include <fstream>
#include <iostream>

using namespace NetProtocol;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: dworp_net_fuzz_seeds <dir>\n";
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / "net_message";
    std::filesystem::create_directories(dir);
    Snapshot snapshot;
    snapshot.Round = 1;
    snapshot.PairX = 3;
    // With PairX 3, orientation 1 puts the second dworp in column 3 - 1 = 2. NetFuzzTarget's
    // CheckBounds aborts if that column falls outside the well.
    snapshot.Orientation = 1;
    snapshot.PairY = 700;
    snapshot.Cells[13] = {6, 0};
    // Values here must stay in the ranges CheckBounds demands: at most 6 for a colour and 100 for
    // vanishing.
    snapshot.Cells[12] = {2, 55};
    const Message messages[] = {Hello{ProtocolNumber, "1.0"}, Setup{2, 5, "meadow.ini"}, Name{"Player"},
        BlackDworp{1, 3}, TopOut{9000}, TopOutSeen{}, Pause{true}, Leave{}, snapshot, StartSeen{}, KeepAlive{}, Rematch{}};
    int n = 0;
    for (const Message& m : messages) {
        const std::vector<uint8_t> bytes = Encode(m);
        std::ofstream out(dir / ("seed" + std::to_string(n++)), std::ios::binary);
        // NetFuzzTarget takes this byte modulo ChannelCount + 1 and hands the rest to Decode, so
        // the channel must come first.
        out.put(static_cast<char>(ChannelOf(m)));
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}
