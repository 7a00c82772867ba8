// libFuzzer target of the recordings' reader: any text is read, or refused
// with a ReplayError naming a line that exists, and a final line that is
// read is compared with itself without a difference.
#include "ReplayFormat.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    try {
        const Replay::Script script = Replay::ParseScript(std::string(text));
        if (script.Frames > Replay::MaxFrames)
            std::abort();
        if (!script.FinalState.empty() && Replay::FirstDifference(script.FinalState, script.FinalState))
            std::abort();
    } catch (const Replay::ReplayError& error) {
        if (error.Line < 1 || error.Line > lines)
            std::abort();
    } catch (const DworpError&) {
        // A final line that is not JSON.
    }
    Replay::ParseHeader(text);
    return 0;
}
