// One libFuzzer program per file reader, engine and game alike;
// DWORP_FUZZ_HARNESS names its entry in the harness.
#include "FuzzHarness.h"

#include <cstdlib>

#define DWORP_STRINGIFY2(x) #x
#define DWORP_STRINGIFY(x) DWORP_STRINGIFY2(x)

namespace {
FuzzHarness::TEntry entry = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzHarness::Prepare();
    entry = FuzzHarness::ByName(DWORP_STRINGIFY(DWORP_FUZZ_HARNESS));
    if (!entry)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    entry(data, size);
    return 0;
}
