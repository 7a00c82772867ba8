#pragma once

// Writer of the game's package files (language .dat, scenario.bms): a tagged
// directory (ID 666, entry count, then per entry a scrambled name, a
// scrambled group and a 64-bit offset) followed by the entries' raw bytes in
// directory order.

#include "ImageFiles.h"

#include <string>
#include <vector>

struct PackageEntry {
    std::string name;  // plain ASCII file name, e.g. "preview.tga"
    Bytes data;
    std::string group; // usually empty
};

Bytes EncodePackage(const std::vector<PackageEntry>& entries);

// The stored form of a name: each 7-bit character code doubled, which the
// reader turns back by shifting right.
std::string ScrambleName(const std::string& name);
