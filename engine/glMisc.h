#pragma once

#include <string>

// True when Name is one of the blank-separated names of the current
// context's extension string, ignoring case. Needs a current context.
bool ExtensionSupported(const std::string& Name);

// The same test over a given extension string (at most 512 names are looked at).
bool ExtensionListed(const char* Extensions, const std::string& Name);
