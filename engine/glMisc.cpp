/*
 * Searches a blank-separated list of extension names, taken from OpenGL or given by the caller.
 * Whole words are compared in upper case, so a name that only begins a longer one does not match.
 */
#include "glMisc.h"

#include <GL/gl.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// The table of names has room for this many; names beyond it are not looked at.
constexpr size_t MaxExtensions = 512;

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

} // namespace

bool ExtensionListed(const char* Extensions, const std::string& Name)
{
    // glGetString returns null on an error, which counts as not supported.
    if (!Extensions)
        return false;
    const std::string wanted = Upper(Name);
    const char* p = Extensions;
    for (size_t collected = 0; *p && collected < MaxExtensions;) {
        const char* end = std::strchr(p, ' ');
        const size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
        // Neighbouring blanks give empty words, which are neither compared nor counted towards the
        // limit.
        if (length > 0) {
            if (Upper(std::string(p, length)) == wanted)
                return true;
            ++collected;
        }
        // Steps over a blank but never over the terminating zero, so the loop ends there.
        p += length + (end ? 1 : 0);
    }
    return false;
}

bool ExtensionSupported(const std::string& Name)
{
    return ExtensionListed(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), Name);
}
