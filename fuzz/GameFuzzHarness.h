#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The readers of the files a player or an add-on puts beside the game: the
// ini reader (dworp.ini and scenario settings), the story file, the high
// score lists, the font metrics and the sound layer's samples. Like
// FuzzHarness, each entry feeds the bytes to the reader the way the game does
// and swallows the errors the reader may raise; a crash, a sanitizer report
// or a broken promise (std::abort) is a finding.
namespace GameFuzzHarness {

void Prepare(); // quiet message boxes, sound on the dummy driver; once per process
void Ini(const uint8_t* data, size_t size);
void Story(const uint8_t* data, size_t size);
void Score(const uint8_t* data, size_t size);
void FontMetrics(const uint8_t* data, size_t size);
void Wav(const uint8_t* data, size_t size);

using TEntry = void (*)(const uint8_t*, size_t);
// The entry for a fuzz target's name ("ini", "story", ...); null when unknown.
TEntry ByName(const std::string& name);

} // namespace GameFuzzHarness
