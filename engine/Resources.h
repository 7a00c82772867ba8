#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Data blobs linked into the program, found by kind ("BMP", "JPEG", "TGA")
// and name, both ignoring case. A translation unit links a blob in with
//   static const Resources::TRegistration logo("TGA", "logo", bytes, sizeof bytes);
// The game itself loads everything from files; the blobs serve the loaders'
// resource variants.
namespace Resources {

struct TBlob {
    const uint8_t* Data = nullptr;
    size_t Size = 0;
};

// The bytes are not copied; they must live as long as the program.
void Register(const std::string& kind, const std::string& name, const void* data, size_t size);
// Null Data when there is no such blob.
TBlob Find(const std::string& kind, const std::string& name);

struct TRegistration {
    TRegistration(const char* kind, const char* name, const void* data, size_t size) { Register(kind, name, data, size); }
};

} // namespace Resources
