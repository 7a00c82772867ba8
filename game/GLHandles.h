#pragma once

// Move-only owners of OpenGL objects, deleted with their owner. Need the
// context current when they are made and when they go.

#include <cstdint>
#include <utility>

namespace GLHandles {

void DeleteTexture(uint32_t name);
void DeleteFramebuffer(uint32_t name);
void DeleteRenderbuffer(uint32_t name);

template <void (*Delete)(uint32_t)>
class THandle {
public:
    THandle() = default;
    explicit THandle(uint32_t name) : FName(name) {}
    ~THandle() { Reset(); }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    THandle(THandle&& other) noexcept : FName(std::exchange(other.FName, 0)) {}
    THandle& operator=(THandle&& other) noexcept
    {
        if (this != &other) {
            Reset();
            FName = std::exchange(other.FName, 0);
        }
        return *this;
    }

    uint32_t Name() const { return FName; }
    void Reset()
    {
        if (FName != 0)
            Delete(FName);
        FName = 0;
    }

private:
    uint32_t FName = 0;
};

using TTexture = THandle<DeleteTexture>;
using TFramebuffer = THandle<DeleteFramebuffer>;
using TRenderbuffer = THandle<DeleteRenderbuffer>;

TTexture NewTexture();
TFramebuffer NewFramebuffer();
TRenderbuffer NewRenderbuffer();

// True when the context has framebuffer objects and framebuffer blits
// (OpenGL 3.0 or the matching extension).
bool FramebuffersAvailable();

} // namespace GLHandles
