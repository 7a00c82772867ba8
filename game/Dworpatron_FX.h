#pragma once

#include "glMath.h"

#include <cstdint>
#include <string>
#include <vector>

class TTexFont;

// Rising, fading texts in a player's scene. Life counts update units
// (the game frames pass FFrameTime × 0.4, one unit per 25 ms).
struct TTextParticle {
    TVector3 Position;
    TVector3 Velocity;
    float Life = 250.0f;
    float MaxLife = 250.0f;
    float Scale = 1.0f;
    std::string Text;
};

class TTextParticleSystem {
public:
    std::vector<TTextParticle> FParticles;
    TTexFont* FFont = nullptr;

    void AddText(const std::string& text, TVector3 position, TVector3 velocity);
    // Ages and moves every text, then drops those whose life is over.
    void Update(float units);
    // Every text in the current model-view, fading with its life, over
    // whatever the scene drew there. Needs a GL context; no font, no texts.
    void Draw();
};

struct TStarParticle {
    TVector3 Position;
    TVector3 Velocity;
    float Life = 250.0f;
    float MaxLife = 250.0f;
    float Size = 0.5f;
    float Angle = 0.0f;
    int32_t Variant = 0; // star picture 0..5; 5 is the black star
};

class TStarParticleSystem {
public:
    std::vector<TStarParticle> FParticles;

    // A ring of count stars around position, turned by a random angle.
    void Emit(TVector3 position, int32_t count, bool black);
    void Update(float units);
    // Every star as a turned, additively blended quad of the main texture
    // manager's "star0".."star5", over whatever the scene drew there.
    void Draw();
};

extern TTextParticleSystem* TextParticles[2];
extern TStarParticleSystem* StarParticles[2];
