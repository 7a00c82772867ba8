#pragma once

#include "Error.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

// The one harness of the file-reader fuzz programs and their regression
// tests. Each entry feeds the bytes to a reader the way the game would and
// swallows the errors the reader is allowed to raise; anything else (a
// crash, a sanitizer report, an unexpected exception, a broken promise
// ending in std::abort) is a finding. The entries come in two sets, each a
// file of its own, so a program links only the readers it fuzzes:
// EngineFuzzEntries.cpp (packages and images, compiled in with their
// readers) and GameFuzzEntries.cpp (the files beside the game, through the
// game's own libraries).
namespace FuzzHarness {

using TEntry = void (*)(const uint8_t*, size_t);

struct Entry {
    const char* Name; // the fuzz target's name without "fuzz_": "package", "ini", ...
    TEntry Run;
};

// The entries of the set this program links; defined by that set's file.
std::span<const Entry> Entries();

// Quiet message boxes, sound on the dummy driver; once per process.
void Prepare();
// The entry for a fuzz target's name; null when this program has none.
TEntry ByName(const std::string& name);

// A file of this process's own called name, in memory where the system
// offers a memory file system, as a disk file costs most of a run.
std::string ScratchPath(const std::string& name);
// That file, rewritten with the bytes.
std::string Scratch(const std::string& name, const uint8_t* data, size_t size);

// Runs body; refusals and read errors are answers, not faults.
template <typename Body>
void Expecting(Body body)
{
    try {
        body();
    } catch (const DworpError&) {
    }
}

// A reader's promise about what it read; a broken one is a finding.
inline void Require(bool promise)
{
    if (!promise)
        std::abort();
}

} // namespace FuzzHarness
