#pragma once

#include <string>
#include <vector>

namespace bake {

// The title tune as interleaved stereo samples in [-1, 1]: 16 bars at 120 beats
// per minute (32 s) that loop without a seam.
std::vector<float> ThemeSamples();
// Encodes the tune with LAME at 128 kbit/s; with a preview directory also
// writes its waveform as a picture.
void WriteThemeMp3(const std::string& path, const std::string& previewDir);

} // namespace bake
