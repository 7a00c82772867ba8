/*
 * Moves and ages two kinds of short-lived particles, texts and stars, each system keeping its own
 * list. AddText and Emit append to that list; Update then lowers each life by the units passed,
 * moves the particle and drops the dead. Stars also spin and fall.
 */
#include "Dworpatron_FX.h"

#include "Random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// How the effects move and age; their drawing is in Dworpatron_FX.cpp,
// above the rules.
TTextParticleSystem* TextParticles[2] = {nullptr, nullptr};
TStarParticleSystem* StarParticles[2] = {nullptr, nullptr};

namespace {

// Each stored component is rounded to single precision, the sum kept wider.
void Advance(TVector3& position, const TVector3& velocity, float units)
{
    position.x = static_cast<float>(static_cast<double>(position.x) + static_cast<double>(velocity.x) * units);
    position.y = static_cast<float>(static_cast<double>(position.y) + static_cast<double>(velocity.y) * units);
    position.z = static_cast<float>(static_cast<double>(position.z) + static_cast<double>(velocity.z) * units);
}

template <typename Particle>
void RemoveDead(std::vector<Particle>& particles)
{
    // Survivors keep their order; a life of exactly zero counts as dead.
    particles.erase(std::remove_if(particles.begin(), particles.end(), [](const Particle& p) { return p.Life <= 0.0f; }),
        particles.end());
}

} // namespace

void TTextParticleSystem::AddText(const std::string& text, TVector3 position, TVector3 velocity)
{
    TTextParticle particle;
    particle.Position = position;
    particle.Velocity = velocity;
    particle.Text = text;
    FParticles.push_back(std::move(particle));
}

void TTextParticleSystem::Update(float units)
{
    for (TTextParticle& p : FParticles) {
        p.Life = static_cast<float>(static_cast<double>(p.Life) - units);
        Advance(p.Position, p.Velocity, units);
    }
    // Erasing inside the loop would invalidate its iterators.
    RemoveDead(FParticles);
}

void TStarParticleSystem::Emit(TVector3 position, int32_t count, bool black)
{
    // One random turn for the whole ring: with a count of 4 and a base of 10, stars leave at 10,
    // 100, 190 and 280 degrees from straight up. A count of zero still uses up this draw.
    const int base = Rng::Random(360);
    for (int32_t e = 0; e < count; ++e) {
        TStarParticle star;
        star.Position = position;
        const double degrees = 360.0 / count * e + base;
        const double radians = degrees * std::numbers::pi / 180.0;
        star.Velocity = MakeVector(static_cast<float>(0.1 * std::sin(radians)), static_cast<float>(0.1 * std::cos(radians)), 0.0f);
        // The colour is drawn for black stars too, so that a replay stays in step.
        star.Variant = Rng::Random(5);
        if (black)
            star.Variant = 5;
        FParticles.push_back(star);
    }
}

void TStarParticleSystem::Update(float units)
{
    for (TStarParticle& s : FParticles) {
        s.Life = static_cast<float>(static_cast<double>(s.Life) - units);
        Advance(s.Position, s.Velocity, units);
        s.Angle = static_cast<float>(static_cast<double>(s.Angle) + 2.0 * units);
        // The pull fades with the life already lowered above: 0.003 per unit at full life, 0.0015
        // at half. The position has moved by the old velocity, so the change shows from the next
        // update.
        s.Velocity.y = static_cast<float>(static_cast<double>(s.Velocity.y) -
            static_cast<double>(units) * 0.003 * s.Life / s.MaxLife);
        if (s.Angle > 360.0f)
            s.Angle = 0.0f;
    }
    RemoveDead(FParticles);
}
