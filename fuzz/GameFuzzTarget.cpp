// One libFuzzer program per game file reader; DWORP_FUZZ_HARNESS names the harness.
#include "GameFuzzHarness.h"

#include <cstdlib>

#define DWORP_STRINGIFY2(x) #x
#define DWORP_STRINGIFY(x) DWORP_STRINGIFY2(x)

namespace {
GameFuzzHarness::TEntry entry = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    GameFuzzHarness::Prepare();
    entry = GameFuzzHarness::ByName(DWORP_STRINGIFY(DWORP_FUZZ_HARNESS));
    if (!entry)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    entry(data, size);
    return 0;
}
