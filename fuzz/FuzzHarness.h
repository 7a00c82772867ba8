#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One entry per file format: feeds the bytes to the reader the way the game
// would and swallows the errors the reader is allowed to raise. Anything else
// (a crash, a sanitizer report, an unexpected exception) is a finding.
namespace FuzzHarness {

void Prepare(); // quiet message boxes; call once per process
void Package(const uint8_t* data, size_t size);
void Bmp(const uint8_t* data, size_t size);
void TgaFile(const uint8_t* data, size_t size);
// The first four bytes are the entry size the caller claims, the rest the stream.
void TgaStream(const uint8_t* data, size_t size);
void JpegStream(const uint8_t* data, size_t size);

// Name of the harness for a fuzz target's name ("package", "bmp", ...); null when unknown.
using TEntry = void (*)(const uint8_t*, size_t);
TEntry ByName(const std::string& name);

} // namespace FuzzHarness
