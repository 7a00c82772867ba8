#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The full-screen modes the primary display offers, as the settings dialog lists them.
namespace Displays {

struct Mode {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t BitsPerPixel = 0;
    uint32_t Frequency = 0; // Hz; 0 when the display does not say
};

// Every mode of the primary display in the order the video system reports
// them, duplicates included. A padded 24-bit format counts as 32 bits, the
// depth the game asks for. Empty when the video system cannot start.
std::vector<Mode> PrimaryDisplayModes();

// The mode the primary display's desktop runs in; none when the video
// system cannot start.
std::optional<Mode> DesktopMode();

// Why no desktop can be drawn on (no X server or Wayland compositor to
// reach), or nothing when one can.
std::optional<std::string> MissingDisplay();

} // namespace Displays
